// A recorded lesson's time ticks in the frame.
//
// BM_TimeThroughTheRelay: the video engine's timeChanged emitted on a thread of
// its own, as the player emits it, through the frame's relay as the
// controller wires it (queued to the GUI thread, the study type read from the
// controller's class state, the three-split playback window taken from the
// controller) into the window's onCurrentTime (the toolbar's time label and
// the chat page's second); against a bare queued connection from the same
// thread to a slot doing the same window work. Goal: ratio at most 1.2.
//
// Both paths run in every iteration, in turn first, each a batch of ticks from
// a new thread, ending when a marker posted after the batch reached the GUI
// thread. The counters are nanoseconds per tick and their ratio.

#include "appproperties.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "configuremanager.h"
#include "controller.h"
#include "dbmanager.h"
#include "managerwindow.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "videoenginemanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 500;
const QSize kScreen(1920, 1080);

double g_relayNs = 0;
double g_bareNs = 0;

// A bare signal that carries one time tick.
class BareEmitter : public QObject
{
    Q_OBJECT
signals:
    void timeChanged(qint64 ms);
};

double nanosSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - from).count();
}

// A batch of ticks from a thread of their own, then a marker; the GUI loop
// runs until the marker arrives, after every tick before it.
double runBatch(const std::function<void(qint64)> &emitTick)
{
    QEventLoop loop;
    const auto start = Clock::now();
    QThread *player = QThread::create([&emitTick, &loop] {
        for (qint64 ms = 1000; ms <= 1000 * kBatch; ms += 1000)
            emitTick(ms);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    player->start();
    loop.exec();
    const double ns = nanosSince(start);
    player->wait();
    delete player;
    return ns;
}

void BM_TimeThroughTheRelay(benchmark::State &state)
{
    TempAppEnvironment env;
    if (!env.isValid()) {
        state.SkipWithError("no application folder");
        return;
    }
    DBManager::initDB();
    ConfigureManager::Instance().loadFromJson(R"({"Config": {"environment": 0, "serverDomain": "http://127.0.0.1:9/"}})");
    ConfigureManager::Instance().applyUrlTable();
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    Controller *controller = Controller::getInstance();
    controller->init();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    auto *window = new atrion::ThreeSplitScreenPlaybackWidget(&mainWindow, QStringLiteral("about:blank"));
    controller->setThreeSplitScreenPlaybackWidget(window);
    window->show();

    VideoEngineManager *engine = VideoEngineManager::getInstance();
    BareEmitter bare;
    QObject::connect(&bare, &BareEmitter::timeChanged, window, [window](qint64 ms) { window->onCurrentTime(ms); },
                     Qt::QueuedConnection);
    const std::function<void(qint64)> fromEngine = [engine](qint64 ms) { emit engine->timeChanged(ms); };
    const std::function<void(qint64)> fromBare = [&bare](qint64 ms) { emit bare.timeChanged(ms); };

    // The first ticks lay the labels out: not measured.
    runBatch(fromEngine);
    runBatch(fromBare);
    double relayNs = 0;
    double bareNs = 0;
    bool arrived = true;
    bool relayFirst = true;
    const auto measure = [&](const std::function<void(qint64)> &emitTick, double *total) {
        window->onCurrentTime(0);
        *total += runBatch(emitTick);
        arrived = arrived && window->currentTime() == 1000 * kBatch;
    };
    for (auto _ : state) {
        // Turn about: what one batch leaves behind (the page's queued work) is
        // charged to each side alike.
        if (relayFirst) {
            measure(fromEngine, &relayNs);
            measure(fromBare, &bareNs);
        } else {
            measure(fromBare, &bareNs);
            measure(fromEngine, &relayNs);
        }
        relayFirst = !relayFirst;
    }
    Controller::freeSingleton();
    VideoEngineManager::freeSingleton();
    ManagerWindow::Instance().setMainWindow(nullptr);
    ClassroomScreen::setGeometryForTest(QRect());
    if (!arrived) {
        state.SkipWithError("not every batch reached the window");
        return;
    }
    const double ticks = double(state.iterations()) * kBatch;
    g_relayNs = relayNs / ticks;
    g_bareNs = bareNs / ticks;
    state.counters["relay_ns"] = g_relayNs;
    state.counters["bare_queued_ns"] = g_bareNs;
    state.counters["ratio"] = relayNs / bareNs;
}
BENCHMARK(BM_TimeThroughTheRelay)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The three-split window holds web views: as the other benchmarks, without
    // the sandbox a root shell refuses, and offscreen they draw in software.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareNs > 0)
        std::printf("Time tick to the three-split window: relay %.0f ns, bare queued signal %.0f ns, ratio %.3f "
                    "(goal <= 1.2)\n",
                    g_relayNs, g_bareNs, g_relayNs / g_bareNs);
    return 0;
}

#include "frameplaybackrelay_bench.moc"
