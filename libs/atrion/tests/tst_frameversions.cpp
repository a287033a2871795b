// The frame's version checks at the start against the local service, in an
// application folder whose shipped updater is a stand-in that records how it
// was started (its working folder and arguments, one a line, and whether it
// was asked to run elevated): the record's check by the size of the reply,
// its flag, address and mode, with and without the declined update; the older
// check by VersionUtil's verdict, with its properties and the user's notes;
// the start going on (Controller::showLoginWidget) whenever nothing started;
// a start that fails told through a box.

#include "frametestsupport.h"

#include "atrion/versionsmanager.h"
#include "logcapture.h"
#include "path.h"
#include "updatecontroller.h"
#include "updateutil.h"
#include "userdatautil.h"
#include "versionutil.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace FrameTest;

namespace {

// Every row is built around this version, which init() sets as the application's: a lowest version
// of 7.0.0 still admits it, 8.5.0 does not, and an offered 8.0.0 equals it.
const QString kInstalled = QStringLiteral("8.0.0");
const QString kOffered = QStringLiteral("8.1.0");
const QString kPackage = QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
const QString kNotes = QStringLiteral(" 课堂 更流畅， 修复 已知问题 ");
// What the updater gets for kNotes: the spaces at both ends and between the words are gone, the
// full-width comma stays. The older check's properties keep the raw text.
const QString kNotesAsPassed = QStringLiteral("课堂更流畅，修复已知问题");

// Exactly eight keys, since the record check goes by the reply's size; a key added or dropped here
// changes the outcome of nearly every row. maxVersion and targetVersion differ on purpose, so
// passing on the wrong one shows up in the arguments.
QJsonObject offer(const QString &mode, const QString &package = kPackage)
{
    return QJsonObject{{QStringLiteral("isUpgrade"), true},
                       {QStringLiteral("maxVersion"), kOffered},
                       {QStringLiteral("minVersion"), QStringLiteral("7.0.0")},
                       {QStringLiteral("showExpiration"), false},
                       {QStringLiteral("targetVersion"), QStringLiteral("8.2.0")},
                       {QStringLiteral("upgradeMode"), mode},
                       {QStringLiteral("downloadUrl"), package},
                       {QStringLiteral("upgradeInstruction"), kNotes}};
}

QByteArray reply(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
}

// A file that can't be opened gives the same empty bytes as an empty one, so a missing file fails
// the comparison that follows.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs both version checks row by row against a scripted server and judges them from outside: the
// returned result, the log lines, the start signal, the message boxes and the files the started
// process leaves. init() builds all of that afresh for each row; the test function then scripts
// the reply, sets the declined flag, calls one check and compares. Where a start is expected,
// started() must be awaited before the files are read, because the updater is a separate process.
class TestFrameVersions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordCheck_data();
    void recordCheck();
    void olderCheck_data();
    void olderCheck();
    void aFailedStartIsToldAndTheStartGoesOn_data();
    void aFailedStartIsToldAndTheStartGoesOn();

private:
    atrion::VersionsManager *versions() const { return FrameFixture::controller()->getVersionsManager(); }
    // The lines saying the start goes on since the test began.
    int goneOn() const { return m_log->lines(QtInfoMsg).filter(QStringLiteral("showLoginWidget")).size(); }
    // The started updater's working folder, then its arguments, one a line.
    QStringList started();
    // Nothing was started, and no updater runs that could still report.
    bool nothingStarted() const { return m_starts->isEmpty() && !QFile::exists(m_runs); }

    // Built first and released last: the paths, the server and the boxes used by the tests all
    // belong to it.
    std::unique_ptr<FrameFixture> m_frame;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<QSignalSpy> m_starts;
    QString m_output;
    QString m_runs;
};

void TestFrameVersions::init()
{
    m_frame = std::make_unique<FrameFixture>();
    // A failed check in init() keeps the test function from running, so no row goes on without its
    // server.
    QVERIFY(m_frame->listening);
    QCoreApplication::setApplicationVersion(kInstalled);
    // The updater shipped in the application folder: the stand-in.
    QVERIFY(QFile::copy(QStringLiteral(PROBE_PATH), UpdateUtil::updaterProgram()));
    m_output = m_frame->fixture->env.filePath(QStringLiteral("probe.txt"));
    m_runs = m_frame->fixture->env.filePath(QStringLiteral("runs.txt"));
    // The started updater inherits this environment, so both variables must be set before a check
    // can start it.
    qputenv("PROBE_OUTPUT", QFile::encodeName(m_output));
    qputenv("PROBE_RUNS", QFile::encodeName(m_runs));
    // Not zero, so the older check's declined path can be seen before and after it goes on, yet
    // far shorter than the wait in QTRY_COMPARE.
    atrion::VersionsManager::setGoOnDelayForTest(50);
    // Made after the frame, so that lines logged while the frame is built don't count in goneOn().
    m_log = std::make_unique<LogCapture>("tamso.atrion");
    m_starts = std::make_unique<QSignalSpy>(UpdateController::getInstance(), &UpdateController::updaterStarted);
}

// The delay, VersionUtil's information and the environment belong to the whole process and would
// leak into the next row if left set. The spy and the log go before the frame they were built on.
void TestFrameVersions::cleanup()
{
    m_starts.reset();
    m_log.reset();
    atrion::VersionsManager::setGoOnDelayForTest(0);
    VersionUtil::setVersionInfo({});
    qunsetenv("PROBE_OUTPUT");
    qunsetenv("PROBE_RUNS");
    m_frame.reset();
}

QStringList TestFrameVersions::started()
{
    // The stand-in writes its file once, whole, as it ends; none: no notes to compare.
    if (!QTest::qWaitFor([this] { return QFile::exists(m_output); }, 10000))
        return {};
    // Index 0 is the working folder, the arguments begin at 1. Empty parts are kept, so an empty
    // argument holds its place. Even an empty file gives one element, which leaves the empty list
    // to mean only that the wait ran out.
    return QString::fromUtf8(fileBytes(m_output)).split(QLatin1Char('\n'));
}

// Each row changes one thing in an otherwise acceptable offer. The last column shows the order of
// the steps: size, isUpgrade and a missing address stop the check before the updater is copied,
// while the declined flag, the mode, a refused address and a refused version stop it afterwards.
void TestFrameVersions::recordCheck_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<bool>("abandoned");
    QTest::addColumn<QString>("mode");  // the updater's; empty: nothing starts
    QTest::addColumn<bool>("readied");  // the updater copied into "temp"

    QTest::newRow("8 keys, normal") << offer("normal") << false << "reminder" << true;
    // The declined flag holds back a normal update only; the forced row below starts with the same
    // flag set.
    QTest::newRow("8 keys, normal, declined before") << offer("normal") << true << "" << true;
    QTest::newRow("8 keys, forced") << offer("forced") << false << "update" << true;
    QTest::newRow("8 keys, forced, declined before") << offer("forced") << true << "update" << true;
    // Forced from here on, so that the changed part alone can be what stops the start.
    QJsonObject nine = offer("forced");
    nine.insert(QStringLiteral("versionCode"), kOffered);
    QTest::newRow("9 keys") << nine << false << "" << false;
    QJsonObject seven = offer("forced");
    seven.remove(QStringLiteral("showExpiration"));
    QTest::newRow("7 keys") << seven << false << "" << false;
    QJsonObject newest = offer("forced");
    // insert() replaces the value of a key already present, so the size stays at eight and the
    // flag alone decides.
    newest.insert(QStringLiteral("isUpgrade"), false);
    QTest::newRow("isUpgrade false") << newest << false << "" << false;
    // The key stays with an empty string, so this row passes the size check and fails on the
    // address.
    QTest::newRow("no address") << offer("forced", QString()) << false << "" << false;
    QTest::newRow("empty mode") << offer("") << false << "" << true;
    QTest::newRow("unknown mode") << offer("check") << false << "" << true;
    // Same host and package as kPackage; only the scheme differs. The next row keeps https and
    // changes the host.
    QTest::newRow("http address") << offer("forced", QStringLiteral("http://127.0.0.1/pkg/Tamso_8.1.0.zip")) << false
                                  << "" << true;
    QTest::newRow("foreign address")
        << offer("forced", QStringLiteral("https://cdn.elsewhere.example/pkg/Tamso_8.1.0.zip")) << false << "" << true;
    QJsonObject words = offer("forced");
    // maxVersion is the version handed to the updater as an argument, so this text must stop the
    // start.
    words.insert(QStringLiteral("maxVersion"), QStringLiteral("1.2;x"));
    QTest::newRow("version 1.2;x") << words << false << "" << true;
    QTest::newRow("empty reply data") << QJsonObject() << false << "" << false;
}

void TestFrameVersions::recordCheck()
{
    QFETCH(QJsonObject, data);
    QFETCH(bool, abandoned);
    QFETCH(QString, mode);
    QFETCH(bool, readied);
    m_frame->server->setJsonReply(kVersionPath, reply(data));
    // The flag is the controller's manager's, as the host sets it.
    versions()->setAbandonUpdate(abandoned);

    // The check returns with its outcome settled, which is why the request count and the log can
    // be compared right away, without waiting.
    const atrion::VersionsManager::CheckResult result = versions()->checkVersionPlus();

    QCOMPARE(m_frame->server->requestCount(kVersionPath), 1);
    QCOMPARE(QFile::exists(UpdateUtil::stagedUpdaterProgram()), readied);
    // The record holds the reply, whatever came of it.
    QCOMPARE(versions()->getVersionInfo()->getUpgradeMode(), data.value(QStringLiteral("upgradeMode")).toString());
    // A missing key reads as an empty string on the expected side, so the row with empty data
    // demands an empty record.
    QCOMPARE(versions()->getVersionInfo()->getDownloadUrl(), data.value(QStringLiteral("downloadUrl")).toString());
    QCOMPARE(m_frame->fixture->boxes.count(), 0);
    if (mode.isEmpty()) {
        // The reasons differ from row to row, so only a start is ruled out here.
        QVERIFY(result != atrion::VersionsManager::CheckResult::UpdaterStarted);
        // Without waiting, for the declined row too: this check goes on at once, whereas the older
        // one waits for the interval.
        QCOMPARE(goneOn(), 1);
        QVERIFY(nothingStarted());
        return;
    }
    QCOMPARE(result, atrion::VersionsManager::CheckResult::UpdaterStarted);
    QCOMPARE(goneOn(), 0);
    QCOMPARE(m_starts->count(), 1);
    const QStringList lines = started();
    // first() below needs a non-empty list.
    QVERIFY2(!lines.isEmpty(), "the stand-in left no notes");
    // One start, with the user's rights, from "temp".
    QCOMPARE(fileBytes(m_runs), QByteArray("unelevated\n"));
    // Canonical on the expected side, so that a temporary folder reached through a link still
    // matches.
    QCOMPARE(lines.first(), QDir(PATH::Instance().tempDir()).canonicalPath());
    // The order is the updater's command line, eight arguments in all. The offered version is
    // maxVersion, 8.1.0, not targetVersion, 8.2.0.
    QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("3"), kPackage, mode, kInstalled, kOffered,
                                        QStringLiteral("vureZiruroDedozoz"), QStringLiteral("Tamso学生端"),
                                        kNotesAsPassed}));
}

void TestFrameVersions::olderCheck_data()
{
    // The whole body as bytes, so that a row can send something other than JSON; an empty one
    // makes olderCheck() script a server error instead.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("abandoned");
    QTest::addColumn<QStringList>("arguments"); // mode, offered version, notes; empty: nothing starts
    QTest::addColumn<QStringList>("properties"); // path, updateLog, versionCode, miniVersion
    // Whether the body can be read as a reply. It decides if the user's stored notes and
    // VersionUtil's information are replaced.
    QTest::addColumn<bool>("readable");

    const QString package = QStringLiteral("https://127.0.0.1/pkg/Tamso_9.0.0.zip");
    // The first version is the lowest one still allowed, the second the one on offer.
    const auto older = [&](const char *lowest, const char *offered) {
        return QJsonObject{{QStringLiteral("path"), package},
                           {QStringLiteral("updateLog"), kNotes},
                           {QStringLiteral("versionCode"), QString::fromLatin1(offered)},
                           {QStringLiteral("miniVersion"), QString::fromLatin1(lowest)}};
    };
    const QStringList written9{package, kNotes, "9.0.0", "8.5.0"};
    // 8.0.0 is below the lowest allowed 8.5.0, so the update is forced. The version passed on is
    // then that lowest one, not the offered 9.0.0.
    QTest::newRow("not valid: forced") << reply(older("8.5.0", "9.0.0")) << false
                                       << QStringList{"update", "8.5.0", kNotesAsPassed} << written9 << true;
    // 8.0.0 lies between 7.0.0 and 9.0.0, so this is a reminder. It passes the offered version and
    // a fixed text in place of the server's notes, which still reach the properties.
    QTest::newRow("valid, not the latest: reminder")
        << reply(older("7.0.0", "9.0.0")) << false << QStringList{"reminder", "9.0.0", "修复了已知问题"}
        << QStringList{package, kNotes, "9.0.0", "7.0.0"} << true;
    // Installed and offered are both 8.0.0: nothing starts, yet the properties are written.
    QTest::newRow("the latest") << reply(older("7.0.0", "8.0.0")) << false << QStringList{}
                                << QStringList{package, kNotes, "8.0.0", "7.0.0"} << true;
    // No question to VersionUtil: the start goes on after the interval.
    QTest::newRow("declined before") << reply(older("8.5.0", "9.0.0")) << true << QStringList{} << written9 << true;
    // No earlier offer stays behind; the start goes on at once.
    QTest::newRow("empty reply") << QByteArray() << false << QStringList{} << QStringList{"", "", "", ""} << false;
    // Delivered as an ordinary reply, unlike the row above, but with the same result: emptied
    // properties and no start.
    QTest::newRow("no JSON") << QByteArray("<html>502</html>") << false << QStringList{}
                             << QStringList{"", "", "", ""} << false;
    // Nothing known: VersionUtil lets it go on.
    QTest::newRow("none of the keys") << reply(QJsonObject()) << false << QStringList{}
                                      << QStringList{"", "", "", ""} << true;
}

void TestFrameVersions::olderCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, abandoned);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, properties);
    QFETCH(bool, readable);
    if (answer.isEmpty()) {
        ScriptedReply failure;
        failure.status = 500;
        m_frame->server->setReply(kVersionPath, failure);
    } else {
        m_frame->server->setJsonReply(kVersionPath, answer);
    }
    versions()->setAbandonUpdate(abandoned);
    // What the last question left: a declined update asks none.
    const QVariantMap before{{QStringLiteral("minVersion"), QStringLiteral("1.0")}};
    VersionUtil::setVersionInfo(before);
    // Leftovers of an earlier offer, planted so that a value the check fails to replace or clear
    // becomes visible.
    AppProperties::path.set(QStringLiteral("https://127.0.0.1/an/older/offer.zip"));
    UserDataUtil::getInstance()->setValue(QStringLiteral("updateLog"), QStringLiteral("older notes"));

    const atrion::VersionsManager::CheckResult result = versions()->checkVersion();

    // Holds for every row, whether or not the reply could be read.
    QCOMPARE(AppProperties::updateType.get(), 2);
    QCOMPARE((QStringList{AppProperties::path.get(), AppProperties::updateLog.get(), AppProperties::versionCode.get(),
                          AppProperties::miniVersion.get()}),
             properties);
    // A readable reply overwrites the stored notes even with an empty text, as in the row with
    // none of the keys. An unreadable one leaves them, although the updateLog property is emptied.
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("updateLog")).toString(),
             readable ? properties.at(1) : QStringLiteral("older notes"));
    // Compared both ways: the information must be untouched when the update was declined or the
    // reply unreadable, and must have changed in all other rows.
    QCOMPARE(VersionUtil::versionInfo() == before, abandoned || !readable);
    if (abandoned) {
        QCOMPARE(result, atrion::VersionsManager::CheckResult::Declined);
        // Still zero right after the return, then one once the interval set in init() has passed.
        // QTRY_COMPARE runs the event loop meanwhile.
        QCOMPARE(goneOn(), 0);
        QTRY_COMPARE(goneOn(), 1);
        QVERIFY(nothingStarted());
        return;
    }
    if (arguments.isEmpty()) {
        QCOMPARE(result, atrion::VersionsManager::CheckResult::NoOffer);
        QCOMPARE(goneOn(), 1);
        QVERIFY(nothingStarted());
        // With no offer this check doesn't even copy the updater, while the record check may have
        // done so before it refuses.
        QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
        return;
    }
    QCOMPARE(result, atrion::VersionsManager::CheckResult::UpdaterStarted);
    QCOMPARE(goneOn(), 0);
    QCOMPARE(m_starts->count(), 1);
    const QStringList lines = started();
    QVERIFY2(!lines.isEmpty(), "the stand-in left no notes");
    QCOMPARE(fileBytes(m_runs), QByteArray("unelevated\n"));
    // The address comes from the path property just compared. The layout is the record check's;
    // mode, version and notes vary by row.
    QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("3"), properties.first(), arguments.at(0), kInstalled,
                                        arguments.at(1), QStringLiteral("vureZiruroDedozoz"),
                                        QStringLiteral("Tamso学生端"), arguments.at(2)}));
}

void TestFrameVersions::aFailedStartIsToldAndTheStartGoesOn_data()
{
    QTest::addColumn<bool>("older");
    QTest::newRow("record check") << false;
    QTest::newRow("older check") << true;
}

// Both replies describe a forced update, so each check gets as far as starting the updater and
// fails there, because the shipped program has been removed.
void TestFrameVersions::aFailedStartIsToldAndTheStartGoesOn()
{
    QFETCH(bool, older);
    // Nothing shipped to start.
    QVERIFY(QFile::remove(UpdateUtil::updaterProgram()));
    if (older) {
        // The lowest allowed 8.5.0 is above the installed 8.0.0, which makes VersionUtil's verdict
        // a forced update. There are no notes in this reply.
        m_frame->server->setJsonReply(
            kVersionPath, reply(QJsonObject{{QStringLiteral("path"), kPackage},
                                            {QStringLiteral("versionCode"), kOffered},
                                            {QStringLiteral("miniVersion"), QStringLiteral("8.5.0")}}));
    } else {
        m_frame->server->setJsonReply(kVersionPath, reply(offer("forced")));
    }
    const atrion::VersionsManager::CheckResult result =
        older ? versions()->checkVersion() : versions()->checkVersionPlus();
    QCOMPARE(result, atrion::VersionsManager::CheckResult::UpdaterFailed);
    // Exactly one box, with the manager's own text. Even a forced update lets the start go on once
    // it has failed.
    QCOMPARE(m_frame->fixture->boxes.count(), 1);
    QCOMPARE(m_frame->fixture->boxes.last().text, atrion::VersionsManager::startFailedText());
    QCOMPARE(goneOn(), 1);
    // The start signal must stay silent as well: it reports a start that succeeded, not an
    // attempt.
    QVERIFY(nothingStarted());
}

// The class is declared in this source file, so the moc output has to be included below for its
// meta-object to be built.
QTEST_MAIN(TestFrameVersions)
#include "tst_frameversions.moc"
