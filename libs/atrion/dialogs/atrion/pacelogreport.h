#pragma once

#include "atrion_export.h"

// Metricpost's reporter: the frame reports through it, not through a copy.
#include <pacelogreport.h>

#include <QtGlobal>

namespace atrion {

// The frame's study-progress reporter: Metricpost's one reporter (its timer,
// range rule, posts, token and pending ranges) with the frame's readings. The
// frame names its windows by its own modes, the class's ids are the ones its
// course entry keeps in application properties, a playback post goes out
// even when no range in it passes the rule, and a credit reward shows its tip
// over the controller's three-split window of the kind reported (the main
// window while that was never made). GUI thread only; the posts are synchronous.
class ATRION_EXPORT PacelogReport : public ::PacelogReport
{
    Q_OBJECT
public:
    // The frame's modes; a greater value starts no report.
    enum LiveMode : int {
        ThreeSplitLive = 0,
        ThreeSplitPlayback = 1,
        WholeBodyLive = 2,
        WholeBodyPlayback = 3,
    };
    Q_ENUM(LiveMode)

    // The shared reporter's study type for a mode: what sets the interval and the
    // kind of post; above the four modes one that reports nothing.
    static StudyType studyTypeOf(LiveMode mode);
    // The frame's options of the shared reporter.
    static Options frameOptions();

    explicit PacelogReport(QObject *parent = nullptr);
    ~PacelogReport() override;

    // Starts reporting in the mode: live progress every kLiveReportIntervalMs
    // for the live modes, the watched ranges every kPlaybackReportIntervalMs
    // for the playback ones. A report under way is replaced, never doubled.
    void beginReport(LiveMode mode);
    LiveMode liveMode() const { return m_mode; }

    // One live post now.
    void liveProgress();

private:
    void showCreditTip(const QVariantMap &report);

    LiveMode m_mode = ThreeSplitLive;
};

} // namespace atrion
