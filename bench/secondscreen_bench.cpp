// A line switch in the second-screen live window against libvlc replacing its
// media directly, both on the same local stream.
//
// BM_LineSwitch: from the chosen line (the line menu's entry triggered) to the
// first time tick of the new line's stream, the window playing its first line
// beforehand; against a bare libvlc player, playing the same first line, given
// the second line's media and started again. Goal: ratio at most 1.1.
// Beside the totals it reports the switch's own call (the window: the menu
// entry's handling, which stops the old line and opens the new one; libvlc:
// replacing the media and playing), the part that is ours to make shorter;
// the rest is libvlc opening the new stream and the tick reaching the thread
// that waits for it.
//
// A server process of the benchmark's own serves the clip over HTTP on this
// machine (the lines are two addresses of it). Every measurement runs in a
// fresh child process, the two sides in turns within each iteration, so neither
// profits from the other's caches or allocator state, and both see the same load.

#include "appproperties.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "dualpaneliveplayer.h"
#include "liveplayercontrolui.h"
#include "managerwindow.h"
#include "noninteractivemanager.h"
#include "playermanager.h"
#include "tempappenvironment.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <benchmark/benchmark.h>

#include <httplib.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include "lazyvlc.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char *const kLibvlcArguments[] = {"--vout=dummy", "--aout=dummy", "--no-video-title-show", "--quiet"};
// The first line plays this long before the switch.
constexpr long long kPlayedBeforeMs = 500;
constexpr unsigned kChildTimeoutS = 90;
// Pairs per run: the time to a stream's first tick varies by a few tenths
// from one opening to the next, so fewer pairs leave the median's ratio
// uncertain by more than the goal's margin.
constexpr int kIterations = 30;

std::string g_folder;
std::string g_clip;
int g_port = 0;
pid_t g_server = -1;

std::string lineUrl(int line)
{
    return "http://127.0.0.1:" + std::to_string(g_port) + "/clip.mp4?line=" + std::to_string(line);
}

struct Sample {
    long long switchNs = 0;
    long long callNs = 0; // the switch's own call, before libvlc reports anything
    int ok = 0;
};

Sample runBare()
{
    Sample sample;
    libvlc_instance_t *instance = libvlc_new(int(sizeof kLibvlcArguments / sizeof *kLibvlcArguments), kLibvlcArguments);
    if (!instance)
        return sample;
    struct Reports {
        std::mutex mutex;
        std::condition_variable changed;
        long long timeMs = -1;
        int ticks = 0;
    } reports;
    auto onTime = [](const libvlc_event_t *event, void *data) {
        auto *r = static_cast<Reports *>(data);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->timeMs = event->u.media_player_time_changed.new_time;
        ++r->ticks;
        r->changed.notify_all();
    };
    const auto mediaOf = [instance](int line) {
        libvlc_media_t *media = libvlc_media_new_location(instance, lineUrl(line).c_str());
        for (const QString &option : VLCPlayer::mediaOptions())
            libvlc_media_add_option(media, option.toUtf8().constData());
        return media;
    };
    libvlc_media_t *first = mediaOf(1);
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(first);
    libvlc_media_release(first);
    libvlc_event_attach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerTimeChanged, onTime, &reports);
    libvlc_media_player_play(player);
    {
        std::unique_lock<std::mutex> lock(reports.mutex);
        reports.changed.wait(lock, [&] { return reports.timeMs >= kPlayedBeforeMs; });
    }
    const auto start = Clock::now();
    libvlc_media_t *second = mediaOf(2);
    libvlc_media_player_set_media(player, second);
    libvlc_media_release(second);
    {
        std::lock_guard<std::mutex> lock(reports.mutex);
        reports.ticks = 0;
        reports.timeMs = -1;
    }
    libvlc_media_player_play(player);
    sample.callNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    {
        std::unique_lock<std::mutex> lock(reports.mutex);
        reports.changed.wait(lock, [&] { return reports.ticks > 0 && reports.timeMs >= 0; });
        sample.switchNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    }
    sample.ok = 1;
    libvlc_event_detach(libvlc_media_player_event_manager(player), libvlc_MediaPlayerTimeChanged, onTime, &reports);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(instance);
    return sample;
}

Sample runWindow()
{
    Sample sample;
    TempAppEnvironment env;
    QStringList arguments;
    for (const char *argument : kLibvlcArguments)
        arguments << QString::fromLatin1(argument);
    QSettings().setValue(QLatin1String(VLCPlayer::LibvlcArgumentsKey), arguments);
    // The service's addresses: this machine's server (which answers what it does not serve with 404).
    const QString domain = QStringLiteral("http://127.0.0.1:%1/").arg(g_port);
    const QJsonObject config{
        {QStringLiteral("Config"), QJsonObject{{QStringLiteral("environment"), 1}, {QStringLiteral("serverDomain"), domain}}},
        {QStringLiteral("serverApi"), QJsonObject{{QStringLiteral("signIn"), QStringLiteral("signIn")},
                                                  {QStringLiteral("roomStatusByLessonId"), QStringLiteral("roomStatus")}}}};
    ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson());
    AppProperties::liveActionReport.set(domain + QStringLiteral("dataPoint"));

    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    NoninteractiveManager::getInstance(); // the relay
    ClassManager::getInstance()->setStudyType(StudyDualpaneLive);
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    DualpaneLivePlayer *window = PlayerManager::Instance().getDualpaneLivePlayer();
    const QJsonArray lines{QJsonObject{{QStringLiteral("rtmpUrl"), QString::fromStdString(lineUrl(1))}},
                           QJsonObject{{QStringLiteral("rtmpUrl"), QString::fromStdString(lineUrl(2))}}};
    const QJsonObject live{{QStringLiteral("liveRoomId"), QStringLiteral("8106")},
                           {QStringLiteral("conf"), QJsonObject{{QStringLiteral("pullConfs"), lines}}}};

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    long long playedMs = -1;
    bool switched = false;
    Clock::time_point start;
    QObject::connect(engine, &VideoEngineManager::timeChanged, &loop, [&](qint64 ms) {
        if (!switched) {
            playedMs = ms;
            if (playedMs >= kPlayedBeforeMs)
                loop.quit();
            return;
        }
        sample.switchNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        sample.ok = 1;
        loop.quit();
    });
    if (!window->initConfig(QStringLiteral(R"({"lessonId": 6106, "liveRoomName": "bench"})"), QStringLiteral("about:blank"),
                            QString::fromUtf8(QJsonDocument(live).toJson(QJsonDocument::Compact))))
        return sample;
    deadline.start(30000);
    loop.exec();
    if (playedMs < kPlayedBeforeMs)
        return sample;
    switched = true;
    start = Clock::now();
    window->controlBar()->streamLineMenu->actions().at(1)->trigger();
    sample.callNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    deadline.start(30000);
    loop.exec();
    window->stopPlay();
    return sample;
}

// Runs one measurement in a child process.
Sample measure(bool viaWindow)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(kChildTimeoutS);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_QUICK_BACKEND", "software", 1);
        if (getuid() == 0)
            setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        int argc = 1;
        char name[] = "secondscreen_bench";
        char *argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv); // both sides carry the same Qt baseline
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ntamso.*.info=false\ntamso.*.warning=false"));
        const Sample sample = viaWindow ? runWindow() : runBare();
        const ssize_t written = write(channel[1], &sample, sizeof sample);
        _exit(written == ssize_t(sizeof sample) ? 0 : 1);
    }
    close(channel[1]);
    Sample sample;
    if (child < 0 || read(channel[0], &sample, sizeof sample) != ssize_t(sizeof sample))
        sample = {};
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return sample;
}

struct Totals {
    double windowMs = 0;
    double directMs = 0;
    int runs = 0;
    std::vector<double> pairRatios; // window over libvlc, one per iteration
    std::vector<double> windowCallMs;
    std::vector<double> directCallMs;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}
Totals g_totals;

// Each iteration measures both sides, in turns first: the machine's load of
// the moment weighs on both alike.
void BM_LineSwitch(benchmark::State &state)
{
    measure(false); // warm the page cache and the plugin cache; not counted
    measure(true);
    g_totals = {};
    for (auto _ : state) {
        const bool windowFirst = g_totals.runs % 2 == 1;
        const Sample first = measure(windowFirst);
        const Sample second = measure(!windowFirst);
        const Sample &window = windowFirst ? first : second;
        const Sample &direct = windowFirst ? second : first;
        if (!window.ok || !direct.ok) {
            state.SkipWithError("a child did not report the new line's first time");
            break;
        }
        state.SetIterationTime(double(window.switchNs) / 1e9);
        g_totals.windowMs += double(window.switchNs) / 1e6;
        g_totals.directMs += double(direct.switchNs) / 1e6;
        g_totals.pairRatios.push_back(double(window.switchNs) / double(direct.switchNs));
        g_totals.windowCallMs.push_back(double(window.callNs) / 1e6);
        g_totals.directCallMs.push_back(double(direct.callNs) / 1e6);
        ++g_totals.runs;
    }
    if (g_totals.runs > 0) {
        state.counters["window_ms"] = g_totals.windowMs / g_totals.runs;
        state.counters["libvlc_ms"] = g_totals.directMs / g_totals.runs;
        state.counters["ratio"] = g_totals.windowMs / g_totals.directMs;
        state.counters["median_pair_ratio"] = median(g_totals.pairRatios);
        state.counters["window_call_median_ms"] = median(g_totals.windowCallMs);
        state.counters["libvlc_call_median_ms"] = median(g_totals.directCallMs);
    }
}
BENCHMARK(BM_LineSwitch)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

bool makeClip()
{
    char folder[] = "/tmp/secondscreen_bench-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    g_folder = folder;
    g_clip = g_folder + "/clip.mp4";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=20 "
        "-f lavfi -i sine=frequency=440:duration=20 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "
        "-shortest '" + g_clip + "'";
    return std::system(command.c_str()) == 0;
}

// The stream's server, in a process of its own started before any thread.
bool startServer()
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    g_server = fork();
    if (g_server == 0) {
        close(channel[0]);
        httplib::Server server;
        server.Get("/clip.mp4", [](const httplib::Request &, httplib::Response &response) {
            auto file = std::make_shared<std::ifstream>(g_clip, std::ios::binary);
            file->seekg(0, std::ios::end);
            const size_t size = size_t(file->tellg());
            response.set_content_provider(size, "video/mp4", [file](size_t offset, size_t length, httplib::DataSink &sink) {
                std::string chunk(std::min<size_t>(length, 256 * 1024), '\0');
                file->seekg(std::streamoff(offset));
                file->read(&chunk[0], std::streamsize(chunk.size()));
                return sink.write(chunk.data(), size_t(file->gcount()));
            });
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        const ssize_t written = write(channel[1], &port, sizeof port);
        close(channel[1]);
        if (port <= 0 || written != ssize_t(sizeof port))
            _exit(1);
        server.listen_after_bind();
        _exit(0);
    }
    close(channel[1]);
    const bool told = g_server > 0 && read(channel[0], &g_port, sizeof g_port) == ssize_t(sizeof g_port) && g_port > 0;
    close(channel[0]);
    return told;
}

void stopServer()
{
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
    }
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
    if (!makeClip() || !startServer()) {
        std::fprintf(stderr, "the clip or its server could not be made\n");
        stopServer();
        removeFolder();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_totals.runs > 0) {
        std::printf("line switch to the first time tick: window %.1f ms, libvlc %.1f ms, ratio %.3f, "
                    "median of the paired ratios %.3f (goal <= 1.1)\n"
                    "the switch's own call (median): window %.1f ms, libvlc %.1f ms\n",
                    g_totals.windowMs / g_totals.runs, g_totals.directMs / g_totals.runs,
                    g_totals.windowMs / g_totals.directMs, median(g_totals.pairRatios),
                    median(g_totals.windowCallMs), median(g_totals.directCallMs));
    }
    stopServer();
    removeFolder();
    return 0;
}
