// Sounds are asked of a sound server only when one answers: without one, the
// probe answers no at once, asks again at most once a minute and says so in
// one log line, instead of Qt's sound backend warning every few seconds.

#include "logcapture.h"
#include "soundserverprobe.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Counts matching lines of every severity, since lines() is called without a message type.
int count(const LogCapture &log, const char *text)
{
    return log.lines().filter(QString::fromUtf8(text)).size();
}
} // namespace

class TestSoundServerProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty pulseServer means that the variable is unset; an empty runtimeDir leaves the
    // current one alone. A set PULSE_SERVER wins over the runtime folder, and a network address
    // has no local socket, hence the empty path.
    void theServersAddress_data()
    {
        QTest::addColumn<QByteArray>("pulseServer");
        QTest::addColumn<QByteArray>("runtimeDir");
        QTest::addColumn<QString>("path");
        QTest::newRow("runtime folder") << QByteArray() << QByteArray("/run/user/7") << QStringLiteral("/run/user/7/pulse/native");
        QTest::newRow("unix address") << QByteArray("unix:/tmp/sound") << QByteArray("/run/user/7") << QStringLiteral("/tmp/sound");
        QTest::newRow("bare path") << QByteArray("/tmp/sound") << QByteArray() << QStringLiteral("/tmp/sound");
        QTest::newRow("network server") << QByteArray("tcp:soundhost:4713") << QByteArray() << QString();
    }

    void theServersAddress()
    {
        QFETCH(QByteArray, pulseServer);
        QFETCH(QByteArray, runtimeDir);
        QFETCH(QString, path);
        // Saved here and put back before the comparison, because a failing QCOMPARE leaves the
        // function at once.
        const QByteArray oldServer = qgetenv("PULSE_SERVER"), oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        pulseServer.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", pulseServer);
        if (!runtimeDir.isEmpty())
            qputenv("XDG_RUNTIME_DIR", runtimeDir);
        const QString found = SoundServerProbe::localSocketPath();
        oldServer.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", oldServer);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        QCOMPARE(found, path);
    }

    void withoutAServerItAsksOnceAMinuteAndWarnsOnce()
    {
        LogCapture log;
        SoundServerProbe probe;
        int asked = 0;
        bool answers = false;
        // The connector stands in for the real connection attempt. It captures by reference, so
        // the test can count the attempts and change the answer later on.
        probe.setConnector([&](const QString &) { ++asked; return answers; });
        for (int i = 0; i < 50; ++i)
            QVERIFY(!probe.available()); // a class's sounds, in quick turn
        // The first call asks; the other 49 get the remembered no.
        QCOMPARE(asked, 1);
        QCOMPARE(count(log, "no sound server"), 1);

        // An age of exactly kRecheckMs is already due. The probe asks a second time, but an
        // unchanged no adds no log line.
        probe.pretendLastCheckAgoMs(SoundServerProbe::kRecheckMs);
        QVERIFY(!probe.available());
        QCOMPARE(asked, 2);
        QCOMPARE(count(log, "no sound server"), 1);

        answers = true;
        probe.pretendLastCheckAgoMs(SoundServerProbe::kRecheckMs);
        // The due check finds the server and logs the change. The second call uses the remembered
        // yes, so the total stays at 3.
        QVERIFY(probe.available());
        QVERIFY(probe.available());
        QCOMPARE(asked, 3);
        QCOMPARE(count(log, "answers again"), 1);
    }

    void aListeningSocketAnswers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("native"));
        const QByteArray oldServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(path));
        {
            // A probe of its own, because it remembers its no: asked again after the server
            // starts, it would repeat that answer until the next check was due.
            SoundServerProbe missing;
            QVERIFY(!missing.available());
        }
        QLocalServer server;
        // The system queues the connection on a listening socket, so the probe gets its yes
        // although no event loop runs here.
        QVERIFY(server.listen(path));
        SoundServerProbe probe;
        QVERIFY(probe.available());
        oldServer.isEmpty() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", oldServer);
    }
};

QTEST_GUILESS_MAIN(TestSoundServerProbe)
#include "tst_soundserverprobe.moc"
