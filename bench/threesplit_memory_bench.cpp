// Memory of one open three-split classroom window with six link-mic tiles in
// its panel, against an empty frame of the same size and window flags shown
// the same way, measured in one run (offscreen, the frame first).
#include "classroomscreen.h"
#include "managerwindow.h"
#include "soundplayer.h"
#include "threesplitscreenwidget.h"
#include "videointeractionlayout.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace {

const QSize kScreen(1920, 1080);
double g_frameMb = 0;
double g_windowMb = 0;

long long residentKb()
{
    long long value = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmRSS: %lld", &value) == 1)
                break;
        std::fclose(status);
    }
    return value;
}

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void EmptyFrame(benchmark::State &state)
{
    for (auto _ : state) {
        const long long before = residentKb();
        auto frame = std::make_unique<QWidget>(ManagerWindow::Instance().getMainWindowPtr());
        frame->setFixedSize(kScreen);
        frame->setWindowFlags(frame->windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
        frame->show();
        settle();
        g_frameMb = double(residentKb() - before) / 1024.0;
        state.counters["rss_growth_MB"] = g_frameMb;
    }
}

void ThreeSplitWindow(benchmark::State &state)
{
    for (auto _ : state) {
        const long long before = residentKb();
        auto window = std::make_unique<ThreeSplitScreenWidget>(ManagerWindow::Instance().getMainWindowPtr(),
                                                               QStringLiteral("about:blank"),
                                                               LiveModeThreeSplitInteraction);
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QString(), QString());
        for (int i = 0; i < 6; ++i)
            window->getVideoInteractionLayout()->addItem(QString::number(100 + i), QString(),
                                                         QStringLiteral("student %1").arg(i), false, i == 0);
        settle();
        g_windowMb = double(residentKb() - before) / 1024.0;
        state.counters["rss_growth_MB"] = g_windowMb;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);

    benchmark::RegisterBenchmark("EmptyFrame", EmptyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ThreeSplitWindow", ThreeSplitWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("three-split window %.1f MB, empty frame %.1f MB, ratio %.1f\n", g_windowMb, g_frameMb,
                g_frameMb > 0 ? g_windowMb / g_frameMb : 0.0);
    return 0;
}
