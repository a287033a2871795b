// What the class's signalling brings in, from the far side of each simulated
// vendor through the whole road: Seatlink's readers and dispatch tables (the
// signalling channel and peer messages, the IM group, one-to-one and system
// messages and any IM message array), the engines' stream texts (Agora
// metadata, Tencent in-stream messages), the sender check, and Confhub's
// handlers that make the event maps. Whatever came, every map has its type and
// reaches the GUI thread; a sender who is no teacher of the class commands
// nothing; a text passed on whole keeps its bytes.
//
// An input is a run of records: a carrier byte, a sender byte (the class's
// teacher, its assistant, or a sender text up to a NUL), a two-byte length and
// that many bytes of message.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "confhubtestsupport.h"
#include "eventoutlet.h"
#include "mediabridge.h"

#include <QSet>

#include <array>
#include <future>
#include <string>

using agora::sim::AgoraSimulator;
using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;
using trtc::sim::TrtcSimulator;

namespace {

enum Carrier { RtmChannel, RtmPeer, ImGroup, ImOneToOne, ImSystem, ImArray, AgoraMetadata, TencentStream, CarrierCount };

// A class's logs grow with every text: a fresh class after this many inputs.
constexpr int kInputsPerClass = 100;

// The event maps of commands that act on the student.
const QSet<QString> &commandTypes()
{
    static const QSet<QString> types = {
        "singleLinkMicrophoneInvitation", "singleLinkTeacherCancle", "hangUpAll", "muteInteractiveVideo",
        "multipleLinkMicrophoneInvitation", "multipleLinkTeacherAgreeOnself", "multipleLinkTeacherAgreeOther",
        "multipleLinkTeacherHangupOneself", "multipleLinkHangUp", "beginClass"};
    return types;
}

struct Classroom {
    ClassroomFixture fixture;
    EventRecorder events{RtcManager::getInstance()};
    int inputs = 0;
};

// Kept until the process ends (a class torn down at exit would outlive the engines).
Classroom *g_class = nullptr;

Classroom &classroom()
{
    if (g_class && g_class->inputs >= kInputsPerClass) {
        delete g_class;
        g_class = nullptr;
    }
    if (!g_class) {
        g_class = new Classroom;
        Mediabridge::GetInstance()->Uninitialize(nullptr);
        FUZZ_CHECK(enterBothRooms(g_class->events), "the class did not come up");
    }
    ++g_class->inputs;
    return *g_class;
}

// The teacher and the assistant as each carrier names them (the IM ids are
// not known to the class: there every sender is obeyed).
std::array<std::string, 2> teacherIds(Carrier carrier)
{
    switch (carrier) {
    case RtmChannel:
    case RtmPeer:
        return {std::to_string(ClassData::kTeacherRtmUserId), std::to_string(ClassData::kAssistantRtmUserId)};
    case TencentStream:
        return {ClassData::kTencentTeachers.at(0).toStdString(), ClassData::kTencentTeachers.at(1).toStdString()};
    default:
        return {"im-teacher", "im-assistant"};
    }
}

// The sender of a record: the class's teacher, its assistant or any text.
struct Sender {
    int choice;
    std::string other;

    // The sender's id on the carrier.
    std::string on(Carrier carrier) const
    {
        const std::array<std::string, 2> ids = teacherIds(carrier);
        return choice < 2 ? ids[size_t(choice)] : other;
    }
    // Whether that id is one the class gives for its teachers on the carrier.
    bool isTeacher(Carrier carrier) const
    {
        const std::array<std::string, 2> ids = teacherIds(carrier);
        const std::string id = on(carrier);
        return id == ids[0] || id == ids[1];
    }
};

// Returns once the engine has handed over what the far side posted.
void drainAgora()
{
    agora::sim::SimulatedRtcEngine *engine = AgoraSimulator::instance()->engine();
    if (!engine)
        return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> delivered = done->get_future();
    engine->deliver(QStringLiteral("fuzzDrain"), [done](agora::rtc::IRtcEngineEventHandler *) { done->set_value(); });
    delivered.wait();
}

void deliver(Carrier carrier, const Sender &sender, const QByteArray &text)
{
    const std::string bytes = text.toStdString();
    switch (carrier) {
    case RtmChannel:
        RtmSimulator::instance()->farSide()->channelMessage(ClassData::kRtmChannel.toStdString(), sender.on(carrier), bytes);
        RtmSimulator::instance()->flush();
        break;
    case RtmPeer:
        RtmSimulator::instance()->farSide()->peerMessage(sender.on(carrier), bytes);
        RtmSimulator::instance()->flush();
        break;
    case ImGroup:
        TimSimulator::instance()->farSide()->groupMessage(ClassData::kImGroup.toStdString(), sender.on(carrier), bytes);
        TimSimulator::instance()->flush();
        break;
    case ImOneToOne:
        TimSimulator::instance()->farSide()->oneToOneMessage(sender.on(carrier), bytes);
        TimSimulator::instance()->flush();
        break;
    case ImSystem:
        TimSimulator::instance()->farSide()->systemMessage(bytes);
        TimSimulator::instance()->flush();
        break;
    case ImArray:
        TimSimulator::instance()->farSide()->rawMessages(bytes);
        TimSimulator::instance()->flush();
        break;
    case AgoraMetadata:
        if (agora::sim::SimulatedRtcEngine *engine = AgoraSimulator::instance()->engine())
            engine->farSide()->metadataReceived(agora::rtc::uid_t(sender.choice), bytes, 1);
        drainAgora();
        break;
    case TencentStream:
        if (trtc::sim::SimulatedCloud *cloud = TrtcSimulator::instance()->sharedCloud()) {
            cloud->recvSEIMsg(QString::fromStdString(sender.on(carrier)), text);
            cloud->runOnCallbackThread([] {}, true);
        }
        break;
    case CarrierCount:
        break;
    }
}

void check(Carrier carrier, const Sender &sender, const QByteArray &text, const QList<EventRecorder::Event> &events)
{
    for (const EventRecorder::Event &event : events) {
        const QString type = event.map.value(EventOutlet::typeKey()).toString();
        FUZZ_CHECK(!type.isEmpty(), "an event map without its type");
        FUZZ_CHECK(event.receivedOnGuiThread, "an event map that did not reach the GUI thread");
        const bool fromRtm = carrier == RtmChannel || carrier == RtmPeer;
        if (fromRtm && !sender.isTeacher(carrier))
            FUZZ_CHECK(!commandTypes().contains(type), "a command obeyed from a sender who is no teacher");
        if (carrier == TencentStream && !sender.isTeacher(carrier))
            FUZZ_CHECK(false, "a stream message obeyed from a sender who is no teacher");
        const QByteArray jsonBytes = event.map.value(EventOutlet::jsonBytesKey()).toByteArray();
        if (carrier == RtmChannel && type == QLatin1String("rtmMessage")) {
            // The text as the engine hands it: up to its first NUL.
            FUZZ_CHECK(jsonBytes == text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0')),
                       "a channel text passed on changed");
        }
        if (carrier == AgoraMetadata)
            FUZZ_CHECK(type == QLatin1String("metaData") && jsonBytes == text, "stream metadata lost bytes");
    }
}

void clearJournals()
{
    AgoraSimulator::instance()->clearCalls();
    RtmSimulator::instance()->clearCalls();
    TimSimulator::instance()->clearCalls();
    TrtcSimulator::instance()->clearCalls();
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Widgets);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Classroom &room = classroom();
    FuzzInput input(data, size);
    while (!input.atEnd()) {
        const Carrier carrier = Carrier(input.takeChoice(CarrierCount));
        Sender sender{input.takeByte() % 4, {}};
        if (sender.choice >= 2)
            sender.other = input.takeUntil('\0').toStdString();
        const QByteArray text = input.take(input.takeUint16());
        room.events.clear();
        deliver(carrier, sender, text);
        FuzzApp::settle();
        check(carrier, sender, text, room.events.events());
    }
    room.events.clear();
    clearJournals();
    return 0;
}
