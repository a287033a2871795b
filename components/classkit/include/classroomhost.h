#pragma once

#include "classkit_export.h"

#include "classprogram.h"
#include "roomstatus.h"

#include <QString>
#include <QStringList>

class ClassroomWindow;
class InteractionManager;
class QObject;
class QWidget;

// What differs between the programs that drive a live class (the client's
// driver, the frame's controller), as the classroom's controllers and the
// windows' intents reach them: the windows it keeps and the main window, where
// the link-mic state lives, how leaving goes, what takes a screenshot, the
// settings dialog and the device check with their network quality and CPU, the
// courseware reload, the chat ban and background it aims at a window of its own
// choosing, and its reports. GUI thread only.
class CLASSKIT_EXPORT ClassroomHost
{
public:
    // What the class reports as data points.
    enum class ClassAction { LinkMicStart, LinkMicEnd, Answer };

    virtual ~ClassroomHost();

    // Which program this is: what it does differently (ClassProgram).
    virtual const ClassProgram &program() const { return ClassProgram::client(); }

    // ---- The windows ----
    // The class's window; null before it exists.
    virtual ClassroomWindow *classroomWindow() const = 0;
    // The three-split and the whole-body windows, null until made: what a
    // screenshot kind or a study type names.
    virtual QWidget *threeSplitWindow() const = 0;
    virtual QWidget *wholeBodyWindow() const = 0;
    // The classroom window showing now; null between classes.
    virtual QWidget *shownClassroom() const = 0;
    // The main window comes forward (during a class, as its classroom).
    virtual void showMainWidget() = 0;

    // ---- Where the link-mic state lives ----
    virtual InteractionManager *linkMicState() const = 0;

    // ---- What the windows ask (connectIntents) ----
    // How leaving goes: the class of that window closes.
    virtual void closeClass(ClassroomWindow *window) = 0;
    // The student closed the class himself: it is over for him.
    virtual void classClosedByStudent() = 0;
    virtual void showSettingDialog() = 0;
    virtual void reloadChatWebView() = 0;
    // The screenshot receiver: the button's click (the host takes the
    // picture of the window of that kind) and a picture the button saved.
    virtual void takeScreenShot(int kind, QString &mark) = 0;
    virtual void screenShotSaved(int result, const char *path) = 0;

    // ---- The settings dialog and the device check ----
    // The network quality to the settings dialog while it shows and, with
    // deviceCheckToo, to the device check while it shows.
    virtual void showDialogsNetworkQuality(int level, bool deviceCheckToo) = 0;
    // The CPU load to the settings dialog while it shows; false when it does not.
    virtual bool showSettingsCpu(int percent) = 0;

    // ---- What the host aims at a window of its own choosing ----
    virtual void banChat(bool banned) = 0;
    virtual void showRoomBackground(RoomStatus status) = 0;

    // ---- Questions ----
    // A started question of that type where the program also shows questions
    // outside the class's window (the frame's recorded three-split lesson);
    // nothing by default.
    virtual void showQuestionElsewhere(const QString &problemType, QStringList &options, QStringList &correct)
    {
        Q_UNUSED(problemType)
        Q_UNUSED(options)
        Q_UNUSED(correct)
    }

    // ---- Reports ----
    virtual void reportAction(ClassAction action) = 0;
    // The class's last progress post, unless its end made it already.
    virtual void endLiveReport() = 0;

    // Connects what the window asks to the host: leaving closes the class and
    // shows the main window. Connections from an earlier call with the same
    // context go first; they end with the context.
    static void connectIntents(ClassroomWindow *window, ClassroomHost *host, QObject *context);
};
