// The gold award: text, sound, close seconds and button per kind, its
// countdown, setCloseTime, and no timer left once it has closed.
#include "goldawardwidget.h"

#include "managerwindow.h"
#include "popuptiming.h"
#include "soundplayer.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Searches by type alone and returns the first label found below the widget, so a second label in
// the award could change which one the tests read.
QLabel *awardLabel(GoldAwardWidget *widget)
{
    return widget->findChild<QLabel *>();
}

// Null for the kinds that have no button; perKind uses exactly that to check whether a button
// exists.
QPushButton *closeButton(GoldAwardWidget *widget)
{
    return widget->findChild<QPushButton *>();
}

// Looked up by object name, so renaming the timer in the widget breaks the tests here and not the
// compiler.
QTimer *countdownTimer(GoldAwardWidget *widget)
{
    return widget->findChild<QTimer *>(QStringLiteral("countdownTimer"));
}

// One countdown second, delivered now.
void countdownStep(GoldAwardWidget *widget)
{
    // Emits the timer's signal by name, which runs the connected slot at once; the timer itself is
    // not restarted or stopped by it. With no such timer invokeMethod gets a null object, returns
    // false and fails the check.
    QVERIFY(QMetaObject::invokeMethod(countdownTimer(widget), "timeout"));
}

// Counts timers registered for this very object and not for its children. A QTimer registers under
// itself, so the award's countdown never adds to the widget's own count and has to be asked about
// separately.
int timersOf(QObject *object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(object).size();
}

// Runs the markup through a document, so the tests compare the words shown without the tags around
// them.
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

} // namespace

class TestGoldAwardWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void perKind_data();
    void perKind();
    void labelAndButtonPlaces();
    void rightAnswerButtonCountsDown();
    void setCloseTimeChangesTheRunningCountdown_data();
    void setCloseTimeChangesTheRunningCountdown();
    void noTimerLeftAfterItClosed_data();
    void noTimerLeftAfterItClosed();
    void closesItselfOnItsTimers();
    void destroyingFreesTheCountdownTimer();
    void paintsTheDarkenedScreen();

private:
    // Registered as the main window for the whole run; labelAndButtonPlaces takes the expected
    // screen size from it. It is a member, so cleanupTestCase clears the registry's pointer before
    // it is destroyed.
    QMainWindow m_mainWindow;
};

void TestGoldAwardWidget::initTestCase()
{
    // Silences the output only: playRequested is still emitted, which perKind counts.
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    ManagerWindow::Instance().setMainWindow(&m_mainWindow);
}

void TestGoldAwardWidget::cleanupTestCase()
{
    ManagerWindow::Instance().setMainWindow(nullptr);
}

void TestGoldAwardWidget::cleanup()
{
    // closesItselfOnItsTimers shortens the shared intervals. Without this they would carry over to
    // whatever runs next, and perKind expects 100 ms and 1000 ms.
    PopupTiming::restoreIntervals();
}

void TestGoldAwardWidget::perKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sound");
    // The countdown step at which the award goes away; it is still visible after each step before
    // that one.
    QTest::addColumn<int>("closingStep");
    QTest::addColumn<QString>("buttonText");

    QTest::newRow("sign-in") << 0 << 20 << "签到成功，奖励+20金币" << "gold.wav" << 3 << QString();
    QTest::newRow("evaluation") << 1 << 5 << "评价成功，奖励+5金币" << "gold.wav" << 3 << QString();
    // The button already reads 5s before the first step, and that step writes 5s again. Five steps
    // show 5 down to 1, and the sixth closes.
    QTest::newRow("right answer") << 2 << 15 << "答对啦，奖励 +15金币" << "answerCorrect.wav" << 6 << "关闭(5s)";
    QTest::newRow("plain reward") << 3 << 100 << "奖励+100金币" << "gold.wav" << 3 << QString();
    // The plus sign belongs to the text and not to the number, so a negative amount reads "+-3".
    QTest::newRow("no coins written as given") << 0 << -3 << "签到成功，奖励+-3金币" << "gold.wav" << 3 << QString();
    // A kind outside the known ones still plays the plain sound and closes at the third step, just
    // with no text.
    QTest::newRow("unknown kind") << 9 << 1 << "" << "gold.wav" << 3 << QString();
}

void TestGoldAwardWidget::perKind()
{
    QFETCH(int, type);
    QFETCH(int, coins);
    QFETCH(QString, text);
    QFETCH(QString, sound);
    QFETCH(int, closingStep);
    QFETCH(QString, buttonText);

    // Set up before the award is built, so a sound asked for in the constructor is counted as well
    // as one asked for on show.
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    GoldAwardWidget widget(nullptr, GoldAwardWidget::Type(type), coins);
    widget.show();

    QCOMPARE(plainText(awardLabel(&widget)->text()), text);
    if (!text.isEmpty()) {
        QVERIFY(awardLabel(&widget)->text().startsWith("<html><head/><body><p align=\"center\"><span style=\" font-size:18pt; color:#ffffff;\">"));
        QVERIFY(awardLabel(&widget)->text().contains("<span style=\"font-size:18pt; color:#FFFFD800;\">+"));
    }
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(sounds.first().first().toString(), QCoreApplication::applicationDirPath() + "/resources/musics/" + sound);
    QCOMPARE(bool(closeButton(&widget)), !buttonText.isEmpty());
    if (closeButton(&widget))
        QCOMPARE(closeButton(&widget)->text(), buttonText);

    // Running from construction: the animation every 100 ms, the countdown every second.
    QVERIFY(widget.property("timerId").isValid());
    // One timer, the animation's. The countdown is registered under its own QTimer object and is
    // checked below.
    QCOMPARE(timersOf(&widget), 1);
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&widget).first().interval, 100);
    QVERIFY(countdownTimer(&widget)->isActive());
    QCOMPARE(countdownTimer(&widget)->interval(), 1000);
    QCOMPARE(countdownTimer(&widget)->timerType(), Qt::PreciseTimer);

    // The steps are delivered by hand and no event loop runs in between, so real one-second
    // timeouts cannot add steps of their own and the count is exact.
    for (int step = 1; step < closingStep; ++step) {
        countdownStep(&widget);
        QVERIFY2(widget.isVisible(), qPrintable(QString::number(step)));
    }
    countdownStep(&widget);
    QVERIFY(!widget.isVisible());
}

void TestGoldAwardWidget::labelAndButtonPlaces()
{
    const QRect screen = m_mainWindow.screen()->geometry();
    GoldAwardWidget widget(nullptr, GoldAwardWidget::RightAnswer, 15);
    QCOMPARE(widget.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(widget.size(), screen.size());
    QCOMPARE(widget.objectName(), QStringLiteral("GoldAwardWidget"));

    QLabel *label = awardLabel(&widget);
    QCOMPARE(label->width(), screen.width());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->styleSheet(), QStringLiteral("background-color:transparent"));
    // The offset is cut to whole pixels: on a screen 1080 high, (1080 + 135) * 0.5 + 50 is 657.5,
    // so the label starts at 657.
    QCOMPARE(label->pos(), QPoint(0, int((screen.height() + 135) * 0.5 + 50)));

    QPushButton *button = closeButton(&widget);
    QCOMPARE(button->size(), QSize(154, 50));
    // Centred for a width of 154 and set 50 px below the label: on a screen 1920 wide the left
    // edge is (1920 - 154) * 0.5 = 883.
    QCOMPARE(button->pos(), QPoint(int((screen.width() - 154) * 0.5), label->y() + label->height() + 50));
    QVERIFY(button->styleSheet().startsWith("QPushButton{background-color: #0082F5;font:25px;"));
}

void TestGoldAwardWidget::rightAnswerButtonCountsDown()
{
    GoldAwardWidget widget(nullptr, GoldAwardWidget::RightAnswer, 15);
    widget.show();
    const QStringList texts{"关闭(5s)", "关闭(4s)", "关闭(3s)", "关闭(2s)", "关闭(1s)"};
    for (const QString &text : texts) {
        countdownStep(&widget);
        QCOMPARE(closeButton(&widget)->text(), text);
        QVERIFY(widget.isVisible());
    }
    countdownStep(&widget);
    QVERIFY(!widget.isVisible());
}

void TestGoldAwardWidget::setCloseTimeChangesTheRunningCountdown_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("stepsFirst");
    QTest::addColumn<int>("closeTime");
    QTest::addColumn<int>("closingStep");  // counted after setCloseTime
    QTest::newRow("0 closes at the next step") << 0 << 1 << 0 << 1;
    // A negative time acts like 0; it neither keeps the award open nor needs several steps to run
    // out.
    QTest::newRow("negative closes at the next step") << 2 << 2 << -4 << 1;
    // Steps already taken do not count against the new time. A value n leaves the award visible
    // for n more steps and closes it at step n + 1, here the fifth.
    QTest::newRow("longer sign-in") << 0 << 1 << 4 << 5;
    QTest::newRow("shorter right answer") << 2 << 0 << 1 << 2;
}

void TestGoldAwardWidget::setCloseTimeChangesTheRunningCountdown()
{
    QFETCH(int, type);
    QFETCH(int, stepsFirst);
    QFETCH(int, closeTime);
    QFETCH(int, closingStep);
    GoldAwardWidget widget(nullptr, GoldAwardWidget::Type(type), 1);
    widget.show();
    for (int i = 0; i < stepsFirst; ++i)
        countdownStep(&widget);
    widget.setCloseTime(closeTime);
    for (int step = 1; step < closingStep; ++step) {
        countdownStep(&widget);
        QVERIFY(widget.isVisible());
    }
    countdownStep(&widget);
    QVERIFY(!widget.isVisible());
}

void TestGoldAwardWidget::noTimerLeftAfterItClosed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its countdown") << "countdown";
    QTest::newRow("its button") << "button";
    QTest::newRow("closed by the window") << "close";
    // The timers run from construction, so closing must stop them even when the window never
    // appeared.
    QTest::newRow("closed before it was shown") << "unshown";
}

void TestGoldAwardWidget::noTimerLeftAfterItClosed()
{
    QFETCH(QString, how);
    GoldAwardWidget widget(nullptr, GoldAwardWidget::RightAnswer, 15);
    if (how != QLatin1String("unshown"))
        widget.show();
    QCOMPARE(timersOf(&widget), 1);

    if (how == QLatin1String("countdown")) {
        // Six steps are what a right answer needs, see its row in perKind_data.
        for (int i = 0; i < 6; ++i)
            countdownStep(&widget);
    } else if (how == QLatin1String("button")) {
        // One step first, so the button is pressed while the countdown is under way.
        countdownStep(&widget);
        closeButton(&widget)->click();
    } else {
        widget.close();
    }
    QVERIFY(!widget.isVisible());
    // Three separate checks, because the two timers are independent: the widget's own animation
    // timer is gone, the QTimer is inactive, and nothing is left registered under the QTimer
    // either.
    QCOMPARE(timersOf(&widget), 0);
    QVERIFY(!countdownTimer(&widget)->isActive());
    QCOMPARE(timersOf(countdownTimer(&widget)), 0);
}

void TestGoldAwardWidget::closesItselfOnItsTimers()
{
    // Both intervals must be set before the award is built, because its constructor starts the
    // timers with them. At 10 ms a step the wait below lasts a fraction of a second.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 10);
    PopupTiming::setIntervalMs(PopupTiming::Interval::GoldAwardAnimation, 5);
    GoldAwardWidget widget(nullptr, GoldAwardWidget::SignIn, 20);
    widget.show();
    QTRY_VERIFY(!widget.isVisible());
    QCOMPARE(timersOf(&widget), 0);
    QVERIFY(!countdownTimer(&widget)->isActive());
}

void TestGoldAwardWidget::destroyingFreesTheCountdownTimer()
{
    // A QPointer turns null when its object is destroyed. The inner scope ends the award's life,
    // so a timer that outlived it would still be seen here.
    QPointer<QTimer> running;
    {
        GoldAwardWidget widget(nullptr, GoldAwardWidget::Evaluation, 3);
        running = countdownTimer(&widget);
        QVERIFY(running->isActive());
    }
    QVERIFY(running.isNull());

    QPointer<QTimer> finished;
    {
        GoldAwardWidget widget(nullptr, GoldAwardWidget::Evaluation, 3);
        finished = countdownTimer(&widget);
        // Closing stops the timer but leaves the object in place until the award itself is
        // destroyed; this covers that second path.
        widget.close();
    }
    QVERIFY(finished.isNull());
}

void TestGoldAwardWidget::paintsTheDarkenedScreen()
{
    GoldAwardWidget widget(nullptr, GoldAwardWidget::SignIn, 20);
    // The growing coin, then the turning light behind it: every tick repaints.
    for (int i = 0; i < 8; ++i) {
        // The event carries the id kept in the "timerId" property, so the widget takes it for its
        // own animation tick. Sending it directly gives eight ticks without waiting 800 ms.
        QTimerEvent event(widget.property("timerId").toInt());
        QCoreApplication::sendEvent(&widget, &event);
    }
    const QImage picture = widget.grab().toImage();
    const QColor corner = picture.pixelColor(2, 2);
    // 102 of 255 is an alpha of 40 percent: the black veil lets the screen show through.
    QCOMPARE(corner.alpha(), 102);
    QCOMPARE(corner.red(), 0);
    // Compared with the corner only, since the exact colour in the middle depends on how far the
    // animation has come.
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    QVERIFY(middle != corner);
}

QTEST_MAIN(TestGoldAwardWidget)
#include "tst_goldawardwidget.moc"
