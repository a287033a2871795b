// Mediabridge's JSON-text interface as its callers and the far side reach it:
// a run of facade operations, each with a request text (or a device id, a value,
// or a text-out buffer of any length), mixed with what the simulated room does
// on its own (other users, SEI and custom messages, device lists, frames to
// encode). Every event that comes back must be one JSON object; a text-out
// operation must stay inside the buffer it was given.
//
// An input is a run of records: one byte choosing the operation, then its
// bytes up to a NUL (the request text, or the values the operation reads).

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "agorasimulator.h"
#include "logmanager.h"
#include "mediabridge.h"
#include "tempappenvironment.h"
#include "trtcsimulator.h"
#include "txevents.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <functional>
#include <memory>
#include <vector>

using trtc::sim::TrtcSimulator;

namespace {

// Every event text must be a whole JSON object, whatever the far side sent.
class CheckingCallback : public AvCallback
{
public:
#define FUZZ_EVENT(Name) \
    void on##Name(const char *json) override { check(json); }
#define FUZZ_IMAGE_EVENT(Name) \
    void on##Name(const char *json, char *) override { check(json); }
    MEDIABRIDGE_TX_EVENTS(FUZZ_EVENT, FUZZ_IMAGE_EVENT)
#undef FUZZ_EVENT
#undef FUZZ_IMAGE_EVENT

private:
    static void check(const char *json)
    {
        FUZZ_CHECK(json, "an event without text");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isObject(), "an event text is not a JSON object");
    }
};

CheckingCallback g_events;

// The local camera's frames: every byte the length announces must be there.
void readLocalFrame(unsigned int, unsigned int, unsigned int length, unsigned char *data)
{
    volatile unsigned char sum = 0;
    for (unsigned int i = 0; i < length; ++i)
        sum = sum + data[i];
}

// The values an operation reads from its record.
struct Record
{
    QByteArray bytes;

    const char *request() const { return bytes.constData(); }
    int number(int at) const { return at < bytes.size() ? static_cast<uint8_t>(bytes.at(at)) : 0; }
    int wide(int at) const { return int16_t(number(at) << 8 | number(at + 1)); }
    // The text after the first `skip` bytes.
    QByteArray text(int skip) const { return bytes.mid(skip); }
    QString qtext(int skip) const { return QString::fromUtf8(text(skip)); }
    // Lines of the text after `skip` bytes.
    QList<QByteArray> lines(int skip) const { return text(skip).split('\n'); }
};

using Operation = std::function<void(Mediabridge &, const Record &)>;

enum class BufferRequest {
    None,       // the buffer is only written
    Terminated, // it also brings the request, zero-terminated, as the caller must
};

// A text-out operation with a buffer of exactly the length given: too small,
// exactly right, larger, none at all, or no length either. Where the buffer
// also brings the request, it holds it zero-terminated and may be longer than
// the length given; what lies past the given length must stay as it was. The
// answers differ by engine (the Agora variant answers 0 and writes nothing);
// what every engine keeps is to write only inside the length it was given.
template <typename TextOut>
Operation textOut(TextOut call, BufferRequest bufferRequest = BufferRequest::None)
{
    return [call, bufferRequest](Mediabridge &bridge, const Record &record) {
        const int mode = record.number(0) % 4;
        const int given = record.wide(1);
        int length = given;
        if (mode == 1) {
            (bridge.*call)(nullptr, &length);
            return;
        }
        QByteArray request;
        if (bufferRequest == BufferRequest::Terminated)
            request = record.text(3).split('\0').first() + '\0';
        const size_t bytes = size_t(qMax(qMax(given, 0), int(request.size())));
        std::unique_ptr<char[]> buffer(new char[bytes]);
        constexpr char kUntouched = char(0xA5);
        std::fill(buffer.get(), buffer.get() + bytes, kUntouched);
        std::copy(request.cbegin(), request.cend(), buffer.get());
        if (mode == 0) {
            (bridge.*call)(buffer.get(), nullptr);
            for (size_t i = size_t(request.size()); i < bytes; ++i)
                FUZZ_CHECK(buffer[i] == kUntouched, "a text written without a length");
            return;
        }
        const int result = (bridge.*call)(buffer.get(), &length);
        for (size_t i = size_t(qMax(given, 0)); i < bytes; ++i)
            FUZZ_CHECK(i < size_t(request.size()) || buffer[i] == kUntouched, "a write past the given length");
        if (result == 0 && length != given) {
            FUZZ_CHECK(length >= 0 && length <= given, "a text longer than its buffer");
            if (length < given)
                FUZZ_CHECK(buffer[size_t(length)] == '\0', "a text with room for its end that has none");
        }
    };
}

template <typename Call>
Operation request(Call call)
{
    return [call](Mediabridge &bridge, const Record &record) { (bridge.*call)(record.request()); };
}

trtc::sim::SimulatedCloud *mainCloud()
{
    return TrtcSimulator::instance()->sharedCloud();
}

template <typename Far>
Operation trtcFarSide(Far far)
{
    return [far](Mediabridge &, const Record &record) {
        if (trtc::sim::SimulatedCloud *cloud = mainCloud())
            far(*cloud, record);
    };
}

template <typename Far>
Operation agoraFarSide(Far far)
{
    return [far](Mediabridge &, const Record &record) {
        if (agora::sim::SimulatedRtcEngine *engine = agora::sim::AgoraSimulator::instance()->engine())
            far(*engine, record);
    };
}

QList<trtc::sim::SimDevice> trtcDevices(const Record &record)
{
    QList<trtc::sim::SimDevice> devices;
    for (const QByteArray &line : record.lines(1))
        devices.append({QString::fromUtf8(line), QString::fromUtf8(line.toHex())});
    return devices;
}

const std::vector<Operation> &operations()
{
    using M = Mediabridge;
    static const std::vector<Operation> table = {
        request(&M::Initialize), request(&M::Uninitialize), request(&M::StartApplication), request(&M::SendAppIpcMsg),
        request(&M::EnterRoom), request(&M::ExitRoom), request(&M::StartLocalPreview), request(&M::UpdateLocalView),
        request(&M::StopLocalPreview), request(&M::StartRemoteView), request(&M::UpdateRemoteView),
        request(&M::StopRemoteView), request(&M::StartLocalAudio), request(&M::StopLocalAudio),
        request(&M::SetVideoEncoderParam), request(&M::SetNetworkQosParam), request(&M::EnableSmallVideoStream),
        request(&M::SetLocalRenderParams), request(&M::SetRemoteRenderParams), request(&M::SetVideoEncoderMirror),
        request(&M::MuteLocalAudio), request(&M::MuteRemoteAudio), request(&M::MuteAllRemoteAudio),
        request(&M::SetAudioCaptureVolume), request(&M::GetAudioCaptureVolume), request(&M::SetAudioPlayoutVolume),
        request(&M::GetAudioPlayoutVolume), request(&M::EnableAudioVolumeEvaluation),
        request(&M::StartAudioRecording), request(&M::StopAudioRecording), request(&M::StartVideoRecording),
        request(&M::StopVideoRecording), request(&M::MuteLocalVideo), request(&M::MuteRemoteVideo),
        request(&M::MuteAllRemoteVideo), request(&M::CreateSubChannel), request(&M::EnterSubChannel),
        request(&M::ExitSubChannel), request(&M::SwitchRole), request(&M::StartScreenCapture),
        request(&M::StopScreenCapture), request(&M::PauseScreenCapture), request(&M::ResumeScreenCapture),
        request(&M::SelectScreenCaptureTarget), request(&M::StartRemoteSubStreamView),
        request(&M::StopRemoteSubStreamView), request(&M::SetSubStreamEncoderParam),
        request(&M::SetSubStreamMixVolume), request(&M::StartSpeedTest), request(&M::StartCameraDeviceTest),
        request(&M::StartMicDeviceTest), request(&M::StartSpeakerDeviceTest), request(&M::SetWaterMark),
        request(&M::SetBeautyStyle), request(&M::StartSystemAudioLoopback), request(&M::SetSystemAudioLoopbackVolume),
        request(&M::SendCustomCmdMsg), request(&M::SendSEIMsg), request(&M::StartPublishing),
        request(&M::StopPublishing), request(&M::StartPublishCDNStream), request(&M::StopPublishCDNStream),
        request(&M::SetMixTranscodingConfig), request(&M::SwitchBigSmallStream),
        // Device ids are plain texts.
        request(&M::SetCurrentCameraDevice), request(&M::SetCurrentMicDevice), request(&M::SetCurrentSpeakerDevice),
        // Text-out operations.
        textOut(&M::GetScreenCaptureSources, BufferRequest::Terminated), textOut(&M::GetDevicesList), textOut(&M::GetCameraDevicesList),
        textOut(&M::GetCurrentCameraDevice), textOut(&M::GetMicDevicesList), textOut(&M::GetCurrentMicDevice),
        textOut(&M::GetSpeakerDevicesList), textOut(&M::GetCurrentSpeakerDevice),
        // Plain values.
        [](M &m, const Record &r) { m.SetCurrentMicDeviceVolume(unsigned(r.wide(0))); },
        [](M &m, const Record &r) { m.SetCurrentSpeakerVolume(unsigned(r.wide(0))); },
        [](M &m, const Record &r) { m.SetCurrentMicDeviceMute(r.number(0) & 1); },
        [](M &m, const Record &r) { m.SetCurrentSpeakerDeviceMute(r.number(0) & 1); },
        [](M &m, const Record &r) { m.ShowDebugView(r.wide(0)); },
        [](M &m, const Record &) {
            m.HasSubChannel();
            m.GetCurrentMicDeviceVolume();
            m.GetCurrentMicDeviceMute();
            m.GetCurrentSpeakerVolume();
            m.GetCurrentSpeakerDeviceMute();
        },
        [](M &m, const Record &) {
            m.StopSpeedTest();
            m.StopCameraDeviceTest();
            m.StopMicDeviceTest();
            m.StopSpeakerDeviceTest();
            m.StopSystemAudioLoopback();
        },
        [](M &m, const Record &r) { m.SetRenderLocalVideoCallback(r.number(0) & 1 ? readLocalFrame : nullptr); },
        // What the simulated room client offers and answers.
        [](M &, const Record &r) { TrtcSimulator::instance()->setDevices(r.number(0) % 3, trtcDevices(r)); },
        [](M &, const Record &r) { TrtcSimulator::instance()->setDeviceListAvailable(r.number(0) % 3, r.number(0) & 4); },
        [](M &, const Record &r) { TrtcSimulator::instance()->setDeviceManagerAvailable(r.number(0) & 1); },
        [](M &, const Record &r) {
            QList<trtc::sim::SimScreenSource> sources;
            for (const QByteArray &line : r.lines(1)) {
                trtc::sim::SimScreenSource source;
                source.type = r.number(0) % 3;
                source.sourceId = line.size();
                source.name = QString::fromUtf8(line);
                sources.append(source);
            }
            TrtcSimulator::instance()->setScreenCaptureSources(sources);
        },
        [](M &, const Record &r) {
            QList<trtc::sim::SimSpeedTestResult> results;
            for (const QByteArray &line : r.lines(1))
                results.append({QString::fromUtf8(line), r.number(0), 0.5f, 0.25f, r.wide(0)});
            TrtcSimulator::instance()->setSpeedTestResults(results);
        },
        // The far side of the room.
        trtcFarSide([](auto &cloud, const Record &r) { cloud.remoteUserEnterRoom(r.qtext(0)); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.remoteUserLeaveRoom(r.qtext(1), r.number(0)); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.userVideoAvailable(r.qtext(1), r.number(0) & 1); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.userSubStreamAvailable(r.qtext(1), r.number(0) & 1); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.firstVideoFrame(r.qtext(3), r.number(0), r.wide(1), r.wide(2)); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.error(r.wide(0), r.qtext(2)); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.warning(r.wide(0), r.qtext(2)); }),
        trtcFarSide([](auto &cloud, const Record &r) {
            const QList<QByteArray> parts = r.text(0).split('\n');
            cloud.recvSEIMsg(QString::fromUtf8(parts.value(0)), parts.mid(1).join('\n'));
        }),
        trtcFarSide([](auto &cloud, const Record &r) {
            const QList<QByteArray> parts = r.text(2).split('\n');
            cloud.recvCustomCmdMsg(QString::fromUtf8(parts.value(0)), r.number(0), uint32_t(r.number(1)),
                                   parts.mid(1).join('\n'));
        }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.missCustomCmdMsg(r.qtext(3), r.number(0), r.wide(1), r.number(2)); }),
        trtcFarSide([](auto &cloud, const Record &r) { cloud.deviceChange(r.qtext(2), r.number(0) % 3, r.number(1)); }),
        trtcFarSide([](auto &cloud, const Record &r) {
            cloud.userVoiceVolume({{r.qtext(1), uint32_t(r.number(0))}}, uint32_t(r.number(0)));
        }),
        trtcFarSide([](auto &cloud, const Record &r) {
            cloud.networkQuality(r.qtext(1), r.number(0), {{r.qtext(1), r.number(0)}});
        }),
        // The engine's own SEI writer over an encoded frame; the local camera's frames.
        trtcFarSide([](auto &cloud, const Record &r) { cloud.encodeVideoFrame(r.number(0) % 3, r.text(1)); }),
        trtcFarSide([](auto &cloud, const Record &r) {
            cloud.deliverLocalVideoFrame(r.number(0) % 3, uint32_t(r.number(1)), uint32_t(r.number(2)), r.text(3));
        }),
        agoraFarSide([](auto &engine, const Record &r) { engine.farSide()->userJoined(agora::rtc::uid_t(r.wide(0)), 0); }),
        agoraFarSide([](auto &engine, const Record &r) { engine.farSide()->userOffline(agora::rtc::uid_t(r.wide(0)), r.number(2)); }),
        agoraFarSide([](auto &engine, const Record &r) {
            engine.farSide()->joinChannelSuccess(r.text(2).toStdString(), agora::rtc::uid_t(r.wide(0)), 0);
        }),
        agoraFarSide([](auto &engine, const Record &r) { engine.error(r.wide(0), r.qtext(2)); }),
        agoraFarSide([](auto &engine, const Record &r) { engine.warning(r.wide(0), r.qtext(2)); }),
        agoraFarSide([](auto &engine, const Record &r) {
            engine.farSide()->audioDeviceStateChanged(r.text(2).toStdString(), r.number(0), r.number(1));
        }),
        agoraFarSide([](auto &engine, const Record &r) { engine.farSide()->tokenPrivilegeWillExpire(r.text(0).toStdString()); }),
    };
    return table;
}

// Waits until the events the room has posted so far have been delivered.
void drainEvents()
{
    if (trtc::sim::SimulatedCloud *cloud = mainCloud()) {
        cloud->runOnCallbackThread([] {}, true);
        for (trtc::sim::SimulatedCloud *sub : TrtcSimulator::instance()->subClouds())
            sub->runOnCallbackThread([] {}, true);
    }
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Widgets);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempAppEnvironment folder;
    FUZZ_CHECK(folder.isValid(), "no application folder");
    Mediabridge &bridge = *Mediabridge::GetInstance();
    bridge.SetAvCallback(&g_events);

    FuzzInput input(data, size);
    const std::vector<Operation> &table = operations();
    while (!input.atEnd()) {
        const Operation &operation = table[size_t(input.takeChoice(int(table.size())))];
        operation(bridge, Record{input.takeUntil('\0')});
    }

    drainEvents();
    bridge.Uninitialize(nullptr);
    FuzzApp::settle();
    TrtcSimulator::instance()->reset();
    agora::sim::AgoraSimulator::instance()->reset();
    mediabridge::LogManager::instance().ResetForTesting();
    return 0;
}
