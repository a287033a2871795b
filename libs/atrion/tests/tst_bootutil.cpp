// The frame's start-up service: the URL table of the frame's 33 endpoints held
// against the configuration's one table, with and without a "/" after the
// domain; the upload address by environment; the identity values; the stored
// login's copy with and without a login, and before the controller's init.

#include "frametestsupport.h"

#include "bootutil.h"
#include "configuremanager.h"
#include "deviceinfo.h"
#include "loginrecord.h"

using namespace FrameTest;

namespace {

// The frame's endpoint table: each property and its path after the domain.
const QList<QPair<const char *, const char *>> kTable = {
    {"liveActionReport", "edulearn/learning/center/watch/report/liveActionReport"},
    {"getTagsUrl", "wrong_topic/v1/tags"},
    {"getLocationUrl", "wrong_topic/v1/location"},
    {"addScreenShotUrl", "wrong_topic/v2"},
    {"obtainVerificationUrl", "student/user/user/getCheckCode"},
    {"versionUrl", "version/v1/fetch"},
    {"versionUrlPlus", "version/upgrade/executeVersionUpgrade"},
    {"loginFastUrl", "student/user/user/fastLoginForPC"},
    {"loginUrl", "student/user/user/login"},
    {"logoutUrl", "student/user/user/logout"},
    {"loginStatusUrl", "student/user/user/getLoginStatus"},
    {"obtainRoomStatusUrl", "edulearn/live/room/roomStatusByLessonId"},
    {"classStatusUrl", "edulearn/live/room/classStatus"},
    {"enterLiveUrl", "edulearn/live/room/student/join"},
    {"leaveLiveUrl", "live/room/student/leave"},
    {"answerUrl", "edulearn/interactive/answer/problem"},
    {"userInfoUrl", "edulearn/live/room/app/user/listStudentByUid"},
    {"recordInfoUrl", "student/app-live/record/info"},
    {"signInUrl", "edulearn/live/room/gold/coin/signIn"},
    {"redPacketUrl", "edulearn/live/room/gold/coin/v2/grantRedGoldCoin"},
    {"canAssessmentUrl", "vcomment/v1/min_comment"},
    {"curriculumAssessmentUrl", "vcomment/v1/review"},
    {"obtainRoomIdUrl", "live/room/infoByLessonId"},
    {"videoTokenUrl", "edulearn/learning/center/watch/report/getToken"},
    {"liveProgressUrl", "edulearn/learning/center/watch/report/liveProgressReport"},
    {"pacelogUrl", "edulearn/learning/center/watch/report/vodProgressReport"},
    {"handUpUrl", "edulearn/live/room/app/responder/join"},
    {"begainMultiMicrophoneUrl", "edulearn/live/room/app/responder/call"},
    {"endMultiMicrophoneUrl", "edulearn/live/room/app/responder/end/call"},
    {"begainSingleMicrophoneUrl", "edulearn/live/room/app/user/interaction/responder/call"},
    {"endSingleMicrophoneUrl", "edulearn/live/room/app/user/interaction/responder/finish"},
    {"playbackMarksUrl", "edulearn/learning/center/course/mark/topic/lesson/baseInfo"},
};

const char kUploadProduction[] = "http://upload.production.example:10666/fs/v1/upload";
const char kUploadInternal[] = "http://upload.internal.example:10666/fs/v1/upload";
const char kUserSig[] = "eJwtzM0KgkAUhuF7mW2UM*-oYpcRhmRKZQi12mxgxJ-SlmcNJUbz7jqhhZ-ImZDyYA6vVxqBmYzZn7rOQzAN";

void configure(const QString &domain, const QJsonValue &environment)
{
    QJsonObject config{{"serverDomain", domain},
                       {"uploadUrl", QJsonObject{{"production", kUploadProduction}, {"other", kUploadInternal}}},
                       {"tencentUserSig", kUserSig}};
    if (!environment.isUndefined())
        config.insert("environment", environment);
    QVERIFY(ConfigureManager::Instance().loadFromJson(QJsonDocument(QJsonObject{{"Config", config}}).toJson()));
}

} // namespace

class TestBootUtil : public QObject
{
    Q_OBJECT

private slots:
    void urlTable_data();
    void urlTable();
    void uploadAddressByEnvironment_data();
    void uploadAddressByEnvironment();
    void identityValues();
    void initDataCopiesTheLogin_data();
    void initDataCopiesTheLogin();
    void initDataBeforeInitDoesNothing();
};

void TestBootUtil::urlTable_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("joined");
    QTest::newRow("with a slash") << "https://svc.example/api/" << "https://svc.example/api/";
    QTest::newRow("without") << "https://svc.example/api" << "https://svc.example/api";
    QTest::newRow("no domain") << "" << "";
}

void TestBootUtil::urlTable()
{
    QFETCH(QString, domain);
    QFETCH(QString, joined);
    FrameFixture frame(false);
    configure(domain, 1);
    BootUtil::loadData();
    QCOMPARE(kTable.size(), 32);
    for (const auto &row : kTable)
        QCOMPARE(qApp->property(row.first).toString(), joined + QLatin1String(row.second));
    // Text values, set again by a second call.
    qApp->setProperty("enterLiveUrl", QStringLiteral("x"));
    BootUtil::loadData();
    QCOMPARE(qApp->property("enterLiveUrl").userType(), int(QMetaType::QString));
    QCOMPARE(qApp->property("enterLiveUrl").toString(), joined + QStringLiteral("edulearn/live/room/student/join"));
}

void TestBootUtil::uploadAddressByEnvironment_data()
{
    QTest::addColumn<QJsonValue>("environment");
    QTest::addColumn<QString>("upload");
    QTest::newRow("1") << QJsonValue(1) << kUploadProduction;
    QTest::newRow("0") << QJsonValue(0) << kUploadInternal;
    QTest::newRow("2") << QJsonValue(2) << kUploadInternal;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << kUploadInternal;
    QTest::newRow("not a number") << QJsonValue(QStringLiteral("one")) << kUploadInternal;
}

void TestBootUtil::uploadAddressByEnvironment()
{
    QFETCH(QJsonValue, environment);
    QFETCH(QString, upload);
    FrameFixture frame(false);
    configure(QStringLiteral("https://svc.example/"), environment);
    BootUtil::loadData();
    QCOMPARE(AppProperties::ossUploadUrl.get(), upload);
}

void TestBootUtil::identityValues()
{
    FrameFixture frame(false);
    configure(QStringLiteral("https://svc.example/"), 0);
    AppProperties::answerScene.set(QStringLiteral("1"));
    BootUtil::loadData();
    QVERIFY(!AppProperties::deviceId.get().isEmpty());
    QCOMPARE(AppProperties::os.get(), QStringLiteral("pc"));
    QCOMPARE(AppProperties::device.get(), QStringLiteral("3"));
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("0"));
    QCOMPARE(AppProperties::tencentUserId.get(), QStringLiteral("student"));
    // The IM signature is the configuration's, never a built-in one.
    QCOMPARE(AppProperties::tencentUserSig.get(), QString::fromLatin1(kUserSig));
    QCOMPARE(QCoreApplication::applicationVersion(), DeviceInfo::Instance().getAppValue(QStringLiteral("version")));
}

void TestBootUtil::initDataCopiesTheLogin_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QJsonValue>("environment");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<int>("expectedEnvironment");
    const QJsonObject login{{"lgtk", "lgtk-boot-2b9e"}, {"tmid", 12345678901LL}, {"mobile", "13800000000"}};
    QTest::newRow("stored login, environment 1") << login << QJsonValue(1) << "12345678901" << "13800000000" << 1;
    QTest::newRow("stored login, environment 2") << login << QJsonValue(2) << "12345678901" << "13800000000" << 2;
    QTest::newRow("no login, no environment") << QJsonObject() << QJsonValue(QJsonValue::Undefined) << "" << "" << 0;
}

void TestBootUtil::initDataCopiesTheLogin()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QJsonValue, environment);
    QFETCH(QString, userId);
    QFETCH(QString, mobile);
    QFETCH(int, expectedEnvironment);
    FrameFixture frame;
    QVERIFY(frame.databaseReady);
    configure(QStringLiteral("https://svc.example/"), environment);
    QString error;
    if (!stored.isEmpty())
        QVERIFY2(LoginRecord::store(stored, error), qPrintable(error));
    AppProperties::userId.set(QStringLiteral("earlier"));

    BootUtil::InitData();
    QCOMPARE(AppProperties::userId.get(), userId);
    QCOMPARE(AppProperties::mobile.get(), mobile);
    QCOMPARE(qApp->property("environment").userType(), int(QMetaType::Int));
    QCOMPARE(AppProperties::environment.get(), expectedEnvironment);
}

void TestBootUtil::initDataBeforeInitDoesNothing()
{
    FrameFixture frame(false);
    AppProperties::userId.set(QStringLiteral("earlier"));
    BootUtil::InitData();
    QCOMPARE(AppProperties::userId.get(), QStringLiteral("earlier"));
}

QTEST_MAIN(TestBootUtil)
#include "tst_bootutil.moc"
