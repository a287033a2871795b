// The frame's real-time dispatch: a vendor's event map from the simulated
// engine's thread to its handler in the frame.
//
// BM_NetworkQualityToTheFrame: "networkQuality" emitted on a simulated vendor
// thread as the real-time wrapper emits it, queued to the GUI thread, through
// the frame's controller and the kit's one dispatch to the class phases'
// handler, which grades it and shows it in the class's window; against a bare
// queued signal carrying the same map to a slot that only deletes it. Goal:
// ratio at most 1.5.
//
// Both paths run in every iteration, so a busy machine slows them alike; each
// ends when a marker posted after its batch reached the GUI thread. The
// counters are nanoseconds per event of each and their ratio.

#include "appproperties.h"
#include "atrion/threesplitscreenwidget.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "controller.h"
#include "managerwindow.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "vendorbatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>

namespace {

constexpr int kBatch = 500;

QVariantMap *networkQuality()
{
    auto *vm = new QVariantMap;
    vm->insert(QStringLiteral("type"), QStringLiteral("networkQuality"));
    vm->insert(QStringLiteral("txQuality"), 2);
    vm->insert(QStringLiteral("rxQuality"), 3);
    return vm;
}

void BM_NetworkQualityToTheFrame(benchmark::State &state)
{
    TempAppEnvironment env;
    ConfigureManager::Instance().loadFromJson(R"({"Config": {"environment": 0}})");
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    Controller *controller = Controller::getInstance();
    controller->init();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    if (!controller->receivesEvents() || !window) {
        state.SkipWithError("the frame's class did not come up");
        return;
    }
    RtcManager *rtc = RtcManager::getInstance();
    benchsupport::VendorBatch batch(kBatch);
    const auto toTheFrame = [rtc](QVariantMap *vm) { emit rtc->dispatchEventAgora(vm); };

    double frameNs = 0;
    double bareNs = 0;
    int shown = 0;
    // Counts the monitor's updates the window takes.
    window->setOperationTraceForTest([&shown](const QString &operation) {
        if (operation == QLatin1String("setNetworkQuality"))
            ++shown;
    });
    for (auto _ : state) {
        frameNs += batch.run(toTheFrame, networkQuality);
        bareNs += batch.runBare(networkQuality);
    }
    window->setOperationTraceForTest({});
    const double events = double(state.iterations()) * kBatch;
    if (shown != int(events)) {
        state.SkipWithError("not every event reached the class's window");
        return;
    }
    state.counters["frame_ns"] = frameNs / events;
    state.counters["bare_queued_ns"] = bareNs / events;
    state.counters["ratio"] = frameNs / bareNs;
    Controller::freeSingleton();
    ManagerWindow::Instance().setMainWindow(nullptr);
}
BENCHMARK(BM_NetworkQualityToTheFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    qRegisterMetaType<QVariantMap *>("QVariantMap*");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RtcManager::freeSingleton();
    return 0;
}
