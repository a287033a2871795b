// The classroom's hot path: vendor events becoming event maps.
//
// BM_SignallingTextToEventMap: a teacher's command delivered on the simulated
// signalling thread, through Seatlink's reader and dispatch and the sender check,
// to the emitted event map; against a bare JSON parse of the same text on the same
// thread in the same iteration. Goal: ratio at most 2. Both sides end on the
// signalling thread: the map's receiver is connected directly and frees it there,
// as the parse frees its document, so neither side pays for waking the GUI thread
// (the hand-over is the next benchmark's subject).
//
// BM_EngineCallbackToGuiThread: an engine callback on its thread to the event map
// delivered on the GUI thread; against a bare queued signal carrying the same map.
// Goal: ratio at most 1.5.
//
// Both paths run in every iteration, in an order that turns from one iteration to
// the next, so a busy machine slows them alike; the counters are nanoseconds per
// event of each, wall and CPU (the signalling thread's own for the first benchmark,
// the whole process's for the second, where two threads work), and their ratios.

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
#include <ctime>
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

double cpuNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Wall and CPU time of one side.
struct Cost {
    double wallNs = 0;
    double cpuNs = 0;
    void add(const Cost &other)
    {
        wallNs += other.wallNs;
        cpuNs += other.cpuNs;
    }
};

template <typename Work>
Cost timed(clockid_t clock, Work &&work)
{
    const Clock::time_point start = Clock::now();
    const double cpu0 = cpuNs(clock);
    work();
    const double cpu1 = cpuNs(clock);
    return {nanosBetween(start, Clock::now()), cpu1 - cpu0};
}

void BM_SignallingTextToEventMap(benchmark::State &state)
{
    AgoraClass &room = agoraClass();
    if (!AgoraClass::joined()) {
        state.SkipWithError("the signalling did not come up");
        return;
    }
    agora::sim::SimulatedRtmService *service = AgoraClass::service();
    agora::rtm::IRtmServiceEventHandler *handler = service->eventHandler();
    agora::rtm::IMessage *message = service->createMessage();
    message->setText(kInvitation.c_str());
    (void)room;
    // Taken where it is emitted: the map is the end of this path.
    int maps = 0;
    const QMetaObject::Connection taken = QObject::connect(
        RtcManager::getInstance(), &RtcManager::dispatchEventAgora, [&maps](QVariantMap *vm) {
            delete vm;
            ++maps;
        });

    Cost dispatch, parse;
    int64_t iteration = 0;
    for (auto _ : state) {
        service->runOnCallbackThread([&] {
            auto runDispatch = [&] {
                dispatch.add(timed(CLOCK_THREAD_CPUTIME_ID, [&] {
                    for (int i = 0; i < kBatch; ++i)
                        handler->onMessageReceivedFromPeer(kTeacher, message);
                }));
            };
            auto runParse = [&] {
                parse.add(timed(CLOCK_THREAD_CPUTIME_ID, [&] {
                    for (int i = 0; i < kBatch; ++i) {
                        rapidjson::Document document;
                        document.Parse(kInvitation.data(), kInvitation.size());
                        benchmark::DoNotOptimize(document.IsObject());
                    }
                }));
            };
            if (iteration % 2 == 0) {
                runDispatch();
                runParse();
            } else {
                runParse();
                runDispatch();
            }
        });
        ++iteration;
    }
    QObject::disconnect(taken);
    message->release();
    const double events = double(state.iterations()) * kBatch;
    if (maps != int(events)) {
        state.SkipWithError("not every command became an event map");
        return;
    }
    state.SetLabel("baseline: bare parse; order: alternating, product first in even iterations; cpu: the "
                   "signalling thread's");
    state.counters["dispatch_ns"] = dispatch.wallNs / events;
    state.counters["bare_parse_ns"] = parse.wallNs / events;
    state.counters["ratio"] = dispatch.wallNs / parse.wallNs;
    state.counters["dispatch_cpu_ns"] = dispatch.cpuNs / events;
    state.counters["bare_parse_cpu_ns"] = parse.cpuNs / events;
    state.counters["cpu_ratio"] = dispatch.cpuNs / parse.cpuNs;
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

    Cost handlerCost, bareCost;
    int64_t iteration = 0;
    auto side = [&](auto emitOne) {
        std::atomic<Clock::time_point> start;
        maps.expect(kBatch);
        const double cpu0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
        engine.post([&] {
            start = Clock::now();
            for (int i = 0; i < kBatch; ++i)
                emitOne();
        });
        const Clock::time_point last = maps.wait();
        return Cost{nanosBetween(start.load(), last), cpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0};
    };
    auto runHandler = [&] { handlerCost.add(side([&] { handler.onNetworkQuality(0, 1, 2); })); };
    auto runBare = [&] {
        bareCost.add(side([&] {
            auto *vm = new QVariantMap;
            vm->insert(QStringLiteral("type"), QStringLiteral("networkQuality"));
            vm->insert(QStringLiteral("txQuality"), 1);
            vm->insert(QStringLiteral("rxQuality"), 2);
            emit bare.mapReady(vm);
        }));
    };
    for (auto _ : state) {
        if (iteration++ % 2 == 0) {
            runHandler();
            runBare();
        } else {
            runBare();
            runHandler();
        }
    }
    engine.runAndWait([] {});
    handler.setRtcManager(nullptr);
    const double events = double(state.iterations()) * kBatch;
    state.SetLabel("baseline: bare queued signal; order: alternating, product first in even iterations; cpu: "
                   "whole process");
    state.counters["handler_ns"] = handlerCost.wallNs / events;
    state.counters["bare_signal_ns"] = bareCost.wallNs / events;
    state.counters["ratio"] = handlerCost.wallNs / bareCost.wallNs;
    state.counters["handler_cpu_ns"] = handlerCost.cpuNs / events;
    state.counters["bare_signal_cpu_ns"] = bareCost.cpuNs / events;
    state.counters["cpu_ratio"] = handlerCost.cpuNs / bareCost.cpuNs;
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
