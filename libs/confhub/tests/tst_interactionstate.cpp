/*
 * Checks the state a class keeps in memory: interaction flags, answer timing, red envelope ids,
 * the study values and the signalling identities. The interaction tests each build their own
 * InteractionManager on the stack and, where time matters, hand it a clock they move by hand, so
 * nothing waits. StudyManager and RtmManager are shared by the whole process, so their tests free
 * them at the end and the next getInstance() starts from defaults. The last test writes an
 * identity from one thread while another reads it.
 */
#include "agorartminfo.h"
#include "interactionmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "studymanager.h"
#include "tencentiminfo.h"

#include <QtTest>

#include <QThread>

class TestInteractionState : public QObject
{
    Q_OBJECT
private slots:
    void freshInteractionState();
    void answerDuration_data();
    void answerDuration();
    void answerRestartsOnEachQuestion();
    void redEnvelopeIds_data();
    void redEnvelopeIds();
    void studyManagerSingleton();
    void rtmManagerHoldsIdentities();
    void teacherImUseridFromAnotherThread();
};

void TestInteractionState::freshInteractionState()
{
    InteractionManager manager;
    QCOMPARE(manager.getMediaType(), MediaTypeAudioVideo);
    // The number is pinned beside the name, so reordering the enum fails here even if the names
    // stay.
    QCOMPARE(int(manager.getMediaType()), 2);
    QCOMPARE(manager.getVideoInteractiveStatus(), VideoInteractiveNone);
    QCOMPARE(manager.getSpeakType(), SpeakModeSingle);
    QVERIFY(!manager.getInitiativeHandUp());
    QVERIFY(!manager.getInitiativeHangup());
    QVERIFY(manager.getVideoProportion().isEmpty());
    QVERIFY(manager.getInteractionId().isEmpty());
    QVERIFY(manager.getLastProblemId().isEmpty());
    QVERIFY(manager.getRedEnvelopeList().isEmpty());
    QCOMPARE(manager.endAnswer(), quint64(0));
}

// Whole seconds, rounded down: 2999 ms gives 2, and 3600005 ms gives 3600 with the last 5 ms
// dropped.
void TestInteractionState::answerDuration_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<quint64>("seconds");
    QTest::newRow("right after") << qint64(0) << quint64(0);
    QTest::newRow("999 ms") << qint64(999) << quint64(0);
    QTest::newRow("1000 ms") << qint64(1000) << quint64(1);
    QTest::newRow("2999 ms") << qint64(2999) << quint64(2);
    QTest::newRow("an hour") << qint64(3600 * 1000 + 5) << quint64(3600);
}

void TestInteractionState::answerDuration()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(quint64, seconds);
    // Starts away from zero so that only a difference passes: for 2999 ms the clock ends at 52999,
    // and the answer must be 2, not 52.
    qint64 nowMs = 50000;
    InteractionManager manager;
    // The clock reads nowMs by reference, so moving the variable moves the time. It is declared
    // before the manager and so outlives it.
    manager.setClock([&nowMs] { return nowMs; });
    manager.begainAnswer();
    nowMs += elapsedMs;
    QCOMPARE(manager.endAnswer(), seconds);
}

void TestInteractionState::answerRestartsOnEachQuestion()
{
    qint64 nowMs = 0;
    InteractionManager manager;
    manager.setClock([&nowMs] { return nowMs; });
    // The clock already stands at 10 seconds, so an unstarted answer measured from zero would give
    // 10 instead of 0.
    nowMs = 10000;
    QCOMPARE(manager.endAnswer(), quint64(0)); // never started
    manager.begainAnswer();
    nowMs = 15500;
    QCOMPARE(manager.endAnswer(), quint64(5));
    QCOMPARE(manager.endAnswer(), quint64(5)); // reading does not stop the clock
    manager.begainAnswer();
    nowMs = 17000;
    // Counted from the second start: 17000 - 15500 = 1500 ms, so 1. Measured from the first start
    // at 10000 it would be 7.
    QCOMPARE(manager.endAnswer(), quint64(1));
}

// One removal takes out one occurrence, the earliest, and keeps the order of the rest: "1", "2",
// "1" without "1" leaves "2", "1".
void TestInteractionState::redEnvelopeIds_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("duplicate removed once") << QStringList{"7", "7"} << QStringList{"7"} << QStringList{"7"};
    QTest::newRow("absent id") << QStringList{"1", "2"} << QStringList{"3"} << QStringList{"1", "2"};
    QTest::newRow("first occurrence") << QStringList{"1", "2", "1"} << QStringList{"1"} << QStringList{"2", "1"};
    // The second removal meets an empty list and must change nothing.
    QTest::newRow("all gone") << QStringList{"1"} << QStringList{"1", "1"} << QStringList();
}

void TestInteractionState::redEnvelopeIds()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, left);
    InteractionManager manager;
    for (const QString &id : added)
        manager.addRedEnvelopeId(id);
    for (const QString &id : removed)
        manager.removeRedEnvelopeId(id);
    QCOMPARE(manager.getRedEnvelopeList(), left);

    manager.clearEnvelopeIdList();
    QVERIFY(manager.getRedEnvelopeList().isEmpty());
    manager.setRedEnvelopeList({"a", "b"});
    QCOMPARE(manager.getRedEnvelopeList(), QStringList({"a", "b"}));
}

void TestInteractionState::studyManagerSingleton()
{
    StudyManager *first = StudyManager::getInstance();
    QCOMPARE(StudyManager::getInstance(), first);
    // Zero is expected of the process's first use, so a test running earlier must not leave values
    // in this singleton.
    QCOMPARE(first->getShotTime(), qint64(0));
    QCOMPARE(first->getAcquireCoin(), 0);
    // Too large for 32 bits, so a narrowed time would not compare equal.
    first->setShotTime(1700000000123LL);
    first->setAcquireCoin(12);
    QCOMPARE(first->getShotTime(), 1700000000123LL);
    QCOMPARE(first->getAcquireCoin(), 12);

    // Must come before the call that logs. Qt Test fails the test if the announced message never
    // appears, so this also proves that the destructor runs.
    QTest::ignoreMessage(QtDebugMsg, "==============StudyManager::~StudyManager()==================");
    StudyManager::freeSingleton();
    StudyManager *second = StudyManager::getInstance();
    QCOMPARE(second->getAcquireCoin(), 0);
    QTest::ignoreMessage(QtDebugMsg, "==============StudyManager::~StudyManager()==================");
    StudyManager::freeSingleton();
    StudyManager::freeSingleton(); // none left: nothing happens
}

void TestInteractionState::rtmManagerHoldsIdentities()
{
    RtmManager *manager = RtmManager::getInstance();
    QCOMPARE(RtmManager::getInstance(), manager);
    RtmInfoManager *info = manager->getRtmInfoManager();
    QVERIFY(info);
    QVERIFY(info->getAgoraRtmInfo());
    QVERIFY(info->getTencentIMInfo());

    TencentIMInfo *im = info->getTencentIMInfo();
    QCOMPARE(im->getAppId(), quint64(0));
    QVERIFY(im->getUserid().isEmpty() && im->getSignature().isEmpty() && im->getGroupId().isEmpty());
    // The largest unsigned 64-bit value, so a signed or shorter field on the way would show.
    im->setAppId(Q_UINT64_C(18446744073709551615));
    im->setUserid(QStringLiteral("im-user"));
    im->setGroupId(QStringLiteral("group-1"));
    // Asked for again through the manager, to show that the getters lead to the held object and
    // not to a copy.
    QCOMPARE(manager->getRtmInfoManager()->getTencentIMInfo()->getAppId(), Q_UINT64_C(18446744073709551615));
    QCOMPARE(manager->getRtmInfoManager()->getTencentIMInfo()->getGroupId(), QStringLiteral("group-1"));

    info->getAgoraRtmInfo()->setTeacherRtmUserid(QStringLiteral("900"));
    QCOMPARE(info->getAgoraRtmInfo()->getTeacherRtmUserid(), QStringLiteral("900"));

    // Replacing a held pointer takes no ownership.
    TencentIMInfo replacement;
    info->setTencentIMInfo(&replacement);
    QCOMPARE(info->getTencentIMInfo(), &replacement);
    // The held object goes back before the manager is freed, so the manager does not keep a
    // pointer to a local variable.
    info->setTencentIMInfo(im);

    RtmManager::freeSingleton();
    // The new instance must not carry over "im-user" from the freed one.
    QVERIFY(RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo()->getUserid().isEmpty());
    RtmManager::freeSingleton();
}

void TestInteractionState::teacherImUseridFromAnotherThread()
{
    TencentIMInfo info;
    QThread *writer = QThread::create([&info] {
        for (int i = 0; i < 2000; ++i)
            info.setTeacherImUserid(QStringLiteral("teacher-%1").arg(i));
    });
    writer->start();
    while (!writer->isFinished())
        QVERIFY(info.getTeacherImUserid().isEmpty() || info.getTeacherImUserid().startsWith("teacher-"));
    writer->wait();
    delete writer;
    // The loop's last index is 1999, and wait() has returned, so no later write can change this
    // value.
    QCOMPARE(info.getTeacherImUserid(), QStringLiteral("teacher-1999"));
}

QTEST_GUILESS_MAIN(TestInteractionState)
#include "tst_interactionstate.moc"
