// The live-class driver's hot path: a vendor's event map from its thread to
// the window it changes.
//
// BM_VideoAvailableToBoundCell: "tencentOnUserVideoAvailable" for a student
// who has a link-mic cell, emitted on a simulated vendor thread as the
// real-time wrapper emits it, queued to the GUI thread, dispatched by type,
// the cell's painting switched off and the student's stream bound to it
// through the engine switch. The baseline (bare engine call) is a bare program
// doing the same work: the same map queued to the GUI thread, its user read
// from the event's text and the same simulated engine's startRemoteView called
// with the cell's window. While a side is timed the simulated engine only counts
// its remote view calls: its journal and test picture are the simulation's cost,
// not the road's. One event with the journal on, untimed, shows that the product
// binds the student's stream to the cell. Goal: ratio at most 1.5.
//
// The sides alternate (the product first in even pairs) and each ends when a
// marker posted after its batch reached the GUI thread; what the simulated
// engine queued for its test picture (and any other posted work) is drained
// before the next side starts, outside the timing. The counters are nanoseconds
// per event of each side, wall and whole-process CPU (every thread: the vendor's,
// the GUI thread, the log writer), and their ratios.
#include "appproperties.h"
#include "classmanager.h"
#include "interactionlivemanager.h"
#include "interactionwidget.h"
#include "mediabridge.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "tencentrtcinfo.h"
#include "threesplitscreenwidget.h"
#include "trtcsimulator.h"
#include "vendorbatch.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <ctime>

namespace {

constexpr int kBatch = 500;
const QString kStudent = QStringLiteral("6006");

// A Tencent class in the three-split layout with one other student's cell.
struct TencentClass {
    TencentClass()
    {
        ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
        RtcManager *rtc = RtcManager::getInstance();
        rtc->setRtcManufacturer(RtcManufacturerTencent);
        rtc->getRtcInfoManager()->getTencentRtcInfo()->setUserid(QStringLiteral("trtc-student"));
        rtc->getRtcInfoManager()->getTencentRtcInfo()->setTeacherUserid({QStringLiteral("trtc-teacher")});
        rtc->initRtc();
        InteractionLiveManager *live = InteractionLiveManager::getInstance();
        live->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
        live->getThreeSplitScreenWidget()->getInteractionWidget()->addWidget(PeopleTypeOther, kStudent,
                                                                             QStringLiteral("x"), QString());
        cell = live->getThreeSplitScreenWidget()->getInteractionWidget()->getCurrentWidget(kStudent);
    }

    TempAppEnvironment env;
    QWidget *cell = nullptr;
};

QVariantMap *videoAvailable()
{
    static const QByteArray json =
        QJsonDocument(QJsonObject{{"userId", kStudent}, {"available", true}}).toJson(QJsonDocument::Compact);
    auto *vm = new QVariantMap;
    vm->insert(QStringLiteral("type"), QStringLiteral("tencentOnUserVideoAvailable"));
    vm->insert(QStringLiteral("jsonBytes"), json);
    return vm;
}

double processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// Runs what the GUI thread has queued (the test pictures' windows, repaints,
// deferred deletions) until nothing is left, outside any timing.
void drainQueuedWork()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!QCoreApplication::instance()->thread()->eventDispatcher()->hasPendingEvents())
            return;
    }
}

// One side of a pair: wall and whole-process CPU time of one batch.
struct SideCost {
    double wallNs = 0;
    double cpuNs = 0;
};

void BM_VideoAvailableToBoundCell(benchmark::State &state)
{
    TencentClass room;
    if (!room.cell || !trtc::sim::TrtcSimulator::instance()->sharedCloud()) {
        state.SkipWithError("the class did not come up");
        return;
    }
    RtcManager *rtc = RtcManager::getInstance();
    trtc::ITRTCCloud *engine = trtc::sim::TrtcSimulator::instance()->sharedCloud();
    const intptr_t cellWindow = intptr_t(room.cell->winId());
    benchsupport::BareEmitter bare;
    QObject receiver;
    // The bare program: the user out of the event's text, straight to the engine.
    QObject::connect(&bare, &benchsupport::BareEmitter::mapReady, &receiver, [engine, cellWindow](QVariantMap *vm) {
        const QJsonObject event =
            QJsonDocument::fromJson(vm->value(QStringLiteral("jsonBytes")).toByteArray()).object();
        if (event.value(QStringLiteral("available")).toBool())
            engine->startRemoteView(event.value(QStringLiteral("userId")).toString().toUtf8().constData(), 0,
                                    cellWindow);
        delete vm;
    });
    benchsupport::VendorBatch batch(kBatch);
    const auto toTheDriver = [rtc](QVariantMap *vm) { emit rtc->dispatchEventTencent(vm); };
    const auto toTheBare = [&bare](QVariantMap *vm) { emit bare.mapReady(vm); };

    auto runSide = [&](const benchsupport::VendorBatch::EmitMap &emitMap) {
        drainQueuedWork();
        const double cpu0 = processCpuNs();
        const double wallNs = batch.run(emitMap, videoAvailable);
        const double cpu1 = processCpuNs();
        drainQueuedWork();
        return SideCost{wallNs, cpu1 - cpu0};
    };
    auto productSide = [&] {
        room.cell->setUpdatesEnabled(true);
        return runSide(toTheDriver);
    };
    auto bareSide = [&] { return runSide(toTheBare); };

    // Warm both roads up once before anything counts.
    productSide();
    bareSide();

    trtc::sim::TrtcSimulator *simulator = trtc::sim::TrtcSimulator::instance();
    simulator->setRemoteViewCallsCountedOnly(true);
    SideCost driver, bareCost;
    quint64 bound = 0, bareBound = 0;
    int64_t pair = 0;
    for (auto _ : state) {
        SideCost product, plain;
        auto timeProduct = [&] {
            const quint64 before = simulator->remoteViewCalls();
            product = productSide();
            bound += simulator->remoteViewCalls() - before;
        };
        auto timeBare = [&] {
            const quint64 before = simulator->remoteViewCalls();
            plain = bareSide();
            bareBound += simulator->remoteViewCalls() - before;
        };
        if (pair % 2 == 0) {
            timeProduct();
            timeBare();
        } else {
            timeBare();
            timeProduct();
        }
        ++pair;
        driver.wallNs += product.wallNs;
        driver.cpuNs += product.cpuNs;
        bareCost.wallNs += plain.wallNs;
        bareCost.cpuNs += plain.cpuNs;
    }
    simulator->setRemoteViewCallsCountedOnly(false);
    const double events = double(state.iterations()) * kBatch;
    if (bound != quint64(events) || bareBound != quint64(events) || room.cell->updatesEnabled()) {
        state.SkipWithError("not every event bound the cell with its painting off");
        return;
    }
    // One event, untimed, with the journal on: the student's stream went to the cell.
    simulator->clearCalls();
    room.cell->setUpdatesEnabled(true);
    benchsupport::VendorBatch(1).run(toTheDriver, videoAvailable);
    const QList<trtc::sim::RecordedCall> calls = simulator->calls(QStringLiteral("startRemoteView"));
    if (calls.size() != 1 || calls.first().args.value(QStringLiteral("userId")).toString() != kStudent
        || calls.first().args.value(QStringLiteral("view")).toLongLong() != qlonglong(cellWindow)) {
        state.SkipWithError("the student's stream did not go to the cell");
        return;
    }
    state.SetLabel("baseline: bare engine call; order: alternating, product first in even pairs; "
                   "engine journal and pictures off the timed road, queued work drained untimed");
    state.counters["driver_ns"] = driver.wallNs / events;
    state.counters["bare_ns"] = bareCost.wallNs / events;
    state.counters["ratio"] = driver.wallNs / bareCost.wallNs;
    state.counters["driver_cpu_ns"] = driver.cpuNs / events;
    state.counters["bare_cpu_ns"] = bareCost.cpuNs / events;
    state.counters["cpu_ratio"] = driver.cpuNs / bareCost.cpuNs;
}
BENCHMARK(BM_VideoAvailableToBoundCell)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    InteractionLiveManager::freeSingleton();
    RtcManager::freeSingleton();
    return 0;
}
