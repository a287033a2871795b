/*
 * Compares DeviceInfo with independent readings of the same facts: DiDUtil for the id, QSysInfo
 * and the primary screen for the platform, and the vendor file under /sys where it can be opened.
 * The slots share no members and meet in the DeviceInfo singleton, so a test that changes what it
 * reports does so through a scoped object, which must be gone before the machine is compared
 * again. The resolution comes from QScreen, so the test needs a GUI application.
 */
#include "deviceinfo.h"
#include "didutil.h"
#include "scopeddevicefacts.h"
#include "tempappenvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QtTest>

class TestDeviceInfo : public QObject
{
    Q_OBJECT
private slots:
    void deviceIdIsStableAndOpaque();
    void deviceFactsAreThisMachine();
    void appInfoReadsInstalledVersion();
    void factsComeFromTheInstalledSource();
};

void TestDeviceInfo::deviceIdIsStableAndOpaque()
{
    const QString did = DiDUtil::createDid();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(did).hasMatch());
    QCOMPARE(DiDUtil::createDid(), did);
    QCOMPARE(DeviceInfo::Instance().getDeviceValue("did"), did);
    // The id must not carry the machine id in clear text. Where the file cannot be opened, this
    // part is skipped.
    QFile machineId("/etc/machine-id");
    if (machineId.open(QIODevice::ReadOnly))
        QVERIFY(!did.contains(QString::fromLatin1(machineId.readAll().trimmed())));
}

void TestDeviceInfo::deviceFactsAreThisMachine()
{
    const QJsonObject info = DeviceInfo::Instance().getDeviceInfo();
    for (const char *key : {"did", "manufacturer", "model", "resolution", "os"})
        QVERIFY2(info.contains(key), key);
    QCOMPARE(info.value("os").toString(), QSysInfo::prettyProductName());
    QVERIFY(!info.value("manufacturer").toString().isEmpty());
    QFile vendor("/sys/class/dmi/id/sys_vendor");
    if (vendor.open(QIODevice::ReadOnly))
        QCOMPARE(info.value("manufacturer").toString(), QString::fromUtf8(vendor.readAll()).trimmed());
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // QScreen gives its size in device-independent pixels; the ratio turns it into physical ones,
    // so 1536x864 at 1.25 becomes 1920x1080.
    const QSize size = screen->size() * screen->devicePixelRatio();
    QCOMPARE(info.value("resolution").toString(), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    QCOMPARE(DeviceInfo::Instance().getDeviceValue("os"), QSysInfo::prettyProductName());
    QVERIFY(DeviceInfo::Instance().getDeviceValue("no such key").isEmpty());
}

void TestDeviceInfo::appInfoReadsInstalledVersion()
{
    TempAppEnvironment env;
    QDir().mkpath(env.appDir() + "/config");
    // The unnamed QSettings is destroyed at the end of the statement, which writes the file out
    // before getAppValue reads it.
    QSettings(env.appDir() + "/config/config.ini", QSettings::IniFormat).setValue("AppInfo/version", "5.6.7");
    QCOMPARE(DeviceInfo::Instance().getAppValue("version"), QStringLiteral("5.6.7"));
    const QJsonObject app = DeviceInfo::Instance().getAppInfo();
    QCOMPARE(app.value("version").toString(), QStringLiteral("5.6.7"));
    QCOMPARE(app.value("appDir").toString(), env.appDir());
}

void TestDeviceInfo::factsComeFromTheInstalledSource()
{
    const QJsonObject machine = DeviceInfo::Instance().getDeviceInfo();
    {
        // An empty model and an absent manufacturer both read back as an empty string, while the
        // number 1080 comes back as text.
        const QJsonObject facts{{"did", "d-7"}, {"model", ""}, {"resolution", 1080}};
        ScopedDeviceFacts given(facts);
        QCOMPARE(DeviceInfo::Instance().getDeviceInfo(), facts);
        QCOMPARE(DeviceInfo::Instance().getDeviceValue("did"), QStringLiteral("d-7"));
        QCOMPARE(DeviceInfo::Instance().getDeviceValue("model"), QString());
        QCOMPARE(DeviceInfo::Instance().getDeviceValue("manufacturer"), QString());
        QCOMPARE(DeviceInfo::Instance().getDeviceValue("resolution"), QStringLiteral("1080"));
    }
    // The machine again once the test's source is gone.
    QCOMPARE(DeviceInfo::Instance().getDeviceInfo(), machine);
    QCOMPARE(DeviceInfo::Instance().getDeviceValue("did"), DiDUtil::createDid());
}

QTEST_MAIN(TestDeviceInfo)
#include "tst_deviceinfo.moc"
