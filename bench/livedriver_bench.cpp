// The live-class driver's hot path: a vendor's event map from its thread to
// the window it changes.
//
// BM_VideoAvailableToBoundCell: "tencentOnUserVideoAvailable" for a student
// who has a link-mic cell, emitted on a simulated vendor thread as the
// real-time wrapper emits it, queued to the GUI thread, dispatched by type,
// the cell's painting switched off and the student's stream bound to it
// through the engine switch; against a bare queued call carrying the same map
// to a slot that only deletes it. Goal: ratio at most 1.5.
//
// Both paths run in every iteration, so a busy machine slows them alike; each
// ends when a marker posted after its batch reached the GUI thread. The
// counters are nanoseconds per event of each and their ratio.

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

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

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

void BM_VideoAvailableToBoundCell(benchmark::State &state)
{
    TencentClass room;
    if (!room.cell || !trtc::sim::TrtcSimulator::instance()->sharedCloud()) {
        state.SkipWithError("the class did not come up");
        return;
    }
    RtcManager *rtc = RtcManager::getInstance();
    benchsupport::VendorBatch batch(kBatch);
    const auto toTheDriver = [rtc](QVariantMap *vm) { emit rtc->dispatchEventTencent(vm); };

    double driverNs = 0;
    double bareNs = 0;
    int bound = 0;
    for (auto _ : state) {
        trtc::sim::TrtcSimulator::instance()->clearCalls();
        room.cell->setUpdatesEnabled(true);
        driverNs += batch.run(toTheDriver, videoAvailable);
        bound += trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("startRemoteView")).size();
        bareNs += batch.runBare(videoAvailable);
    }
    const double events = double(state.iterations()) * kBatch;
    if (bound != int(events) || room.cell->updatesEnabled()) {
        state.SkipWithError("not every event bound the cell with its painting off");
        return;
    }
    state.counters["driver_ns"] = driverNs / events;
    state.counters["bare_queued_ns"] = bareNs / events;
    state.counters["ratio"] = driverNs / bareNs;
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
