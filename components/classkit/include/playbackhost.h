#pragma once

#include "classkit_export.h"
#include "classmodes.h"

#include <QtGlobal>

class QDialog;
class QWidget;

// What a recorded-lesson window asks of the program that opened it (the
// client's broadcast facade, the frame's controller): the loading dialog, the
// study-progress reporter, the other windows, the place to resume at and what
// a right answer earned. The window keeps no pointer to a reporter or a main
// window of its own, so one window base serves both programs. A window
// without a host acts on nothing outside itself (PlaybackHost::none()).
// GUI thread only.
class CLASSKIT_EXPORT PlaybackHost
{
public:
    virtual ~PlaybackHost();

    // ---- The loading dialog ----
    // The video has opened: the loading animation goes.
    virtual void hideProgressDlg() = 0;

    // ---- The windows ----
    // The main window shown, raised and activated again.
    virtual void showMainWidget() = 0;
    // The playback's own hide road: the window and its bars hidden, its chat
    // page left, the loading dialog removed, the quit data point.
    virtual void hidePlaybackWindow(QWidget *window) = 0;
    // The lesson's video cannot be played (refused by the play check, gone,
    // unreachable, or no length before its first one): the host tells the
    // student and takes the playback down without showing the window.
    virtual void videoCannotPlay(QWidget *window) = 0;
    // The window's screenshot button was pressed (its player type: 3 the
    // three-split window, 5 the whole-body window).
    virtual void takeScreenShot(int playerType, QWidget *window) = 0;

    // ---- The study-progress reporter ----
    virtual void beginReport(StudyType studyType) = 0;
    // Ends reporting and posts what was watched; the open range closes at the
    // player's play time, or at endMs (the media length at the lesson's end,
    // before the player is stopped).
    virtual void endPlaybackProgress() = 0;
    virtual void endPlaybackProgressAt(quint64 endMs) = 0;
    // Where the next watched range starts.
    virtual quint64 getLastDuration() const = 0;
    virtual void setLastDuration(quint64 startMs) = 0;
    // The range watched up to a jump.
    virtual void appendSection(quint64 startMs, quint64 endMs) = 0;

    // ---- The lesson ----
    virtual qint64 lessonId() const = 0;
    // How far the student watched the lesson before, in milliseconds.
    virtual qint64 resumePositionMs() const = 0;
    // The coins a right answer on that card earned.
    virtual int rightAnswerCoins(const QDialog *card) const = 0;

    // The host of a window no program drives: nothing happens, the lesson is
    // lesson 0, watched from its start, and answers earn nothing.
    static PlaybackHost *none();
};
