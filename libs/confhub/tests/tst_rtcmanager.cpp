#include "agorartcinfo.h"
#include "interactionmanager.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "tencentrtcinfo.h"

#include <QtTest>

class TestRtcManager : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void singletonOwnsItsParts();
    void vendorByName_data();
    void vendorByName();
    void teacherTypeByName_data();
    void teacherTypeByName();
    void switchLine_data();
    void switchLine();
    void destroyAgoraRtc();
    void eventMapCrossesThreads();
};

void TestRtcManager::cleanup()
{
    RtcManager::freeSingleton();
}

void TestRtcManager::singletonOwnsItsParts()
{
    RtcManager *manager = RtcManager::getInstance();
    QCOMPARE(RtcManager::getInstance(), manager);
    QVERIFY(manager->getRtcInfoManager());
    QVERIFY(manager->getRtcInfoManager()->getAgoraRtcInfo());
    QVERIFY(manager->getRtcInfoManager()->getTencentRtcInfo());
    QVERIFY(manager->getInteractionManager());
    QCOMPARE(manager->getRtcManufacturer(), RtcManufacturerAgora);
    QCOMPARE(manager->getTeacherType(), TeacherTypeTeacher);
    QCOMPARE(manager->getChannelStatus(), ChannelStatusInitial);
    QCOMPARE(manager->getCurrentRtcUserInfo()->getHostUserId(), 0);
    QVERIFY(manager->roomCalls().isEmpty());

    QPointer<InteractionManager> interaction = manager->getInteractionManager();
    RtcManager::freeSingleton();
    QVERIFY(!interaction);
    QVERIFY(RtcManager::getInstance() != nullptr);
}

void TestRtcManager::vendorByName_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("after");
    QTest::newRow("agora") << 1 << "agora" << 0;
    QTest::newRow("tencent") << 0 << "tencent" << 1;
    QTest::newRow("capital A keeps") << 1 << "Agora" << 1;
    QTest::newRow("empty keeps") << 1 << "" << 1;
    QTest::newRow("unknown keeps") << 0 << "zego" << 0;
}

void TestRtcManager::vendorByName()
{
    QFETCH(int, before);
    QFETCH(QString, name);
    QFETCH(int, after);
    RtcManager *manager = RtcManager::getInstance();
    manager->setRtcManufacturer(RtcManufacturer(before));
    manager->setRtcManufacturer(name);
    QCOMPARE(int(manager->getRtcManufacturer()), after);
    QVERIFY(manager->roomCalls().isEmpty()); // choosing a vendor enters no room
}

void TestRtcManager::teacherTypeByName_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("after");
    QTest::newRow("teacher") << 1 << "teacher" << 0;
    QTest::newRow("assistant") << 0 << "assistant" << 1;
    QTest::newRow("other keeps") << 1 << "sub_class_manager" << 1;
    QTest::newRow("capitals keep") << 0 << "Assistant" << 0;
}

void TestRtcManager::teacherTypeByName()
{
    QFETCH(int, before);
    QFETCH(QString, name);
    QFETCH(int, after);
    RtcManager *manager = RtcManager::getInstance();
    manager->setTeacherType(TeacherType(before));
    manager->setTeacherType(name);
    QCOMPARE(int(manager->getTeacherType()), after);
}

void TestRtcManager::switchLine_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("teacherType");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("to tencent") << 0 << 0 << 1
                                << QStringList{"initRtc(0)", "leaveAgoraRoom", "enterTencentRoom(0)"};
    QTest::newRow("to agora as assistant") << 1 << 1 << 0
                                           << QStringList{"initRtc(1)", "leaveTencentRoom", "enterAgoraRoom(1)"};
    QTest::newRow("unknown vendor") << 0 << 0 << 7 << QStringList{"initRtc(0)"};
}

void TestRtcManager::switchLine()
{
    QFETCH(int, from);
    QFETCH(int, teacherType);
    QFETCH(int, to);
    QFETCH(QStringList, calls);
    RtcManager *manager = RtcManager::getInstance();
    manager->setRtcManufacturer(RtcManufacturer(from));
    manager->setTeacherType(TeacherType(teacherType));
    manager->switchRtcManufacturer(RtcManufacturer(to));
    QCOMPARE(manager->roomCalls(), calls);
    QCOMPARE(int(manager->getRtcManufacturer()), to);
    QCOMPARE(int(manager->getTeacherType()), teacherType);
}

void TestRtcManager::destroyAgoraRtc()
{
    RtcManager *manager = RtcManager::getInstance();
    manager->destroyAgoraRtc();
    manager->destroyAgoraRtc();
    QCOMPARE(manager->roomCalls(), QStringList({"destroyAgoraRtc", "destroyAgoraRtc"}));
}

void TestRtcManager::eventMapCrossesThreads()
{
    RtcManager *manager = RtcManager::getInstance();
    QString receivedType;
    QThread *receiverThread = nullptr;
    connect(manager, &RtcManager::dispatchEventTencent, this, [&](QVariantMap *vm) {
        receivedType = vm->value(QStringLiteral("type")).toString();
        receiverThread = QThread::currentThread();
        delete vm;
    });
    QThread *vendor = QThread::create([manager] {
        auto *vm = new QVariantMap;
        vm->insert(QStringLiteral("type"), QStringLiteral("remoteUserEnterRoom"));
        emit manager->dispatchEventTencent(vm);
    });
    vendor->start();
    QTRY_COMPARE(receivedType, QStringLiteral("remoteUserEnterRoom"));
    QCOMPARE(receiverThread, QThread::currentThread());
    vendor->wait();
    delete vendor;
}

QTEST_GUILESS_MAIN(TestRtcManager)
#include "tst_rtcmanager.moc"
