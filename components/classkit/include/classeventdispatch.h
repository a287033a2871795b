#pragma once

#include "classkit_export.h"

#include "classprogram.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QVariantMap>

#include <functional>
#include <vector>

class LinkMicController;
class RtcManager;

// The handlers a vendor event of the live class can reach. Each program keeps
// its entry for each (its named operation, its body a kit controller) and
// runs it when the dispatch names it.
enum class ClassEvent {
    KickOut,
    UserMuteVideo,
    ClientRoleChanged,
    CpuOccupy,
    LastmileQuality,
    NetworkQuality,
    UserJoined,
    UserOffline,
    RemoteVideoStateChanged,
    MuteInteractiveVideo,
    NetworkDisconnected,
    SingleLinkInvitation,
    SingleConnectFailed,
    SingleConnectSucceed,
    LocalVideoStateChanged,
    MultipleLinkHangUp,
    HangUpAll,
    SingleTeacherConnectOther,
    SingleTeacherCancel,
    MultipleLinkInvitation,
    HandsUpFailure,
    HandsUpSucceed,
    CancelHandsUpFailure,
    CancelHandsUpSucceed,
    TeacherIgnoreOnself,
    TeacherAgreeOnself,
    TeacherAgreeOther,
    TeacherHangupOneself,
    HangupSuccess,
    BeginClass,
    // "metaData" with the command SWITCH_CAMERA; the parsed document comes along.
    SwitchCamera,
    TencentVideoAvailable,
    TencentSubStreamAvailable,
    TencentUserEnter,
    TencentUserLeave,
    SpeedTest,
    BeginHomeWork,
    EndHomeWork,
};

// What a program's entry is handed: the event map (the dispatch's; read it,
// never delete it), its "jsonBytes", and the document of a camera switch.
struct ClassEventCall
{
    QVariantMap *event = nullptr;
    QByteArray jsonBytes;
    QJsonDocument *document = nullptr;
};

// A program that drives a live class: its entry for each handler.
class CLASSKIT_EXPORT ClassEventReceiver
{
public:
    virtual ~ClassEventReceiver();
    virtual void handleClassEvent(ClassEvent handler, ClassEventCall &call) = 0;
};

// The live class's vendor events as both programs dispatch them: one table
// per vendor path whose rows name the event's type, what it does and which
// program's table holds it, in the order the types are tested. A map belongs
// to the dispatch from the moment it is handed over and is deleted once its
// handler returned, on every path. Before its row runs, a link-mic event
// brings the main window forward by the program's raise rule. GUI thread only.
class CLASSKIT_EXPORT ClassEventDispatch
{
public:
    enum class Path { Agora, Tencent };
    // What a row does besides (or instead of) a program's entry.
    enum class Action {
        Entry,         // the program's entry for the row's handler
        Ignored,       // a known type that changes nothing
        ChannelJoined, // the wrapper's channel status, set here
        ChannelLeft,
        MetaData,      // the stream's command: SWITCH_CHANNEL begins the class, SWITCH_CAMERA swaps
        Logged,        // "jsonBytes" written to the log, nothing else
        HangUpAnnounced, // the student's hang-up delivered (Tencent): the class is told now
    };
    struct Row
    {
        const char *type;
        Action action;
        ClassEvent handler;
        bool client;
        bool frame;
    };

    // linkMic keeps the raise rule.
    ClassEventDispatch(const ClassProgram &program, LinkMicController *linkMic, RtcManager *rtc,
                       ClassEventReceiver *receiver);

    // Takes the map; a null map is ignored.
    void dispatch(Path path, QVariantMap *event);

    // The rows of a program's table on a path, in test order.
    static std::vector<const Row *> table(const ClassProgram &program, Path path);

    // Test hook: each row as it runs, with the program and the path.
    using RowHook = std::function<void(ClassProgram::Kind, Path, const Row &)>;
    static void setRowHookForTest(RowHook hook);

private:
    void runRow(const Row &row, ClassEventCall &call);
    void metaData(ClassEventCall &call);

    const ClassProgram &m_program;
    LinkMicController *m_linkMic;
    RtcManager *m_rtc;
    ClassEventReceiver *m_receiver;
};
