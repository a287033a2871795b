// Mediabridge's event path and log writer.
//
// Events: engine callbacks through the TRTC event proxy (building, writing and logging
// each text at Info) to a receiver that drops them, against writing the same JSON
// objects alone with the JSON library (the bare dump), on one engine thread; then from
// 1, 2, 4 and 8 engine threads at once (each with a proxy of its own, as the sub-room
// clouds have), paired with bare dumps on as many threads; the issue's figures at
// N = min(8, cores) threads against one (BM_EventsScaling); bursts that must not drop
// and a flood that overfills the queues; and events far apart, where the log writer is
// idle between them.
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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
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
// The whole process (every thread: the caller's, the log writer's).
double processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The process's CPU time of `work` and of writing out what it logged.
template <typename Work>
double processCost(Work &&work)
{
    const double c0 = processCpuNs();
    work();
    LogManager::instance().Flush();
    return processCpuNs() - c0;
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

// ---- Paired measurements ----
//
// The machine is shared: every comparison runs its sides in short batches that
// alternate (the order turning each pair), after a warm-up, and reports the caller's
// CPU time of its own thread (CLOCK_THREAD_CPUTIME_ID: time spent waiting for a core
// is not counted) next to the wall time; ratios as the ratio of the sums and as the
// median of the per-pair ratios, which a stray stall in one batch cannot move.
// The caller's thread is not the whole cost: the log writer formats and writes on a
// thread of its own, so each side is also timed as the whole process's CPU time up to
// the log written out (ratio_process_cpu).

struct Cost {
    double cpuNs = 0;
    double wallNs = 0;
};

double wallNs()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What two clock readings around nothing cost; taken off every batch.
const Cost &clockOverhead()
{
    static const Cost overhead = [] {
        std::vector<double> cpu, wall;
        for (int i = 0; i < 2001; ++i) {
            const double w0 = wallNs();
            const double c0 = threadCpuNs();
            const double c1 = threadCpuNs();
            const double w1 = wallNs();
            cpu.push_back(c1 - c0);
            wall.push_back(w1 - w0);
        }
        std::nth_element(cpu.begin(), cpu.begin() + 1000, cpu.end());
        std::nth_element(wall.begin(), wall.begin() + 1000, wall.end());
        return Cost{cpu[1000], wall[1000]};
    }();
    return overhead;
}

template <typename Work>
Cost measure(Work &&work)
{
    const double w0 = wallNs();
    const double c0 = threadCpuNs();
    work();
    const double c1 = threadCpuNs();
    const double w1 = wallNs();
    const Cost &overhead = clockOverhead();
    return Cost{std::max(0.0, c1 - c0 - overhead.cpuNs), std::max(0.0, w1 - w0 - overhead.wallNs)};
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(mid), values.end());
    return values[mid];
}

// One side against another over many pairs.
struct Paired {
    Cost a, b;
    std::vector<double> cpuRatios, wallRatios;
    void add(const Cost &sideA, const Cost &sideB)
    {
        a.cpuNs += sideA.cpuNs;
        a.wallNs += sideA.wallNs;
        b.cpuNs += sideB.cpuNs;
        b.wallNs += sideB.wallNs;
        if (sideB.cpuNs > 0)
            cpuRatios.push_back(sideA.cpuNs / sideB.cpuNs);
        if (sideB.wallNs > 0)
            wallRatios.push_back(sideA.wallNs / sideB.wallNs);
    }
    double cpuRatio() const { return b.cpuNs > 0 ? a.cpuNs / b.cpuNs : 0; }
    double wallRatio() const { return b.wallNs > 0 ? a.wallNs / b.wallNs : 0; }
};

constexpr int kPairBatch = 200;   // events per side of a pair
constexpr int kPairsPerIteration = 50;
constexpr int kWarmupBatches = 20;

void dumpBatch(const std::vector<Json> &objects)
{
    for (int i = 0; i < kPairBatch; ++i) {
        std::string text = BareDump(objects[size_t(i % 5)]);
        benchmark::DoNotOptimize(text);
    }
}

void proxyBatch(trtc::ITRTCCloudCallback &proxy)
{
    for (int i = 0; i < kPairBatch; ++i)
        fireMix(proxy, i);
}

// One engine thread: events through the proxy, logged at Info as in a class, against
// the bare dump of the same objects, paired. Also shown: the proxy with the log
// threshold letting nothing pass, and the objects built from the engine's values and
// dumped (what a proxy without its own writer would cost).
void BM_ProxyAgainstBareDump(benchmark::State &state)
{
    logFolder();
    const std::string folder = logFolder().path;
    LogManager::instance().Start(folder.c_str(), LogInfo);
    DroppingReceiver receiver;
    TxCallbackProxy proxy;
    proxy.setAvCallback(&receiver);
    const std::vector<Json> objects = mixObjects();
    Paired logged, unlogged, built;
    double proxyProcessNs = 0, dumpProcessNs = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    uint64_t pairs = 0;
    cloud()->runOnCallbackThread([&] {
        clockOverhead();
        for (int i = 0; i < kWarmupBatches; ++i) {
            dumpBatch(objects);
            proxyBatch(proxy);
        }
    }, true);
    for (auto _ : state) {
        cloud()->runOnCallbackThread([&] {
            for (int pair = 0; pair < kPairsPerIteration; ++pair, ++pairs) {
                Cost dump, through, quiet, build;
                auto runDump = [&] {
                    dumpProcessNs += processCost([&] { dump = measure([&] { dumpBatch(objects); }); });
                };
                auto runProxy = [&] {
                    proxyProcessNs += processCost([&] { through = measure([&] { proxyBatch(proxy); }); });
                };
                if (pairs % 2) {
                    runProxy();
                    runDump();
                } else {
                    runDump();
                    runProxy();
                }
                LogManager::instance().Start(folder.c_str(), LogFatal);
                quiet = measure([&] { proxyBatch(proxy); });
                LogManager::instance().Start(folder.c_str(), LogInfo);
                build = measure([&] {
                    for (int i = 0; i < kPairBatch; ++i) {
                        std::string text = BareDump(buildMix(i));
                        benchmark::DoNotOptimize(text);
                    }
                });
                logged.add(through, dump);
                unlogged.add(quiet, dump);
                built.add(build, dump);
            }
        }, true);
    }
    LogManager::instance().Flush();
    const double events = double(pairs) * kPairBatch;
    state.SetLabel("baseline: bare dump; order: alternating pairs; cpu: caller's thread and whole process");
    state.counters["proxy_cpu_ns"] = logged.a.cpuNs / events;
    state.counters["dump_cpu_ns"] = logged.b.cpuNs / events;
    state.counters["ratio_cpu"] = logged.cpuRatio();
    state.counters["ratio_cpu_median"] = median(logged.cpuRatios);
    state.counters["proxy_process_cpu_ns"] = proxyProcessNs / events;
    state.counters["dump_process_cpu_ns"] = dumpProcessNs / events;
    state.counters["ratio_process_cpu"] = dumpProcessNs > 0 ? proxyProcessNs / dumpProcessNs : 0;
    state.counters["ratio_wall"] = logged.wallRatio();
    state.counters["ratio_wall_median"] = median(logged.wallRatios);
    state.counters["unlogged_ratio_cpu"] = unlogged.cpuRatio();
    state.counters["build_dump_ratio_cpu"] = built.cpuRatio();
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
    state.counters["goal_ratio_max"] = 2;
}
BENCHMARK(BM_ProxyAgainstBareDump)->UseRealTime()->MinTime(1.0);

// Engine threads that stay up for the whole benchmark (as an engine's callback threads
// do) and run one batch each when told: the first `active` of them at once. Each keeps
// its own figures on a cache line of its own.
class EngineThreads
{
public:
    using Work = std::function<void(int thread)>;

    explicit EngineThreads(int count)
        : m_slots(size_t(count))
    {
        for (int t = 0; t < count; ++t)
            m_threads.emplace_back([this, t] { loop(t); });
    }
    ~EngineThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            ++m_round;
        }
        m_start.notify_all();
        for (auto &thread : m_threads)
            thread.join();
    }
    int count() const { return int(m_threads.size()); }

    struct Phase {
        double cpuNs = 0;  // all threads' CPU time
        double processCpuNs = 0; // the whole process's, up to the log written out
        double wallNs = 0; // first start to last end
        std::vector<Cost> perThread;
    };
    // Runs work on threads 0 .. active-1 at once; returns when all are done.
    Phase run(int active, const Work &work)
    {
        const double process0 = processCpuNs();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work = &work;
            m_active = active;
            m_done = 0;
            ++m_round;
        }
        m_start.notify_all();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_finished.wait(lock, [&] { return m_done == m_active; });
        }
        LogManager::instance().Flush();
        Phase phase;
        phase.processCpuNs = processCpuNs() - process0;
        double first = 0, last = 0;
        for (int t = 0; t < active; ++t) {
            const Slot &slot = m_slots[size_t(t)];
            phase.cpuNs += slot.cost.cpuNs;
            phase.perThread.push_back(slot.cost);
            first = t == 0 ? slot.startNs : std::min(first, slot.startNs);
            last = std::max(last, slot.startNs + slot.cost.wallNs);
        }
        phase.wallNs = last - first;
        return phase;
    }

private:
    struct alignas(64) Slot {
        Cost cost;
        double startNs = 0;
    };
    void loop(int t)
    {
        uint64_t seen = 0;
        for (;;) {
            const Work *work = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_start.wait(lock, [&] { return m_round != seen; });
                seen = m_round;
                if (m_stop)
                    return;
                if (t >= m_active)
                    continue;
                work = m_work;
            }
            Slot &slot = m_slots[size_t(t)];
            slot.startNs = wallNs();
            slot.cost = measure([&] { (*work)(t); });
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (++m_done == m_active)
                    m_finished.notify_one();
            }
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_start, m_finished;
    const Work *m_work = nullptr;
    int m_active = 0;
    int m_done = 0;
    uint64_t m_round = 0;
    bool m_stop = false;
};

// Runs each of `works` kWarmupBatches times on every thread, before anything is measured.
void warmUp(EngineThreads &engine, std::initializer_list<EngineThreads::Work> works)
{
    engine.run(engine.count(), [&](int t) {
        clockOverhead();
        for (int i = 0; i < kWarmupBatches; ++i) {
            for (const EngineThreads::Work &work : works)
                work(t);
        }
    });
}

// One pair of "one thread against all": `work` and `baseline`, each on thread 0 alone
// and on all threads, in an order that turns with every pair.
struct OneAgainstAll {
    EngineThreads::Phase one, all, baselineOne, baselineAll;
};
OneAgainstAll runOneAgainstAll(EngineThreads &engine, uint64_t pair, const EngineThreads::Work &work,
                               const EngineThreads::Work &baseline)
{
    OneAgainstAll r;
    const int threads = engine.count();
    if (pair % 2) {
        r.all = engine.run(threads, work);
        r.one = engine.run(1, work);
        r.baselineAll = engine.run(threads, baseline);
        r.baselineOne = engine.run(1, baseline);
    } else {
        r.baselineOne = engine.run(1, baseline);
        r.baselineAll = engine.run(threads, baseline);
        r.one = engine.run(1, work);
        r.all = engine.run(threads, work);
    }
    return r;
}

// Pairs of one thread against all until the benchmark has its time, each handed to
// `take`; answers how many ran.
template <typename Take>
uint64_t runPairsOfOneAgainstAll(benchmark::State &state, EngineThreads &engine, const EngineThreads::Work &work,
                                 const EngineThreads::Work &baseline, Take &&take)
{
    uint64_t pairs = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairsPerIteration / 2; ++pair, ++pairs)
            take(runOneAgainstAll(engine, pairs, work, baseline));
    }
    return pairs;
}

// Per event: all threads did one batch each.
Cost perThread(const EngineThreads::Phase &phase, int threads)
{
    return Cost{phase.cpuNs / threads, phase.wallNs};
}

Cost total(const EngineThreads::Phase &phase)
{
    return Cost{phase.cpuNs, phase.wallNs};
}

struct Proxies {
    explicit Proxies(int count)
    {
        for (int t = 0; t < count; ++t) {
            receivers.push_back(std::make_unique<DroppingReceiver>());
            proxies.push_back(std::make_unique<TxCallbackProxy>());
            proxies.back()->setAvCallback(receivers.back().get());
        }
    }
    TxCallbackProxy &at(int t) { return *proxies[size_t(t)]; }
    std::vector<std::unique_ptr<DroppingReceiver>> receivers;
    std::vector<std::unique_ptr<TxCallbackProxy>> proxies;
};

// N engine threads, each with a proxy of its own, logging at Info; their two kinds of
// batches (bare dumps, events through the proxy) warmed up.
struct EventThreads {
    explicit EventThreads(int threads)
        : proxies(threads)
        , engine(threads)
    {
        logFolder();
        LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
        warmUp(engine, {dump, through});
    }
    const std::vector<Json> objects = mixObjects();
    Proxies proxies;
    EngineThreads engine;
    const EngineThreads::Work dump = [this](int) { dumpBatch(objects); };
    const EngineThreads::Work through = [this](int t) { proxyBatch(proxies.at(t)); };
};

// Events from N engine threads at once, logged at Info, against bare dumps on N
// threads: pairs of short batches, every thread running the same side at the same
// time. Counters: the caller's CPU time per event on its thread (proxy, dump), their
// ratio (of sums, and the median per thread and pair); events per second of all
// threads together (wall); lines dropped by full queues.
void BM_EventsOnThreads(benchmark::State &state)
{
    const int threads = int(state.range(0));
    EventThreads rig(threads);
    EngineThreads &engine = rig.engine;
    const EngineThreads::Work &dump = rig.dump;
    const EngineThreads::Work &through = rig.through;
    Paired cost;
    double proxyWall = 0, dumpWall = 0, proxyProcess = 0, dumpProcess = 0;
    uint64_t pairs = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    for (auto _ : state) {
        for (int pair = 0; pair < kPairsPerIteration; ++pair, ++pairs) {
            EngineThreads::Phase d, p;
            if (pairs % 2) {
                p = engine.run(threads, through);
                d = engine.run(threads, dump);
            } else {
                d = engine.run(threads, dump);
                p = engine.run(threads, through);
            }
            for (int t = 0; t < threads; ++t)
                cost.add(p.perThread[size_t(t)], d.perThread[size_t(t)]);
            proxyWall += p.wallNs;
            dumpWall += d.wallNs;
            proxyProcess += p.processCpuNs;
            dumpProcess += d.processCpuNs;
        }
    }
    LogManager::instance().Flush();
    const double events = double(pairs) * kPairBatch * threads;
    state.counters["proxy_cpu_ns"] = cost.a.cpuNs / events;
    state.counters["dump_cpu_ns"] = cost.b.cpuNs / events;
    state.counters["ratio_cpu"] = cost.cpuRatio();
    state.counters["ratio_cpu_median"] = median(cost.cpuRatios);
    state.counters["ratio_wall_median"] = median(cost.wallRatios);
    state.SetLabel("baseline: bare dump; order: alternating pairs; cpu: callers' threads and whole process");
    state.counters["proxy_process_cpu_ns"] = proxyProcess / events;
    state.counters["dump_process_cpu_ns"] = dumpProcess / events;
    state.counters["ratio_process_cpu"] = dumpProcess > 0 ? proxyProcess / dumpProcess : 0;
    state.counters["proxy_eps"] = events / (proxyWall / 1e9);
    state.counters["dump_eps"] = events / (dumpWall / 1e9);
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
    state.counters["dropped_pct"] = 100.0 * state.counters["dropped"] / events;
}
BENCHMARK(BM_EventsOnThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->MinTime(1.0);

// What the issue asks at N = min(8, cores) engine threads, against one thread, in
// pairs within each iteration so a busy machine weighs on both:
//  - cost_growth: the caller's CPU time per event at N over that at one thread (goal <= 1);
//  - scaling: events per second at N over one thread, wall (goal >= N/2, goal_scaling);
//  - ratio_1: through the proxy against the bare dump at one thread (goal <= 2);
//  - dropped lines.
// The bare dump's own growth and scaling in the same pairs show what the machine
// allows at the moment (other processes, shared caches): *_vs_dump divide by them.
void BM_EventsScaling(benchmark::State &state)
{
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    EventThreads rig(threads);
    EngineThreads &engine = rig.engine;
    const EngineThreads::Work &dump = rig.dump;
    const EngineThreads::Work &through = rig.through;
    Paired growth, dumpGrowth, oneRatio;
    std::vector<double> scalings;
    double oneWall = 0, manyWall = 0, oneDumpWall = 0, manyDumpWall = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    const uint64_t pairs = runPairsOfOneAgainstAll(state, engine, through, dump, [&](const OneAgainstAll &r) {
        growth.add(perThread(r.all, threads), total(r.one));
        dumpGrowth.add(perThread(r.baselineAll, threads), total(r.baselineOne));
        oneRatio.add(total(r.one), total(r.baselineOne));
        scalings.push_back(threads * r.one.wallNs / r.all.wallNs);
        oneWall += r.one.wallNs;
        manyWall += r.all.wallNs;
        oneDumpWall += r.baselineOne.wallNs;
        manyDumpWall += r.baselineAll.wallNs;
    });
    LogManager::instance().Flush();
    const double oneEvents = double(pairs) * kPairBatch;
    const double manyEvents = oneEvents * threads;
    const double scaling = (manyEvents / manyWall) / (oneEvents / oneWall);
    const double dumpScaling = (manyEvents / manyDumpWall) / (oneEvents / oneDumpWall);
    state.counters["threads"] = threads;
    state.counters["cost_1_cpu_ns"] = growth.b.cpuNs / oneEvents;
    state.counters["cost_n_cpu_ns"] = growth.a.cpuNs / oneEvents;
    state.counters["cost_growth"] = growth.cpuRatio();
    state.counters["cost_growth_median"] = median(growth.cpuRatios);
    state.counters["dump_cost_growth"] = dumpGrowth.cpuRatio();
    state.counters["cost_growth_vs_dump"] = growth.cpuRatio() / dumpGrowth.cpuRatio();
    state.counters["eps_1"] = oneEvents / (oneWall / 1e9);
    state.counters["eps_n"] = manyEvents / (manyWall / 1e9);
    state.counters["scaling"] = scaling;
    state.counters["scaling_median"] = median(scalings);
    state.counters["dump_scaling"] = dumpScaling;
    state.counters["scaling_vs_dump"] = scaling / dumpScaling;
    state.counters["goal_scaling"] = threads / 2.0;
    state.counters["ratio_1"] = oneRatio.cpuRatio();
    state.counters["ratio_1_median"] = median(oneRatio.cpuRatios);
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
    state.counters["dropped_pct"] = 100.0 * state.counters["dropped"] / (oneEvents + manyEvents);
}
BENCHMARK(BM_EventsScaling)->UseRealTime()->MinTime(2.0);

// Events back to back: every thread fires `events` of them at once. Engine threads
// never wait for the log: what does not fit in a queue is dropped and counted.
enum class BetweenRounds { WriteOut, GoOn };
void eventsBackToBack(benchmark::State &state, int events, BetweenRounds between)
{
    const int threads = int(state.range(0));
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    Proxies proxies(threads);
    EngineThreads engine(threads);
    const EngineThreads::Work fire = [&](int t) {
        for (int i = 0; i < events; ++i)
            fireMix(proxies.at(t), i);
    };
    double cpuNs = 0, wall = 0;
    uint64_t rounds = 0;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    for (auto _ : state) {
        const EngineThreads::Phase phase = engine.run(threads, fire);
        cpuNs += phase.cpuNs;
        wall += phase.wallNs;
        ++rounds;
        if (between == BetweenRounds::WriteOut) {
            state.PauseTiming();
            LogManager::instance().Flush();
            state.ResumeTiming();
        }
    }
    LogManager::instance().Flush();
    const double fired = double(rounds) * events * threads;
    state.counters["proxy_cpu_ns"] = cpuNs / fired;
    state.counters["eps"] = fired / (wall / 1e9);
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
    state.counters["dropped_pct"] = 100.0 * state.counters["dropped"] / fired;
}

// A burst, written out before the next one (outside the timing). A whole class joining
// at once is a few hundred events: this is several times that, yet within what one
// thread's queue holds even if the writer did not run at all, so nothing may drop
// (goal: dropped 0).
void BM_EventBurst(benchmark::State &state)
{
    eventsBackToBack(state, 3000, BetweenRounds::WriteOut);
}
BENCHMARK(BM_EventBurst)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()->MinTime(1.0);

// A flood: events back to back for longer than a queue holds, far beyond what a class
// sends; drops are expected and counted (dropped_pct), the caller's CPU time per event
// stays flat.
void BM_EventFlood(benchmark::State &state)
{
    eventsBackToBack(state, 20000, BetweenRounds::GoOn);
}
BENCHMARK(BM_EventFlood)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()->MinTime(1.0);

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

// The log alone from N = min(8, cores) threads against one, paired: the caller's CPU
// time per line (line_growth, goal <= 1; anything the threads share on the way into
// their queues shows here first) beside the same threads formatting the line into a
// string of their own (format_growth: what the machine does to N threads at the moment).
void BM_LogLinesOnThreads(benchmark::State &state)
{
    const int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    logFolder();
    LogManager::instance().Start(logFolder().path.c_str(), LogInfo);
    const std::string event = R"({"available":true,"sdkType":1,"userId":"1001"})";
    EngineThreads engine(threads);
    const EngineThreads::Work log = [&](int) {
        LogManager::MarkEngineThread();
        for (int i = 0; i < kPairBatch; ++i)
            LogManager::instance().WriteLabeled(LogInfo, "TxCallbackProxy::onUserVideoAvailable", 1, " params: ", event);
    };
    const EngineThreads::Work format = [&](int) {
        for (int i = 0; i < kPairBatch; ++i) {
            std::string line = "Info: ";
            LogManager::AppendTime(line, std::time(nullptr));
            line += "(thread: ";
            LogManager::AppendThreadId(line);
            line += "): TxCallbackProxy::onUserVideoAvailable:1:\n params: ";
            line += event;
            benchmark::DoNotOptimize(line);
        }
    };
    warmUp(engine, {log, format});
    Paired lines, formats;
    const uint64_t droppedBefore = LogPipeline::instance().droppedLines();
    const uint64_t pairs = runPairsOfOneAgainstAll(state, engine, log, format, [&](const OneAgainstAll &r) {
        lines.add(perThread(r.all, threads), total(r.one));
        formats.add(perThread(r.baselineAll, threads), total(r.baselineOne));
    });
    LogManager::instance().Flush();
    const double oneLines = double(pairs) * kPairBatch;
    state.counters["threads"] = threads;
    state.counters["line_1_cpu_ns"] = lines.b.cpuNs / oneLines;
    state.counters["line_n_cpu_ns"] = lines.a.cpuNs / oneLines;
    state.counters["line_growth"] = lines.cpuRatio();
    state.counters["line_growth_median"] = median(lines.cpuRatios);
    state.counters["format_growth"] = formats.cpuRatio();
    state.counters["line_growth_vs_format"] = lines.cpuRatio() / formats.cpuRatio();
    state.counters["dropped"] = double(LogPipeline::instance().droppedLines() - droppedBefore);
}
BENCHMARK(BM_LogLinesOnThreads)->UseRealTime()->MinTime(1.0);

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
