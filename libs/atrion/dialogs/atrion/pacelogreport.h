#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"

#include <QObject>
#include <QtGlobal>

namespace atrion {

// The frame's study-progress reporter. This form records what the controller
// and the windows ask of it and keeps the few values they read back (whether a
// report runs, in which mode, where the next watched range starts); it posts
// nothing. GUI thread only.
class ATRION_EXPORT PacelogReport : public QObject, public RecordedCalls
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

    explicit PacelogReport(QObject *parent = nullptr);
    ~PacelogReport() override;

    void beginReport(LiveMode mode);
    void endReport();
    bool isReporting() const { return m_reporting; }
    LiveMode liveMode() const { return m_mode; }

    // The watched ranges of a recorded lesson: where the next one starts, a
    // range ended by a jump or a close, the post of what was watched, and a new start.
    qint64 getLastDuration() const { return m_lastDurationMs; }
    void setLastDuration(qint64 startMs);
    void appendSection(qint64 startMs, qint64 endMs);
    void playbackProgress();
    void reset();

private:
    bool m_reporting = false;
    LiveMode m_mode = ThreeSplitLive;
    qint64 m_lastDurationMs = 0;
};

} // namespace atrion
