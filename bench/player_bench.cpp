// Start-up time and memory of the video player against libvlc driven directly.
//
// Each measurement runs in a fresh child process, so neither side profits from
// the other's caches or allocator state: a child creates the libvlc instance,
// then times opening and starting the media until the first time report, lets
// it play for a second and reports its resident memory growth.

#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include "lazyvlc.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Both sides start libvlc with these four arguments: runDirect passes them to libvlc_new, while
// measure stores them under the settings key declared by VLCPlayer. The dummy outputs need neither
// a window nor a sound device.
const char *const kLibvlcArguments[] = {"--vout=dummy", "--aout=dummy", "--no-video-title-show", "--quiet"};
const char *const kMediaOptions[] = {":avcodec-hw=none", ":codec=ffmpeg", ":clock-synchro=0",
                                     ":network-caching=1500", ":file-caching=1500"};
constexpr long long kSettleMs = 1000; // memory is read once this much has played
constexpr unsigned kChildTimeoutS = 60;
constexpr int kIterations = 10;

// Both strings are filled by makeClip before the first fork, so each child inherits them as
// copies.
std::string g_folder;
std::string g_clipUrl;

// Resident memory of the process, and the anonymous part of it (heap and
// stacks, without the code pages of shared libraries), in kB.
struct Memory {
    long long residentKb = 0;
    long long anonymousKb = 0;
};

// Scans the status file line by line; a field that is not found, or a file that does not open,
// leaves its value at 0.
Memory memoryNow()
{
    Memory memory;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long long value = 0;
            // The blank in the format matches any run of white space, including the tab after the
            // colon. On other lines sscanf converts nothing, so value is not used.
            if (std::sscanf(line, "VmRSS: %lld", &value) == 1)
                memory.residentKb = value;
            else if (std::sscanf(line, "RssAnon: %lld", &value) == 1)
                memory.anonymousKb = value;
        }
        std::fclose(status);
    }
    return memory;
}

// Differences are signed, so a process that gave pages back shows a negative growth.
Memory growthSince(const Memory &before)
{
    const Memory now = memoryNow();
    return {now.residentKb - before.residentKb, now.anonymousKb - before.anonymousKb};
}

// Crosses the pipe as raw bytes, so it must stay trivially copyable, without strings or pointers.
// ok becomes 1 only once both the time and the memory are taken; a default sample therefore means
// failure.
struct Sample {
    long long firstTimeNs = 0;
    Memory growth;
    int ok = 0;
};

using Clock = std::chrono::steady_clock;

// The memory baseline comes before libvlc_new and the clock starts after it, so the instance
// counts towards the growth but not towards the time.
Sample runDirect()
{
    Sample sample;
    const Memory before = memoryNow();
    libvlc_instance_t *instance =
        libvlc_new(int(sizeof kLibvlcArguments / sizeof *kLibvlcArguments), kLibvlcArguments);
    if (!instance)
        return sample;

    // Shared between libvlc's event thread and the waiting thread, hence the mutex. The initial -1
    // lets a first report of 0 ms count as a report.
    struct Reports {
        std::mutex mutex;
        std::condition_variable changed;
        long long timeMs = -1;
    } reports;
    // Without captures the lambda converts to the C callback type; its state arrives through data
    // instead.
    auto onTime = [](const libvlc_event_t *event, void *data) {
        auto *r = static_cast<Reports *>(data);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->timeMs = event->u.media_player_time_changed.new_time;
        r->changed.notify_all();
    };

    const auto start = Clock::now();
    libvlc_media_t *media = libvlc_media_new_location(instance, g_clipUrl.c_str());
    for (const char *option : kMediaOptions)
        libvlc_media_add_option(media, option);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_key_input(player, 0);
    libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerTimeChanged, onTime, &reports);
    libvlc_media_player_play(player);
    libvlc_media_player_set_rate(player, 1.0f);
    // The player holds its own reference to the media, so this one can go while it plays.
    libvlc_media_release(media);
    {
        // With reports of 0, 400 and 1050 ms, the first wait ends at 0 and the second at 1050.
        // Neither wait has a timeout of its own; the alarm set in measure ends a child that hangs
        // here.
        std::unique_lock<std::mutex> lock(reports.mutex);
        reports.changed.wait(lock, [&] { return reports.timeMs >= 0; });
        sample.firstTimeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        reports.changed.wait(lock, [&] { return reports.timeMs >= kSettleMs; });
    }
    // Read while the media still plays, before the teardown below releases anything.
    sample.growth = growthSince(before);
    sample.ok = 1;
    libvlc_media_player_stop(player);
    libvlc_event_detach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerTimeChanged, onTime, &reports);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return sample;
}

// Measures the same span as runDirect, but with an event loop in place of the condition variable.
// The loop is also the connection's context object, so the lambda runs in this thread and needs no
// lock.
Sample runPlayer()
{
    Sample sample;
    const Memory before = memoryNow();
    VideoEngineManager *engine = VideoEngineManager::getInstance(); // creates the libvlc instance

    QEventLoop loop;
    long long lastTimeMs = -1;
    Clock::time_point start;
    QObject::connect(engine, &VideoEngineManager::timeChanged, &loop, [&](qint64 ms) {
        // Only the first report finds -1 here, so later ones leave the measured time alone.
        if (lastTimeMs < 0)
            sample.firstTimeNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        lastTimeMs = ms;
        if (ms >= kSettleMs)
            loop.quit();
    });
    // Set before playVideo, since the lambda subtracts it as soon as a report arrives.
    start = Clock::now();
    engine->playVideo(QString::fromStdString(g_clipUrl), 0);
    loop.exec();
    sample.growth = growthSince(before);
    sample.ok = 1;
    engine->stop();
    VideoEngineManager::freeSingleton();
    return sample;
}

// Runs one measurement in a child process.
Sample measure(bool viaPlayer)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // After 60 s SIGALRM kills a stuck child; the parent then reads end of file and returns an
        // empty sample.
        alarm(kChildTimeoutS);
        int argc = 1;
        char name[] = "player_bench";
        char *argv[] = {name, nullptr};
        QCoreApplication app(argc, argv); // both sides carry the same Qt baseline
        // Must precede the first QSettings object. It keeps the benchmark's settings inside the
        // temporary folder, away from the user's own, and they vanish with it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(g_folder));
        QCoreApplication::setOrganizationName(QStringLiteral("playerbench"));
        QStringList arguments;
        for (const char *argument : kLibvlcArguments)
            arguments << QString::fromLatin1(argument);
        QSettings().setValue(QLatin1String(VLCPlayer::LibvlcArgumentsKey), arguments);

        const Sample sample = viaPlayer ? runPlayer() : runDirect();
        const ssize_t written = write(channel[1], &sample, sizeof sample);
        // Skips exit handlers and static destructors, and does not flush stdio buffers copied from
        // the parent, which would print their text twice.
        _exit(written == ssize_t(sizeof sample) ? 0 : 1);
    }
    // While the parent held this end open, a child that died without writing would leave the read
    // below blocked for good.
    close(channel[1]);
    Sample sample;
    // A failed fork skips the read. The sample is far smaller than a pipe's atomic write limit, so
    // it arrives in one piece.
    if (child < 0 || read(channel[0], &sample, sizeof sample) != ssize_t(sizeof sample))
        sample = {};
    close(channel[0]);
    // Reaps the child and makes sure it has gone before the next measurement starts.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return sample;
}

struct Totals {
    double timeMs = 0;
    double rssMb = 0;
    double anonMb = 0;
    int runs = 0;
};
// Index 0 holds the direct side, index 1 the player.
Totals g_totals[2];

void runBenchmark(benchmark::State &state, bool viaPlayer)
{
    measure(viaPlayer); // warm the page cache and the plugin cache; not counted
    Totals &totals = g_totals[viaPlayer ? 1 : 0];
    totals = {};
    for (auto _ : state) {
        const Sample sample = measure(viaPlayer);
        if (!sample.ok) {
            state.SkipWithError("the child did not report a first time");
            // SkipWithError does not leave the loop by itself; without the break an all-zero
            // sample would be added to the sums.
            break;
        }
        // Manual time is given in seconds: 250000000 ns is reported as 0.25 s and added to the
        // totals as 250 ms. Forking and teardown stay out of it.
        state.SetIterationTime(double(sample.firstTimeNs) / 1e9);
        totals.timeMs += double(sample.firstTimeNs) / 1e6;
        totals.rssMb += double(sample.growth.residentKb) / 1024.0;
        totals.anonMb += double(sample.growth.anonymousKb) / 1024.0;
        ++totals.runs;
    }
    if (totals.runs > 0) {
        state.counters["rss_growth_MB"] = totals.rssMb / totals.runs;
        state.counters["anon_growth_MB"] = totals.anonMb / totals.runs;
    }
}

void BM_FirstTimeChanged_LibvlcDirect(benchmark::State &state)
{
    runBenchmark(state, false);
}
void BM_FirstTimeChanged_VideoEngineManager(benchmark::State &state)
{
    runBenchmark(state, true);
}
BENCHMARK(BM_FirstTimeChanged_LibvlcDirect)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTimeChanged_VideoEngineManager)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

bool makeClip()
{
    // mkdtemp writes the generated name into this array, so it cannot be a string literal.
    char folder[] = "/tmp/player_bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Stored before ffmpeg runs, so removeFolder can clean up after a failed encoding too.
    g_folder = folder;
    const std::string clip = g_folder + "/clip.mp4";
    g_clipUrl = "file://" + clip;
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=10 "
        "-f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "
        "-shortest '" + clip + "'";
    return std::system(command.c_str()) == 0;
}

void removeFolder()
{
    if (!g_folder.empty()) {
        const std::string command = "rm -rf '" + g_folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", g_folder.c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!makeClip()) {
        std::fprintf(stderr, "ffmpeg could not make the test clip\n");
        removeFolder();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Totals &direct = g_totals[0];
    const Totals &player = g_totals[1];
    // A benchmark filter or an early failure can leave a side without runs; the summary is then
    // left out rather than divided by zero.
    if (direct.runs > 0 && player.runs > 0) {
        // Compares means per run, since the sides may have completed different numbers of runs:
        // 220 ms against 200 ms gives 1.1.
        const double timeRatio = (player.timeMs / player.runs) / (direct.timeMs / direct.runs);
        const double memoryRatio = (player.rssMb / player.runs) / (direct.rssMb / direct.runs);
        const double anonRatio = (player.anonMb / player.runs) / (direct.anonMb / direct.runs);
        std::printf("first timeChanged: player %.1f ms, libvlc %.1f ms, ratio %.3f (goal <= 1.1)\n",
                    player.timeMs / player.runs, direct.timeMs / direct.runs, timeRatio);
        std::printf("resident growth:   player %.1f MB, libvlc %.1f MB, ratio %.3f (goal <= 1.1)\n",
                    player.rssMb / player.runs, direct.rssMb / direct.runs, memoryRatio);
        std::printf("anonymous growth:  player %.1f MB, libvlc %.1f MB, ratio %.3f\n",
                    player.anonMb / player.runs, direct.anonMb / direct.runs, anonRatio);
    }
    removeFolder();
    return 0;
}
