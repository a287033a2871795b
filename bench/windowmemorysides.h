#pragma once

// The classroom windows' memory benchmarks: one program compares the frame's
// window with the client's window of that name, each against an empty frame of
// the same size and window flags shown the same way. Each side runs in a
// process of its own (the program started again with --side), the empty frame
// first, so neither window pays for or profits from the other's start; the
// parent reports both in one run (offscreen).

#include "classmanager.h"
#include "classroomscreen.h"
#include "managerwindow.h"
#include "residentmemory.h"
#include "soundplayer.h"
#include "tempappenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <functional>

namespace benchsupport {

// Opens one side's window (the frame's when frameSide) over the main window,
// filled as the benchmark says; it stays open to the end of the process, as a
// class keeps it.
using OpenWindow = std::function<void(QWidget *mainWindow, bool frameSide)>;

namespace windowmemory {

constexpr char kSideOption[] = "--side=";

inline QString &self()
{
    static QString path;
    return path;
}

// The child: one side measured, "<empty frame MB> <window MB>" on its output.
inline int measure(int argc, char **argv, const QSize &screen, LiveMode mode, bool frameSide, const OpenWindow &open)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TempAppEnvironment env;
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    ClassManager::getInstance()->setLiveMode(mode);
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    showFirstWindow(&mainWindow);
    const double frame = double(emptyFrameGrowthKb(&mainWindow, screen)) / 1024.0;
    const long long before = residentKb();
    open(&mainWindow, frameSide);
    settle();
    const double window = double(residentKb() - before) / 1024.0;
    std::printf("%.3f %.3f\n", frame, window);
    std::fflush(stdout);
    return 0;
}

inline void side(benchmark::State &state, const char *side)
{
    for (auto _ : state) {
        QProcess child;
        child.start(self(), {QLatin1String(kSideOption) + QLatin1String(side)});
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

} // namespace windowmemory

// The program's main: a measuring child when started with --side, else the
// parent running both sides (benchmarks "FrameWindow" and "ClientWindow").
inline int windowMemoryMain(int argc, char **argv, const QSize &screen, LiveMode mode, const OpenWindow &open)
{
    using namespace windowmemory;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSideOption, std::strlen(kSideOption)) == 0)
            return measure(argc, argv, screen, mode, std::strcmp(argv[i] + std::strlen(kSideOption), "frame") == 0,
                           open);
    }
    QCoreApplication app(argc, argv);
    self() = QCoreApplication::applicationFilePath();
    benchmark::RegisterBenchmark("FrameWindow", side, "frame")->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ClientWindow", side, "client")->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace benchsupport
