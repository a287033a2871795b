#include "singleinstanceguard.h"
#include "tempappenvironment.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_version = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

    void secondStartOfTheSameVersionIsRefused()
    {
        SingleInstanceGuard first(m_version);
        QCOMPARE(first.claim(), SingleInstanceGuard::Claim::Claimed);
        SingleInstanceGuard second(m_version);
        QCOMPARE(second.claim(), SingleInstanceGuard::Claim::AlreadyRunning);
        QCOMPARE(first.key(), QStringLiteral("TamsoVantorStudents_") + m_version);
    }

    void anotherVersionIsNotBlocked()
    {
        SingleInstanceGuard first(m_version);
        QCOMPARE(first.claim(), SingleInstanceGuard::Claim::Claimed);
        SingleInstanceGuard other(m_version + QStringLiteral(".1"));
        QCOMPARE(other.claim(), SingleInstanceGuard::Claim::Claimed);
    }

    void startAfterTheFirstEndedPasses()
    {
        {
            SingleInstanceGuard first(m_version);
            QCOMPARE(first.claim(), SingleInstanceGuard::Claim::Claimed);
        }
        SingleInstanceGuard next(m_version);
        QCOMPARE(next.claim(), SingleInstanceGuard::Claim::Claimed);
    }

    void runningProcessBlocksAndKilledOneDoesNot()
    {
        QProcess holder;
        holder.start(QStringLiteral(HOLDER_PATH), {m_version});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("claimed"));

        {
            SingleInstanceGuard second(m_version);
            QCOMPARE(second.claim(), SingleInstanceGuard::Claim::AlreadyRunning);
        }

        holder.kill(); // no clean-up runs: the segment stays behind
        QVERIFY(holder.waitForFinished(10000));

        SingleInstanceGuard next(m_version);
        QCOMPARE(next.claim(), SingleInstanceGuard::Claim::Claimed);
    }

    void versionComesFromConfigIni()
    {
        TempAppEnvironment env;
        QVERIFY(env.writeFile(QStringLiteral("config/config.ini"), "[AppInfo]\nversion=8.0.1\n"));
        QCOMPARE(SingleInstanceGuard::readInstalledVersion(), QStringLiteral("8.0.1"));
        QCOMPARE(SingleInstanceGuard::readInstalledVersion(env.filePath(QStringLiteral("missing.ini"))), QString());
    }

private:
    QString m_version;
};

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_singleinstanceguard.moc"
