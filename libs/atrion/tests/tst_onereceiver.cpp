// One receiver of the real-time wrapper's event maps per process: with the
// client's live-class driver receiving them, the frame's init connects nothing
// (a warning says so), every map reaches the driver alone and is freed once,
// and freeing the frame leaves the driver's connection as it was.

#include "frametestsupport.h"

#include "interactionlivemanager.h"
#include "logcapture.h"
#include "rtcmanager.h"

#include <QThread>

class TestOneReceiver : public QObject
{
    Q_OBJECT

private slots:
    void driverPresentFrameReceivesNothing();
};

void TestOneReceiver::driverPresentFrameReceivesNothing()
{
    FrameFixture frame(false);
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    QStringList driverSaw;
    driver->setHandlerHookForTest([&](const QString &handler) { driverSaw << handler; });
    QVERIFY(RtcManager::getInstance()->hasEventReceiver());

    LogCapture log("tamso.atrion");
    Controller *controller = frame.controller();
    controller->init();
    QVERIFY(controller->isInitialised());
    QVERIFY(!controller->receivesEvents());
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("receiver")).size(), 1);
    QStringList frameSaw;
    controller->setEventHookForTest([&](const QString &type) { frameSaw << type; });

    // From a vendor's thread, queued to the GUI thread: the driver's alone, freed once.
    QWeakPointer<MapProbe> weak;
    QVariantMap *map = FrameTest::eventMap(QStringLiteral("networkQuality"), QByteArray(), weak);
    map->insert(QStringLiteral("txQuality"), 1);
    map->insert(QStringLiteral("rxQuality"), 1);
    QThread *vendor = QThread::create([map] { emit RtcManager::getInstance()->dispatchEventAgora(map); });
    vendor->start();
    QVERIFY(vendor->wait(5000));
    delete vendor;
    QTRY_VERIFY(weak.isNull());
    QCOMPARE(driverSaw, QStringList{QStringLiteral("networkQuality")});
    QVERIFY(frameSaw.isEmpty());

    // The frame gone, the driver still receives.
    Controller::freeSingleton();
    QVERIFY(RtcManager::getInstance()->hasEventReceiver());
    emit RtcManager::getInstance()->dispatchEventAgora(FrameTest::eventMap(QStringLiteral("networkQuality"), QByteArray(), weak));
    QVERIFY(weak.isNull());
    QCOMPARE(driverSaw.size(), 2);
    InteractionLiveManager::freeSingleton();
}

QTEST_MAIN(TestOneReceiver)
#include "tst_onereceiver.moc"
