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
#include "simthread.h"
#include "tempappenvironment.h"
#include "tencentrtcinfo.h"
#include "threesplitscreenwidget.h"
#include "trtcsimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 500;
const QString kStudent = QStringLiteral("6006");

// A bare signal that carries an event map.
class BareEmitter : public QObject
{
    Q_OBJECT
signals:
    void mapReady(QVariantMap *vm);
};

// Ends the GUI loop when the marker posted after a batch arrives.
class BatchEnd : public QObject
{
public:
    void reached()
    {
        m_at = Clock::now();
        m_loop.quit();
    }
    Clock::time_point wait()
    {
        m_loop.exec();
        return m_at;
    }

private:
    QEventLoop m_loop;
    Clock::time_point m_at;
};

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

double nanosBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::nano>(to - from).count();
}

void BM_VideoAvailableToBoundCell(benchmark::State &state)
{
    TencentClass room;
    if (!room.cell || !trtc::sim::TrtcSimulator::instance()->sharedCloud()) {
        state.SkipWithError("the class did not come up");
        return;
    }
    RtcManager *rtc = RtcManager::getInstance();
    BareEmitter bare;
    QObject receiver;
    QObject::connect(&bare, &BareEmitter::mapReady, &receiver, [](QVariantMap *vm) { delete vm; });
    BatchEnd end;
    simcore::SimThread vendor("bench-vendor");
    auto postEnd = [&end] { QMetaObject::invokeMethod(&end, [&end] { end.reached(); }, Qt::QueuedConnection); };

    double driverNs = 0;
    double bareNs = 0;
    int bound = 0;
    for (auto _ : state) {
        trtc::sim::TrtcSimulator::instance()->clearCalls();
        room.cell->setUpdatesEnabled(true);
        std::atomic<Clock::time_point> start;
        vendor.post([&] {
            start = Clock::now();
            for (int i = 0; i < kBatch; ++i)
                emit rtc->dispatchEventTencent(videoAvailable());
            postEnd();
        });
        driverNs += nanosBetween(start.load(), end.wait());
        bound += trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("startRemoteView")).size();

        vendor.post([&] {
            start = Clock::now();
            for (int i = 0; i < kBatch; ++i)
                emit bare.mapReady(videoAvailable());
            postEnd();
        });
        bareNs += nanosBetween(start.load(), end.wait());
    }
    vendor.runAndWait([] {});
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

#include "livedriver_bench.moc"
