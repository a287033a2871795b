// A recorded lesson's video in the three-split playback window, on a display
// of the benchmark's own (Xvfb), against libvlc driven directly.
//
// BM_FirstFrame: from the start of a lesson (the facade's start, the window
// made before) to the first picture of the video on the screen, against libvlc
// playing the same clip into a shown native window of the window's size (its
// instance made before). Goal: ratio at most 1.1.
// BM_Memory: the resident memory the window adds while it plays the lesson,
// against an empty frame of its size with libvlc playing in it; the ratio is
// reported.
// BM_BarrageCpu: the GUI thread's CPU time over 20 s of a whole-body recorded
// lesson with its barrage showing five messages a second (read from a local
// server), against the same window with the barrage closed; the ratio is
// reported.
//
// Every measurement runs in a fresh child process, the two sides alternating,
// so neither profits from the other's caches or allocator state. The first
// picture is seen by a thread of its own reading one pixel of the screen in
// the courseware's part of the picture until it changes.

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "residentmemory.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSettings>
#include <QTimer>

#include "lazyvlc.h"
#include "support/benchchild.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;
// In the courseware's part of the recorded picture, left of the chat column.
constexpr int kProbeX = 480;
constexpr int kProbeY = 500;
// What a plain widget paints where no video is.
constexpr uint32_t kBackground = 0xefefef;
const char *const kLibvlcArguments[] = {"--aout=dummy", "--no-video-title-show", "--quiet"};
const char *const kMediaOptions[] = {":avcodec-hw=none", ":codec=ffmpeg", ":clock-synchro=0",
                                     ":network-caching=1500", ":file-caching=1500"};
constexpr long long kSettleMs = 2000; // memory is read once this much has played
constexpr unsigned kChildTimeoutS = 90;
constexpr int kIterations = 8;
// The whole-body lesson: this long played, five barrage messages a second.
constexpr long long kBarragePlayMs = 20000;
// Long enough that the measured span ends well before the lesson does, however
// late a loaded machine shows the window.
constexpr int kLongClipSeconds = int(kBarragePlayMs / 1000) + 10;
constexpr int kMessagesPerSecond = 5;
constexpr int kBarrageIterations = 3;

std::string g_folder;
std::string g_downloads;
std::string g_clip;
std::string g_longClip;
std::string g_display;
pid_t g_xvfb = -1;

// One pixel of the screen, read on a connection of its own.
class ScreenProbe
{
public:
    ScreenProbe() : m_connection(xcb_connect(g_display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ScreenProbe() { xcb_disconnect(m_connection); }

    uint32_t pixel()
    {
        xcb_get_image_cookie_t cookie =
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, kProbeX, kProbeY, 1, 1, ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection, cookie, nullptr);
        uint32_t value = 0;
        if (reply) {
            if (xcb_get_image_data_length(reply) >= 4)
                std::memcpy(&value, xcb_get_image_data(reply), 4);
            std::free(reply);
        }
        return value & 0xffffffu;
    }

    // Runs the GUI loop until the pixel is no video's any more (the earlier
    // clip's window gone and the window below repainted), at most a few seconds.
    void waitForBackground(uint32_t background)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (differs(pixel(), background) && Clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Watches from now on: start() takes the pixel as it is, firstChange()
    // waits for it to differ clearly.
    void start()
    {
        m_before = pixel();
        m_changedAt = {};
        m_stop = false;
        m_thread = std::thread([this] {
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (!m_stop && Clock::now() < deadline) {
                if (differs(pixel(), m_before)) {
                    m_changedAt = Clock::now();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    Clock::time_point firstChange()
    {
        m_thread.join();
        return m_changedAt;
    }
    bool seen() const { return m_changedAt != Clock::time_point{}; }

private:
    static bool differs(uint32_t a, uint32_t b)
    {
        int sum = 0;
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        return sum > 60;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    uint32_t m_before = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    Clock::time_point m_changedAt;
};

struct Sample {
    long long firstFrameNs = 0;
    long long growthKb = 0;
    long long guiCpuNs = 0;
    int ok = 0;
};

enum class Side { Window, Bare, BarrageOpen, BarrageClosed };
enum class Measure { FirstFrame, Memory, GuiCpu };

long long threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The recorded barrage of the long lesson: five messages in every second.
QByteArray barrageReply()
{
    QJsonArray list;
    for (int second = 0; second < kLongClipSeconds; ++second) {
        for (int i = 0; i < kMessagesPerSecond; ++i)
            list.append(QJsonObject{{QStringLiteral("second"), second},
                                    {QStringLiteral("content"), QStringLiteral("第%1秒的第%2条弹幕").arg(second).arg(i + 1)},
                                    {QStringLiteral("messageType"), i == 0 ? 1 : 0}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("data"), QJsonObject{{QStringLiteral("list"), list}}}})
        .toJson(QJsonDocument::Compact);
}

// Runs the GUI loop until the player reports a play time of at least ms.
void playUntil(long long ms, const std::function<long long()> &timeMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (timeMs() >= ms)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

// The client's settings in a fresh application folder: headless libvlc, the
// download folder, silent sounds.
void setUpClient()
{
    QSettings().setValue(QLatin1String(VLCPlayer::LibvlcArgumentsKey),
                         QStringList(std::begin(kLibvlcArguments), std::end(kLibvlcArguments)));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), QString::fromStdString(g_downloads));
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
}

// The main window shown at the screen's size, and a recorded lesson of that
// kind chosen on its course page, its video the clip.
void openLessonOver(QMainWindow &mainWindow, StudyType type, const std::string &clip)
{
    mainWindow.resize(kScreenWidth, kScreenHeight);
    mainWindow.show();
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    AppDataManager::getInstance()->setClassInfo(
        QStringLiteral(R"({"productId": 1, "lessonId": 2, "classId": 3, "progress": 0, "lessonName": "bench"})"));
    ClassManager::getInstance()->setStudyType(type);
    AppProperties::recordVideoPath.set(QString::fromStdString(clip));
}

// The window made (as the facade makes it at a lesson), then the lesson
// started: the facade opens the video into it and shows it once the video has
// a length.
Sample runWindow(Measure measure)
{
    Sample sample;
    TempAppEnvironment env;
    setUpClient();
    const long long before = benchsupport::residentKb();

    QMainWindow mainWindow;
    openLessonOver(mainWindow, StudyThreeSplitPlayback, g_clip);
    AppDataManager::getInstance()->setClassChatUrl(QStringLiteral("about:blank"));
    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    auto *window = new ThreeSplitScreenPlaybackWidget(&mainWindow, QStringLiteral("about:blank"));
    window->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(window);
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();

    ScreenProbe probe;
    probe.waitForBackground(kBackground);
    if (measure == Measure::FirstFrame)
        probe.start();
    const auto start = Clock::now();
    facade->showThreeSplitScreenPlaybackWidget(false);
    if (measure == Measure::FirstFrame) {
        // The window shows from the GUI loop; the probe watches meanwhile.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (probe.seen() || Clock::now() - start > std::chrono::seconds(30))
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        const Clock::time_point at = probe.firstChange();
        if (!probe.seen())
            return sample;
        sample.firstFrameNs = std::chrono::duration_cast<std::chrono::nanoseconds>(at - start).count();
    } else {
        playUntil(kSettleMs, [player] { return player->GetPlayTime(); });
        sample.growthKb = benchsupport::residentKb() - before;
    }
    sample.ok = player->IsOpen() ? 1 : 0;
    return sample;
}

// The whole-body window made, the lesson started with the barrage switch as
// the side says; the GUI thread's CPU time from the video's first length until
// the lesson has played kBarragePlayMs.
Sample runWholeBody(bool barrage)
{
    Sample sample;
    TempAppEnvironment env;
    setUpClient();
    UserDataUtil::getInstance()->setValue(QStringLiteral("playbackBarrageState"),
                                          barrage ? QStringLiteral("open") : QStringLiteral("close"));
    TestHttpServer server;
    if (!server.listen())
        return sample;
    server.setJsonReply(QStringLiteral("/barrage"), barrageReply());
    server.setJsonReply(QStringLiteral("/marks"), R"({"code": 0, "data": {"vmList": []}})");
    AppProperties::playbackBarrageUrl.set(server.url(QStringLiteral("/barrage")).toString());
    AppProperties::playbackMarksUrl.set(server.url(QStringLiteral("/marks")).toString());
    AppProperties::playbackMarkListUrl.set(server.url(QStringLiteral("/marks")).toString());

    QMainWindow mainWindow;
    openLessonOver(mainWindow, StudyWholeBodyPlayback, g_longClip);
    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    facade->showWholeBodyScreenPlaybackWidget(false);
    WholeBodyScreenPlaybackWidget *window = facade->getWholeBodyScreenPlaybackWidget();
    playUntil(1, [window] { return window->isVisible() ? 1 : 0; });
    const long long from = threadCpuNs();
    const long long startMs = player->GetPlayTime();
    const long long untilMs = startMs + kBarragePlayMs;
    // A lesson that stopped (its end, a failure) ends the wait too.
    playUntil(untilMs, [player, untilMs] { return player->IsOpen() ? player->GetPlayTime() : untilMs; });
    sample.guiCpuNs = threadCpuNs() - from;
    if (!player->IsOpen()) {
        std::fprintf(stderr, "the whole-body lesson stopped at %lld ms, before %lld ms\n", player->GetPlayTime(), untilMs);
        return sample;
    }
    // The barrage flew (or was closed) as the side says.
    if ((window->barrageLayer() != nullptr) != barrage) {
        std::fprintf(stderr, "the barrage layer was %s\n", barrage ? "missing" : "there");
        return sample;
    }
    sample.ok = 1;
    return sample;
}

// An empty frame of the window's size, shown, with libvlc playing in it (its
// instance made before).
Sample runBare(Measure measure)
{
    Sample sample;
    const long long before = benchsupport::residentKb();
    QWidget frame;
    frame.setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    frame.setFixedSize(kScreenWidth, kScreenHeight);
    frame.setAttribute(Qt::WA_NativeWindow);
    frame.show();
    libvlc_instance_t *instance =
        libvlc_new(int(sizeof kLibvlcArguments / sizeof *kLibvlcArguments), kLibvlcArguments);
    if (!instance)
        return sample;

    ScreenProbe probe;
    probe.waitForBackground(kBackground);
    if (measure == Measure::FirstFrame)
        probe.start();
    const auto start = Clock::now();
    const std::string location = "file://" + g_clip;
    libvlc_media_t *media = libvlc_media_new_location(instance, location.c_str());
    for (const char *option : kMediaOptions)
        libvlc_media_add_option(media, option);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_key_input(player, 0);
    libvlc_media_player_set_xwindow(player, uint32_t(frame.winId()));
    libvlc_media_player_play(player);
    if (measure == Measure::FirstFrame) {
        const Clock::time_point at = probe.firstChange();
        if (probe.seen()) {
            sample.firstFrameNs = std::chrono::duration_cast<std::chrono::nanoseconds>(at - start).count();
            sample.ok = 1;
        }
    } else {
        playUntil(kSettleMs, [player] { return (long long)libvlc_media_player_get_time(player); });
        sample.growthKb = benchsupport::residentKb() - before;
        sample.ok = 1;
    }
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
        char name[] = "playback_bench";
        char *argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // As the client: only what asks for a native window gets one.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        QApplication app(argc, argv); // both sides carry the same Qt baseline
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
        return side == Side::BarrageOpen     ? runWholeBody(true)
               : side == Side::BarrageClosed ? runWholeBody(false)
               : side == Side::Window        ? runWindow(what)
                                             : runBare(what);
    });
}

struct Totals {
    double value = 0;
    int runs = 0;
    double mean() const { return runs ? value / runs : 0; }
};
Totals g_frame[2];
Totals g_memory[2];
Totals g_guiCpu[2];

// The two sides alternate within one benchmark: a busy machine slows both
// alike. totals[0] holds the measured side, totals[1] the one it is held
// against; each sample gives its figure through value.
void measurePairs(benchmark::State &state, Side measured, Side against, Measure what, const char *failure,
                  Totals (&totals)[2], const std::function<double(const Sample &)> &value,
                  const char *measuredName, const char *againstName)
{
    for (auto _ : state) {
        for (Side side : {against, measured}) {
            const Sample sample = measure(side, what);
            if (!sample.ok) {
                state.SkipWithError(failure);
                return;
            }
            Totals &sums = totals[side == measured ? 0 : 1];
            sums.value += value(sample);
            ++sums.runs;
        }
    }
    state.counters[measuredName] = totals[0].mean();
    state.counters[againstName] = totals[1].mean();
    state.counters["ratio"] = totals[1].mean() > 0 ? totals[0].mean() / totals[1].mean() : 0;
}

void BM_FirstFrame(benchmark::State &state)
{
    measurePairs(state, Side::Window, Side::Bare, Measure::FirstFrame, "no picture came", g_frame,
                 [](const Sample &sample) { return double(sample.firstFrameNs) / 1e6; }, "window_ms", "bare_libvlc_ms");
}

void BM_Memory(benchmark::State &state)
{
    measurePairs(state, Side::Window, Side::Bare, Measure::Memory, "the video did not play", g_memory,
                 [](const Sample &sample) { return double(sample.growthKb) / 1024.0; }, "window_MB", "bare_libvlc_MB");
}

void BM_BarrageCpu(benchmark::State &state)
{
    measurePairs(state, Side::BarrageOpen, Side::BarrageClosed, Measure::GuiCpu, "the lesson did not play as asked",
                 g_guiCpu, [](const Sample &sample) { return double(sample.guiCpuNs) / 1e6; }, "barrage_ms",
                 "closed_ms");
}

bool makeClips()
{
    char folder[] = "/tmp/playback_bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    g_folder = folder;
    g_downloads = g_folder + "/downloads";
    g_clip = g_downloads + "/lesson.mp4";
    g_longClip = g_downloads + "/whole-body-lesson.mp4";
    return benchchild::makeClip(g_downloads, g_clip, 10) &&
           benchchild::makeClip(g_downloads, g_longClip, kLongClipSeconds);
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

BENCHMARK(BM_FirstFrame)->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(kIterations / 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarrageCpu)->Iterations(kBarrageIterations)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!makeClips() || !benchchild::startDisplay(kScreenWidth, kScreenHeight, &g_display, &g_xvfb)) {
        std::fprintf(stderr, "the clip or the display could not be made\n");
        cleanUp();
        return 1;
    }
    // Warms the page cache and libvlc's plugin cache for both sides; not counted.
    measure(Side::Bare, Measure::FirstFrame);
    measure(Side::Window, Measure::FirstFrame);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("first frame:  window %.1f ms, bare libvlc %.1f ms, ratio %.3f (goal <= 1.1)\n", g_frame[0].mean(),
                g_frame[1].mean(), g_frame[1].mean() > 0 ? g_frame[0].mean() / g_frame[1].mean() : 0.0);
    std::printf("memory:       window %.1f MB, bare libvlc %.1f MB, ratio %.2f\n", g_memory[0].mean(),
                g_memory[1].mean(), g_memory[1].mean() > 0 ? g_memory[0].mean() / g_memory[1].mean() : 0.0);
    std::printf("GUI CPU over %lld s of a whole-body lesson: barrage (%d a second) %.1f ms, closed %.1f ms, ratio %.2f\n",
                kBarragePlayMs / 1000, kMessagesPerSecond, g_guiCpu[0].mean(), g_guiCpu[1].mean(),
                g_guiCpu[1].mean() > 0 ? g_guiCpu[0].mean() / g_guiCpu[1].mean() : 0.0);
    cleanUp();
    return 0;
}
