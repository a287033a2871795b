// Mediabridge's event path and log writer.
//
// Events: batches of engine callbacks run on the simulated engine's callback thread
// through the TRTC event proxy (building, writing and logging each text at Info)
// to a receiver that drops them, against writing the same JSON objects alone on
// that thread. Then the same from 1, 2, 4 and 8 engine threads at once (each with a
// proxy of its own, as the sub-room clouds have), paired with bare dumps on as many
// threads; and events far apart, where the log writer is idle between them.
// Log: the caller's cost of one entry against writing the same line to a file directly.

#include "jsontext.h"
#include "logmanager.h"
#include "logpipeline.h"
#include "trtcsimulator.h"
#include "txcallbackproxy.h"
#include "txevents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace mediabridge;

namespace {

class DroppingReceiver : public AvCallback
{
public:
#define DROP(Name) \
    void on##Name(const char *json) override { benchmark::DoNotOptimize(json); }
#define DROP_IMAGE(Name) \
    void on##Name(const char *json, char *) override { benchmark::DoNotOptimize(json); }
    MEDIABRIDGE_TX_EVENTS(DROP, DROP_IMAGE)
#undef DROP
#undef DROP_IMAGE
};

struct LogFolder {
    LogFolder()
    {
        char pattern[] = "/tmp/mediabridge-bench-XXXXXX";
        path = mkdtemp(pattern);
        LogManager::instance().Start(path.c_str(), LogInfo);
    }
    ~LogFolder()
    {
        LogManager::instance().ResetForTesting();
        std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", path.c_str());
    }
    std::string path;
};

LogFolder &logFolder()
{
    static LogFolder folder;
    return folder;
}

constexpr int kBatch = 1000;

double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}
const trtc::TRTCQualityInfo kRemote[] = {{"1001", 2}};
const trtc::TRTCVolumeInfo kVolumes[] = {{"1001", 40}, {"1002", 70}};

// The event mix: what a class sees most.
void fireMix(trtc::ITRTCCloudCallback &proxy, int i)
{
    switch (i % 5) {
    case 0:
        proxy.onUserVideoAvailable("1001", true);
        break;
    case 1:
        proxy.onRemoteUserEnterRoom("1001");
        break;
    case 2:
        proxy.onNetworkQuality({"s1", 1}, kRemote, 1);
        break;
    case 3:
        proxy.onFirstVideoFrame("1001", 0, 1280, 720);
        break;
    default:
        proxy.onUserVoiceVolume(kVolumes, 2, 90);
        break;
    }
}

std::vector<Json> mixObjects()
{
    return {
        Json{{"sdkType", 1}, {"userId", "1001"}, {"available", true}},
        Json{{"sdkType", 1}, {"userId", "1001"}},
        Json{{"sdkType", 1},
             {"localQuality", {{"userId", "s1"}, {"quality", 1}}},
             {"remoteQualityCount", 1u},
             {"remoteQuality", {{"userId", "1001"}, {"quality", 2}}}},
        Json{{"sdkType", 1}, {"userId", "1001"}, {"streamType", 0}, {"width", 1280}, {"height", 720}},
        Json{{"sdkType", 1}, {"userVolumesCount", 2u}, {"totalVolume", 90u},
             {"userVolumes", {{"userId", "1001"}, {"volume", 40u}}}},
    };
}

// The same objects built from the engine's values, as the proxy builds them.
Json buildMix(int i)
{
    Json e = Json::object();
    e["sdkType"] = 1;
    switch (i % 5) {
    case 0:
        e["userId"] = "1001";
        e["available"] = true;
        break;
    case 1:
        e["userId"] = "1001";
        break;
    case 2:
        e["localQuality"] = {{"userId", "s1"}, {"quality", 1}};
        e["remoteQualityCount"] = 1u;
        e["remoteQuality"] = {{"userId", kRemote[0].userId}, {"quality", kRemote[0].quality}};
        break;
    case 3:
        e["userId"] = "1001";
        e["streamType"] = 0;
        e["width"] = 1280;
        e["height"] = 720;
        break;
    default:
        e["userVolumesCount"] = 2u;
        e["totalVolume"] = 90u;
        e["userVolumes"] = {{"userId", kVolumes[0].userId}, {"volume", kVolumes[0].volume}};
        break;
    }
    return e;
}

// The baseline: the JSON library's own compact writer, as Mediabridge's texts are
// specified (invalid UTF-8 replaced).
std::string BareDump(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

trtc::sim::SimulatedCloud *cloud()
{
    return static_cast<trtc::sim::SimulatedCloud *>(trtc::sharedCloud());
}

void BM_EventsThroughProxy(benchmark::State &state)
{
    logFolder();
    // Arg 1: logged at Info as in a class; arg 0: the log threshold lets nothing pass.
    LogManager::instance().Start(logFolder().path.c_str(), state.range(0) ? LogInfo : LogFatal);
    DroppingReceiver receiver;
    TxCallbackProxy proxy;
    proxy.setAvCallback(&receiver);
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            for (int i = 0; i < kBatch; ++i)
                fireMix(proxy, i);
        }, true);
    }
    LogManager::instance().Flush();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventsThroughProxy)->Arg(1)->Arg(0)->UseRealTime();

void BM_EventsBareDump(benchmark::State &state)
{
    const std::vector<Json> objects = mixObjects();
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            for (int i = 0; i < kBatch; ++i) {
                std::string text = BareDump(objects[size_t(i % 5)]);
                benchmark::DoNotOptimize(text);
            }
        }, true);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventsBareDump)->UseRealTime();

// Both paths in every iteration, so a busy machine slows them alike: the counters
// are nanoseconds per event through the proxy (logged at Info) and per bare dump,
// and their ratio.
void BM_ProxyAgainstBareDump(benchmark::State &state)
{
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    DroppingReceiver receiver;
    TxCallbackProxy proxy;
    proxy.setAvCallback(&receiver);
    const std::vector<Json> objects = mixObjects();
    double proxyNs = 0;
    double unloggedNs = 0;
    double dumpNs = 0;
    double buildNs = 0;
    const std::string folder = logFolder().path;
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kBatch; ++i) {
                std::string text = BareDump(objects[size_t(i % 5)]);
                benchmark::DoNotOptimize(text);
            }
            const auto dumped = std::chrono::steady_clock::now();
            for (int i = 0; i < kBatch; ++i)
                fireMix(proxy, i);
            const auto proxied = std::chrono::steady_clock::now();
            LogManager::instance().Start(folder.c_str(), LogFatal);
            for (int i = 0; i < kBatch; ++i)
                fireMix(proxy, i);
            const auto unlogged = std::chrono::steady_clock::now();
            LogManager::instance().Start(folder.c_str(), LogInfo);
            for (int i = 0; i < kBatch; ++i) {
                std::string text = BareDump(buildMix(i));
                benchmark::DoNotOptimize(text);
            }
            const auto built = std::chrono::steady_clock::now();
            buildNs += std::chrono::duration<double, std::nano>(built - unlogged).count();
            dumpNs += std::chrono::duration<double, std::nano>(dumped - start).count();
            proxyNs += std::chrono::duration<double, std::nano>(proxied - dumped).count();
            unloggedNs += std::chrono::duration<double, std::nano>(unlogged - proxied).count();
        }, true);
    }
    LogManager::instance().Flush();
    const double events = double(state.iterations()) * kBatch;
    state.counters["proxy_ns"] = proxyNs / events;
    state.counters["dump_ns"] = dumpNs / events;
    state.counters["unlogged_ns"] = unloggedNs / events;
    state.counters["build_dump_ns"] = buildNs / events;
    state.counters["ratio_to_build_dump"] = proxyNs / buildNs;
    state.counters["ratio"] = proxyNs / dumpNs;
}
BENCHMARK(BM_ProxyAgainstBareDump)->UseRealTime();

// Runs work(thread index) on `threads` threads started together; returns the wall
// time and adds each thread's own time to `threadNs`.
template <typename Work>
double runOnThreads(int threads, double &threadNs, Work &&work)
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<double> own(size_t(threads), 0.0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            const auto start = std::chrono::steady_clock::now();
            work(t);
            own[size_t(t)] = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        });
    }
    while (ready.load() < threads)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go.store(true, std::memory_order_release);
    for (auto &thread : pool)
        thread.join();
    const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    for (double ns : own)
        threadNs += ns;
    return wall;
}

constexpr int kThreadBatch = 20000;

// Events from N engine threads at once, logged at Info, against bare dumps of the same
// objects on N threads in the same iteration. Counters: the caller's nanoseconds per
// event on its thread (proxy_ns, dump_ns) and their ratio; events per second of all
// threads together (proxy_eps, dump_eps); log lines dropped by full queues.
void BM_EventsOnThreads(benchmark::State &state)
{
    const int threads = int(state.range(0));
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    const std::vector<Json> objects = mixObjects();
    std::vector<std::unique_ptr<TxCallbackProxy>> proxies;
    std::vector<std::unique_ptr<DroppingReceiver>> receivers;
    for (int t = 0; t < threads; ++t) {
        receivers.push_back(std::make_unique<DroppingReceiver>());
        proxies.push_back(std::make_unique<TxCallbackProxy>());
        proxies.back()->setAvCallback(receivers.back().get());
    }
    double proxyThreadNs = 0, dumpThreadNs = 0, proxyWall = 0, dumpWall = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    for (auto _ : state) {
        dumpWall += runOnThreads(threads, dumpThreadNs, [&](int) {
            for (int i = 0; i < kThreadBatch; ++i) {
                std::string text = BareDump(objects[size_t(i % 5)]);
                benchmark::DoNotOptimize(text);
            }
        });
        proxyWall += runOnThreads(threads, proxyThreadNs, [&](int t) {
            for (int i = 0; i < kThreadBatch; ++i)
                fireMix(*proxies[size_t(t)], i);
        });
    }
    LogManager::instance().Flush();
    const double events = double(state.iterations()) * kThreadBatch * threads;
    state.counters["proxy_ns"] = proxyThreadNs / events;
    state.counters["dump_ns"] = dumpThreadNs / events;
    state.counters["ratio"] = proxyThreadNs / dumpThreadNs;
    state.counters["proxy_eps"] = events / (proxyWall / 1e9);
    state.counters["dump_eps"] = events / (dumpWall / 1e9);
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
    state.counters["dropped_pct"] = 100.0 * state.counters["dropped"] / events;
    state.SetItemsProcessed(int64_t(events));
}
BENCHMARK(BM_EventsOnThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->MinTime(2.0);

// One thread against min(8, cores) threads within each iteration, so a busy machine
// weighs on both: the caller's cost per event at N threads over that at one thread
// (cost_growth, goal <= 1) and the throughput at N over that at one (scaling, goal >= N/2).
void BM_EventsScaling(benchmark::State &state)
{
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    std::vector<std::unique_ptr<TxCallbackProxy>> proxies;
    std::vector<std::unique_ptr<DroppingReceiver>> receivers;
    for (int t = 0; t < threads; ++t) {
        receivers.push_back(std::make_unique<DroppingReceiver>());
        proxies.push_back(std::make_unique<TxCallbackProxy>());
        proxies.back()->setAvCallback(receivers.back().get());
    }
    double oneNs = 0, manyNs = 0, oneWall = 0, manyWall = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    for (auto _ : state) {
        oneWall += runOnThreads(1, oneNs, [&](int t) {
            for (int i = 0; i < kThreadBatch; ++i)
                fireMix(*proxies[size_t(t)], i);
        });
        manyWall += runOnThreads(threads, manyNs, [&](int t) {
            for (int i = 0; i < kThreadBatch; ++i)
                fireMix(*proxies[size_t(t)], i);
        });
    }
    LogManager::instance().Flush();
    const double oneEvents = double(state.iterations()) * kThreadBatch;
    const double manyEvents = oneEvents * threads;
    state.counters["threads"] = threads;
    state.counters["cost_1_ns"] = oneNs / oneEvents;
    state.counters["cost_n_ns"] = manyNs / manyEvents;
    state.counters["cost_growth"] = (manyNs / manyEvents) / (oneNs / oneEvents);
    state.counters["eps_1"] = oneEvents / (oneWall / 1e9);
    state.counters["eps_n"] = manyEvents / (manyWall / 1e9);
    state.counters["scaling"] = (manyEvents / manyWall) / (oneEvents / oneWall);
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
}
BENCHMARK(BM_EventsScaling)->UseRealTime()->MinTime(2.0);

// Events far apart (1 ms), as in a quiet class: the log writer has gone idle between
// them. The caller's cost of each event against a bare dump at the same pace.
void BM_SparseEvents(benchmark::State &state)
{
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    DroppingReceiver receiver;
    TxCallbackProxy proxy;
    proxy.setAvCallback(&receiver);
    const std::vector<Json> objects = mixObjects();
    double proxyNs = 0, dumpNs = 0;
    constexpr int kEvents = 50;
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            for (int i = 0; i < kEvents; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                auto start = std::chrono::steady_clock::now();
                std::string text = BareDump(objects[size_t(i % 5)]);
                benchmark::DoNotOptimize(text);
                dumpNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                start = std::chrono::steady_clock::now();
                fireMix(proxy, i);
                proxyNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            }
        }, true);
    }
    LogManager::instance().Flush();
    const double events = double(state.iterations()) * kEvents;
    state.counters["proxy_ns"] = proxyNs / events;
    state.counters["dump_ns"] = dumpNs / events;
    state.counters["ratio"] = proxyNs / dumpNs;
}
BENCHMARK(BM_SparseEvents)->UseRealTime()->Iterations(20);

const std::string kRequest =
    R"({"sdkAppId":1400000001,"userId":"s1","role":21,"userSig":"***","businessInfo":"@TGS#2ABCDEFGH"})";

void BM_LogLineCaller(benchmark::State &state)
{
    logFolder();
    int result = 0;
    for (auto _ : state) {
        MB_LOG(LogInfo, "TxSdkWrapper::EnterRoom") << " ret: " << result << " params: " << kRequest;
        ++result;
    }
    LogManager::instance().Flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineCaller);

// An event's line as the proxy writes it, on an engine thread: the caller's cost of
// logging one event, in the thread's own CPU time (a busy machine's waits left out).
void BM_LogEventLine(benchmark::State &state)
{
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    const std::string event = R"({"available":true,"sdkType":1,"userId":"1001"})";
    double ns = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            LogManager::MarkEngineThread();
            const double start = threadCpuNs();
            for (int i = 0; i < kBatch; ++i)
                MB_LOG(LogInfo, "TxCallbackProxy::onUserVideoAvailable") << " params: " << event;
            ns += threadCpuNs() - start;
        }, true);
        lines += kBatch;
    }
    LogManager::instance().Flush();
    state.counters["line_ns"] = ns / double(lines);
}
BENCHMARK(BM_LogEventLine)->UseRealTime();

// The same line written straight to a file from the caller's thread: formatted the
// same way, written and flushed as the writer thread does with each batch.
template <bool FlushEachLine>
void BM_LogLineDirect(benchmark::State &state)
{
    const std::string path = logFolder().path + "/direct.log";
    std::FILE *file = std::fopen(path.c_str(), "ab");
    int result = 0;
    for (auto _ : state) {
        std::string line = "Info: ";
        LogManager::AppendTime(line, std::time(nullptr));
        line += "(thread: ";
        LogManager::AppendThreadId(line);
        line += "): TxSdkWrapper::EnterRoom:123:\n ret: ";
        line += std::to_string(result++);
        line += " params: ";
        line += kRequest;
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        if (FlushEachLine)
            std::fflush(file);
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_LogLineDirect, true)->Name("BM_LogLineDirect/flushed");
BENCHMARK_TEMPLATE(BM_LogLineDirect, false)->Name("BM_LogLineDirect/buffered");

} // namespace

BENCHMARK_MAIN();
