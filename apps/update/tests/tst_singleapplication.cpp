// One updater per user: a second start of the same user hands its message to
// the first, while another user's updater on the same machine neither blocks
// this user's nor receives its messages.

#include "otheruser.h"
#include "singleapplication.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using updater::SingleApplication;

namespace {

// Starts the holder program as real processes and follows them by the lines they print: "first",
// "running" or a message received. Each test gets a new shared folder as the holders' TMPDIR, away
// from the user's real one. A test waits for "first" before it starts the next holder, since
// otherwise either of them could become the first instance.
const int kWaitMs = 10000;
// Both users' holders get this same argument, so only the user can tell their instances apart.
const QString kServer = QStringLiteral("Tamso学生端");

QByteArray nextLine(QProcess &process)
{
    // Two lines can arrive in one read. The second is then buffered already, and waiting for new
    // data would run into the timeout. An empty result means that nothing came in time.
    if (!process.canReadLine() && !process.waitForReadyRead(kWaitMs))
        return QByteArray();
    return process.readLine().trimmed();
}

} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_shared = std::make_unique<QTemporaryDir>();
        QVERIFY(m_shared->isValid());
    }
    void cleanup()
    {
        // What a killed holder left behind goes with the folder.
        m_other.reset();
        m_shared.reset();
    }

    void namesCarryTheUser()
    {
        // For the user id 1000 the name is "update_1000".
        QCOMPARE(SingleApplication::forThisUser(QStringLiteral("update")),
                 QStringLiteral("update_%1").arg(::getuid()));
    }

    void secondStartHandsItsMessageToTheFirst()
    {
        QProcess first;
        start(first);
        QCOMPARE(nextLine(first), QByteArray("first"));
        QProcess second;
        start(second);
        // Has to be read while the process runs: QProcess reports 0 once it has ended.
        const qint64 secondPid = second.processId();
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("running"));
        // The holder exits with 0 only if sendMessage reported success.
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(nextLine(first), QByteArray("message: hello from ") + QByteArray::number(secondPid));
        // The first holder sits in its event loop and does not end by itself.
        first.kill();
        QVERIFY(first.waitForFinished(kWaitMs));
    }

    void anotherUsersUpdaterDoesNotBlockThisOne_data()
    {
        QTest::addColumn<bool>("otherFirst");
        QTest::newRow("the other user started first") << true;
        QTest::newRow("this user started first") << false;
    }
    void anotherUsersUpdaterDoesNotBlockThisOne()
    {
        QFETCH(bool, otherFirst);
        if (!OtherUser::available())
            QSKIP("starting a program as another user needs root and setpriv");
        m_other = std::make_unique<OtherUser>(m_shared->path());

        QProcess mine;
        QProcess theirs;
        // Both orders are tried, because a clash may show only in the instance that starts later.
        if (otherFirst) {
            m_other->start(theirs, QStringLiteral(HOLDER_PATH), {kServer});
            QCOMPARE(nextLine(theirs), QByteArray("first"));
        }
        start(mine);
        QCOMPARE(nextLine(mine), QByteArray("first"));
        if (!otherFirst) {
            m_other->start(theirs, QStringLiteral(HOLDER_PATH), {kServer});
            QCOMPARE(nextLine(theirs), QByteArray("first"));
        }

        // A second start of this user reaches this user's updater only.
        QProcess second;
        start(second);
        const qint64 secondPid = second.processId();
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("running"));
        QCOMPARE(nextLine(mine), QByteArray("message: hello from ") + QByteArray::number(secondPid));

        mine.kill();
        theirs.kill();
        QVERIFY(mine.waitForFinished(kWaitMs));
        QVERIFY(theirs.waitForFinished(kWaitMs));
        // Read after the process has ended, so this is all it printed after "first": no message
        // went astray to the other user.
        QCOMPARE(theirs.readAllStandardOutput(), QByteArray());
    }

private:
    // A QVERIFY that fails in here leaves only this helper; the test goes on, but is marked as
    // failed.
    void start(QProcess &process)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_shared->path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(HOLDER_PATH), {kServer});
        QVERIFY(process.waitForStarted());
    }

    // Declared before m_other, which is built on this folder's path and so is destroyed first.
    std::unique_ptr<QTemporaryDir> m_shared;
    std::unique_ptr<OtherUser> m_other;
};

QTEST_GUILESS_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
