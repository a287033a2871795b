/*
 * Checks that one user can have one running client per version, and that the claim ends with its
 * holder. The tests make two guards in one process, or start the program at HOLDER_PATH as a
 * second process where a real crash or another user matters. In both cases the first claim has to
 * be in place before the next is tried, and a guard keeps its claim as long as the object lives.
 * init() gives each test a version of its own, so a mark left by a killed holder cannot block a
 * later test.
 */
#include "otheruser.h"
#include "singleinstanceguard.h"
#include "tempappenvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <unistd.h>

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. Twelve hex digits of a random
    // id follow the prefix.
    void init() { m_version = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

    void secondStartOfTheSameVersionIsRefused()
    {
        SingleInstanceGuard first(m_version);
        QCOMPARE(first.claim(), SingleInstanceGuard::Claim::Claimed);
        SingleInstanceGuard second(m_version);
        QCOMPARE(second.claim(), SingleInstanceGuard::Claim::AlreadyRunning);
        // The user id is part of the key: user 1000 with version 8.0.1 gets
        // TamsoVantorStudents_8.0.1_1000.
        QCOMPARE(first.key(), QStringLiteral("TamsoVantorStudents_%1_%2").arg(m_version).arg(::getuid()));
    }

    void anotherVersionIsNotBlocked()
    {
        SingleInstanceGuard first(m_version);
        QCOMPARE(first.claim(), SingleInstanceGuard::Claim::Claimed);
        // The first version is a prefix of this one, so a guard that compared only the beginning
        // would refuse it.
        SingleInstanceGuard other(m_version + QStringLiteral(".1"));
        QCOMPARE(other.claim(), SingleInstanceGuard::Claim::Claimed);
    }

    void startAfterTheFirstEndedPasses()
    {
        {
            // The inner block ends the guard's life, and with it the claim, before the next start.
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
        // The holder prints after its claim. Without this wait the second guard could claim first.
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("claimed"));

        {
            SingleInstanceGuard second(m_version);
            QCOMPARE(second.claim(), SingleInstanceGuard::Claim::AlreadyRunning);
        }

        holder.kill(); // no clean-up runs: its mark stays behind
        QVERIFY(holder.waitForFinished(10000));

        SingleInstanceGuard next(m_version);
        QCOMPARE(next.claim(), SingleInstanceGuard::Claim::Claimed);
    }

    void anotherUsersClientDoesNotBlockThisOne_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::newRow("the other user started first") << true;
        QTest::newRow("this user started first") << false;
    }
    void anotherUsersClientDoesNotBlockThisOne()
    {
        QFETCH(bool, otherFirst);
        if (!OtherUser::available())
            QSKIP("starting a program as another user needs root and setpriv");
        // Both users' marks are in one temporary folder, as in /tmp.
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const OtherUser other(shared.path());

        SingleInstanceGuard mine(m_version);
        if (!otherFirst)
            QCOMPARE(mine.claim(), SingleInstanceGuard::Claim::Claimed);
        QProcess holder;
        other.start(holder, QStringLiteral(HOLDER_PATH), {m_version});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("claimed"));
        if (otherFirst)
            QCOMPARE(mine.claim(), SingleInstanceGuard::Claim::Claimed);
        // Each user's own second start is still refused.
        SingleInstanceGuard again(m_version);
        QCOMPARE(again.claim(), SingleInstanceGuard::Claim::AlreadyRunning);
        QProcess otherAgain;
        other.start(otherAgain, QStringLiteral(HOLDER_PATH), {m_version});
        // A refused holder ends by itself, while one that has claimed runs until it is killed.
        QVERIFY(otherAgain.waitForFinished(10000));
        QCOMPARE(otherAgain.readAllStandardOutput().trimmed(), QByteArray("refused"));

        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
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
