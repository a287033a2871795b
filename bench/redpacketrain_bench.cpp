// The frame's red-packet rain of 10 s over the frame's shown three-split
// window: the GUI thread's CPU time from the rain's construction to its end,
// against the same number of bare labels (500 x 400, nothing drawn in them)
// falling over the same paths, each moved by its own QPropertyAnimation, in a
// plain overlay of the same size, window flags and dim colour that ends at
// the same second. Both sides run in one process, alternating, after one warm-up of
// each (offscreen). Goal: ratio at most 1.2.
#include "atrion/threesplitscreenwidget.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "managerwindow.h"
#include "popuptiming.h"
#include "redenveloperainwidget.h"
#include "redpacketrainwidget.h"
#include "soundplayer.h"
#include "tempappenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <cstdio>
#include <time.h>
#include <vector>

namespace {

const QSize kScreen(1920, 1080);
const int kRainSeconds = 10;
const int kDropWidth = 500;
const int kDropHeight = 400;

long long threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The rain's waves with bare labels: an overlay of the same size, flags and dim
// colour (painted plainly), the same paths, cadence and end.
class BareRain : public QWidget
{
public:
    BareRain(QWidget *parent, int seconds) : QWidget(parent), m_seconds(seconds)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(ClassroomScreen::geometry().size());
        wave();
        m_waves.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_waves, &QTimer::timeout, this, [this] { wave(); });
        m_waves.start(PopupTiming::intervalMs(PopupTiming::Interval::RedEnvelopeRainWave));
        QObject::connect(&m_clock, &QTimer::timeout, this, [this] {
            if (m_seconds-- <= 0)
                close();
        });
        m_clock.start(PopupTiming::intervalMs(PopupTiming::Interval::CountdownStep));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
    }

private:
    void wave()
    {
        const QRect screen = ClassroomScreen::geometry();
        const int fallMs = PopupTiming::intervalMs(PopupTiming::Interval::RaindropFall);
        for (int i = 0; i < RedEnvelopeRainWidget::kEnvelopesPerWave; ++i) {
            auto *label = new QLabel(this);
            label->setFixedSize(kDropWidth, kDropHeight);
            auto *fall = new QPropertyAnimation(label, "pos", label);
            fall->setStartValue(QPoint(i * RedEnvelopeRainWidget::kEnvelopeSpacing, 0));
            fall->setEndValue(QPoint(int(-screen.width() * 0.5 + i * RedEnvelopeRainWidget::kEnvelopeSpacing),
                                     screen.height() + kDropHeight));
            fall->setDuration(fallMs);
            QObject::connect(fall, &QPropertyAnimation::finished, label, &QObject::deleteLater);
            label->show();
            fall->start();
        }
    }

    int m_seconds;
    QTimer m_waves;
    QTimer m_clock;
};

QWidget *g_window = nullptr;

// Runs one overlay to its end; the GUI thread's CPU time in ms.
double run(bool frameRain)
{
    QEventLoop loop;
    const long long start = threadCpuNs();
    QWidget *overlay = frameRain ? static_cast<QWidget *>(new RedPacketRainWidget(g_window, kRainSeconds))
                                 : static_cast<QWidget *>(new BareRain(g_window, kRainSeconds));
    QObject::connect(overlay, &QObject::destroyed, &loop, &QEventLoop::quit);
    overlay->show();
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(threadCpuNs() - start) / 1e6;
}

std::vector<double> g_ms[2];

void Rain(benchmark::State &state)
{
    for (auto _ : state) {
        const double rain = run(true);
        const double bare = run(false);
        g_ms[0].push_back(rain);
        g_ms[1].push_back(bare);
        state.counters["rain_cpu_ms"] = rain;
        state.counters["bare_cpu_ms"] = bare;
        state.counters["ratio"] = bare > 0 ? rain / bare : 0.0;
        std::printf("pass: rain %.1f ms, bare labels %.1f ms, ratio %.3f\n", rain, bare, bare > 0 ? rain / bare : 0.0);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The frame's window holds a web view: as the other benchmarks, without
    // the sandbox a root shell refuses.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No GPU offscreen: the web view and quick items draw in software.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TempAppEnvironment env;
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    mainWindow.resize(800, 600);
    mainWindow.show();
    auto *window = new atrion::ThreeSplitScreenWidget(&mainWindow, QStringLiteral("about:blank"),
                                                      LiveModeThreeSplitStrip, QString(), QString(), QString());
    window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    g_window = window;
    // Warms the pictures, styles and allocator for both sides; not counted.
    run(true);
    run(false);
    benchmark::RegisterBenchmark("RedPacketRain10s", Rain)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double sums[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        for (double ms : g_ms[side])
            sums[side] += ms;
    }
    std::printf("GUI CPU of a %d s red-packet rain: rain %.1f ms, bare labels %.1f ms (mean of %zu), ratio %.3f "
                "(goal <= 1.2)\n",
                kRainSeconds, sums[0] / qMax<size_t>(1, g_ms[0].size()), sums[1] / qMax<size_t>(1, g_ms[1].size()),
                g_ms[0].size(), sums[1] > 0 ? sums[0] / sums[1] : 0.0);
    delete window;
    return 0;
}
