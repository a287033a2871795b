// The classroom's hot path: vendor events becoming event maps.
//
// BM_SignallingTextToEventMap: a teacher's command delivered on the simulated
// signalling thread, through Seatlink's reader and dispatch and the sender check,
// to the emitted event map; against a bare JSON parse of the same text on the same
// thread in the same iteration. Goal: ratio at most 2.
//
// BM_EngineCallbackToGuiThread: an engine callback on its thread to the event map
// delivered on the GUI thread; against a bare queued signal carrying the same map.
// Goal: ratio at most 1.5.
//
// Both paths run in every iteration, so a busy machine slows them alike; the
// counters are nanoseconds per event of each and their ratio.

#include "agorasimulator.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "rtchandler.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "rtmsimulator.h"
#include "simthread.h"
#include "tempappenvironment.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;

// A teacher's single-link invitation as the signalling carries it.
const std::string kInvitation =
    R"({"type":"MICROPHONE_SINGLE_AGREE","videoType":2,"wholeBodySize":"16:9","data":{"interactionId":"8123456",)"
    R"("selectedUser":{"avatar":"https://cdn.example.test/avatar/9001.png","unifiedId":"9001",)"
    R"("tm_id":"12345678901","trtc_id":"trtc-9001","name":"王小明"},"camera":1}})";
const char kTeacher[] = "31";

// The one receiver of the event maps, on the GUI thread: it deletes each and
// ends the wait once the expected number arrived.
class MapSink : public QObject
{
public:
    void expect(int count)
    {
        m_expected = count;
        m_received = 0;
    }
    void take(QVariantMap *vm)
    {
        delete vm;
        if (++m_received == m_expected) {
            m_lastAt = Clock::now();
            m_loop.quit();
        }
    }
    // Runs the GUI loop until the expected maps arrived; when the last one came.
    Clock::time_point wait()
    {
        if (m_received < m_expected)
            m_loop.exec();
        return m_lastAt;
    }

private:
    int m_expected = 0;
    int m_received = 0;
    Clock::time_point m_lastAt;
    QEventLoop m_loop;
};

// A bare signal that carries an event map.
class BareEmitter : public QObject
{
    Q_OBJECT
signals:
    void mapReady(QVariantMap *vm);
};

// A class on the first vendor, its signalling logged in and in the channel.
struct AgoraClass {
    AgoraClass()
    {
        ConfigureManager::Instance().loadFromJson(
            R"({"Config": {"environment": 1, "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})");
        AppProperties::rtcChannel.set(QStringLiteral("lecture-room"));
        AppProperties::rtcUserId.set(901);
        AppProperties::rtmUserId.set(QStringLiteral("7001"));
        AppProperties::rtmChannel.set(QStringLiteral("lecture-signals"));
        AppProperties::teacherRtmUserId.set(31);
        AppProperties::assistantRtmUserId.set(32);
        RtcManager *rtc = RtcManager::getInstance();
        rtc->initRtc();
        rtc->enterRoom(TeacherTypeTeacher, true, false);
        QElapsedTimer timer;
        timer.start();
        while (!joined() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static agora::sim::SimulatedRtmService *service() { return agora::sim::RtmSimulator::instance()->service(); }
    static bool joined() { return service() && !service()->joinedChannels().isEmpty(); }

    TempAppEnvironment env;
};

std::unique_ptr<AgoraClass> g_class;

AgoraClass &agoraClass()
{
    if (!g_class)
        g_class.reset(new AgoraClass);
    return *g_class;
}

MapSink &sink()
{
    static MapSink *instance = [] {
        auto *s = new MapSink;
        QObject::connect(RtcManager::getInstance(), &RtcManager::dispatchEventAgora, s, [s](QVariantMap *vm) { s->take(vm); });
        return s;
    }();
    return *instance;
}

double nanosBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::nano>(to - from).count();
}

void BM_SignallingTextToEventMap(benchmark::State &state)
{
    AgoraClass &room = agoraClass();
    if (!AgoraClass::joined()) {
        state.SkipWithError("the signalling did not come up");
        return;
    }
    MapSink &maps = sink();
    agora::sim::SimulatedRtmService *service = AgoraClass::service();
    agora::rtm::IRtmServiceEventHandler *handler = service->eventHandler();
    agora::rtm::IMessage *message = service->createMessage();
    message->setText(kInvitation.c_str());
    (void)room;

    double dispatchNs = 0;
    double parseNs = 0;
    for (auto _ : state) {
        maps.expect(kBatch);
        service->runOnCallbackThread([&] {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kBatch; ++i)
                handler->onMessageReceivedFromPeer(kTeacher, message);
            const Clock::time_point dispatched = Clock::now();
            for (int i = 0; i < kBatch; ++i) {
                rapidjson::Document document;
                document.Parse(kInvitation.data(), kInvitation.size());
                benchmark::DoNotOptimize(document.IsObject());
            }
            const Clock::time_point parsed = Clock::now();
            dispatchNs += nanosBetween(start, dispatched);
            parseNs += nanosBetween(dispatched, parsed);
        });
        // Not timed: the GUI thread takes the maps and frees them.
        maps.wait();
    }
    message->release();
    const double events = double(state.iterations()) * kBatch;
    state.counters["dispatch_ns"] = dispatchNs / events;
    state.counters["bare_parse_ns"] = parseNs / events;
    state.counters["ratio"] = dispatchNs / parseNs;
}
BENCHMARK(BM_SignallingTextToEventMap)->UseRealTime();

void BM_EngineCallbackToGuiThread(benchmark::State &state)
{
    MapSink &maps = sink();
    RtcHandler handler;
    handler.setRtcManager(RtcManager::getInstance());
    BareEmitter bare;
    QObject::connect(&bare, &BareEmitter::mapReady, &maps, [&maps](QVariantMap *vm) { maps.take(vm); });
    simcore::SimThread engine("bench-engine");

    double handlerNs = 0;
    double bareNs = 0;
    for (auto _ : state) {
        std::atomic<Clock::time_point> start;
        maps.expect(kBatch);
        engine.post([&] {
            start = Clock::now();
            for (int i = 0; i < kBatch; ++i)
                handler.onNetworkQuality(0, 1, 2);
        });
        handlerNs += nanosBetween(start.load(), maps.wait());

        maps.expect(kBatch);
        engine.post([&] {
            start = Clock::now();
            for (int i = 0; i < kBatch; ++i) {
                auto *vm = new QVariantMap;
                vm->insert(QStringLiteral("type"), QStringLiteral("networkQuality"));
                vm->insert(QStringLiteral("txQuality"), 1);
                vm->insert(QStringLiteral("rxQuality"), 2);
                emit bare.mapReady(vm);
            }
        });
        bareNs += nanosBetween(start.load(), maps.wait());
    }
    engine.runAndWait([] {});
    handler.setRtcManager(nullptr);
    const double events = double(state.iterations()) * kBatch;
    state.counters["handler_ns"] = handlerNs / events;
    state.counters["bare_signal_ns"] = bareNs / events;
    state.counters["ratio"] = handlerNs / bareNs;
}
BENCHMARK(BM_EngineCallbackToGuiThread)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qRegisterMetaType<QVariantMap *>("QVariantMap*");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RtcManager::freeSingleton();
    g_class.reset();
    return 0;
}

#include "confhub_bench.moc"
