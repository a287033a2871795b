// The standalone recorded-lesson window, on a display of the benchmark's own
// (Xvfb), against libvlc driven directly.
//
// BM_FirstDuration: from the window's initConfig (the window made and shown
// before, as its host shows it) to the player's first duration signal, the
// video playing; against libvlc opening the same clip into a shown native
// window of the window's size (its instance made before) until it reports
// playing. Goal: ratio at most 1.1.
// BM_Memory: the resident memory the window adds while it plays the lesson,
// against the bare player in its frame; the ratio is reported.
//
// Every measurement runs in a fresh child process, the two sides alternating,
// so neither profits from the other's caches or allocator state; each side's
// median is reported.

#include "residentmemory.h"
#include "support/benchchild.h"

#include "rewindo.h"
#include "tempappenvironment.h"
#include "userdatautil.h"
#include "vlcplayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>

#include "lazyvlc.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
const char *const kLibvlcArguments[] = {"--aout=dummy", "--no-video-title-show", "--quiet"};
const char *const kMediaOptions[] = {":avcodec-hw=none", ":codec=ffmpeg", ":clock-synchro=0",
                                     ":network-caching=1500", ":file-caching=1500"};
constexpr long long kSettleMs = 2000; // memory is read once this much has played
constexpr unsigned kChildTimeoutS = 90;
// Twenty pairs a run: a single opening varies by tenths of a second on a
// shared machine, and eight pairs left the ratio uncertain by more than the
// goal's margin.
constexpr int kIterations = 20;

std::string g_folder;
std::string g_downloads;
std::string g_clip;
std::string g_display;
pid_t g_xvfb = -1;

struct Sample {
    long long firstDurationNs = 0;
    long long growthKb = 0;
    int ok = 0;
};

enum class Side { Window, Bare };
enum class Measure { FirstDuration, Memory };

// Runs the GUI loop until done() holds, at most timeoutMs.
void runUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QEventLoop loop;
    QTimer poll;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || Clock::now() > deadline)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

// The window made and shown, as its host makes it, then the downloaded copy
// of the lesson handed to it.
Sample runWindow(Measure measure)
{
    Sample sample;
    TempAppEnvironment env;
    QSettings().setValue(QLatin1String(VLCPlayer::LibvlcArgumentsKey),
                         QStringList(std::begin(kLibvlcArguments), std::end(kLibvlcArguments)));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), QString::fromStdString(g_downloads));
    const long long before = benchsupport::residentKb();

    Rewindo window;
    window.setFixedSize(kScreenWidth, kScreenHeight);
    window.show();
    runUntil([&window] { return window.isVisible(); });
    std::atomic<long long> durationAt{0};
    QObject::connect(window.player(), &VLCPlayer::duration, &window, [&durationAt](qint64 length) {
        if (length > 0 && durationAt == 0)
            durationAt = Clock::now().time_since_epoch().count();
    });
    const auto start = Clock::now();
    if (!window.initConfig(QStringLiteral(R"({"goodsId": 1, "lessonId": 2, "progress": 0, "lessonName": "bench",)"
                                          R"( "videoList": [{"data": {"classId": 3}}]})"),
                           QString::fromStdString(g_clip), true))
        return sample;
    if (measure == Measure::FirstDuration) {
        runUntil([&durationAt] { return durationAt != 0; });
        if (durationAt == 0)
            return sample;
        sample.firstDurationNs = durationAt - start.time_since_epoch().count();
    } else {
        runUntil([&window] { return window.player()->GetPlayTime() >= kSettleMs; });
        sample.growthKb = benchsupport::residentKb() - before;
    }
    sample.ok = window.player()->IsOpen() ? 1 : 0;
    return sample;
}

void onPlaying(const libvlc_event_t *, void *data)
{
    auto *at = static_cast<std::atomic<long long> *>(data);
    long long none = 0;
    at->compare_exchange_strong(none, Clock::now().time_since_epoch().count());
}

// A native frame of the window's size, shown, with libvlc playing the clip in
// it (its instance made before).
Sample runBare(Measure measure)
{
    Sample sample;
    const long long before = benchsupport::residentKb();
    QWidget frame;
    frame.setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    frame.setFixedSize(kScreenWidth, kScreenHeight);
    frame.setAttribute(Qt::WA_NativeWindow);
    frame.show();
    runUntil([&frame] { return frame.isVisible(); });
    libvlc_instance_t *instance =
        libvlc_new(int(sizeof kLibvlcArguments / sizeof *kLibvlcArguments), kLibvlcArguments);
    if (!instance)
        return sample;

    std::atomic<long long> playingAt{0};
    const auto start = Clock::now();
    libvlc_media_t *media = libvlc_media_new_path(instance, g_clip.c_str());
    for (const char *option : kMediaOptions)
        libvlc_media_add_option(media, option);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerPlaying, onPlaying, &playingAt);
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_key_input(player, 0);
    libvlc_media_player_set_xwindow(player, uint32_t(frame.winId()));
    libvlc_media_player_play(player);
    if (measure == Measure::FirstDuration) {
        runUntil([&playingAt] { return playingAt != 0; });
        if (playingAt != 0) {
            sample.firstDurationNs = playingAt - start.time_since_epoch().count();
            sample.ok = 1;
        }
    } else {
        runUntil([player] { return (long long)libvlc_media_player_get_time(player) >= kSettleMs; });
        sample.growthKb = benchsupport::residentKb() - before;
        sample.ok = 1;
    }
    libvlc_event_detach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerPlaying, onPlaying, &playingAt);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return sample;
}

Sample measure(Side side, Measure what)
{
    return benchchild::inChild<Sample>(kChildTimeoutS, [side, what] {
        setenv("DISPLAY", g_display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        int argc = 1;
        char name[] = "rewindo_bench";
        char *argv[] = {name, nullptr};
        // As the host: only what asks for a native window gets one.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        QApplication app(argc, argv); // both sides carry the same Qt baseline
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        return side == Side::Window ? runWindow(what) : runBare(what);
    });
}

// One side's samples; the median is reported, since a loaded machine stretches
// single openings by tenths of a second and the mean follows those.
struct Totals {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
    double least() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double most() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

double ratioOf(const Totals (&totals)[2])
{
    return totals[1].median() > 0 ? totals[0].median() / totals[1].median() : 0;
}
Totals g_duration[2];
Totals g_memory[2];

// The two sides alternate within one benchmark: a busy machine slows both alike.
void BM_FirstDuration(benchmark::State &state)
{
    for (auto _ : state) {
        for (Side side : {Side::Bare, Side::Window}) {
            const Sample sample = measure(side, Measure::FirstDuration);
            if (!sample.ok) {
                state.SkipWithError("the video did not open");
                return;
            }
            g_duration[side == Side::Window ? 0 : 1].add(double(sample.firstDurationNs) / 1e6);
        }
    }
    state.counters["window_ms"] = g_duration[0].median();
    state.counters["bare_libvlc_ms"] = g_duration[1].median();
    state.counters["ratio"] = ratioOf(g_duration);
}

void BM_Memory(benchmark::State &state)
{
    for (auto _ : state) {
        for (Side side : {Side::Bare, Side::Window}) {
            const Sample sample = measure(side, Measure::Memory);
            if (!sample.ok) {
                state.SkipWithError("the video did not play");
                return;
            }
            g_memory[side == Side::Window ? 0 : 1].add(double(sample.growthKb) / 1024.0);
        }
    }
    state.counters["window_MB"] = g_memory[0].median();
    state.counters["bare_libvlc_MB"] = g_memory[1].median();
    state.counters["ratio"] = ratioOf(g_memory);
}

bool makeClip()
{
    char folder[] = "/tmp/rewindo_bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    g_folder = folder;
    g_downloads = g_folder + "/downloads";
    g_clip = g_downloads + "/lesson.mp4";
    return benchchild::makeClip(g_downloads, g_clip, 10);
}

void cleanUp()
{
    benchchild::stopDisplay(g_xvfb);
    if (!g_folder.empty()) {
        const std::string command = "rm -rf '" + g_folder + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", g_folder.c_str());
    }
}

} // namespace

BENCHMARK(BM_FirstDuration)->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(kIterations / 2)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!makeClip() || !benchchild::startDisplay(kScreenWidth, kScreenHeight, &g_display, &g_xvfb)) {
        std::fprintf(stderr, "the clip or the display could not be made\n");
        cleanUp();
        return 1;
    }
    // Warms the page cache and libvlc's plugin cache for both sides; not counted.
    measure(Side::Bare, Measure::FirstDuration);
    measure(Side::Window, Measure::FirstDuration);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Medians, with each side's fastest and slowest opening.
    std::printf("first duration (median of %zu pairs): window %.1f ms (%.1f-%.1f), bare libvlc %.1f ms (%.1f-%.1f), "
                "ratio %.3f (goal <= 1.1)\n",
                g_duration[0].values.size(), g_duration[0].median(), g_duration[0].least(), g_duration[0].most(),
                g_duration[1].median(), g_duration[1].least(), g_duration[1].most(), ratioOf(g_duration));
    std::printf("memory (median of %zu pairs): window %.1f MB, bare libvlc %.1f MB, ratio %.2f\n",
                g_memory[0].values.size(), g_memory[0].median(), g_memory[1].median(), ratioOf(g_memory));
    cleanUp();
    return 0;
}
