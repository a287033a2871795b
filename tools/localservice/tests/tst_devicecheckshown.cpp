// The device check and the settings dialog of the installed client on a
// virtual display, against a local service of the test's own: entering a live
// class shows the device check with the simulated camera painted in its
// preview, and "进入直播间" opens the classroom; the course page's
// "SETTINGDIALOG.showSettingDialog" shows the settings dialog, whose version
// request brings the console's offer and "立即升级"; its click starts the
// installed updater, which fetches the signed package over TLS, installs the
// new version and restarts the product through the launcher, while the client
// ends. Pictures of the device check and the dialog are kept in the output.

#include "clientsession.h"
#include "packagesigner.h"
#include "testhttpserver.h"
#include "updatetestpackages.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <signal.h>

#include <memory>

using namespace UpdateTestPackages;

namespace {

const QString kLessonId = QStringLiteral("6001"); // the three-split lesson on TRTC
const QString kOffered = QStringLiteral("10.0.0");
const QString kPackagePath = QStringLiteral("/pkg/Tamso_10.0.0.zip");
constexpr int kStepMs = ClientSession::kStepMs;
constexpr int kUpdateTimeoutMs = 90000;

QRect rectOf(const QJsonObject &object)
{
    return QRect(object.value(QStringLiteral("x")).toInt(), object.value(QStringLiteral("y")).toInt(),
                 object.value(QStringLiteral("width")).toInt(), object.value(QStringLiteral("height")).toInt());
}

// The processes whose program lies under folder.
QList<qint64> processesUnder(const QString &folder)
{
    QList<qint64> found;
    const QString root = QDir(folder).canonicalPath();
    if (root.isEmpty())
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (program.startsWith(root + QLatin1Char('/')))
            found << pid;
    }
    return found;
}

} // namespace

class TestDeviceCheckShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void signIn();
    void deviceCheckShowsTheCameraAndEntersTheClass();
    void settingsDialogUpdatesTheInstalledClient();

private:
    QString outputDir() const { return ClientSession::outputDir(QStringLiteral(TEST_OUTPUT_DIR)); }

    std::unique_ptr<ClientSession> m_session;
    PackageSigner m_signer;
    TestHttpServer m_cdn;
    QTemporaryDir m_private;
    QString m_probeOutput;
    int m_reached = 0;
};

void TestDeviceCheckShown::initTestCase()
{
    QVERIFY(QDir().mkpath(outputDir()));
    QVERIFY(m_private.isValid());
    QVERIFY(m_cdn.listenTls());
    m_probeOutput = m_private.filePath(QStringLiteral("probe.txt"));
    const QString tmp = m_private.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));

    m_session = std::make_unique<ClientSession>();
    // Only a test tree names these: the key of the test's signer in place of the
    // release key, and the package host's CA.
    m_session->setConfigEntries({{QStringLiteral("updatePublicKey"), m_signer.publicKey()},
                                 {QStringLiteral("updateCaFile"), m_cdn.caCertificateFile()}});
    // What the updater and the product it restarts inherit: a temporary folder
    // of their own, the presses a person would make in the updater, and where
    // the new version's program (the probe) records its start.
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TMPDIR"), tmp);
    extra.insert(QStringLiteral("TAMSO_TEST_UPDATE_PRESS"), QStringLiteral("pushButtonUpdateVersion,pushButtonExperience"));
    extra.insert(QStringLiteral("PROBE_OUTPUT"), m_probeOutput);
    QString error;
    QVERIFY2(m_session->start(&error, extra), qPrintable(error));
}

void TestDeviceCheckShown::cleanupTestCase()
{
    const QString tree = m_session ? m_session->treeDir() : QString();
    m_session.reset();
    // Nothing the run started from the tree outlives the test.
    if (!tree.isEmpty() && !eventually([&] { return processesUnder(tree).isEmpty(); }, 10000)) {
        for (const qint64 pid : processesUnder(tree))
            ::kill(pid_t(pid), SIGKILL);
    }
    m_cdn.close();
}

void TestDeviceCheckShown::cleanup()
{
    if (m_session)
        m_session->showLogAfterAFailure();
}

void TestDeviceCheckShown::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    m_reached = 1;
}

void TestDeviceCheckShown::deviceCheckShowsTheCameraAndEntersTheClass()
{
    if (m_reached < 1)
        QSKIP("the sign-in did not reach the course page");
    QString error;
    QVERIFY2(m_session->openLiveClass(kLessonId, &error), qPrintable(error));

    // The engine's camera test draws into the preview label's own window.
    const QString file = outputDir() + QStringLiteral("/device-check.png");
    QRect preview;
    const auto painted = [&] {
        const QJsonObject answer = m_session->hook().grab(QStringLiteral("DeviceDetectionWidget"), file);
        for (const QJsonValue &value : answer.value(QStringLiteral("videos")).toArray()) {
            const QJsonObject video = value.toObject();
            if (video.value(QStringLiteral("objectName")).toString() != QLatin1String("videoLabel"))
                continue;
            preview = rectOf(video);
            return showsTestPicture(QImage(file), preview);
        }
        return false;
    };
    QVERIFY2(eventually(painted, kStepMs), qPrintable(file));
    QVERIFY2(preview.width() >= 260 && preview.height() >= 200, qPrintable(file));
    qInfo().noquote() << "the device check's picture:" << file;

    QVERIFY2(m_session->hook().click(QStringLiteral("DeviceDetectionWidget"), QStringLiteral("pushButtonEnterLive"), &error),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("ThreeSplitScreenWidget"), true, kStepMs, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("DeviceDetectionWidget"), false, kStepMs, &error), qPrintable(error));
    m_reached = 2;
}

void TestDeviceCheckShown::settingsDialogUpdatesTheInstalledClient()
{
    if (m_reached < 1)
        QSKIP("the sign-in did not reach the course page");
    const QByteArray package = PackageBuilder::build(PackageBuilder::Zip, newVersion(kOffered, QStringLiteral(PROBE_PATH)));
    QVERIFY(!package.isEmpty());
    m_cdn.setFileReply(kPackagePath, package);
    m_cdn.setFileReply(kPackagePath + QStringLiteral(".sig"), m_signer.signPackage(package, kOffered));
    const QJsonObject offered = QJsonDocument::fromJson(m_session->fixture().consoleVersion(
        {{QStringLiteral("maxVersion"), kOffered}, {QStringLiteral("downloadUrl"), m_cdn.url(kPackagePath).toString()},
         {QStringLiteral("upgradeMode"), QStringLiteral("forced")},
         {QStringLiteral("upgradeInstruction"), QStringLiteral("课堂 更流畅")}})).object();
    QCOMPARE(offered.value(QStringLiteral("code")).toInt(-1), 0);

    // The course page's "设置" sends the page query that shows the dialog.
    QString error;
    QVERIFY2(m_session->page().attach(QStringLiteral("/page/course.html"), &error), qPrintable(error));
    QVERIFY2(m_session->page().evaluate(QStringLiteral("document.getElementById('settings').click(), true"), &error).toBool(),
             qPrintable(error));
    QVERIFY2(m_session->hook().await(QStringLiteral("SetttingDialog"), true, kStepMs, &error), qPrintable(error));
    // The dialog's own version request brings the offer.
    const auto offers = [&] {
        return m_session->hook()
            .request(QStringLiteral("locate"), {{QStringLiteral("class"), QStringLiteral("SetttingDialog")},
                                                {QStringLiteral("button"), QStringLiteral("pushButtonUpgrade")}})
            .value(QStringLiteral("ok"))
            .toBool();
    };
    QVERIFY2(eventually(offers, kStepMs), "no \"立即升级\" in the settings dialog");
    const QString file = outputDir() + QStringLiteral("/settings-dialog.png");
    QVERIFY(!m_session->hook().grab(QStringLiteral("SetttingDialog"), file).isEmpty());
    qInfo().noquote() << "the settings dialog's picture:" << file;

    QVERIFY2(m_session->hook().click(QStringLiteral("SetttingDialog"), QStringLiteral("pushButtonUpgrade"), &error),
             qPrintable(error));

    // The client ends by itself, so the product the updater restarts finds no running copy.
    QVERIFY2(m_session->waitForExit(kStepMs), "the client still runs after the updater started");
    QVERIFY2(eventually([&] { return QFile::exists(m_probeOutput); }, kUpdateTimeoutMs), "the new version never started");
    const QString newVersion = m_session->treeDir() + QLatin1Char('/') + kOffered;
    QCOMPARE(UpdateTestFiles::probeLines(m_probeOutput),
             QStringList({QDir(newVersion).canonicalPath(), QStringLiteral("finishUpdate")}));
    QVERIFY(fileBytes(m_session->treeDir() + QStringLiteral("/config.ini")).contains("version=" + kOffered.toUtf8() + '\n'));
    // The old version stays until the new one has run.
    QVERIFY(QFileInfo(m_session->versionDir() + QStringLiteral("/Tamsodesk")).isExecutable());
    QCOMPARE(m_cdn.requestCount(kPackagePath), 1);
    QCOMPARE(m_cdn.requestCount(kPackagePath + QStringLiteral(".sig")), 1);
}

QTEST_MAIN(TestDeviceCheckShown)
#include "tst_devicecheckshown.moc"
