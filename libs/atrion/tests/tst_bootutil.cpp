// The frame's start-up service: the URL table of the frame's 33 endpoints held
// against the configuration's one table, with and without a "/" after the
// domain; the upload address by environment; the identity values; the stored
// login's copy with and without a login, and before the controller's init; the
// updater readied in "temp", and refused with nothing runnable left there.

#include "frametestsupport.h"

#include "atrion/versionsmanager.h"
#include "bootutil.h"
#include "configuremanager.h"
#include "deviceinfo.h"
#include "logcapture.h"
#include "loginrecord.h"
#include "path.h"
#include "updateutil.h"
#include "userdatautil.h"

#include <QProcess>
#include <QScopeGuard>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// The two addresses differ in their host alone, so a comparison with ossUploadUrl tells which of
// them was picked.
const char kUploadProduction[] = "http://upload.production.example:10666/fs/v1/upload";
const char kUploadInternal[] = "http://upload.internal.example:10666/fs/v1/upload";
const char kUserSig[] = "eJwtzM0KgkAUhuF7mW2UM*-oYpcRhmRKZQi12mxgxJ-SlmcNJUbz7jqhhZ-ImZDyYA6vVxqBmYzZn7rOQzAN";

// Replaces the configuration that FrameFixture loaded, so it has to run after the fixture is made
// and before BootUtil reads the values. QVERIFY returns from this helper alone: a refused
// configuration marks the test failed, but the caller still goes on.
void configure(const QString &domain, const QJsonValue &environment)
{
    QJsonObject config{{"serverDomain", domain},
                       {"uploadUrl", QJsonObject{{"production", kUploadProduction}, {"other", kUploadInternal}}},
                       {"tencentUserSig", kUserSig}};
    // An Undefined value stands for a configuration with no "environment" key at all, which is a
    // different case from a key holding 0.
    if (!environment.isUndefined())
        config.insert("environment", environment);
    QVERIFY(ConfigureManager::Instance().loadFromJson(QJsonDocument(QJsonObject{{"Config", config}}).toJson()));
}

const QByteArray kUpdater = "#!/bin/sh\necho updater ready\n";

// As root, the calling thread reads and writes only what a file's mode lets its
// owner, as an ordinary user does, until the end of the scope.
class OwnerRightsOnly
{
public:
    // Does nothing for an ordinary user, whom file modes bind already, or when the capabilities
    // cannot be read. m_reduced then stays false and the destructor leaves the thread as it is.
    OwnerRightsOnly()
    {
        if (::geteuid() != 0 || !get(m_saved))
            return;
        __user_cap_data_struct reduced[2];
        std::copy(m_saved, m_saved + 2, reduced);
        // Root passes file modes through these two capabilities. Each set spans two 32-bit words:
        // CAP_TO_INDEX picks the word and CAP_TO_MASK the bit, so CAP_DAC_OVERRIDE, number 1, is
        // mask 2 in word 0. Only the effective bits are cleared; the permitted ones stay, and
        // without them the destructor could not raise the effective ones again.
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        m_reduced = set(reduced);
    }
    ~OwnerRightsOnly()
    {
        // Restores only what was really reduced; after a failed capset there is nothing to undo.
        if (m_reduced)
            set(m_saved);
    }
    // A copy would put the saved capabilities back a second time, perhaps while another scope
    // still counts on the reduced ones.
    OwnerRightsOnly(const OwnerRightsOnly &) = delete;
    OwnerRightsOnly &operator=(const OwnerRightsOnly &) = delete;

private:
    static bool get(__user_cap_data_struct *data)
    {
        // Version 3 of the interface fills two data elements, hence the arrays of two. Pid 0 means
        // the calling thread, so work that the tested code hands to another running thread would
        // keep its full rights.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_reduced = false;
};

// Writes the content and gives the owner read, write and execute rights, making missing parent
// folders first. An existing file is overwritten. The result is false when opening, writing or
// setting the mode fails; a failed mkpath shows up as a failed open.
bool writeProgram(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
           && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whatever lies in "temp" that would start as a program.
QStringList runnableInTemp()
{
    QStringList runnable;
    const QDir temp(PATH::Instance().tempDir());
    // Hidden files count, since a leading dot does not stop a program from starting. Subfolders
    // are not searched.
    for (const QFileInfo &file : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (file.isExecutable())
            runnable << file.fileName();
    }
    return runnable;
}

} // namespace

class TestBootUtil : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a "_data" slot with its test by name and runs the test once per row, so the
    // two must be renamed together.
    void urlTable_data();
    void urlTable();
    void uploadAddressByEnvironment_data();
    void uploadAddressByEnvironment();
    void identityValues();
    void initDataCopiesTheLogin_data();
    void initDataCopiesTheLogin();
    void initDataBeforeInitDoesNothing();
    void prepareUpdate_data();
    void prepareUpdate();
    void prepareUpdateRefused_data();
    void prepareUpdateRefused();
    void prepareUpdateWhereTempCannotBeMade();
    void versionRecordAndAbandonFlag();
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
    // The fixture has already applied a URL table for its own server. The configure and loadData
    // calls that follow replace it, so the order of these three lines matters.
    FrameFixture frame(false);
    configure(domain, 1);
    BootUtil::loadData();
    // Catches a row lost from or added to the list. The upload address is not among the rows
    // because it is not built from the domain; uploadAddressByEnvironment checks it.
    QCOMPARE(kTable.size(), 32);
    for (const auto &row : kTable)
        QCOMPARE(qApp->property(row.first).toString(), joined + QLatin1String(row.second));
    // Text values, set again by a second call.
    qApp->setProperty("enterLiveUrl", QStringLiteral("x"));
    BootUtil::loadData();
    // The type is compared separately because toString() would also turn a QUrl into matching text
    // and hide the difference.
    QCOMPARE(qApp->property("enterLiveUrl").userType(), int(QMetaType::QString));
    QCOMPARE(qApp->property("enterLiveUrl").toString(), joined + QStringLiteral("edulearn/live/room/student/join"));
}

void TestBootUtil::uploadAddressByEnvironment_data()
{
    QTest::addColumn<QJsonValue>("environment");
    QTest::addColumn<QString>("upload");
    // Only the number 1 selects the "production" address. Any other number here, a missing key and
    // a text value all end at "other".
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
    // Starts from a value other than the expected "0", so the check below proves that loadData
    // writes the property and does not merely find it.
    AppProperties::answerScene.set(QStringLiteral("1"));
    BootUtil::loadData();
    // The id is only required to be present, as no fixed value could be expected on every machine.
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
    // The tmid is larger than a 32-bit int can hold (at most 2147483647), so a copy that went
    // through int would not give the text "12345678901".
    const QJsonObject login{{"lgtk", "lgtk-boot-2b9e"}, {"tmid", 12345678901LL}, {"mobile", "13800000000"}};
    QTest::newRow("stored login, environment 1") << login << QJsonValue(1) << "12345678901" << "13800000000" << 1;
    QTest::newRow("stored login, environment 2") << login << QJsonValue(2) << "12345678901" << "13800000000" << 2;
    // With nothing stored, the user id and mobile must come out empty, and a missing environment
    // must read as 0.
    QTest::newRow("no login, no environment") << QJsonObject() << QJsonValue(QJsonValue::Undefined) << "" << "" << 0;
}

void TestBootUtil::initDataCopiesTheLogin()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QJsonValue, environment);
    QFETCH(QString, userId);
    QFETCH(QString, mobile);
    QFETCH(int, expectedEnvironment);
    // This fixture initialises the controller, which InitData needs: initDataBeforeInitDoesNothing
    // shows that without it the properties stay untouched.
    FrameFixture frame;
    QVERIFY(frame.databaseReady);
    configure(QStringLiteral("https://svc.example/"), environment);
    QString error;
    if (!stored.isEmpty())
        QVERIFY2(LoginRecord::store(stored, error), qPrintable(error));
    // A leftover from a previous user. The row without a login expects it to be cleared, not kept.
    AppProperties::userId.set(QStringLiteral("earlier"));

    BootUtil::InitData();
    QCOMPARE(AppProperties::userId.get(), userId);
    QCOMPARE(AppProperties::mobile.get(), mobile);
    // JSON numbers are doubles, so the property's type is checked as well as its value.
    QCOMPARE(qApp->property("environment").userType(), int(QMetaType::Int));
    QCOMPARE(AppProperties::environment.get(), expectedEnvironment);
}

void TestBootUtil::initDataBeforeInitDoesNothing()
{
    // The false argument leaves out the controller's init, the one condition this test is about.
    FrameFixture frame(false);
    AppProperties::userId.set(QStringLiteral("earlier"));
    BootUtil::InitData();
    QCOMPARE(AppProperties::userId.get(), QStringLiteral("earlier"));
}

void TestBootUtil::prepareUpdate_data()
{
    QTest::addColumn<QString>("appFolder"); // inside the test's folder; empty: the test's folder
    QTest::newRow("the application folder") << QString();
    // Blanks and non-ASCII characters in the path would expose a program path that is split at
    // spaces or wrongly encoded.
    QTest::newRow("an application folder with blanks") << QStringLiteral("Program Files/Tamso 学生端 8");
}

void TestBootUtil::prepareUpdate()
{
    QFETCH(QString, appFolder);
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    // Read after env is made and before the folder is changed, so that the guard below puts back
    // the value env was working with.
    const QByteArray testFolder = qgetenv("TAMSO_APP_DIR");
    if (!appFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(env.filePath(appFolder)));
        qputenv("TAMSO_APP_DIR", QFile::encodeName(env.filePath(appFolder)));
    }
    // Declared after env and therefore run before env is destroyed, also when a failing check
    // returns early.
    const auto restore = qScopeGuard([&] { qputenv("TAMSO_APP_DIR", testFolder); });
    QCoreApplication::setApplicationVersion(QStringLiteral("8.1.2"));
    QVERIFY(writeProgram(UpdateUtil::updaterProgram(), kUpdater));
    // What an earlier update left: its updater, its package, a hidden file and a folder.
    const QString temp = PATH::Instance().tempDir();
    // It prints a different text from kUpdater, so the output read at the end tells whether the
    // old program was really replaced.
    QVERIFY(writeProgram(temp + QStringLiteral("/update"), "#!/bin/sh\necho an older updater\n"));
    QVERIFY(writeProgram(temp + QStringLiteral("/Tamso_8.0.0.zip"), "an older package"));
    QVERIFY(writeProgram(temp + QStringLiteral("/.staging-mark"), "x"));
    QVERIFY(writeProgram(temp + QStringLiteral("/logs/update.log"), "kept"));

    LogCapture log("tamso.atrion");
    QVERIFY(BootUtil::prepareUpdate());
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("version")).toString(), QStringLiteral("8.1.2"));
    // The old package and the hidden file must be gone and only the new updater left. Folders are
    // listed separately, because the clearing must spare "logs" and its content.
    QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("update")});
    QCOMPARE(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("logs")});
    QVERIFY(QFile::exists(temp + QStringLiteral("/logs/update.log")));
    // The shipped updater, in place and runnable from there.
    QProcess updater;
    updater.setWorkingDirectory(temp);
    // The program is passed apart from its empty argument list, so QProcess takes the path whole
    // even when it contains blanks.
    updater.start(UpdateUtil::stagedUpdaterProgram(), QStringList());
    QVERIFY(updater.waitForFinished(10000));
    QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(updater.readAllStandardOutput(), QByteArray("updater ready\n"));
    QVERIFY(log.lines().contains(QStringLiteral("升级程序已就绪: %1").arg(UpdateUtil::stagedUpdaterProgram())));
}

void TestBootUtil::prepareUpdateRefused_data()
{
    QTest::addColumn<QByteArray>("shipped"); // the application folder's "update"; empty: none
    QTest::addColumn<bool>("program");       // shipped as a program
    QTest::addColumn<bool>("readOnlyTemp");  // "temp" lets nothing be added or removed
    QTest::addColumn<QString>("reason");
    QTest::newRow("no shipped updater") << QByteArray() << false << false << "no updater at";
    // Written without execute rights, this file must be refused exactly as a missing updater is,
    // with the same reason.
    QTest::newRow("a shipped file that is no program") << QByteArray("text") << false << false << "no updater at";
    QTest::newRow("a read-only temp") << kUpdater << true << true << "cannot empty";
}

void TestBootUtil::prepareUpdateRefused()
{
    QFETCH(QByteArray, shipped);
    QFETCH(bool, program);
    QFETCH(bool, readOnlyTemp);
    QFETCH(QString, reason);
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    if (program)
        QVERIFY(writeProgram(UpdateUtil::updaterProgram(), shipped));
    else if (!shipped.isEmpty())
        QVERIFY(env.writeFile(QStringLiteral("update"), shipped));
    // The updater an earlier update left: it must not stay ready to start.
    const QString temp = PATH::Instance().tempDir();
    QVERIFY(writeProgram(temp + QStringLiteral("/update"), "#!/bin/sh\necho an older updater\n"));
    QVERIFY(env.writeFile(QStringLiteral("temp/Tamso_8.0.0.zip"), "an older package"));
    // Confirms the starting point: one runnable file, with the package not counted. Without it,
    // the later check for an empty list could pass for the wrong reason.
    QCOMPARE(runnableInTemp(), QStringList{QStringLiteral("update")});

    LogCapture log("tamso.atrion");
    bool prepared = true;
    if (readOnlyTemp) {
        // Without write permission on the folder no entry can be added or removed, while the
        // execute bit still lets the files inside be reached.
        QVERIFY(QFile::setPermissions(temp, QFile::ReadOwner | QFile::ExeOwner));
        {
            // Run as root, the test would otherwise pass over the folder's mode, and the emptying
            // that has to fail would succeed.
            OwnerRightsOnly ownerOnly;
            prepared = BootUtil::prepareUpdate();
        }
        // Write permission comes back before any result is checked, since a failing check returns
        // at once and would leave a folder whose content cannot be deleted.
        QVERIFY(QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else {
        prepared = BootUtil::prepareUpdate();
    }
    QVERIFY(!prepared);
    // Holds in the read-only case too. The old updater cannot be deleted there, but changing a
    // file's own mode needs no write permission on its folder, so it can still lose its execute
    // rights.
    QVERIFY2(runnableInTemp().isEmpty(), qPrintable(runnableInTemp().join(QStringLiteral(", "))));
    const QStringList warnings = log.lines(QtWarningMsg);
    // One refusal gives exactly one warning, and that one must name the row's reason.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(reason), qPrintable(warnings.first()));
}

void TestBootUtil::prepareUpdateWhereTempCannotBeMade()
{
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    QVERIFY(writeProgram(UpdateUtil::updaterProgram(), kUpdater));
    // A plain file where the folder belongs.
    QVERIFY(env.writeFile(QStringLiteral("temp"), "not a folder"));
    LogCapture log("tamso.atrion");
    QVERIFY(!BootUtil::prepareUpdate());
    QVERIFY(!QFileInfo(UpdateUtil::stagedUpdaterProgram()).exists());
    // The refusal must not clear the way by deleting or overwriting the file that stands where the
    // folder belongs.
    QCOMPARE(env.readFile(QStringLiteral("temp")), QByteArray("not a folder"));
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("cannot create")).size(), 1);
}

void TestBootUtil::versionRecordAndAbandonFlag()
{
    // The record is the widget collection's one class, empty until a reply fills it.
    atrion::VersionsManager versions;
    const VersionInfo *info = versions.getVersionInfo();
    QVERIFY(info);
    QVERIFY(!info->getIsUpgrade());
    QVERIFY(!info->getShowExpiration());
    QVERIFY(info->getUpgradeMode().isEmpty());
    QVERIFY(info->getDownloadUrl().isEmpty());
    QVERIFY(info->getUpgradeInstruction().isEmpty());
    QVERIFY(!versions.getAbandonUpdate());
    versions.setAbandonUpdate(true);
    QVERIFY(versions.getAbandonUpdate());

    auto *offered = new VersionInfo(VersionInfo::fromReply({{QStringLiteral("isUpgrade"), true},
                                                            {QStringLiteral("upgradeMode"), QStringLiteral("forced")},
                                                            {QStringLiteral("downloadUrl"), QStringLiteral("https://svc.example/u.zip")}}));
    versions.setVersionInfo(offered);
    // Compares pointers: the manager hands back the very object it was given, not a copy.
    QCOMPARE(versions.getVersionInfo(), offered);
    QVERIFY(versions.getVersionInfo()->getIsUpgrade());
    QCOMPARE(versions.getVersionInfo()->getUpgradeMode(), QStringLiteral("forced"));
}

// The fixture shows widgets, so the test needs the QApplication that QTEST_MAIN creates when Qt
// Widgets is in use. The moc file is included because the Q_OBJECT class is declared in this
// source file.
QTEST_MAIN(TestBootUtil)
#include "tst_bootutil.moc"
