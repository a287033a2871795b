#pragma once

#include "atrion_export.h"

#include "playbackwindowbase.h"

#include <QString>

class ThreeSplitScreenPlaybackToolBarWidget;

namespace atrion {

// The frame's window for a recorded three-split lesson: the kit's three-split
// recorded-lesson window, made for the frame, stating what it does
// differently. It resumes at the course entry's "progress", reads the stream's
// SEI texts itself (the relay only hands them on) and starts and ends the
// replayed questions through the controller, which shows them in the frame's
// own cards over this window (a right answer's coins read from the card); it
// has no red-envelope replay, no mark list or card marks, no pending mark seek
// and keeps no player status. Its close closes the watched range through the
// controller before the controller's hide ends reporting. The controller
// makes it once, over the host's main window, and is its PlaybackHost.
// GUI thread only; a question card runs a nested event loop.
class ATRION_EXPORT ThreeSplitScreenPlaybackWidget : public PlaybackWindowBase
{
    Q_OBJECT
public:
    ThreeSplitScreenPlaybackWidget(QWidget *parent, const QString &chatUrl);
    ~ThreeSplitScreenPlaybackWidget() override;

    ThreeSplitScreenPlaybackToolBarWidget *getToolBar() const { return m_playbackToolBar; }
    ThreeSplitScreenPlaybackToolBarWidget *getToolBarWidget() const { return m_playbackToolBar; }
    // Hides the question cards that exist.
    void hideDialogs() { hideQuestionCardsWidget(); }

public slots:
    // One SEI text of the stream: logged first, then a question started or
    // ended, a test shown or hidden; anything else (no JSON object, no
    // "type", longer than any event, a type the frame does not replay)
    // changes nothing.
    void onVlcSeiData(const QString &text);

private:
    static Options frameOptions();

    ThreeSplitScreenPlaybackToolBarWidget *m_playbackToolBar = nullptr;
};

} // namespace atrion
