/*
 * Plays a generated clip into a native X11 window and checks the picture in two ways: through the
 * player's own screenshot and by grabbing the window from the screen. Both rely on counting
 * colours, because the test pattern has many and the bare window is plain black. The window must
 * be exposed before its id is handed to Play.
 */
#include "tempappenvironment.h"
#include "testmedia.h"
#include "vlcplayer.h"

#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

constexpr int kPlayTimeoutMs = 15000;

// Samples every fourth pixel in both directions, so 640 x 480 costs 160 * 120 = 19200 reads. A
// null image gives 0 and a plain area 1.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

// Plays into a real native window (X11 under Xvfb) instead of libvlc's dummy output.
class TestVlcPlayerWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void playsIntoTheWindowAndTakesAScreenShot();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_clip;
};

void TestVlcPlayerWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    // Video goes to the window; only the sound card is missing.
    TestMedia::setLibvlcArguments({QStringLiteral("--aout=dummy"), QStringLiteral("--no-video-title-show"),
                                   QStringLiteral("--quiet")});
    m_clip = m_env->filePath(QStringLiteral("clip.mp4"));
    QString error;
    QVERIFY2(TestMedia::makeClip(m_clip, 3, &error), qPrintable(error));
}

void TestVlcPlayerWindow::cleanupTestCase()
{
    m_env.reset();
}

void TestVlcPlayerWindow::playsIntoTheWindowAndTakesAScreenShot()
{
    QWidget window;
    window.setAttribute(Qt::WA_NativeWindow);
    window.setStyleSheet(QStringLiteral("background: black;"));
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    VLCPlayer player;
    QSignalSpy times(&player, &VLCPlayer::timeChanged);
    QCOMPARE(player.Init(m_clip, true), 0);
    // X11 window ids fit in 32 bits, so narrowing the WId loses nothing on this platform.
    QCOMPARE(player.Play(static_cast<unsigned int>(window.winId())), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty() && times.last().first().toLongLong() >= 1000, kPlayTimeoutMs);
    player.Pause();
    QTRY_COMPARE_WITH_TIMEOUT(player.GetPlayState(), int(VLCPlayer::StatePaused), kPlayTimeoutMs);

    // libvlc's snapshot of the frame, reported once the file is written.
    const QString path = TestMedia::screenShotWithin(player, kPlayTimeoutMs);
    QVERIFY(!path.isEmpty());
    const QImage frame(path);
    QCOMPARE(frame.size(), QSize(TestMedia::FrameWidth, TestMedia::FrameHeight));
    QVERIFY(distinctColours(frame) > 20);

    // What the window shows: the test pattern, not its black background.
    QImage shown;
    // The comma expression grabs the window afresh on each poll and then yields the test result.
    // Its outer parentheses keep the macro from taking the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT((shown = window.screen()->grabWindow(window.winId()).toImage(),
                              distinctColours(shown) > 20),
                             kPlayTimeoutMs);

    player.Stop();
    QVERIFY(!player.IsOpen());
}

QTEST_MAIN(TestVlcPlayerWindow)
#include "tst_vlcplayerwindow.moc"
