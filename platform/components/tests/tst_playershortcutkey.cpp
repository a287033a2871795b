// The player's keys: Space through the play button, Left and Right as seeks
// of ten seconds within the video, Up and Down on the volume slider; the
// volume form's Up and Down from the stored volume.
#include "playershortcutkey.h"

#include "configuremanager.h"
#include "tempappenvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

// A test sets m_playTimeMs and m_lengthMs, sends a key, and reads the outcome from m_seeks, the
// slider's value and the clicks on m_play. init() builds fresh widgets for every data row, so
// nothing a key did in one row reaches the next.
class TestPlayerShortcutKey : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void aHeldSpaceDoesNotPlayAndPauseByTurns();
    void nothingOpenNoSeek();
    void keysStayWithATextInput();
    void volumeForm_data();
    void volumeForm();

private:
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_play = nullptr;
    // Has no parent, unlike the play button, so cleanup() has to delete it.
    QSlider *m_volume = nullptr;
    // The positions asked for, in millionths of the video's length, in the order they came.
    QList<int> m_seeks;
    qint64 m_playTimeMs = 0;
    qint64 m_lengthMs = 0;
};

void TestPlayerShortcutKey::init()
{
    m_window = std::make_unique<QWidget>();
    m_play = new QPushButton(m_window.get());
    // The button can't hold the keyboard focus, so a counted click does not come from its own
    // handling of Space.
    m_play->setFocusPolicy(Qt::NoFocus);
    m_volume = new QSlider(Qt::Vertical);
    m_volume->setRange(0, 100);
    m_volume->setValue(50);
    m_seeks.clear();
    // The two getters read the fields through this when called, so a test may set the time and
    // length after init() has run. The last argument records a seek instead of moving a player.
    new PlayerShortcutKey({[this] { return m_playTimeMs; }, [this] { return m_lengthMs; }}, m_window.get(), m_play,
                          m_volume, [this](int position) { m_seeks << position; });
    m_window->show();
}

void TestPlayerShortcutKey::cleanup()
{
    // Takes the play button with it, as its child. The slider stands alone and goes after it.
    m_window.reset();
    delete m_volume;
}

void TestPlayerShortcutKey::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("playTime");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QList<int>>("seeks");
    QTest::addColumn<int>("volume");
    const QList<int> none;
    QTest::newRow("space plays or pauses") << int(Qt::Key_Space) << 0 << qint64(0) << qint64(100000) << 1 << none << 50;
    // 65000 - 10000 = 55000 ms of 100000 ms, which is 550000 millionths.
    QTest::newRow("left goes ten seconds back") << int(Qt::Key_Left) << 0 << qint64(65000) << qint64(100000) << 0
                                                << QList<int>{550000} << 50;
    QTest::newRow("right goes ten seconds on") << int(Qt::Key_Right) << 0 << qint64(65000) << qint64(100000) << 0
                                               << QList<int>{750000} << 50;
    // 4000 - 10000 would be -6000 ms. The seek is still made, but to 0.
    QTest::newRow("not before the start") << int(Qt::Key_Left) << 0 << qint64(4000) << qint64(100000) << 0
                                          << QList<int>{0} << 50;
    // 95000 + 10000 is past the 100000 ms there are, so the position stops at 1000000, the very
    // end.
    QTest::newRow("not past the end") << int(Qt::Key_Right) << 0 << qint64(95000) << qint64(100000) << 0
                                      << QList<int>{1000000} << 50;
    // 3590000 + 10000 = 3600000 ms, half of two hours. Multiplied by 1000000 before the division
    // this is 3.6e12, far beyond a 32-bit int, so the sum has to be done in 64 bits.
    QTest::newRow("a long video") << int(Qt::Key_Right) << 0 << qint64(3590000) << qint64(7200000) << 0
                                  << QList<int>{500000} << 50;
    // One press is a step of 10 on the slider, which init() sets to 50.
    QTest::newRow("up is louder") << int(Qt::Key_Up) << 0 << qint64(0) << qint64(100000) << 0 << none << 60;
    QTest::newRow("down is softer") << int(Qt::Key_Down) << 0 << qint64(0) << qint64(100000) << 0 << none << 40;
    // Qt marks keys of the numeric pad with KeypadModifier, so a plain check for no modifiers
    // would lose these arrows.
    QTest::newRow("keypad arrows too") << int(Qt::Key_Up) << int(Qt::KeypadModifier) << qint64(0) << qint64(100000)
                                       << 0 << none << 60;
    // The same time and length as in the row that seeks to 750000, so it is Ctrl alone that stops
    // the key.
    QTest::newRow("with ctrl nothing") << int(Qt::Key_Right) << int(Qt::ControlModifier) << qint64(65000)
                                       << qint64(100000) << 0 << none << 50;
    QTest::newRow("other keys nothing") << int(Qt::Key_A) << 0 << qint64(65000) << qint64(100000) << 0 << none << 50;
}

void TestPlayerShortcutKey::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, playTime);
    QFETCH(qint64, length);
    QFETCH(int, clicks);
    QFETCH(QList<int>, seeks);
    QFETCH(int, volume);
    m_playTimeMs = playTime;
    m_lengthMs = length;
    QSignalSpy clicked(m_play, &QPushButton::clicked);
    QTest::keyClick(m_window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicked.count(), clicks);
    // Compares the whole list, so a second seek for one key press fails as well as a wrong
    // position.
    QCOMPARE(m_seeks, seeks);
    QCOMPARE(m_volume->value(), volume);
}

void TestPlayerShortcutKey::aHeldSpaceDoesNotPlayAndPauseByTurns()
{
    QSignalSpy clicked(m_play, &QPushButton::clicked);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The last argument marks the event as an auto-repeat, which is what the system sends while a
    // key is held down.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(m_window.get(), &first);
    QApplication::sendEvent(m_window.get(), &repeated);
    QApplication::sendEvent(m_window.get(), &repeated);
    QCOMPARE(clicked.count(), 1);
    // A play button that cannot be pressed now is not pressed.
    m_play->setEnabled(false);
    // The first event is no auto-repeat, so it is the disabled button that keeps the count at 1.
    QApplication::sendEvent(m_window.get(), &first);
    QCOMPARE(clicked.count(), 1);
}

void TestPlayerShortcutKey::nothingOpenNoSeek()
{
    m_playTimeMs = 5000;
    // With a length of 0 a position would mean a division by zero. The -1 below stands for any
    // length that is not positive: neither may lead to a seek, not even to 0.
    m_lengthMs = 0;
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    m_lengthMs = -1;
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QVERIFY(m_seeks.isEmpty());
}

void TestPlayerShortcutKey::keysStayWithATextInput()
{
    // A time and length at which Left would seek, so an empty m_seeks shows that the field kept
    // the key.
    m_playTimeMs = 65000;
    m_lengthMs = 100000;
    auto *input = new QLineEdit(m_window.get());
    input->setText(QStringLiteral("笔记"));
    QSignalSpy clicked(m_play, &QPushButton::clicked);
    // setText() leaves the cursor at the end, so Left puts it between the two characters and Space
    // goes in there. The text compared below thus proves that both keys reached the field.
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Space);
    QVERIFY(m_seeks.isEmpty());
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(input->text(), QStringLiteral("笔 记"));
}

void TestPlayerShortcutKey::volumeForm_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("given");
    QTest::newRow("up is louder") << 50 << int(Qt::Key_Up) << QList<int>{60};
    QTest::newRow("down is softer") << 50 << int(Qt::Key_Down) << QList<int>{40};
    // 95 + 10 = 105 is cut to kMaxVolume, and the callback is still called. In the same way 5 - 10
    // below gives 0, not -5.
    QTest::newRow("not above the slider's top") << 95 << int(Qt::Key_Up) << QList<int>{PlayerShortcutKey::kMaxVolume};
    QTest::newRow("not below 0") << 5 << int(Qt::Key_Down) << QList<int>{0};
    // This form is given no play button, so Space has nothing to press and no volume is reported.
    QTest::newRow("other keys nothing") << 50 << int(Qt::Key_Space) << QList<int>();
}

void TestPlayerShortcutKey::volumeForm()
{
    QFETCH(int, stored);
    QFETCH(int, key);
    QFETCH(QList<int>, given);
    TempAppEnvironment env;
    QVERIFY(env.isValid());
    // The form gets no slider, so the step starts from this stored value. It has to be set before
    // the key is sent.
    ConfigureManager::Instance().setPlayerSpeakerVolume(stored);
    QWidget window;
    QList<int> volumes;
    new PlayerShortcutKey(&window, [&volumes](int volume) { volumes << volume; });
    window.show();
    QTest::keyClick(&window, Qt::Key(key));
    QCOMPARE(volumes, given);
}

QTEST_MAIN(TestPlayerShortcutKey)
#include "tst_playershortcutkey.moc"
