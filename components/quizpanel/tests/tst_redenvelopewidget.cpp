// The red envelope: its countdown and when it closes, presses on and off the
// open button, the draw it announces and posts, and its timers across hiding
// and showing again.
#include "redenvelopewidget.h"

#include "httputil.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "popuptiming.h"
#include "rtcmanager.h"
#include "soundplayer.h"
#include "testhttpserver.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The one path used for the canned reply, for the address given to the widget and for counting
// requests, so the three can't drift apart.
const QString kDrawPath = QStringLiteral("/edulearn/live/room/gold/coin/redEnvelope/draw");

QLabel *countdownLabel(RedEnvelopeWidget *widget)
{
    return widget->findChild<QLabel *>(QStringLiteral("label"));
}

// The label holds rich text. Passing it through a document strips the markup, so the tests compare
// what the student reads and don't depend on fonts or colours in the HTML.
QString labelText(RedEnvelopeWidget *widget)
{
    QTextDocument document;
    document.setHtml(countdownLabel(widget)->text());
    return document.toPlainText();
}

QTimer *countdownTimer(RedEnvelopeWidget *widget)
{
    return widget->findChild<QTimer *>(QStringLiteral("countdownTimer"));
}

// Counts the timers registered on the widget itself through startTimer(). The countdown is a
// QTimer child and registers under its own object, so it isn't included.
int animationTimers(RedEnvelopeWidget *widget)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(widget).size();
}

// Where the open button is drawn: the shipped image at 90 %, centred, 180 px lower.
QRect openButtonRect(const QWidget *widget)
{
    // The place is worked out here from the image, separately from the widget. Both must truncate
    // in the same way, or the edge rows of the press test would miss by a pixel. On a 1920 by 1080
    // widget, the 86 pixel button starts at (917, 677).
    const QPixmap image(QStringLiteral(":/vureZiruroDedozoz/Resources/images/redEnvelopeCoinOpen.png"));
    const QSize size(int(image.width() * 0.9), int(image.height() * 0.9));
    return QRect(QPoint(int((widget->width() - size.width()) * 0.5),
                        int((widget->height() - size.height()) * 0.5 + 180)),
                 size);
}

// Presses are matched against the button's place from the last paint, so tests that expect a draw
// must go through here first.
void showPainted(RedEnvelopeWidget *widget)
{
    widget->show();
    widget->grab();  // one paint: the open button's place is known from here on
}

} // namespace

class TestRedEnvelopeWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void builtHiddenOverTheScreen();
    void closesAtTheTickAfterItsSeconds_data();
    void closesAtTheTickAfterItsSeconds();
    void closesItselfOnItsTimer();
    void countdownLabelShowsOnlyTheFirstSecond();
    void pressesOnAndOffTheOpenButton_data();
    void pressesOnAndOffTheOpenButton();
    void pressBeforeThePaintOnlyLogs();
    void drawnOverAnOpenQuestionCard();
    void drawIsAnnouncedBeforeItIsPosted();
    void drawBody_data();
    void drawBody();
    void drawWithoutAnAddressStillHides();
    void hidingStopsBothTimersAndShowingRestartsThem();
    void showRedPaceketOnAHiddenWidget();
    void showRedPaceketOnAVisibleWidget();
    void animationRepaintsEveryTick();

private:
    QMainWindow m_mainWindow;
    std::unique_ptr<TestHttpServer> m_server;
};

void TestRedEnvelopeWidget::initTestCase()
{
    // Opening and drawing may play sounds; silent output keeps the tests independent of an audio
    // device.
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    // The envelope takes its size from the screen of the registered main window, so this must
    // happen before the first widget is built.
    ManagerWindow::Instance().setMainWindow(&m_mainWindow);
}

void TestRedEnvelopeWidget::cleanupTestCase()
{
    // The manager outlives this test object, whose member the window is, so the pointer must be
    // taken back before it dangles.
    ManagerWindow::Instance().setMainWindow(nullptr);
}

void TestRedEnvelopeWidget::init()
{
    // A new server for each test starts its request count at zero, so a late request from an
    // earlier test isn't counted here.
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kDrawPath, R"({"code":0,"message":"ok","data":{"cnt":2}})");
    // These properties live on the application and are shared by all tests. Several tests change
    // them, so they are all set again before each one.
    qApp->setProperty("redEnvelopeUrl", m_server->url(kDrawPath).toString());
    qApp->setProperty("redEnvelopeId", QStringLiteral("88"));
    qApp->setProperty("liveRoomId", QStringLiteral("room-9"));
    qApp->setProperty("answerScene", QStringLiteral("0"));
    RtcManager::getInstance()->getInteractionManager()->setRedEnvelopeList({"88"});
}

void TestRedEnvelopeWidget::cleanup()
{
    // One test shortens the intervals for the whole process; without this, later checks for 1000
    // and 250 ms would fail.
    PopupTiming::restoreIntervals();
    m_server.reset();
}

void TestRedEnvelopeWidget::builtHiddenOverTheScreen()
{
    RedEnvelopeWidget widget;
    QVERIFY(!widget.isVisible());
    QCOMPARE(widget.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(widget.size(), m_mainWindow.screen()->geometry().size());
    QCOMPARE(widget.objectName(), QStringLiteral("RedEnvelopeWidget"));
    QLabel *label = countdownLabel(&widget);
    QCOMPARE(label->geometry(), QRect(30, 30, 271, 60));
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：10s"));
    // The property doesn't exist until the animation first starts, so an invalid value means that
    // it never ran.
    QVERIFY(!widget.property("timerId").isValid());
    QVERIFY(!countdownTimer(&widget)->isActive());
}

void TestRedEnvelopeWidget::closesAtTheTickAfterItsSeconds_data()
{
    QTest::addColumn<int>("seconds");
    // The count is shown before it is lowered, so closing takes one tick more than the seconds: 3
    // seconds close at tick 4. Zero and negative values both close at the first tick.
    QTest::addColumn<int>("closingTick");
    QTest::newRow("10") << 10 << 11;
    QTest::newRow("3") << 3 << 4;
    QTest::newRow("1") << 1 << 2;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("negative") << -5 << 1;
}

void TestRedEnvelopeWidget::closesAtTheTickAfterItsSeconds()
{
    QFETCH(int, seconds);
    QFETCH(int, closingTick);
    RedEnvelopeWidget widget(nullptr, seconds);
    widget.show();
    // The slot is called directly, so nobody waits for real seconds. With 3 seconds, ticks 1 to 3
    // show 3, 2 and 1. For a closing tick of 1 the loop is skipped and the call below closes the
    // envelope.
    for (int tick = 1; tick < closingTick; ++tick) {
        widget.OnClockTimeOut();
        QVERIFY(widget.isVisible());
        QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：%1s").arg(seconds - tick + 1));
    }
    widget.OnClockTimeOut();
    QVERIFY(!widget.isVisible());
    QVERIFY(!countdownTimer(&widget)->isActive());
    QCOMPARE(animationTimers(&widget), 0);
}

void TestRedEnvelopeWidget::closesItselfOnItsTimer()
{
    // The intervals are shortened before the widget is built and shown, so both timers start with
    // them. This is the test in which the countdown runs on the real timer.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 10);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeAnimation, 5);
    RedEnvelopeWidget widget(nullptr, 2);
    QSignalSpy draws(&widget, &RedEnvelopeWidget::separateRedEnvelopeFinish);
    widget.show();
    QCOMPARE(countdownTimer(&widget)->interval(), 10);
    QTRY_VERIFY(!widget.isVisible());
    // The closing tick doesn't write the label: after 2 and 1 it still says 1s, never 0s.
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：1s"));
    // Running out of time isn't a draw, so nothing is announced and nothing is posted.
    QCOMPARE(draws.count(), 0);
    QCOMPARE(m_server->requestCount(kDrawPath), 0);
}

void TestRedEnvelopeWidget::countdownLabelShowsOnlyTheFirstSecond()
{
    RedEnvelopeWidget widget(nullptr, 4, QStringLiteral("恭喜发财"));
    widget.show();
    // The form's text, whatever the seconds, until the first tick hides it.
    QVERIFY(countdownLabel(&widget)->isVisible());
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：10s"));
    widget.OnClockTimeOut();
    // The first tick hides the label, yet later ticks keep updating its text. That is why other
    // tests can read the count from a label that isn't visible.
    QVERIFY(!countdownLabel(&widget)->isVisible());
    widget.hide();
    widget.show();
    // Showing the envelope again restarts the countdown but doesn't bring the label back.
    QVERIFY(!countdownLabel(&widget)->isVisible());
    widget.hide();
}

void TestRedEnvelopeWidget::pressesOnAndOffTheOpenButton_data()
{
    QTest::addColumn<QPoint>("fromCorner");  // of the open button
    QTest::addColumn<bool>("draws");
    QTest::newRow("middle") << QPoint(40, 40) << true;
    QTest::newRow("top-left edge") << QPoint(0, 0) << true;
    // The button is 86 pixels wide, so offset 85 is its last pixel and 86, used below, is the
    // first one outside.
    QTest::newRow("bottom-right edge") << QPoint(85, 85) << true;
    QTest::newRow("left of it") << QPoint(-1, 10) << false;
    QTest::newRow("above it") << QPoint(10, -1) << false;
    QTest::newRow("right of it") << QPoint(86, 10) << false;
    QTest::newRow("on the envelope") << QPoint(40, -200) << false;
}

void TestRedEnvelopeWidget::pressesOnAndOffTheOpenButton()
{
    QFETCH(QPoint, fromCorner);
    QFETCH(bool, draws);
    RedEnvelopeWidget widget;
    QSignalSpy drawn(&widget, &RedEnvelopeWidget::separateRedEnvelopeFinish);
    showPainted(&widget);
    const QRect button = openButtonRect(&widget);
    // The rows count on this size. If the shipped image changes, this fails first and says why the
    // edge rows no longer fit.
    QCOMPARE(button.size(), QSize(86, 86));

    LogCapture log("tamso.quizpanel");
    QTest::mousePress(&widget, Qt::LeftButton, {}, button.topLeft() + fromCorner);
    // A press is logged before it is known whether it hit, so on and off the button give the same
    // single line.
    QCOMPARE(log.lines(), QStringList{"学生点击拼手气红包"});
    QCOMPARE(drawn.count(), draws ? 1 : 0);
    QCOMPARE(widget.isVisible(), !draws);
    if (draws) {
        // The request travels through the event loop and arrives later, unlike the signal and the
        // hiding, which have happened by the time the press returns.
        QTRY_COMPARE(m_server->requestCount(kDrawPath), 1);
        QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getRedEnvelopeList(), QStringList());
    } else {
        // A press off the button must leave the envelope in the pending list, so that it can still
        // be drawn.
        QCOMPARE(RtcManager::getInstance()->getInteractionManager()->getRedEnvelopeList(), QStringList{"88"});
        // A second press off the button is logged again.
        QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(log.lines().size(), 2);
        widget.hide();
    }
}

void TestRedEnvelopeWidget::drawnOverAnOpenQuestionCard()
{
    // A question card waits modally over the class when the envelope comes.
    QWidget classroom;
    classroom.show();
    QDialog card(&classroom);
    card.setModal(true);
    card.show();
    // Makes sure the card really blocks the class; otherwise the press below would prove nothing.
    QVERIFY(QApplication::activeModalWidget() == &card);

    auto *widget = new RedEnvelopeWidget(&classroom);
    QSignalSpy drawn(widget, &RedEnvelopeWidget::separateRedEnvelopeFinish);
    showPainted(widget);
    // A person's press, as the window system delivers it to the window, reaches it.
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Pressing on the window handle takes the route on which Qt applies modal blocking. The widget
    // overload used elsewhere hands the event straight to the widget and would pass even if the
    // card blocked the envelope.
    QTest::mousePress(widget->windowHandle(), Qt::LeftButton, {}, openButtonRect(widget).center());
    QCOMPARE(drawn.count(), 1);
    QTRY_COMPARE(m_server->requestCount(kDrawPath), 1);
    // Gone, it leaves the card to the student again.
    QVERIFY(!widget->isVisible());
    QVERIFY(QApplication::activeModalWidget() == &card);
    card.hide();
    delete widget;
}

void TestRedEnvelopeWidget::pressBeforeThePaintOnlyLogs()
{
    RedEnvelopeWidget widget;
    QSignalSpy drawn(&widget, &RedEnvelopeWidget::separateRedEnvelopeFinish);
    LogCapture log("tamso.quizpanel");
    // The rectangle is worked out by the test, but the widget hasn't painted and doesn't know its
    // button yet. Even a press in the middle therefore counts as a miss and is only logged.
    QTest::mousePress(&widget, Qt::LeftButton, {}, openButtonRect(&widget).center());
    QCOMPARE(log.lines(), QStringList{"学生点击拼手气红包"});
    QCOMPARE(drawn.count(), 0);
}

void TestRedEnvelopeWidget::drawIsAnnouncedBeforeItIsPosted()
{
    // The id is listed twice, to see that one draw takes off one entry and not every match.
    RtcManager::getInstance()->getInteractionManager()->setRedEnvelopeList({"7", "88", "88"});
    RedEnvelopeWidget widget;
    showPainted(&widget);
    QStringList idsAtTheSignal;
    bool visibleAtTheSignal = false;
    // Sender and receiver share a thread, so the lambda runs during the emit, before the press
    // returns. What it records is the state in the middle of the draw.
    connect(&widget, &RedEnvelopeWidget::separateRedEnvelopeFinish, this, [&](const QString &id) {
        QCOMPARE(id, QStringLiteral("88"));
        idsAtTheSignal = RtcManager::getInstance()->getInteractionManager()->getRedEnvelopeList();
        visibleAtTheSignal = widget.isVisible();
        // The body is built after the signal, from the properties as they are then.
        qApp->setProperty("redEnvelopeId", QStringLiteral("89"));
    });
    QTest::mousePress(&widget, Qt::LeftButton, {}, openButtonRect(&widget).center());

    // By the time of the signal, one "88" has already gone from the list while the envelope is
    // still on screen. It is hidden only after the listeners have run.
    QCOMPARE(idsAtTheSignal, (QStringList{"7", "88"}));
    QVERIFY(visibleAtTheSignal);
    QVERIFY(!widget.isVisible());
    QTRY_COMPARE(m_server->requestCount(kDrawPath), 1);
    QCOMPARE(m_server->lastRequest(kDrawPath).body,
             QByteArray(R"({"batchRedPacketId":"89","liveRoomId":"room-9","robScene":0})"));
}

void TestRedEnvelopeWidget::drawBody_data()
{
    QTest::addColumn<QVariant>("envelopeId");
    QTest::addColumn<QVariant>("liveRoomId");
    QTest::addColumn<QVariant>("answerScene");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("live class")
        << QVariant("88") << QVariant("room-9") << QVariant("0")
        << QByteArray(R"({"batchRedPacketId":"88","liveRoomId":"room-9","robScene":0})");
    QTest::newRow("playback")
        << QVariant("88") << QVariant("room-9") << QVariant("1")
        << QByteArray(R"({"batchRedPacketId":"88","liveRoomId":"room-9","robScene":1})");
    // Ids are sent as text even when the property holds a number. 8589934593 is one more than 2 to
    // the 33rd, so a pass through a 32-bit integer would change it.
    QTest::newRow("numeric ids stay strings")
        << QVariant(12345) << QVariant(qint64(8589934593)) << QVariant(1)
        << QByteArray(R"({"batchRedPacketId":"12345","liveRoomId":"8589934593","robScene":1})");
    // An invalid QVariant removes the property. The scene then falls back to 0, just as text that
    // isn't a number does, while missing ids are sent as empty strings.
    QTest::newRow("scene unset")
        << QVariant("5") << QVariant("r") << QVariant()
        << QByteArray(R"({"batchRedPacketId":"5","liveRoomId":"r","robScene":0})");
    QTest::newRow("scene not a number")
        << QVariant("5") << QVariant("r") << QVariant("live")
        << QByteArray(R"({"batchRedPacketId":"5","liveRoomId":"r","robScene":0})");
    QTest::newRow("ids unset")
        << QVariant() << QVariant() << QVariant("0")
        << QByteArray(R"({"batchRedPacketId":"","liveRoomId":"","robScene":0})");
    // Quotes and backslashes must be escaped, while Chinese text goes out as plain UTF-8.
    QTest::newRow("text needing escapes")
        << QVariant("a\"b") << QVariant("房间\\1") << QVariant("0")
        << QByteArray(R"({"batchRedPacketId":"a\"b","liveRoomId":"房间\\1","robScene":0})");
}

void TestRedEnvelopeWidget::drawBody()
{
    QFETCH(QVariant, envelopeId);
    QFETCH(QVariant, liveRoomId);
    QFETCH(QVariant, answerScene);
    QFETCH(QByteArray, body);
    qApp->setProperty("redEnvelopeId", envelopeId);
    qApp->setProperty("liveRoomId", liveRoomId);
    qApp->setProperty("answerScene", answerScene);

    RedEnvelopeWidget widget;
    showPainted(&widget);
    QTest::mousePress(&widget, Qt::LeftButton, {}, openButtonRect(&widget).center());
    QTRY_COMPARE(m_server->requestCount(kDrawPath), 1);
    const RecordedRequest request = m_server->lastRequest(kDrawPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // The comparison is byte by byte, so it also fixes the compact form and the alphabetical order
    // in which QJsonObject writes its keys.
    QCOMPARE(request.body, body);
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(sent.keys(), (QStringList{"batchRedPacketId", "liveRoomId", "robScene"}));
    QVERIFY(sent.value("batchRedPacketId").isString());
    QVERIFY(sent.value("liveRoomId").isString());
    QVERIFY(sent.value("robScene").isDouble());
}

void TestRedEnvelopeWidget::drawWithoutAnAddressStillHides()
{
    // Removes the address for this test alone; init() sets it again for the next.
    qApp->setProperty("redEnvelopeUrl", QVariant());
    RedEnvelopeWidget widget;
    QSignalSpy drawn(&widget, &RedEnvelopeWidget::separateRedEnvelopeFinish);
    QSignalSpy finished(HttpUtil::getInstance(), &HttpUtil::requestFinished);
    showPainted(&widget);
    QTest::mousePress(&widget, Qt::LeftButton, {}, openButtonRect(&widget).center());
    // The missing address must not hold up the student: the draw is announced and the envelope
    // closes although no request can be sent.
    QCOMPARE(drawn.count(), 1);
    QVERIFY(!widget.isVisible());
    // An earlier test's draw may still be finishing: look for this one's refusal.
    const auto refused = [&finished] {
        // The spy listens to the shared HttpUtil and may hold results of other requests. Their
        // second argument is the result code, so the search is for InvalidUrl and not for a fixed
        // count.
        for (const QList<QVariant> &call : finished) {
            if (call.at(1).toInt() == HttpUtil::InvalidUrl)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(refused());
    QCOMPARE(m_server->requestCount(kDrawPath), 0);
}

void TestRedEnvelopeWidget::hidingStopsBothTimersAndShowingRestartsThem()
{
    RedEnvelopeWidget widget(nullptr, 3);
    widget.show();
    QCOMPARE(animationTimers(&widget), 1);
    const QAbstractEventDispatcher::TimerInfo animation =
        QAbstractEventDispatcher::instance()->registeredTimers(&widget).first();
    QCOMPARE(animation.interval, 250);
    QCOMPARE(animation.timerType, Qt::PreciseTimer);
    // The property must hold the id of the timer that is really running, since the animation test
    // builds its events from it.
    QCOMPARE(widget.property("timerId").toInt(), animation.timerId);
    QVERIFY(countdownTimer(&widget)->isActive());
    QCOMPARE(countdownTimer(&widget)->interval(), 1000);
    // Two of the three seconds are used up before hiding. If the count merely continued, the next
    // tick would show 1s, while a restart shows 3s.
    widget.OnClockTimeOut();
    widget.OnClockTimeOut();

    widget.hide();
    QCOMPARE(animationTimers(&widget), 0);
    QVERIFY(!countdownTimer(&widget)->isActive());

    // Shown again: the countdown starts over at the constructor's seconds.
    widget.show();
    QCOMPARE(animationTimers(&widget), 1);
    QVERIFY(countdownTimer(&widget)->isActive());
    for (int tick = 1; tick <= 3; ++tick) {
        widget.OnClockTimeOut();
        QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：%1s").arg(4 - tick));
    }
    widget.OnClockTimeOut();
    QVERIFY(!widget.isVisible());

    // start() on a running widget replaces its animation timer rather than adding one.
    widget.show();
    // Showing has already started the animation, so these are its second and third start. An old
    // timer that wasn't stopped would make the count below 2 or 3.
    widget.start();
    widget.start();
    QCOMPARE(animationTimers(&widget), 1);
    widget.stop();
    QCOMPARE(animationTimers(&widget), 0);
    widget.hide();
}

void TestRedEnvelopeWidget::showRedPaceketOnAHiddenWidget()
{
    RedEnvelopeWidget widget(nullptr, 2);
    widget.showRedPaceket(6, QStringLiteral("第二个红包"));
    QVERIFY(widget.isVisible());
    // Showing put the constructor's seconds back.
    widget.OnClockTimeOut();
    // The 6 passed in is lost: the widget was hidden, and becoming visible reset the count. If it
    // had been kept, this would read 6s.
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：2s"));
    widget.OnClockTimeOut();
    widget.OnClockTimeOut();
    QVERIFY(!widget.isVisible());

    // The caption stays: it is written on the envelope.
    RedEnvelopeWidget plain(nullptr, 2);
    plain.showRedPaceket(6, QStringLiteral("第二个红包"));
    const QImage withCaption = plain.grab().toImage();
    // The widget is already visible, so this call just swaps the caption for an empty one. The
    // differing images show that the text is painted on the envelope and not held by a child
    // label.
    plain.showRedPaceket(6, QString());
    const QImage without = plain.grab().toImage();
    QVERIFY(withCaption != without);
    plain.hide();
}

void TestRedEnvelopeWidget::showRedPaceketOnAVisibleWidget()
{
    RedEnvelopeWidget widget(nullptr, 10);
    widget.show();
    widget.OnClockTimeOut();
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：10s"));

    // A widget that is already visible gets no new show event, so nothing puts the constructor's
    // 10 back and the 2 passed here counts at once: 2s, 1s, then closed.
    widget.showRedPaceket(2, QStringLiteral("x"));
    widget.OnClockTimeOut();
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：2s"));
    widget.OnClockTimeOut();
    QCOMPARE(labelText(&widget), QStringLiteral("剩余时间：1s"));
    QVERIFY(widget.isVisible());
    widget.OnClockTimeOut();
    QVERIFY(!widget.isVisible());
}

void TestRedEnvelopeWidget::animationRepaintsEveryTick()
{
    RedEnvelopeWidget widget;
    showPainted(&widget);
    int paints = 0;
    // A plain QObject subclass is enough here, since it adds no signals or slots and only
    // overrides a virtual function.
    struct PaintCounter : QObject
    {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            // False lets the event go on to the widget, so counting doesn't suppress the painting.
            return false;
        }
    } counter(&paints);
    // The first paint on screen must be over before the filter is installed, or it would be
    // counted as well.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.installEventFilter(&counter);
    // A whole shake and pulse cycle, and more.
    for (int tick = 0; tick < 20; ++tick) {
        // Made by hand with the id of the running timer, so the widget takes it for its own
        // animation tick and no real time has to pass.
        QTimerEvent event(widget.property("timerId").toInt());
        QCoreApplication::sendEvent(&widget, &event);
    }
    // The loop never returns to the event loop, so each tick must paint at once. Merely scheduled
    // updates would be merged and counted too low.
    QCOMPARE(paints, 20);
    widget.removeEventFilter(&counter);
    widget.hide();
}

QTEST_MAIN(TestRedEnvelopeWidget)
#include "tst_redenvelopewidget.moc"
