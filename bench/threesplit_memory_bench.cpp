// Memory of one open three-split classroom window with six link-mic cells in its
// panel (layout 4), against a fair baseline: a frame of the same size and window flags,
// shown the same way, holding bare web views at the same places and sizes, loading the
// same addresses as the window's own web views.
//
// Each side runs in a fresh process of this program (--side=window or --side=frame),
// so neither inherits pages, fonts or heap the other touched; both set up the same
// application, main window and first shown window before they measure. The window's
// side runs first once to tell where its web views are; then kPairs pairs alternate
// the order (the window first in even pairs). Each side reports the growth of its
// resident memory while it builds and shows, and its process CPU time for the same,
// and the growth mapping by mapping: the last pair's largest differences are printed
// (heap, fonts, code of each library), which tells where the window's extra lies.
// Counters: medians of each side and the ratio of the medians (goal at most 1.15).
#include "classroomscreen.h"
#include "interactionwidget.h"
#include "managerwindow.h"
#include "residentmemory.h"
#include "soundplayer.h"
#include "threesplitscreenwidget.h"
#include "videolinkwheatwidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QSize kScreen(1920, 1080);
const int kLinkMicCells = 6;
const int kPairs = 3;
const int kSideTimeoutMs = 120000;

using benchsupport::residentKb;
using benchsupport::settle;

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One web view: its place in the window and its address.
struct ViewPlace {
    QRect rect;
    QString url;
};

// Resident kB of each mapping's file (or [heap], [anon:...], [stack]), summed by name.
std::map<std::string, long long> residentByMapping()
{
    std::map<std::string, long long> byName;
    FILE *smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return byName;
    char line[1024];
    std::string name;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long long from = 0, to = 0;
        char perms[8] = {};
        int consumed = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s%n", &from, &to, perms, &consumed) == 3) {
            const char *rest = line + consumed;
            while (*rest == ' ')
                ++rest;
            name = rest;
            while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
                name.pop_back();
            if (name.empty())
                name = "[anon]";
            // The browser's shared memory segments have a fresh name in each process.
            if (name.rfind("/dev/shm/.org.chromium.", 0) == 0)
                name = "[browser shared memory]";
            continue;
        }
        long long kb = 0;
        if (std::sscanf(line, "Rss: %lld kB", &kb) == 1)
            byName[name] += kb;
    }
    std::fclose(smaps);
    return byName;
}

std::map<std::string, long long> g_mappingsBefore;

void printResult(long long growthKb, double cpuMs)
{
    std::printf("rss_growth_kb %lld\ncpu_ms %.3f\n", growthKb, cpuMs);
    // Where the growth lies, mapping by mapping, for the comparison of the sides.
    for (const auto &entry : residentByMapping()) {
        const auto before = g_mappingsBefore.find(entry.first);
        const long long grown = entry.second - (before == g_mappingsBefore.end() ? 0 : before->second);
        if (grown != 0)
            std::printf("mapping %lld %s\n", grown, entry.first.c_str());
    }
}

// The classroom window; prints its web views as "view x y w h url" lines.
int windowSide()
{
    g_mappingsBefore = residentByMapping();
    const long long before = residentKb();
    const double cpu0 = processCpuMs();
    auto window = std::make_unique<ThreeSplitScreenWidget>(ManagerWindow::Instance().getMainWindowPtr(),
                                                           QStringLiteral("about:blank"), LiveModeThreeSplitStrip);
    window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // Named cells ask the service for nothing; the panel is layout 4's.
    InteractionWidget *panel = window->getInteractionWidget();
    for (int i = 0; i < kLinkMicCells; ++i)
        panel->addWidget(i == 0 ? PeopleTypeSelf : PeopleTypeOther, QString::number(100 + i),
                         QStringLiteral("student %1").arg(i), QString());
    settle();
    printResult(residentKb() - before, processCpuMs() - cpu0);
    std::printf("cells %d\n", int(panel->findChildren<VideoLinkWheatWidget *>().size()));
    for (QWebEngineView *view : window->findChildren<QWebEngineView *>()) {
        const QRect rect(view->mapTo(window.get(), QPoint(0, 0)), view->size());
        std::printf("view %d %d %d %d %s\n", rect.x(), rect.y(), rect.width(), rect.height(),
                    view->url().toEncoded().constData());
    }
    return 0;
}

// The bare program: the same frame holding bare web views where the window holds its own.
int frameSide(const std::vector<ViewPlace> &views)
{
    g_mappingsBefore = residentByMapping();
    const long long before = residentKb();
    const double cpu0 = processCpuMs();
    auto frame = std::make_unique<QWidget>(ManagerWindow::Instance().getMainWindowPtr());
    frame->setFixedSize(kScreen);
    frame->setWindowFlags(frame->windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    for (const ViewPlace &place : views) {
        auto *view = new QWebEngineView(frame.get());
        view->setGeometry(place.rect);
        view->setUrl(QUrl(place.url));
    }
    frame->show();
    settle();
    printResult(residentKb() - before, processCpuMs() - cpu0);
    return 0;
}

struct SideResult {
    bool ok = false;
    double growthMb = 0;
    double cpuMs = 0;
    int cells = 0;
    std::vector<ViewPlace> views;
    QMap<QString, long long> mappings; // growth in kB by mapping
};

SideResult runSide(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    SideResult result;
    if (!child.waitForFinished(kSideTimeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return result;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] == "rss_growth_kb") {
            result.growthMb = parts[1].toDouble() / 1024.0;
            result.ok = true;
        } else if (parts.size() == 2 && parts[0] == "cpu_ms") {
            result.cpuMs = parts[1].toDouble();
        } else if (parts.size() == 2 && parts[0] == "cells") {
            result.cells = parts[1].toInt();
        } else if (parts.size() >= 3 && parts[0] == "mapping") {
            result.mappings[QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2))] += parts[1].toLongLong();
        } else if (parts.size() == 6 && parts[0] == "view") {
            result.views.push_back({QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()),
                                    QString::fromUtf8(parts[5])});
        }
    }
    return result;
}

QStringList frameArguments(const std::vector<ViewPlace> &views)
{
    QStringList arguments{QStringLiteral("--side=frame")};
    for (const ViewPlace &place : views)
        arguments << QStringLiteral("--view=%1,%2,%3,%4,%5")
                         .arg(place.rect.x())
                         .arg(place.rect.y())
                         .arg(place.rect.width())
                         .arg(place.rect.height())
                         .arg(place.url);
    return arguments;
}

// The mappings whose growth differs most between the sides: where the window's extra lies.
void printLargestDifferences(const SideResult &window, const SideResult &frame)
{
    QMap<QString, long long> difference = window.mappings;
    for (auto it = frame.mappings.cbegin(); it != frame.mappings.cend(); ++it)
        difference[it.key()] -= it.value();
    std::vector<std::pair<long long, QString>> sorted;
    for (auto it = difference.cbegin(); it != difference.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return std::llabs(a.first) > std::llabs(b.first); });
    std::fprintf(stderr, "window minus frame, by mapping (kB):\n");
    for (size_t i = 0; i < sorted.size() && i < 20; ++i)
        std::fprintf(stderr, "  %+7lld %s\n", sorted[i].first, qPrintable(sorted[i].second));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void ThreeSplitAgainstFairFrame(benchmark::State &state)
{
    for (auto _ : state) {
        const SideResult first = runSide({QStringLiteral("--side=window")});
        if (!first.ok || first.views.empty()) {
            state.SkipWithError("the classroom window's side did not report its web views");
            return;
        }
        const QStringList frameArgs = frameArguments(first.views);
        std::vector<double> windowMb, frameMb, windowCpu, frameCpu;
        for (int pair = 0; pair < kPairs; ++pair) {
            SideResult window, frame;
            if (pair % 2 == 0) {
                window = runSide({QStringLiteral("--side=window")});
                frame = runSide(frameArgs);
            } else {
                frame = runSide(frameArgs);
                window = runSide({QStringLiteral("--side=window")});
            }
            if (!window.ok || !frame.ok) {
                state.SkipWithError("a side did not finish");
                return;
            }
            std::fprintf(stderr, "pair %d (%s first): window %.1f MB %.0f ms cpu, frame %.1f MB %.0f ms cpu\n", pair,
                         pair % 2 == 0 ? "window" : "frame", window.growthMb, window.cpuMs, frame.growthMb,
                         frame.cpuMs);
            if (pair == kPairs - 1)
                printLargestDifferences(window, frame);
            windowMb.push_back(window.growthMb);
            frameMb.push_back(frame.growthMb);
            windowCpu.push_back(window.cpuMs);
            frameCpu.push_back(frame.cpuMs);
        }
        state.SetLabel(QStringLiteral("baseline: frame with %1 bare web views at the same places; order: "
                                      "alternating, window first in even pairs; %2 pairs")
                           .arg(first.views.size())
                           .arg(kPairs)
                           .toStdString());
        state.counters["window_MB"] = median(windowMb);
        state.counters["frame_MB"] = median(frameMb);
        state.counters["ratio"] = median(frameMb) > 0 ? median(windowMb) / median(frameMb) : 0;
        state.counters["window_cpu_ms"] = median(windowCpu);
        state.counters["frame_cpu_ms"] = median(frameCpu);
        state.counters["link_mic_cells"] = first.cells;
        state.counters["goal_ratio_max"] = 1.15;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QString side;
    std::vector<ViewPlace> views;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--side=")))
            side = argument.mid(7);
        if (argument.startsWith(QLatin1String("--view="))) {
            const QStringList parts = argument.mid(7).split(QLatin1Char(','));
            if (parts.size() >= 5)
                views.push_back({QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()),
                                 parts.mid(4).join(QLatin1Char(','))});
        }
    }

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (side == QLatin1String("window") || side == QLatin1String("frame")) {
        QMainWindow mainWindow;
        ManagerWindow::Instance().setMainWindow(&mainWindow);
        ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), kScreen));
        SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
        benchsupport::showFirstWindow(ManagerWindow::Instance().getMainWindowPtr());
        return side == QLatin1String("window") ? windowSide() : frameSide(views);
    }

    benchmark::RegisterBenchmark("ThreeSplitAgainstFairFrame", ThreeSplitAgainstFairFrame)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
