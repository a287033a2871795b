/*
 * Tests the ClassManager singleton: its construction values, its plain accessors, the translation
 * of curriculum names, and its life between getInstance and freeSingleton. Each test begins
 * without an instance, so the first getInstance call in it yields a newly built object. The live
 * or playback split of the study types is checked separately through the free function
 * isLiveStudyType.
 */
#include "classmanager.h"

#include <QtTest>

#include <limits>

class TestClassManager : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row; without it, values set by one would show up as
    // defaults in the next.
    void init() { ClassManager::freeSingleton(); }
    void cleanupTestCase() { ClassManager::freeSingleton(); }

    void freshObjectHasConstructionValues()
    {
        ClassManager *manager = ClassManager::getInstance();
        QCOMPARE(manager->getStudyType(), StudyThreeSplitPlayback);
        QCOMPARE(manager->getPlayerType(), PlayerLive);
        QCOMPARE(manager->getCurriculumType(), CurriculumLure);
        QCOMPARE(manager->getAnnualMeeting(), false);
        QCOMPARE(manager->getLectureSubsidiaryViewType(), SubsidiaryViewUnset);
        QCOMPARE(manager->getCounselorSubsidiaryViewType(), SubsidiaryViewUnset);
        QVERIFY(manager->getLecturerPptUrl().isEmpty());
        QVERIFY(manager->getCounselorPptUrl().isEmpty());
        // Defined, and none of the room layouts, so nothing opens a room by accident.
        QCOMPARE(manager->getLiveMode(), LiveModeNone);
        // No QObject parent owns the singleton, so freeSingleton is what ends its life.
        QCOMPARE(manager->parent(), nullptr);
    }

    // In the rows with a known name the type before differs from the type after, so a setter that
    // does nothing fails. In the others the type before differs from what a lenient match would
    // choose: "Simple" starts from CurriculumHeadTeacher and must stay there. Enum values travel
    // as int, which needs no meta-type registration.
    void curriculumNames_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("after");

        QTest::newRow("lure") << int(CurriculumSimple) << "lure" << int(CurriculumLure);
        QTest::newRow("simple") << int(CurriculumLure) << "simple" << int(CurriculumSimple);
        QTest::newRow("head_teacher") << int(CurriculumLure) << "head_teacher" << int(CurriculumHeadTeacher);
        QTest::newRow("capital first letter") << int(CurriculumHeadTeacher) << "Simple" << int(CurriculumHeadTeacher);
        QTest::newRow("all capitals") << int(CurriculumSimple) << "HEAD_TEACHER" << int(CurriculumSimple);
        QTest::newRow("empty") << int(CurriculumSimple) << "" << int(CurriculumSimple);
        QTest::newRow("trailing blank") << int(CurriculumHeadTeacher) << "lure " << int(CurriculumHeadTeacher);
        QTest::newRow("leading blank") << int(CurriculumHeadTeacher) << " simple" << int(CurriculumHeadTeacher);
        QTest::newRow("number text") << int(CurriculumSimple) << "0" << int(CurriculumSimple);
    }

    void curriculumNames()
    {
        QFETCH(int, before);
        QFETCH(QString, name);
        QFETCH(int, after);

        ClassManager *manager = ClassManager::getInstance();
        // The enum overload sets the starting point, and the text overload on the next line is the
        // one under test.
        manager->setCurriculumType(CurriculumType(before));
        manager->setCurriculumType(name);
        QCOMPARE(int(manager->getCurriculumType()), after);
    }

    // Setters neither clamp nor reject numbers, so even the limits of int must come back
    // unchanged, whether or not the enum has a name for them.
    void anyIntegerRoundTrips_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << 0;
        QTest::newRow("known") << 5;
        QTest::newRow("unknown above") << 7;
        QTest::newRow("negative") << -3;
        QTest::newRow("max") << std::numeric_limits<int>::max();
        QTest::newRow("min") << std::numeric_limits<int>::min();
    }

    void anyIntegerRoundTrips()
    {
        QFETCH(int, value);
        ClassManager *manager = ClassManager::getInstance();
        manager->setStudyType(StudyType(value));
        manager->setLiveMode(LiveMode(value));
        manager->setPlayerType(PlayerType(value));
        manager->setLectureSubsidiaryViewType(TolvikSubsidiaryViewType(value));
        QCOMPARE(int(manager->getStudyType()), value);
        QCOMPARE(int(manager->getLiveMode()), value);
        QCOMPARE(int(manager->getPlayerType()), value);
        QCOMPARE(int(manager->getLectureSubsidiaryViewType()), value);
    }

    void membersAreIndependent()
    {
        ClassManager *manager = ClassManager::getInstance();
        manager->setLecturerPptUrl(QStringLiteral("https://ppt.example/lecturer"));
        manager->setCounselorPptUrl(QStringLiteral("https://ppt.example/counselor"));
        // The paired settings get different values, so an accessor that reads or writes its
        // partner's member is caught.
        manager->setLectureSubsidiaryViewType(SubsidiaryViewShown);
        manager->setCounselorSubsidiaryViewType(SubsidiaryViewHidden);
        manager->setAnnualMeeting(true);

        QCOMPARE(manager->getLecturerPptUrl(), QStringLiteral("https://ppt.example/lecturer"));
        QCOMPARE(manager->getCounselorPptUrl(), QStringLiteral("https://ppt.example/counselor"));
        QCOMPARE(manager->getLectureSubsidiaryViewType(), SubsidiaryViewShown);
        QCOMPARE(manager->getCounselorSubsidiaryViewType(), SubsidiaryViewHidden);
        QCOMPARE(manager->getAnnualMeeting(), true);
        // A new class only overwrites what its road sets.
        manager->setLiveMode(LiveModeWholeBody);
        QCOMPARE(manager->getLecturerPptUrl(), QStringLiteral("https://ppt.example/lecturer"));
    }

    void singletonIsStableUntilFreed()
    {
        ClassManager *first = ClassManager::getInstance();
        QCOMPARE(ClassManager::getInstance(), first);
        // All three values differ from the construction values checked below, so leftovers from
        // the first object can't pass for a fresh start.
        first->setStudyType(StudyWholeBodyLive);
        first->setCurriculumType(CurriculumHeadTeacher);
        first->setLecturerPptUrl(QStringLiteral("x"));

        ClassManager::freeSingleton();
        ClassManager *second = ClassManager::getInstance();
        // Judged by content, since the second object may sit at the same address as the first;
        // first itself is no longer valid here.
        QCOMPARE(second->getStudyType(), StudyThreeSplitPlayback);
        QCOMPARE(second->getCurriculumType(), CurriculumLure);
        QVERIFY(second->getLecturerPptUrl().isEmpty());
    }

    void freeWithoutInstanceDoesNothing()
    {
        // init has already freed the singleton, so both calls meet a null pointer.
        ClassManager::freeSingleton();
        ClassManager::freeSingleton();
        QVERIFY(ClassManager::getInstance() != nullptr);
    }

    // Pairs each live layout with its recorded counterpart. Video counts as not live, just like
    // playback.
    void liveAndPlaybackStudyTypes()
    {
        QVERIFY(isLiveStudyType(StudyWholeBodyLive));
        QVERIFY(!isLiveStudyType(StudyWholeBodyPlayback));
        QVERIFY(isLiveStudyType(StudyDualpaneLive));
        QVERIFY(!isLiveStudyType(StudyDualpaneVideo));
        QVERIFY(isLiveStudyType(StudyThreeSplitLive));
        QVERIFY(!isLiveStudyType(StudyThreeSplitPlayback));
    }
};

QTEST_GUILESS_MAIN(TestClassManager)
#include "tst_classmanager.moc"
