// Memory of one open three-split classroom window with six link-mic cells in
// its panel (layout 4), against an empty frame of the same size and window flags shown
// the same way, measured in one run (offscreen, the frame first).
#include "classroomscreen.h"
#include "residentmemory.h"
#include "managerwindow.h"
#include "soundplayer.h"
#include "threesplitscreenwidget.h"
#include "interactionwidget.h"
#include "videolinkwheatwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace {

using benchsupport::residentKb;
using benchsupport::settle;

const QSize kScreen(1920, 1080);
const int kLinkMicCells = 6;
double g_frameMb = 0;
double g_windowMb = 0;

void EmptyFrame(benchmark::State &state)
{
    for (auto _ : state) {
        g_frameMb = double(benchsupport::emptyFrameGrowthKb(ManagerWindow::Instance().getMainWindowPtr(), kScreen)) / 1024.0;
        state.counters["rss_growth_MB"] = g_frameMb;
    }
}

void ThreeSplitWindow(benchmark::State &state)
{
    for (auto _ : state) {
        const long long before = residentKb();
        auto window = std::make_unique<ThreeSplitScreenWidget>(ManagerWindow::Instance().getMainWindowPtr(),
                                                               QStringLiteral("about:blank"), LiveModeThreeSplitStrip);
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        // Named cells ask the service for nothing; the panel is layout 4's.
        InteractionWidget *panel = window->getInteractionWidget();
        for (int i = 0; i < kLinkMicCells; ++i)
            panel->addWidget(i == 0 ? PeopleTypeSelf : PeopleTypeOther, QString::number(100 + i),
                             QStringLiteral("student %1").arg(i), QString());
        settle();
        g_windowMb = double(residentKb() - before) / 1024.0;
        state.counters["rss_growth_MB"] = g_windowMb;
        state.counters["link_mic_cells"] = panel->findChildren<VideoLinkWheatWidget *>().size();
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
    benchsupport::showFirstWindow(ManagerWindow::Instance().getMainWindowPtr());

    benchmark::RegisterBenchmark("EmptyFrame", EmptyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ThreeSplitWindow", ThreeSplitWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("three-split window %.1f MB, empty frame %.1f MB, ratio %.1f\n", g_windowMb, g_frameMb,
                g_frameMb > 0 ? g_windowMb / g_frameMb : 0.0);
    return 0;
}
