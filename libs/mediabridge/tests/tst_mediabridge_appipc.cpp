// The companion-program channel: the names both sides derive, its answers before
// and without a program, and messages exchanged with a real child process over
// local sockets that only this user can open.

#include "appipc.h"
#include "avcallback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtTest>

#include <random>

using mediabridge::AppIpc;

namespace {

// Collects messages that arrive on the channel's reader thread while the test thread polls for
// them, so every access to the members takes the mutex.
class Receiver : public AppIpcCallback
{
public:
    void onRecvMessage(const char *message) override
    {
        QMutexLocker lock(&m_mutex);
        // Makes a copy of the text up to its terminating zero, so nothing here depends on the
        // pointer after the call returns.
        m_messages.append(QByteArray(message));
        m_thread = QThread::currentThread();
    }
    QList<QByteArray> messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    // Compares whole messages, not parts of them. It takes no lock itself: messages() does, and
    // locking the mutex twice in one thread would block for good.
    bool has(const QByteArray &message) const { return messages().contains(message); }
    // The thread of the latest message, or null as long as none has arrived.
    QThread *thread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_thread;
    }

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_messages;
    QThread *m_thread = nullptr;
};

// Joins the pieces without escaping, so `msg` must not contain quotes or backslashes: ping becomes
// {"msg":"ping"}.
QByteArray sendRequest(const QByteArray &msg)
{
    return "{\"msg\":\"" + msg + "\"}";
}

// Where a local socket with a plain name has its file on Unix: in the temporary folder. The tests
// use it to look at the sockets from outside the channel.
QString socketPath(const QString &name)
{
    return QDir::tempPath() + QLatin1Char('/') + name;
}

const QString kCompanion = QStringLiteral(MEDIABRIDGE_COMPANION_PATH);

} // namespace

class TestAppIpc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("part");
        QTest::newRow("a program name") << QStringLiteral("companion.exe") << QStringLiteral("companion.exe");
        QTest::newRow("a path: its file name only") << QStringLiteral("/opt/tools/helper") << QStringLiteral("helper");
        // Only the last path segment counts, so a name cannot lead the socket file out of its
        // folder.
        QTest::newRow("no way out of the folder") << QStringLiteral("../../etc/cron.d") << QStringLiteral("cron.d");
        QTest::newRow("other characters replaced") << QStringLiteral("my app$1") << QStringLiteral("my_app_1");
        // The backslash does not separate folders here. The colon and both backslashes each become
        // an underscore, hence two after the C, while the dot is kept.
        QTest::newRow("a Windows path is one name here")
            << QStringLiteral("C:\\Tools\\app.exe") << QStringLiteral("C__Tools_app.exe");
    }
    void names()
    {
        QFETCH(QString, appName);
        QFETCH(QString, part);
        const int suffix = AppIpc::ChannelSuffix();
        QVERIFY(suffix == 999 || suffix == 1000);
        QCOMPARE(AppIpc::ChannelSuffix(), suffix); // the same every time
        QCOMPARE(AppIpc::ProgramNamePart(appName), part);
        // The names are seen from Mediabridge's side: it writes to "Write..." and reads from
        // "Read...", and the companion does the reverse. With suffix 999, companion.exe gives
        // Writecompanion.exe999.
        QCOMPARE(AppIpc::WriteChannelName(appName), QStringLiteral("Write") + part + QString::number(suffix));
        QCOMPARE(AppIpc::ReadChannelName(appName), QStringLiteral("Read") + part + QString::number(suffix));
    }

    // The C++ standard fixes the output of mt19937 for a given seed, so both processes work out
    // the same suffix without talking to each other. The remainder is 0 or 1, which gives 999 or
    // 1000.
    void suffixFollowsTheSeededEngine()
    {
        std::mt19937 engine(2020);
        QCOMPARE(AppIpc::ChannelSuffix(), 999 + int(engine() % 2));
    }

    void frameIsLengthAndBytes()
    {
        // The length is four bytes, highest first, and does not count itself: 3 and then the bytes
        // of "abc". An empty message is a header alone, and 300 is 0x012c, that is 256 + 44.
        QCOMPARE(AppIpc::Frame("abc").toHex(), QByteArray("00000003616263"));
        QCOMPARE(AppIpc::Frame(QByteArray()).toHex(), QByteArray("00000000"));
        QCOMPARE(AppIpc::Frame(QByteArray(300, 'a')).left(4).toHex(), QByteArray("0000012c"));
    }

    void answersWithoutAProgram_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("result");
        QTest::newRow("no appName: true, nothing opened") << QByteArray("{}") << true;
        QTest::newRow("null request counts as {}") << QByteArray() << true;
        QTest::newRow("empty appName") << QByteArray(R"({"appName":""})") << true;
        QTest::newRow("not JSON") << QByteArray("{appName") << false;
        QTest::newRow("appName not a text") << QByteArray(R"({"appName":7})") << false;
    }
    void answersWithoutAProgram()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, result);
        AppIpc channel;
        QVERIFY(!channel.SendAppIpcMsg(R"({"msg":"early"})")); // before StartApplication
        // True does not mean that a program runs: without an appName there is nothing to start,
        // and the request still counts as fulfilled. IsReading() and SendAppIpcMsg tell the two
        // cases apart.
        QCOMPARE(channel.StartApplication(request.isNull() ? nullptr : request.constData()), result);
        QVERIFY(!channel.IsReading());
        QVERIFY(!channel.SendAppIpcMsg(R"({"msg":"still no sockets"})"));
    }

    void programThatCannotStart()
    {
        const QString missing = QDir::tempPath() + QStringLiteral("/no-such-companion-program");
        {
            // The inner block ends the channel's life before the checks after it; its destruction
            // is what removes the socket files.
            AppIpc channel;
            QVERIFY(!channel.StartApplication(("{\"appName\":\"" + missing + "\"}").toUtf8().constData()));
            // The sockets were opened all the same, for the user's eyes only.
            const QFileInfo socket(socketPath(AppIpc::WriteChannelName(missing)));
            QVERIFY(socket.exists());
            // Keeps only the read and write bits of group and others; the result has to be empty.
            // The owner's bits are not looked at.
            QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        // Nothing is left behind once the channel is gone.
        QVERIFY(!QFileInfo::exists(socketPath(AppIpc::WriteChannelName(missing))));
        QVERIFY(!QFileInfo::exists(socketPath(AppIpc::ReadChannelName(missing))));
    }

    void exchangesMessagesWithAChildProcess()
    {
        // A companion that was not built shows up here at once and not as a timeout further down.
        QVERIFY(QFileInfo(kCompanion).isExecutable());
        // A socket file that a crashed run left behind does not stop the channel.
        QFile stale(socketPath(AppIpc::ReadChannelName(kCompanion)));
        // Leaves an ordinary empty file at the read socket's path. Listening on a name whose file
        // exists fails, so the channel has to clear it away first.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        // Declared outside the block so that it outlives the channel, whose reader thread calls
        // it.
        Receiver receiver;
        {
            AppIpc channel;
            // Set before the start, because the companion sends its greeting as soon as it is
            // connected.
            channel.SetAppIpcCallback(&receiver);
            QVERIFY(channel.StartApplication(("{\"appName\":\"" + kCompanion + "\"}").toUtf8().constData()));
            QVERIFY(channel.IsReading());
            // The greeting ends with the companion's own file name. The limit is longer than the
            // others because the process has to start first.
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has("hello mediabridge_companion"), 20000);
            QVERIFY(receiver.thread() != QThread::currentThread());

            QVERIFY(channel.SendAppIpcMsg(sendRequest("ping")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has("echo:ping"), 10000);
            // An empty message is a message too: it travels as a frame of length 0 and comes back
            // as a bare "echo:".
            QVERIFY(channel.SendAppIpcMsg(sendRequest("")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has("echo:"), 10000);
            QVERIFY(channel.SendAppIpcMsg(sendRequest("题目 7")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has(QByteArray("echo:题目 7")), 10000);

            // A 4096-byte message arrives whole; a longer one is skipped, and the
            // reader goes on with the next.
            QVERIFY(channel.SendAppIpcMsg(sendRequest("big")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has(QByteArray(4096, 'x')), 10000);
            QVERIFY(channel.SendAppIpcMsg(sendRequest("oversize")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has("after oversize"), 10000);
            // Messages arrive in order, so once "after oversize" is there, any part of the 5000
            // bytes of y let through would already be in the list.
            for (const QByteArray &message : receiver.messages())
                QVERIFY(!message.startsWith('y'));

            // The connection is open at this point, so these two fail because of the request
            // itself: broken JSON, then a msg that is not text.
            QVERIFY(!channel.SendAppIpcMsg("{\"msg\":"));
            QVERIFY(!channel.SendAppIpcMsg(R"({"msg":42})"));

            // The companion says goodbye and goes: the reader ends, writes fail.
            QVERIFY(channel.SendAppIpcMsg(sendRequest("quit")));
            QTRY_VERIFY_WITH_TIMEOUT(receiver.has("bye"), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!channel.IsReading(), 10000);
            // A write may still succeed until the broken connection is noticed, so the attempt is
            // repeated until it fails.
            QTRY_VERIFY_WITH_TIMEOUT(!channel.SendAppIpcMsg(sendRequest("anyone?")), 10000);
        }
        QVERIFY(!QFileInfo::exists(socketPath(AppIpc::WriteChannelName(kCompanion))));
        QVERIFY(!QFileInfo::exists(socketPath(AppIpc::ReadChannelName(kCompanion))));
    }
};

QTEST_GUILESS_MAIN(TestAppIpc)
#include "tst_mediabridge_appipc.moc"
