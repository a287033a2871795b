// Memory of the frame's open three-split live window with four link cells in
// use (its column), against an empty frame of the same size and window flags
// shown the same way; beside it the same ratio for the client's window of that
// name with four cells in its link-mic panel. Each side runs in a process of
// its own (this program started again with --side), the empty frame first,
// so neither window pays for or profits from the other's start; the parent
// reports both in one run (offscreen).
#include "atrion/threesplitscreenwidget.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "residentmemory.h"
#include "interactionwidget.h"
#include "managerwindow.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "threesplitscreenwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

using benchsupport::residentKb;
using benchsupport::settle;

const QSize kScreen(1920, 1080);
const int kLinkCells = 4;
const char kSideOption[] = "--side=";

double emptyFrameMb()
{
    return double(benchsupport::emptyFrameGrowthKb(ManagerWindow::Instance().getMainWindowPtr(), kScreen)) / 1024.0;
}

// The window shown for a layout-4 class with four users in its cells; it
// stays open, the main window's, to the end of the process, as a class keeps it.
double windowMb(bool frameWindow)
{
    const long long before = residentKb();
    QWidget *parent = ManagerWindow::Instance().getMainWindowPtr();
    if (frameWindow) {
        auto *window = new atrion::ThreeSplitScreenWidget(parent, QStringLiteral("about:blank"),
                                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        // Named users ask the service for their photos only, at no address.
        for (int i = 0; i < kLinkCells; ++i)
            window->addVideoWidget(PeopleTypeOther, 100 + i, QString::number(100 + i),
                                   QStringLiteral("student %1").arg(i), QString());
    } else {
        auto *window = new ::ThreeSplitScreenWidget(parent, QStringLiteral("about:blank"), LiveModeThreeSplitStrip);
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        for (int i = 0; i < kLinkCells; ++i)
            window->getInteractionWidget()->addWidget(PeopleTypeOther, QString::number(100 + i),
                                                      QStringLiteral("student %1").arg(i), QString());
    }
    settle();
    return double(residentKb() - before) / 1024.0;
}

// The child: one side measured, "<empty frame MB> <window MB>" on its output.
int measure(int argc, char **argv, bool frameWindow)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TempAppEnvironment env;
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    benchsupport::showFirstWindow(&mainWindow);
    const double frame = emptyFrameMb();
    const double window = windowMb(frameWindow);
    std::printf("%.3f %.3f\n", frame, window);
    std::fflush(stdout);
    return 0;
}

QString g_self;

void Side(benchmark::State &state, const char *side)
{
    for (auto _ : state) {
        QProcess child;
        child.start(g_self, {QLatin1String(kSideOption) + QLatin1String(side)});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the measuring process said nothing");
            return;
        }
        const double frame = figures.at(0).toDouble();
        const double window = figures.at(1).toDouble();
        state.counters["empty_frame_MB"] = frame;
        state.counters["window_MB"] = window;
        state.counters["ratio"] = frame > 0 ? window / frame : 0.0;
        std::printf("%s window %.1f MB, empty frame %.1f MB, ratio %.1f\n", side, window, frame,
                    frame > 0 ? window / frame : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSideOption, std::strlen(kSideOption)) == 0)
            return measure(argc, argv, std::strcmp(argv[i] + std::strlen(kSideOption), "frame") == 0);
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::RegisterBenchmark("FrameWindow", Side, "frame")->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ClientWindow", Side, "client")->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
