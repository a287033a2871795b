// The machine facts come from this machine: checked against what the system
// reports by other roads.

#include "systemfacts.h"

#include <QFile>
#include <QSysInfo>
#include <QtTest>

#include <unistd.h>

class TestSystemFacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionValues()
    {
        const SystemFacts::WindowsVersion version = SystemFacts::windowsVersion();
        // Qt reads the same os-release file.
        QCOMPARE(version.productName, QSysInfo::prettyProductName());
        QCOMPARE(version.releaseId, QSysInfo::productVersion());
        // The kernel release: "6.1.0-18-amd64" gives 6.1.0 and 18.
        const QString kernel = QSysInfo::kernelVersion();
        // A prefix check, because the kernel release can go on after the build number with a
        // revision and a flavour.
        QVERIFY2(kernel.startsWith(version.currentBuildNumber), qPrintable(kernel));
        QVERIFY(!version.currentBuildNumber.isEmpty());
        // With "6.1.0-18-amd64" the build number has 5 characters, so mid(6) skips the dash and
        // leaves "18-amd64"; the part before the next dash is 18. A release that ends with the
        // build number has no revision to compare.
        if (version.currentBuildNumber != kernel)
            QCOMPARE(kernel.mid(version.currentBuildNumber.size() + 1).section('-', 0, 0).toUInt(), version.ubr);
    }

    void processor()
    {
        QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
        QVERIFY(cpuinfo.open(QIODevice::ReadOnly));
        // Some architectures list no "model name" in this file, and there the function is expected
        // to return no value rather than an empty name.
        const bool named = cpuinfo.readAll().contains("model name");
        const auto name = SystemFacts::processorName();
        QCOMPARE(name.has_value(), named);
        if (name)
            QVERIFY(!name->isEmpty());
    }

    void memory()
    {
        const auto memory = SystemFacts::memory();
        QVERIFY(memory);
        // Both factors are widened before multiplying, since the product can exceed a 32-bit long.
        const quint64 physical = quint64(sysconf(_SC_PHYS_PAGES)) * quint64(sysconf(_SC_PAGESIZE));
        QVERIFY(memory->totalBytes > 0);
        QVERIFY(memory->availableBytes <= memory->totalBytes);
        // The kernel reports the same total in kilobytes.
        QVERIFY(qAbs(qint64(memory->totalBytes) - qint64(physical)) < 1024 * 1024);
    }

    void upTime()
    {
        QFile uptime(QStringLiteral("/proc/uptime"));
        QVERIFY(uptime.open(QIODevice::ReadOnly));
        // The first number is the seconds since boot, with decimals: 5025.37 is compared as
        // 5025370 milliseconds. The two readings are taken at different moments, so they may lie
        // up to two seconds apart.
        const double seconds = uptime.readAll().split(' ').first().toDouble();
        const quint64 ticks = SystemFacts::tickCount64();
        QVERIFY2(qAbs(double(ticks) - seconds * 1000) < 2000, qPrintable(QString::number(ticks)));
    }
};

QTEST_GUILESS_MAIN(TestSystemFacts)
#include "tst_systemfacts.moc"
