#pragma once

#include "classkit_export.h"

#include "choicequestiondialog.h"
#include "roomstatus.h"
#include "rtctypes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class ClassroomIntents;
class ClassroomPopups;
class QWidget;

// The classroom window of a live class as the program that drives the class
// addresses it, whatever its layout: the link-mic cells, the invitation and the
// hand-up and hang-up pop-ups, the question cards, praise and red envelopes,
// the network quality and CPU, the video areas and leaving. What differs by
// layout (the link-mic panel or the video layout, the own cell's key, where the
// pop-ups stand, the game cells over the courseware) is the window's own.
// GUI thread only.
class CLASSKIT_EXPORT ClassroomWindow
{
public:
    virtual ~ClassroomWindow();

    // The window itself: what shows over the class (awards, credit tips, the
    // assessment) takes it as parent.
    virtual QWidget *classroomWidget() = 0;
    // What the student asks of the program from this window, its bars and
    // pop-ups: the program connects them when it takes the window.
    virtual ClassroomIntents *intents() const = 0;

    // ---- Chat ----
    // The class's chat page, where the layout loads one when asked.
    virtual void loadClassChat(const QString &url) = 0;
    // The link-mic prize's message (its text as the service's pages read it)
    // to the chat page, where the layout shows one.
    virtual void showLinkMicPrize(const QString &message) { Q_UNUSED(message) }

    // ---- Link-mic cells ----
    // The student's own cell under key; the native window his camera renders
    // into, 0 when there is none.
    virtual quintptr addOwnCell(const QString &key) = 0;
    // Another user's cell; an empty name makes the cell ask for it.
    virtual void addOtherCell(const QString &uid, const QString &name, const QString &avatar) = 0;
    // A user who entered the room, where the layout gives room users a cell.
    virtual void addRoomUserCell(const QString &uid) { addOtherCell(uid, QString(), QString()); }
    virtual void removeCell(const QString &uid) = 0;
    virtual void removeAllCells() = 0;
    // The widget uid's video shows in: its game cell while a game runs, where
    // the layout has game cells and gameCellWhileGaming; else its link cell.
    virtual QWidget *linkCell(const QString &uid, bool gameCellWhileGaming) const = 0;
    // The cell another student's running video goes into.
    virtual QWidget *remoteVideoCell(const QString &uid) const { return linkCell(uid, true); }
    // The native window of uid's cell in the link-mic panel; 0 where the
    // layout has no panel or the panel no such cell.
    virtual quintptr panelCellWindow(const QString &uid) const = 0;
    // True while a running game holds the link cells (its own cells over the
    // courseware): users come and go there.
    virtual bool gameHoldsLinkCells() const { return false; }
    virtual void removeGameCell(const QString &uid) { Q_UNUSED(uid) }
    // The key of the student's own cell in a multi-user link: the key of his
    // stream where the layout names the own cell by it, else studentKey.
    virtual QString ownLinkKey(const QString &studentKey, const QString &streamKey) const;

    // ---- Pop-ups: the window's ClassroomPopups, tuned by the window; the
    // operations below show them ----
    virtual ClassroomPopups *popups() const = 0;

    // ---- Invitation and the link-mic pop-ups ----
    virtual void showInvitation(SpeakMode mode, int videoType, int seconds);
    virtual void hideInvitation();
    // The cancel-hand-up pop-up (raised hand) and the hang-up pop-up (on the
    // microphone); each writes the student's link-mic status.
    virtual void showHandUpPopup(bool shown);
    virtual void showHangUpPopup(bool shown);
    // The student taken on the microphone, in the layout's order: the hand-up
    // pop-up hidden (a multi-user link), the hang-up pop-up shown and the own
    // cell under key added. The own cell's render window, or 0.
    virtual quintptr openOwnLink(SpeakMode mode, const QString &key) = 0;

    // ---- Question cards ----
    // Each runs its card modally: other class events arrive while it waits.
    virtual void showChoiceCard(QStringList &options, QStringList &answers, ChoiceMode mode);
    virtual void showChoicePlusCard(QStringList &options, QStringList &answers);
    virtual void showJudgeCard(QStringList &answers);
    // False where the layout has no yes/no card.
    virtual bool showYesNoCard(QStringList &answers)
    {
        Q_UNUSED(answers)
        return false;
    }
    virtual void showStopAnswer();

    // ---- Praise and red envelopes ----
    virtual void showPraise();
    // Envelopes and their rain only while the window shows; false when the
    // envelope was not shown.
    virtual bool showRedEnvelope(int seconds);
    virtual void showRedEnvelopeRain(int seconds);

    // ---- Network quality, CPU and the video areas ----
    virtual void showNetworkQuality(int tx, int rx, bool poor) = 0;
    virtual void showCpuOccupy(int percent) = 0;
    // The engines draw nothing any more: Qt paints the video areas again.
    virtual void paintVideoAreas() = 0;
    virtual void showRoomBackground(RoomStatus status) = 0;
    // Where the teacher's camera shows.
    virtual QWidget *teacherVideoArea() const = 0;
    // The courseware area the teacher's camera may be swapped into; null where
    // the layout has none.
    virtual QWidget *coursewareVideoArea() const { return nullptr; }
    // Where the teacher's second stream shows; the teacher's area itself where
    // the two share it.
    virtual QWidget *secondStreamArea() const = 0;

    // ---- The room ----
    // The class moves to the lecturer's or the assistant's room.
    virtual void moveToTeacher(TeacherType type) { Q_UNUSED(type) }
    // The class is over: games and their cells end.
    virtual void endGames() {}
    // Whether the counselor's leaving after class ends the class here.
    virtual bool counselorEndsClass() const { return false; }

    // ---- Leaving ----
    // The program's forced leave: the class closed, the main window shown.
    virtual void leaveLive() = 0;

    // Test hook: each operation above that reaches the window's parts, with
    // the name of what it did.
    using OperationTrace = std::function<void(const QString &operation)>;
    void setOperationTraceForTest(OperationTrace trace) { m_trace = std::move(trace); }

protected:
    void traceOperation(const char *operation) const;
    // The name the trace gives the rain.
    virtual const char *rainOperation() const { return "showRedEnvelopeRainWidget"; }

private:
    OperationTrace m_trace;
};
