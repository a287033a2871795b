// The vendor events' tables of both programs and the one dispatch over them.
#include "classeventdispatch.h"

#include "classkitlogging.h"
#include "linkmiccontroller.h"
#include "rtcmanager.h"
#include "toast.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>

namespace {

using Row = ClassEventDispatch::Row;
using A = ClassEventDispatch::Action;
using E = ClassEvent;

constexpr int kToastKind = 20;
const char kUpgradeText[] = "请升级至最新版本体验";

// The Agora path, in the order the types are tested. The client's table is
// the rows it holds; the frame's adds its kick-out, the remote camera's mute
// and three link-mic results the client's wrapper never names.
const Row kAgoraRows[] = {
    // type, action, handler, client, frame
    {"kickOut", A::Entry, E::KickOut, false, true},
    {"onUserMuteVideo", A::Entry, E::UserMuteVideo, false, true},
    {"clientRoleChanged", A::Entry, E::ClientRoleChanged, true, true},
    {"cpuOccupy", A::Entry, E::CpuOccupy, true, true},
    {"lastmileQuality", A::Entry, E::LastmileQuality, true, true},
    {"networkQuality", A::Entry, E::NetworkQuality, true, true},
    {"userJoined", A::Entry, E::UserJoined, true, true},
    {"userOffline", A::Entry, E::UserOffline, true, true},
    {"remoteVideoStateChanged", A::Entry, E::RemoteVideoStateChanged, true, true},
    {"muteInteractiveVideo", A::Entry, E::MuteInteractiveVideo, true, true},
    {"networkDisconnected", A::Entry, E::NetworkDisconnected, true, true},
    {"singleLinkMicrophoneInvitation", A::Entry, E::SingleLinkInvitation, true, true},
    {"singleConnectOneselfFailed", A::Entry, E::SingleConnectFailed, true, true},
    {"singleLinkConnectOneselfSucceed", A::Entry, E::SingleConnectSucceed, true, true},
    {"localVideoStateChanged", A::Entry, E::LocalVideoStateChanged, true, true},
    {"multipleLinkHangUp", A::Entry, E::MultipleLinkHangUp, true, true},
    {"hangUpAll", A::Entry, E::HangUpAll, true, true},
    {"singleTeacherConnectOther", A::Entry, E::SingleTeacherConnectOther, true, true},
    {"singleLinkTeacherCancle", A::Entry, E::SingleTeacherCancel, true, true},
    {"multipleLinkMicrophoneInvitation", A::Entry, E::MultipleLinkInvitation, true, true},
    {"multipleLinkHandsUpFailure", A::Entry, E::HandsUpFailure, true, true},
    {"multipleLinkHandsUpSucceed", A::Entry, E::HandsUpSucceed, true, true},
    {"multipleLinkCancleHandsUpFailure", A::Entry, E::CancelHandsUpFailure, true, true},
    {"multipleLinkCancleHandsUpSucceed", A::Entry, E::CancelHandsUpSucceed, true, true},
    {"multipleLinkTeacherIgnoreOnself", A::Entry, E::TeacherIgnoreOnself, false, true},
    {"multipleLinkTeacherAgreeOnself", A::Entry, E::TeacherAgreeOnself, true, true},
    {"multipleLinkTeacherAgreeOther", A::Entry, E::TeacherAgreeOther, true, true},
    {"multipleLinkTeacherHangupOneself", A::Entry, E::TeacherHangupOneself, true, true},
    {"multipleLinkTeacherHangupOther", A::Ignored, E::TeacherHangupOneself, false, true},
    {"multipleLinkHangupSuccess", A::Entry, E::HangupSuccess, false, true},
    {"joinChannelSuccess", A::ChannelJoined, E::BeginClass, true, true},
    {"rejoinChannelSuccess", A::ChannelJoined, E::BeginClass, true, true},
    {"leaveChannel", A::ChannelLeft, E::BeginClass, true, true},
    {"beginClass", A::Entry, E::BeginClass, true, true},
    {"metaData", A::MetaData, E::BeginClass, true, true},
    {"rtmMessage", A::Logged, E::BeginClass, true, true},
};

// The Tencent path: the frame knows the teacher's two streams and the speed
// test only; the client also the room's users, the Agora path's rows that are
// not Agora's own, and the homework commands.
const Row kTencentHead[] = {
    {"tencentOnUserVideoAvailable", A::Entry, E::TencentVideoAvailable, true, true},
    {"tencentOnUserSubStreamAvailable", A::Entry, E::TencentSubStreamAvailable, true, true},
    {"remoteUserEnterRoom", A::Entry, E::TencentUserEnter, true, false},
    {"remoteUserLeaveRoom", A::Entry, E::TencentUserLeave, true, false},
    {"tencentonSpeedTest", A::Entry, E::SpeedTest, true, true},
};
// Tested after all other rows of the Tencent path. No row here is the frame's, so the frame's
// Tencent table is just its three rows of the head.
const Row kTencentTail[] = {
    {"tencentonFirstVideoFrame", A::Ignored, E::BeginClass, true, false},
    {"hangUpSuccess", A::HangUpAnnounced, E::BeginClass, true, false},
    {"beginHomeWork", A::Entry, E::BeginHomeWork, true, false},
    {"endHomeWork", A::Entry, E::EndHomeWork, true, false},
};

// Agora rows a Tencent class never sees.
bool isAgoraOnly(const Row &row)
{
    // Tested by handler, not by type text, so a further row leading to one of these three handlers
    // would be left out of the Tencent table as well.
    return row.handler == E::UserJoined || row.handler == E::UserOffline || row.handler == E::RemoteVideoStateChanged;
}

// Any kind other than Frame reads the client column.
bool heldBy(const Row &row, const ClassProgram &program)
{
    return program.kind() == ClassProgram::Kind::Frame ? row.frame : row.client;
}

// One hook for the whole process, made on first use; the reference lets the setter and dispatch()
// work on the same object.
ClassEventDispatch::RowHook &rowHook()
{
    static ClassEventDispatch::RowHook hook;
    return hook;
}

} // namespace

ClassEventReceiver::~ClassEventReceiver() = default;

// Replaces the hook for all dispatchers at once. An empty one switches it off, since dispatch()
// tests it before calling.
void ClassEventDispatch::setRowHookForTest(RowHook hook)
{
    rowHook() = std::move(hook);
}

// Collects pointers into the constant arrays above, so they stay valid for the whole run. Row
// order is kept and matters, because dispatch() takes the first row whose type matches. On the
// Agora path the frame gets all 36 rows and the client 31. On the Tencent path the client gets 5
// head rows, 28 of its Agora rows and 4 tail rows, 37 in all.
std::vector<const ClassEventDispatch::Row *> ClassEventDispatch::table(const ClassProgram &program, Path path)
{
    std::vector<const Row *> rows;
    auto take = [&](const Row &row) {
        if (heldBy(row, program))
            rows.push_back(&row);
    };
    if (path == Path::Agora) {
        for (const Row &row : kAgoraRows)
            take(row);
        return rows;
    }
    for (const Row &row : kTencentHead)
        take(row);
    // The Agora path's rows a Tencent class can meet are the client's only.
    if (program.kind() == ClassProgram::Kind::Client) {
        for (const Row &row : kAgoraRows) {
            if (!isAgoraOnly(row))
                take(row);
        }
    }
    for (const Row &row : kTencentTail)
        take(row);
    return rows;
}

// The three pointers are kept as given and used without a null test, so they must be valid for as
// long as events are dispatched.
ClassEventDispatch::ClassEventDispatch(const ClassProgram &program, LinkMicController *linkMic, RtcManager *rtc,
                                       ClassEventReceiver *receiver)
    : m_program(program), m_linkMic(linkMic), m_rtc(rtc), m_receiver(receiver)
{
}

// Takes ownership of the event. The type picks the first matching row of the table for this
// program and path, and runRow() carries it out; a type without a row ends here, with or without a
// toast. A null event does nothing.
void ClassEventDispatch::dispatch(Path path, QVariantMap *event)
{
    if (!event)
        return;
    // Deleted once the handler returned, whatever it did.
    const std::unique_ptr<QVariantMap> owned(event);
    const QString type = event->value(QStringLiteral("type")).toString();
    ClassEventCall call;
    // Borrowed: the map is gone once dispatch() returns, so a receiver that needs it later has to
    // copy what it wants.
    call.event = event;
    call.jsonBytes = event->value(QStringLiteral("jsonBytes")).toByteArray();

    // Comes before the lookup, so it also runs for types that have no row.
    m_linkMic->raiseFor(type);

    // Built once per program and path: the table is fixed.
    static std::vector<const Row *> tables[2][2];
    // The enum values serve as indexes, so kind and path must each be 0 or 1. The tables are
    // shared by all dispatchers and filled without a lock, so calls belong on one thread.
    std::vector<const Row *> &rows = tables[int(m_program.kind())][int(path)];
    // Empty means not built yet; every table has rows, so this runs once for each. A handler that
    // dispatches again finds its table filled, and the iterator below stays valid.
    if (rows.empty())
        rows = table(m_program, path);
    // The match is exact and case-sensitive. An event without "type" reads as an empty string and
    // counts as unknown.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row *row) { return type == QLatin1String(row->type); });
    if (found == rows.end()) {
        // An unknown type on the Agora path shows the toast for both programs; on the Tencent path
        // the program may choose silence.
        if (path == Path::Agora || !m_program.tencentUnknownSilent())
            Toast::showToast(kToastKind, QString::fromUtf8(kUpgradeText), nullptr);
        return;
    }
    // Sees the row before it runs, Ignored rows included, but not unknown types.
    if (const RowHook &hook = rowHook())
        hook(m_program.kind(), path, **found);
    runRow(**found, call);
}

void ClassEventDispatch::runRow(const Row &row, ClassEventCall &call)
{
    // row.handler is read for Entry alone; in rows with another action its value only fills the
    // column, as BeginClass does for "leaveChannel".
    switch (row.action) {
    case Action::Entry:
        m_receiver->handleClassEvent(row.handler, call);
        break;
    // The row still has a use: it makes the type known, so the event passes without the upgrade
    // toast.
    case Action::Ignored:
        break;
    case Action::ChannelJoined:
        m_rtc->setChannelStatus(ChannelStatusJoined);
        break;
    case Action::ChannelLeft:
        m_rtc->setChannelStatus(ChannelStatusLeft);
        break;
    case Action::MetaData:
        metaData(call);
        break;
    case Action::Logged:
        qCDebug(lcClasskit).noquote() << QString::fromUtf8(call.jsonBytes);
        break;
    case Action::HangUpAnnounced:
        // The student's hang-up was delivered: now tell the class.
        m_rtc->downMicrophone();
        break;
    }
}

void ClassEventDispatch::metaData(ClassEventCall &call)
{
    // Broken bytes, or no command: nothing, and no word of it.
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(call.jsonBytes, &error);
    QString command;
    // A JSON array gives an empty object and a "type" that is not text gives an empty string, so
    // both leave the command empty and match nothing below.
    if (error.error == QJsonParseError::NoError && document.object().contains(QLatin1String("type")))
        command = document.object().value(QLatin1String("type")).toString();
    if (command == QLatin1String("SWITCH_CHANNEL")) {
        m_receiver->handleClassEvent(ClassEvent::BeginClass, call);
    } else if (command == QLatin1String("SWITCH_CAMERA")) {
        // The document is a local of this method, so the call points at it only while the handler
        // runs and is cleared before the local goes.
        call.document = &document;
        m_receiver->handleClassEvent(ClassEvent::SwitchCamera, call);
        call.document = nullptr;
    }
}
