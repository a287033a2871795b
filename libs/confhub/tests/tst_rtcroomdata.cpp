/*
 * Checks how an AgoraRtcInfo sorts numeric stream ids by room and by kind of stream, how a
 * TencentRtcInfo matches textual ids, and how an RtcInfoManager owns one record of both types. A
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name once per row, so
 * column names and types must agree with the QFETCH lines. The tests build their records locally,
 * so they share no state and can run in any order.
 */
#include "agorartcinfo.h"
#include "rtcinfomanager.h"
#include "tencentrtcinfo.h"

#include <QtTest>

class TestRtcRoomData : public QObject
{
    Q_OBJECT
private slots:
    void emptyListsMatchNothing_data();
    void emptyListsMatchNothing();
    void classifiesEachStream_data();
    void classifiesEachStream();
    void firstMatchAcrossEntries();
    void settingAListReplacesIt();
    void gameLinkUsers();
    void tencentTests_data();
    void tencentTests();
    void tencentDefaults();
    void infoManagerOwnsBothRecords();
};

void TestRtcRoomData::emptyListsMatchNothing_data()
{
    QTest::addColumn<int>("uid");
    // Zero and -1 are typical unset or not-found values, so they would expose a lookup that
    // compares against a default instead of a list entry.
    QTest::newRow("zero") << 0;
    QTest::newRow("some uid") << 1001;
    QTest::newRow("negative") << -1;
}

void TestRtcRoomData::emptyListsMatchNothing()
{
    QFETCH(int, uid);
    AgoraRtcInfo info;
    QVERIFY(!info.isLectureMainStream(uid));
    QVERIFY(!info.isCounselorMainStream(uid));
    QVERIFY(!info.isLectureWindowUser(uid));
    QVERIFY(!info.isLectureVideoUser(uid));
    QVERIFY(!info.isCounselorWindowUser(uid));
    QVERIFY(!info.isCounselorVideoUser(uid));
    QVERIFY(!info.isMainStream(uid));
    QVERIFY(!info.isWindowUser(uid));
    QVERIFY(!info.isVideoUser(uid));
    QVERIFY(!info.isAssistantStream(uid));
}

void TestRtcRoomData::classifiesEachStream_data()
{
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("expected"); // the tests that answer true, by letter
    // Letters: L lecture main, C counselor main, w lecture window, v lecture video,
    // W counselor window, V counselor video.
    QTest::newRow("lecture camera") << 11 << "L";
    QTest::newRow("lecture window") << 12 << "w";
    QTest::newRow("lecture video") << 13 << "v";
    QTest::newRow("counselor camera") << 21 << "C";
    QTest::newRow("counselor window") << 22 << "W";
    QTest::newRow("counselor video") << 23 << "V";
    // An empty expectation makes every contains() below false, and the isEmpty() guard in the last
    // comparison keeps the assistant test false too.
    QTest::newRow("a student") << 99 << "";
}

void TestRtcRoomData::classifiesEachStream()
{
    QFETCH(int, uid);
    QFETCH(QString, expected);
    AgoraRtcInfo info;
    // The arguments are camera, window and video ids, in that order. Lecture ids start with 1 and
    // counselor ids with 2, so an answer taken from the wrong list shows up.
    info.setRtcUserList({RtcUser(11, 12, 13)});
    info.setRtcCounselorUserList({RtcUser(21, 22, 23)});

    // QString::contains is case sensitive by default, which keeps w and W apart. For uid 22 the
    // letter is W, so isCounselorWindowUser, isWindowUser and isAssistantStream must be true and
    // the other seven false.
    QCOMPARE(info.isLectureMainStream(uid), expected.contains('L'));
    QCOMPARE(info.isCounselorMainStream(uid), expected.contains('C'));
    QCOMPARE(info.isLectureWindowUser(uid), expected.contains('w'));
    QCOMPARE(info.isLectureVideoUser(uid), expected.contains('v'));
    QCOMPARE(info.isCounselorWindowUser(uid), expected.contains('W'));
    QCOMPARE(info.isCounselorVideoUser(uid), expected.contains('V'));
    QCOMPARE(info.isMainStream(uid), expected.contains('L') || expected.contains('C'));
    QCOMPARE(info.isWindowUser(uid), expected.contains('w') || expected.contains('W'));
    QCOMPARE(info.isVideoUser(uid), expected.contains('v') || expected.contains('V'));
    // A camera is never an assistant stream; a window or video of either room is.
    QCOMPARE(info.isAssistantStream(uid), !expected.isEmpty() && !expected.contains('L') && !expected.contains('C'));
}

void TestRtcRoomData::firstMatchAcrossEntries()
{
    AgoraRtcInfo info;
    // Ids 4 to 6 sit in the second entry, so a search that stops after the first one fails. Id 5
    // is a window there and must not pass as a camera.
    info.setRtcUserList({RtcUser(1, 2, 3), RtcUser(4, 5, 6)});
    QVERIFY(info.isLectureMainStream(4));
    QVERIFY(info.isLectureWindowUser(5));
    QVERIFY(info.isLectureVideoUser(6));
    QVERIFY(!info.isLectureMainStream(5));
}

void TestRtcRoomData::settingAListReplacesIt()
{
    AgoraRtcInfo info;
    info.setRtcUserList({RtcUser(1, 2, 3)});
    // The list is held by value, so it must still contain host id 1 after the record gets its new
    // list.
    const QList<RtcUser> earlier = info.getRtcUserList();
    info.setRtcUserList({RtcUser(7, 8, 9)});

    QCOMPARE(earlier.size(), 1);
    QCOMPARE(earlier.first().getHostUserId(), 1);
    QVERIFY(!info.isLectureMainStream(1));
    QVERIFY(info.isLectureMainStream(7));

    // An empty list is a valid argument and clears the record: id 7, accepted just above, no
    // longer matches.
    info.setRtcUserList({});
    QVERIFY(info.getRtcUserList().isEmpty());
    QVERIFY(!info.isMainStream(7));
}

void TestRtcRoomData::gameLinkUsers()
{
    AgoraRtcInfo info;
    QVERIFY(info.getGameLinkUserList().isEmpty());
    // The outer braces are the list and the inner ones a single user, filled in the order id,
    // position, name, portrait.
    info.setGameLinkUserList({{QStringLiteral("u1"), 3, QStringLiteral("Ann"), QStringLiteral("http://p/1.png")}});
    const QList<GameLinkUser> users = info.getGameLinkUserList();
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.first().rtcUserId, QStringLiteral("u1"));
    QCOMPARE(users.first().videoPosition, 3);
    QCOMPARE(users.first().userName, QStringLiteral("Ann"));
    QCOMPARE(users.first().userPortrait, QStringLiteral("http://p/1.png"));
}

void TestRtcRoomData::tencentTests_data()
{
    QTest::addColumn<QStringList>("teachers");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("mainCamera");
    QTest::newRow("empty list") << QStringList() << "t1" << false;
    QTest::newRow("listed") << QStringList{"t1", "t2"} << "t2" << true;
    QTest::newRow("case differs") << QStringList{"T1"} << "t1" << false;
    // "t10" begins with "t1", so this row fails if ids are compared by prefix or substring instead
    // of as a whole.
    QTest::newRow("prefix only") << QStringList{"t10"} << "t1" << false;
}

void TestRtcRoomData::tencentTests()
{
    QFETCH(QStringList, teachers);
    QFETCH(QString, userId);
    QFETCH(bool, mainCamera);
    TencentRtcInfo info;
    info.setTeacherUserid(teachers);
    QCOMPARE(info.isMainCamera(info.getTeacherUserid(), userId), mainCamera);
}

void TestRtcRoomData::tencentDefaults()
{
    TencentRtcInfo info;
    QCOMPARE(info.getAppId(), 0);
    QCOMPARE(info.getRole(), 21);
    QVERIFY(info.getUserid().isEmpty());
    // Before the own id is known an empty id counts as our own.
    QVERIFY(info.isOnselfUserid(QString()));
    QVERIFY(!info.isOnselfUserid(QStringLiteral("s1")));

    // Setting the id moves the match: "s1" becomes our own and the empty id stops being so.
    info.setUserid(QStringLiteral("s1"));
    QVERIFY(info.isOnselfUserid(QStringLiteral("s1")));
    QVERIFY(!info.isOnselfUserid(QString()));
}

void TestRtcRoomData::infoManagerOwnsBothRecords()
{
    // A QPointer turns null when its object is destroyed, which lets the test watch the records
    // after the manager has gone.
    QPointer<TencentRtcInfo> tencent;
    QPointer<AgoraRtcInfo> agora;
    {
        RtcInfoManager manager;
        tencent = manager.getTencentRtcInfo();
        agora = manager.getAgoraRtcInfo();
        QVERIFY(tencent && agora);
        QCOMPARE(tencent->parent(), &manager);
        QCOMPARE(agora->parent(), &manager);

        AgoraRtcInfo other;
        manager.setAgoraRtcInfo(&other);
        QCOMPARE(manager.getAgoraRtcInfo(), &other);
        QVERIFY(agora); // replacing frees nothing
        // other is declared after manager and so is destroyed first. Putting the original back
        // keeps the manager from holding a dangling pointer when its own destructor runs.
        manager.setAgoraRtcInfo(agora);
    }
    // The manager is the QObject parent of both records, so leaving the inner scope deletes them
    // with it.
    QVERIFY(!tencent);
    QVERIFY(!agora);
}

QTEST_GUILESS_MAIN(TestRtcRoomData)
#include "tst_rtcroomdata.moc"
