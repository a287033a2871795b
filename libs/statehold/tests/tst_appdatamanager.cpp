/*
 * Tests AppDataManager, the shared holder of one user record and one class record, by what it
 * stores and by what it logs. A message handler installed for the whole run collects log lines in
 * a global list, and the manager is freed before each test so that no state carries over. The
 * data-driven tests load a filled baseline record, apply a JSON text over it and compare the whole
 * result, which shows both what a key changes and what it must leave alone.
 */
#include "appdatamanager.h"

#include <QtTest>

#include <functional>

// QTest data columns carry their values as QVariant, so both record types must be known to the
// meta-type system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(UserInfo)
Q_DECLARE_METATYPE(ClassInfo)

namespace {

// Shared by the tests through captureMessage. init empties it, and tests that count lines empty it
// again right before the call they measure.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Keeps every log line so the tests can look at what would reach the log file.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logLines << message;
    // Debug lines are only recorded, which keeps the test output short. Other types are also
    // passed on, so warnings and fatal messages still get the handling that was in place before.
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, message);
}

// Counts lines, not occurrences: a line that holds the text twice adds 1.
int linesContaining(const QString &text)
{
    int count = 0;
    for (const QString &line : qAsConst(g_logLines))
        count += line.contains(text) ? 1 : 0;
    return count;
}

// Tests recognise a parse failure by this substring alone, so it must stay equal to the wording
// the manager logs.
const QString kParseFailed = QStringLiteral("字符串转json失败，请检查是否格式正确");

// The fields compared later all hold something other than 0 or empty text, so a field that was
// kept can be told from one that was reset. gradId 2 and "s2" belong together, as in the grade
// table.
UserInfo baselineUser()
{
    UserInfo user;
    user.tmId = 7;
    user.nickName = QStringLiteral("Old");
    user.stage = QStringLiteral("senior");
    user.mobile = QStringLiteral("13800000000");
    user.lgtk = QStringLiteral("baseline-token");
    user.gradId = 2;
    user.grad = QStringLiteral("s2");
    user.portrait = QStringLiteral("head.png");
    return user;
}

// Builds an expected record from the baseline, so a row names just the fields its text should
// alter and the rest are checked as unchanged.
UserInfo userWith(const std::function<void(UserInfo &)> &change)
{
    UserInfo user = baselineUser();
    change(user);
    return user;
}

// Filled for the same reason as baselineUser: a reset to 0 or empty text must show up as a
// difference. Changing a value here shifts the expectation of each class row.
ClassInfo baselineClass()
{
    ClassInfo info;
    info.productId = 1;
    info.lessonId = 2;
    info.classId = 3;
    info.progress = 4;
    info.subjectId = 5;
    info.lessonName = QStringLiteral("Old lesson");
    info.chatUrl = QStringLiteral("https://chat.example/old");
    return info;
}

ClassInfo classWith(const std::function<void(ClassInfo &)> &change)
{
    ClassInfo info = baselineClass();
    change(info);
    return info;
}

// Comparing field by field makes a failure name the field that differs. A failing QCOMPARE returns
// from this helper only, so the calling test is marked as failed but runs on.
void compareUser(const UserInfo &actual, const UserInfo &expected)
{
    QCOMPARE(actual.tmId, expected.tmId);
    QCOMPARE(actual.nickName, expected.nickName);
    QCOMPARE(actual.stage, expected.stage);
    QCOMPARE(actual.mobile, expected.mobile);
    QCOMPARE(actual.lgtk, expected.lgtk);
    QCOMPARE(actual.gradId, expected.gradId);
    QCOMPARE(actual.grad, expected.grad);
    QCOMPARE(actual.portrait, expected.portrait);
}

// A field added to ClassInfo needs its own line here, or the tests won't notice when it changes.
void compareClass(const ClassInfo &actual, const ClassInfo &expected)
{
    QCOMPARE(actual.productId, expected.productId);
    QCOMPARE(actual.lessonId, expected.lessonId);
    QCOMPARE(actual.classId, expected.classId);
    QCOMPARE(actual.progress, expected.progress);
    QCOMPARE(actual.subjectId, expected.subjectId);
    QCOMPARE(actual.lessonName, expected.lessonName);
    QCOMPARE(actual.chatUrl, expected.chatUrl);
}

} // namespace

class TestAppDataManager : public QObject
{
    Q_OBJECT
private slots:
    // The returned handler is kept for two uses: captureMessage forwards to it, and
    // cleanupTestCase puts it back.
    void initTestCase() { g_previousHandler = qInstallMessageHandler(captureMessage); }
    void cleanupTestCase()
    {
        // Freed while the capturing handler is still installed, so that anything logged on
        // destruction goes the same way as during the tests.
        AppDataManager::freeSingleton();
        qInstallMessageHandler(g_previousHandler);
    }
    // QtTest calls this before each test function and before each data row, so rows can't
    // influence one another.
    void init()
    {
        AppDataManager::freeSingleton();
        // Cleared after the free, so lines written while the old manager goes away are dropped
        // too.
        g_logLines.clear();
    }

    void freshRecordsAreEmpty()
    {
        AppDataManager *manager = AppDataManager::getInstance();
        compareUser(manager->getUserInfo(), UserInfo());
        compareClass(manager->getClassInfo(), ClassInfo());
        // The literal zeros are needed as well: comparing with a default-built record would still
        // pass if both sides started from some other number.
        QCOMPARE(manager->getUserInfo().tmId, qint64(0));
        QCOMPARE(manager->getClassInfo().subjectId, 0);
    }

    // Each row holds a text and the full record expected once it has been applied over
    // baselineUser. A missing key keeps the baseline value, while a key with an unusable value
    // resets its field.
    void userText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<UserInfo>("expected");

        // 123456789012 doesn't fit in 32 bits, so this row also proves that the id keeps its full
        // width on the way from text to record.
        QTest::newRow("twelve-digit tmid as text, nick only")
            << R"({"tmid":"123456789012","nick":"A"})"
            << userWith([](UserInfo &u) { u.tmId = 123456789012LL; u.nickName = "A"; });
        QTest::newRow("tmid number") << R"({"tmid":42})" << userWith([](UserInfo &u) { u.tmId = 42; });
        QTest::newRow("tmid text") << R"({"tmid":"42"})" << userWith([](UserInfo &u) { u.tmId = 42; });
        // Text has to be a number as a whole: "4x" gives 0, neither a partial 4 nor the earlier 7.
        QTest::newRow("tmid text no number") << R"({"tmid":"4x"})" << userWith([](UserInfo &u) { u.tmId = 0; });
        QTest::newRow("tmid fraction rounds") << R"({"tmid":41.6})" << userWith([](UserInfo &u) { u.tmId = 42; });
        // Halves round away from zero, so -2.5 becomes -3; cutting off the fraction would give -2.
        QTest::newRow("tmid negative fraction") << R"({"tmid":-2.5})" << userWith([](UserInfo &u) { u.tmId = -3; });
        QTest::newRow("tmid true") << R"({"tmid":true})" << userWith([](UserInfo &u) { u.tmId = 1; });
        QTest::newRow("tmid false") << R"({"tmid":false})" << userWith([](UserInfo &u) { u.tmId = 0; });
        QTest::newRow("tmid null") << R"({"tmid":null})" << userWith([](UserInfo &u) { u.tmId = 0; });
        QTest::newRow("tmid array") << R"({"tmid":[1]})" << userWith([](UserInfo &u) { u.tmId = 0; });
        // A signed 64-bit integer ends near 9.22e18. Larger numbers become 0 instead of being
        // clamped or wrapped, and the same holds for the text form in the next row.
        QTest::newRow("tmid beyond 64 bits") << R"({"tmid":1e30})" << userWith([](UserInfo &u) { u.tmId = 0; });
        QTest::newRow("tmid text beyond 64 bits")
            << R"({"tmid":"99999999999999999999"})" << userWith([](UserInfo &u) { u.tmId = 0; });
        // One key sets two fields: the id is stored and its label is looked up in the grade table,
        // so 1 yields "s1".
        QTest::newRow("grad 1") << R"({"grad":1})" << userWith([](UserInfo &u) { u.gradId = 1; u.grad = "s1"; });
        QTest::newRow("grad 178") << R"({"grad":178})" << userWith([](UserInfo &u) { u.gradId = 178; u.grad = "p0"; });
        // An id without a table entry is still stored, but the label is cleared so that the old
        // "s2" doesn't stay beside the new id.
        QTest::newRow("grad unknown") << R"({"grad":7})" << userWith([](UserInfo &u) { u.gradId = 7; u.grad.clear(); });
        // grad is stricter than tmid: the text "1" counts as 0 here, whereas tmid accepts "42".
        QTest::newRow("grad as text") << R"({"grad":"1"})" << userWith([](UserInfo &u) { u.gradId = 0; u.grad.clear(); });
        // Not rounded as tmid would be: 1.5 gives 0. The next row shows that 4.0 passes because it
        // is a whole number.
        QTest::newRow("grad fraction") << R"({"grad":1.5})" << userWith([](UserInfo &u) { u.gradId = 0; u.grad.clear(); });
        QTest::newRow("grad whole double") << R"({"grad":4.0})" << userWith([](UserInfo &u) { u.gradId = 4; u.grad = "j1"; });
        // 4294967297 is 2^32 + 1. Cutting it to 32 bits would leave 1 and the label "s1", so the
        // expected 0 proves that the range is checked first.
        QTest::newRow("grad beyond 32 bits")
            << R"({"grad":4294967297})" << userWith([](UserInfo &u) { u.gradId = 0; u.grad.clear(); });
        // For text fields a present key of the wrong type empties the field; it is not treated
        // like a missing key.
        QTest::newRow("nick number empties") << R"({"nick":5})" << userWith([](UserInfo &u) { u.nickName.clear(); });
        QTest::newRow("stage null empties") << R"({"stage":null})" << userWith([](UserInfo &u) { u.stage.clear(); });
        QTest::newRow("mobile object empties") << R"({"mobile":{}})" << userWith([](UserInfo &u) { u.mobile.clear(); });
        QTest::newRow("lgtk number empties") << R"({"lgtk":12})" << userWith([](UserInfo &u) { u.lgtk.clear(); });
        // The portrait key is in the text but not in the expected changes: portrait keeps
        // "head.png", as it is not read from JSON.
        QTest::newRow("every key")
            << R"({"tmid":9,"nick":"N","stage":"junior","mobile":"139","lgtk":"T","grad":5,"portrait":"ignored"})"
            << userWith([](UserInfo &u) {
                   u.tmId = 9; u.nickName = "N"; u.stage = "junior"; u.mobile = "139";
                   u.lgtk = "T"; u.gradId = 5; u.grad = "j2";
               });
        QTest::newRow("empty object") << "{}" << baselineUser();
        // Valid JSON that is not an object changes nothing, just like text that can't be parsed.
        QTest::newRow("json array") << "[1,2]" << baselineUser();
        QTest::newRow("not json") << "abc" << baselineUser();
        QTest::newRow("empty text") << "" << baselineUser();
        // The closing brace is missing. Nothing may be applied from the readable part, so tmid
        // stays 7 and not 5.
        QTest::newRow("cut short") << R"({"tmid":5,"nick":"B")" << baselineUser();
    }

    void userText()
    {
        QFETCH(QString, text);
        QFETCH(UserInfo, expected);

        AppDataManager *manager = AppDataManager::getInstance();
        // The record overload fills the fields first and the text overload then works on top of
        // them. Without the first call a kept field would look the same as a cleared one.
        manager->setUserInfo(baselineUser());
        manager->setUserInfo(text);
        compareUser(manager->getUserInfo(), expected);
    }

    void classText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ClassInfo>("expected");

        // Both keys feed lessonName, and lessonName takes precedence when both are present.
        QTest::newRow("lessonName wins over liveRoomName")
            << R"({"lessonName":"L","liveRoomName":"R"})" << classWith([](ClassInfo &c) { c.lessonName = "L"; });
        QTest::newRow("liveRoomName alone")
            << R"({"liveRoomName":"R"})" << classWith([](ClassInfo &c) { c.lessonName = "R"; });
        // The fallback depends on whether the key is present, not on its type: the number 5
        // empties the name, and "R" is not used.
        QTest::newRow("lessonName not text")
            << R"({"lessonName":5,"liveRoomName":"R"})" << classWith([](ClassInfo &c) { c.lessonName.clear(); });
        QTest::newRow("productId text") << R"({"productId":"1001"})" << classWith([](ClassInfo &c) { c.productId = 1001; });
        QTest::newRow("productId number") << R"({"productId":1001})" << classWith([](ClassInfo &c) { c.productId = 1001; });
        QTest::newRow("lessonId rounds") << R"({"lessonId":10.5})" << classWith([](ClassInfo &c) { c.lessonId = 11; });
        QTest::newRow("classId no number") << R"({"classId":"abc"})" << classWith([](ClassInfo &c) { c.classId = 0; });
        QTest::newRow("progress true") << R"({"progress":true})" << classWith([](ClassInfo &c) { c.progress = 1; });
        QTest::newRow("progress null") << R"({"progress":null})" << classWith([](ClassInfo &c) { c.progress = 0; });
        // 9007199254740993 is 2^53 + 1, which a double can't hold; a detour through double would
        // end in 992. The text must therefore be converted straight to an integer.
        QTest::newRow("large lessonId text")
            << R"({"lessonId":"9007199254740993"})" << classWith([](ClassInfo &c) { c.lessonId = 9007199254740993LL; });
        QTest::newRow("subjectId number") << R"({"subjectId":3})" << classWith([](ClassInfo &c) { c.subjectId = 3; });
        // subjectId follows the strict rule of grad: text and fractions give 0, although productId
        // accepts "1001" and lessonId rounds 10.5 to 11.
        QTest::newRow("subjectId text") << R"({"subjectId":"3"})" << classWith([](ClassInfo &c) { c.subjectId = 0; });
        QTest::newRow("subjectId fraction") << R"({"subjectId":3.5})" << classWith([](ClassInfo &c) { c.subjectId = 0; });
        // The chat address comes only from setClassChatUrl or a whole record, so a chatUrl key in
        // the text leaves the stored one alone.
        QTest::newRow("chatUrl in text is ignored") << R"({"chatUrl":"https://evil.example"})" << baselineClass();
        QTest::newRow("json array") << "[1]" << baselineClass();
        QTest::newRow("not json") << "abc" << baselineClass();
    }

    void classText()
    {
        QFETCH(QString, text);
        QFETCH(ClassInfo, expected);

        AppDataManager *manager = AppDataManager::getInstance();
        manager->setClassInfo(baselineClass());
        manager->setClassInfo(text);
        compareClass(manager->getClassInfo(), expected);
    }

    // Sets the two setClassInfo overloads against each other: text is merged into the stored
    // record, while a ClassInfo replaces it completely.
    void classRecordReplacesChatUrl()
    {
        AppDataManager *manager = AppDataManager::getInstance();
        manager->setClassChatUrl(QStringLiteral("https://chat.example/1"));
        manager->setClassInfo(QStringLiteral(R"({"lessonId":8})"));
        QCOMPARE(manager->getClassInfo().chatUrl, QStringLiteral("https://chat.example/1"));

        ClassInfo info;
        info.lessonId = 9;
        manager->setClassInfo(info);
        // info never had a chatUrl, so the replacement wipes the address that the text overload
        // had kept.
        QVERIFY(manager->getClassInfo().chatUrl.isEmpty());
        QCOMPARE(manager->getClassInfo().lessonId, qint64(9));
    }

    void singleSetters()
    {
        AppDataManager *manager = AppDataManager::getInstance();
        manager->setUserInfo(baselineUser());
        manager->setUserTmId(123456789012345LL);
        manager->setUserName(QStringLiteral("小明"));
        manager->setUserPortrait(QStringLiteral("https://img.example/p.png"));
        const UserInfo &user = manager->getUserInfo();
        QCOMPARE(user.tmId, 123456789012345LL);
        QCOMPARE(user.nickName, QStringLiteral("小明"));
        QCOMPARE(user.portrait, QStringLiteral("https://img.example/p.png"));
        // The token was not touched by the three setters, which shows that each changes its own
        // field only.
        QCOMPARE(user.lgtk, QStringLiteral("baseline-token"));
        // The reference sees later changes: readers keep it.
        manager->setUserTmId(5);
        QCOMPARE(user.tmId, qint64(5));
    }

    // These 13 distinct ids together with the size check in gradeTable pin the table exactly: an
    // entry that is missing, added or altered makes a row fail.
    void gradeTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("178") << 178 << "p0" << "幼小";
        QTest::newRow("27") << 27 << "p1" << "一年级";
        QTest::newRow("28") << 28 << "p2" << "二年级";
        QTest::newRow("29") << 29 << "p3" << "三年级";
        QTest::newRow("30") << 30 << "p4" << "四年级";
        QTest::newRow("31") << 31 << "p5" << "五年级";
        QTest::newRow("32") << 32 << "p6" << "六年级";
        QTest::newRow("4") << 4 << "j1" << "初一";
        QTest::newRow("5") << 5 << "j2" << "初二";
        QTest::newRow("6") << 6 << "j3" << "初三";
        QTest::newRow("1") << 1 << "s1" << "高一";
        QTest::newRow("2") << 2 << "s2" << "高二";
        QTest::newRow("3") << 3 << "s3" << "高三";
    }

    void gradeTable()
    {
        QFETCH(int, id);
        QFETCH(QString, label);
        QFETCH(QString, value);
        const GradTable &table = AppDataManager::getInstance()->getGradTable();
        QCOMPARE(table.size(), 13);
        // Checked before the values because value() returns an empty pair for an unknown id, which
        // would hide the real cause of a mismatch.
        QVERIFY(table.contains(id));
        QCOMPARE(table.value(id).first, label);
        QCOMPARE(table.value(id).second, value);
    }

    // An array leaves the record unchanged but is valid JSON, so it logs no failure line; "abc"
    // logs exactly one. The userText column picks which of the two text setters is called.
    void parseFailureIsLoggedOnlyForNonJson_data()
    {
        QTest::addColumn<bool>("userText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failureLines");
        QTest::newRow("user array") << true << "[1,2]" << 0;
        QTest::newRow("user abc") << true << "abc" << 1;
        QTest::newRow("class array") << false << "[1,2]" << 0;
        QTest::newRow("class abc") << false << "abc" << 1;
    }

    void parseFailureIsLoggedOnlyForNonJson()
    {
        QFETCH(bool, userText);
        QFETCH(QString, text);
        QFETCH(int, failureLines);
        AppDataManager *manager = AppDataManager::getInstance();
        // Cleared after getInstance, so that only lines from the setter under test are counted.
        g_logLines.clear();
        if (userText)
            manager->setUserInfo(text);
        else
            manager->setClassInfo(text);
        QCOMPARE(linesContaining(kParseFailed), failureLines);
    }

    void classTextFailureNamesTheText()
    {
        AppDataManager::getInstance()->setClassInfo(QStringLiteral("not-json-class"));
        // The lines are collected instead of counted because the content of the single failure
        // line matters too: it must quote the rejected text.
        QStringList failures;
        for (const QString &line : qAsConst(g_logLines))
            if (line.contains(kParseFailed))
                failures << line;
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains(QStringLiteral("not-json-class")));
    }

    void everyOperationWritesFuncAndLine()
    {
        AppDataManager *manager = AppDataManager::getInstance();
        g_logLines.clear();
        manager->setClassChatUrl(QStringLiteral("https://chat.example/2"));
        // The pattern stops at "Line:" so that the test doesn't depend on the line number that
        // follows.
        QVERIFY(linesContaining(QStringLiteral("Func: AppDataManager::setClassChatUrl Line:")) == 1);
        // At least one, not exactly one, since the address may appear in the setter's own line and
        // again in the dump of the class record.
        QVERIFY(linesContaining(QStringLiteral("chatUrl: https://chat.example/2")) >= 1);
        QCOMPARE(linesContaining(QStringLiteral("课程信息:")), 1);

        g_logLines.clear();
        manager->setUserTmId(77);
        QCOMPARE(linesContaining(QStringLiteral("Func: AppDataManager::setUserTmId Line:")), 1);
        QCOMPARE(linesContaining(QStringLiteral("用户信息:")), 1);

        g_logLines.clear();
        // The results are dropped on purpose; the reads are made for the log lines they write.
        manager->getUserInfo();
        manager->getClassInfo();
        QCOMPARE(linesContaining(QStringLiteral("Func: AppDataManager::getUserInfo Line:")), 1);
        QCOMPARE(linesContaining(QStringLiteral("Func: AppDataManager::getClassInfo Line:")), 1);
    }

    void loginTokenNeverReachesTheLog()
    {
        // A distinctive value, so that a match in a log line can't be a coincidence.
        const QString token = QStringLiteral("LGTK-9f8e7d6c-secret");
        AppDataManager *manager = AppDataManager::getInstance();
        g_logLines.clear();

        // Every road a token could take into the log.
        manager->setUserInfo(QStringLiteral(R"({"tmid":"1","lgtk":"%1","mobile":"139"})").arg(token));
        // Proves that the token was really parsed and stored. Otherwise its absence from the log
        // would say nothing.
        QCOMPARE(manager->getUserInfo().lgtk, token);
        manager->setUserInfo(QStringLiteral(R"({"lgtk":"%1")").arg(token)); // not JSON
        // Parses as JSON but is no object, so it takes a different path from the broken text
        // above.
        manager->setUserInfo(QStringLiteral(R"(["%1"])").arg(token));
        UserInfo user = baselineUser();
        user.lgtk = token;
        // From here the stored record holds the token, so the setters that follow, which log the
        // user record, are tested with it in place.
        manager->setUserInfo(user);
        manager->setUserTmId(2);
        // Now the token sits inside fields that are normally logged, so leaving out the lgtk field
        // alone would not be enough to pass.
        manager->setUserName(QStringLiteral("name %1").arg(token));
        manager->setUserPortrait(QStringLiteral("https://img.example/p.png?t=%1").arg(token));
        manager->setClassInfo(QStringLiteral(R"({"lessonId":1,"lessonName":"%1"})").arg(token));
        manager->setClassInfo(QStringLiteral("broken %1").arg(token));
        manager->setClassChatUrl(QStringLiteral("https://chat.example/?lgtk=%1").arg(token));
        manager->getUserInfo();
        manager->writeLogUserInfo();
        manager->writeLogClassInfo();

        // With an empty list the loop below would pass without checking a single line.
        QVERIFY(!g_logLines.isEmpty());
        for (const QString &line : qAsConst(g_logLines))
            QVERIFY2(!line.contains(token), qPrintable(line));
        // Other values still reach the log.
        QVERIFY(linesContaining(QStringLiteral("https://chat.example/?lgtk=")) >= 1);
    }

    void freeSingletonStartsOver()
    {
        AppDataManager *manager = AppDataManager::getInstance();
        QCOMPARE(AppDataManager::getInstance(), manager);
        manager->setUserInfo(baselineUser());
        manager->setClassInfo(baselineClass());
        // manager points to a deleted object after this call and must not be used again.
        AppDataManager::freeSingleton();
        AppDataManager::freeSingleton(); // none left: nothing happens
        AppDataManager *fresh = AppDataManager::getInstance();
        // The contents are compared, not the pointers, because a new object may be given the old
        // address.
        compareUser(fresh->getUserInfo(), UserInfo());
        compareClass(fresh->getClassInfo(), ClassInfo());
        QCOMPARE(fresh->getGradTable().size(), 13);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestAppDataManager)
#include "tst_appdatamanager.moc"
