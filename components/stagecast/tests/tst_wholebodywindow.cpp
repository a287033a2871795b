/*
 * Drives the whole-body classroom window through its calls and signals and checks the outcome:
 * geometry, bars, barrage, question results, closing and hanging up. Most tests build a Window,
 * which pairs the fixture with the widget; the fixture records toasts and scripts message-box
 * answers, so a test queues its answer before the call that asks. Much of the state travels
 * through singletons and AppProperties, which a test sets once the fixture exists and before the
 * step that reads them. Data-driven tests take their rows from the _data slot of the same name.
 */
#include "datapointreport.h"
#include "wholebodytestsupport.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "correctdialog.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "logcapture.h"
#include "mistakedialog.h"
#include "redenveloperainwidget.h"
#include "signalcommand.h"
#include "rtminfomanager.h"
#include "studentprofile.h"
#include "tencentiminfo.h"
#include "redenvelopewidget.h"
#include "systemmonitoringwidget.h"
#include "testhttpserver.h"
#include "threesplitscreentitlewidget.h"
#include "volumwidget.h"
#include "watermarktip.h"
#include "wholebodyscreenwidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// Looked up on each call instead of being kept, so a test talks to the manager RtcManager holds at
// that moment.
InteractionManager *links()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// The window is deleted before the fixture, as the main window would.
struct Window
{
    WholeBodyFixture fixture;
    // Declared after the fixture because members are built in order: the fixture's screen is in
    // place when the widget's constructor runs.
    std::unique_ptr<WholeBodyScreenWidget> window{new WholeBodyScreenWidget(nullptr, QString())};
    WholeBodyScreenWidget *operator->() const { return window.get(); }
    WholeBodyScreenWidget *get() const { return window.get(); }
    // The explicit reset deletes the widget while the singletons that ~WholeBodyFixture frees are
    // still there for its destructor.
    ~Window() { window.reset(); }
};

// A missing watermark and a hidden one both read as false, so this can also be asked after the
// class has been left.
bool watermarkShown()
{
    return WaterMarkTip::current() && WaterMarkTip::current()->isVisible();
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a _data slot exists, and calls
// cleanup() after each run.
class TestWholeBodyWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs when the test's locals, the Window among them, are already gone. The macro keeps the
    // event loop turning while it polls, and reports a failure if reports are still under way
    // after 30 seconds; without the wait they would run on into the next test.
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void cellsAndSizes();
    void changeMaps();
    void barrageMessageBody();
    void barrageMessageFont_data();
    void barrageMessageFont();
    void banPlaceholderAndToast();
    void barrageDroppedWhileClosed();
    void mouseBand();
    void windowStateHidesBars();
    void videoSize_data();
    void videoSize();
    void splitWidth_data();
    void splitWidth();
    void questionOutcomes_data();
    void questionOutcomes();
    void envelopeAndRainOnlyWhileVisible();
    void closeByStatus_data();
    void closeByStatus();
    void forcedLeave();
    void hangUp_data();
    void hangUp();
    void spareCellFilesStayInsideTmp();
};

void TestWholeBodyWindow::cellsAndSizes()
{
    Window w;
    // The width comes from the height after truncation, so the order of the two steps matters. A
    // desktop 1080 high gives (1080 - 400) / 4 = 170, then 170 / 3 * 4 = 226.67, cut to 226.
    const int h = int((QApplication::desktop()->height() - 400) / 4.0);
    const int width = int(h / 3.0 * 4.0);
    QCOMPARE(AppProperties::linkVideoAvailableHeight.get(), h);
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), width);
    QCOMPARE(w->linkVideoWidgets().size(), 4);
    for (QWidget *cell : w->linkVideoWidgets()) {
        QCOMPARE(cell->size(), QSize(width, h));
        QVERIFY(cell->isHidden());
    }
    QCOMPARE(w->size(), QSize(1920, 1080));
    QCOMPARE(w->toolbar()->height(), 60);
    QVERIFY(w->cancleHandsUpWidget()->isHidden());
    QVERIFY(w->hangUpWidget()->isHidden());
    // The network indicator ends where four cells would, 20 pixels short, under the title bar.
    QCOMPARE(w->systemMonitor()->pos(), QPoint(4 * width - w->systemMonitor()->width() - 20, 60));
    w->setNetworkQuality(1, 4);
    w->setCpuOccupy(37);
    QCOMPARE(w->systemMonitor()->cpuText(), QStringLiteral("37%"));
    // Shown first, because a widget in a window that never came up could already count as hidden.
    w->showWholeBodyScreenWidget();
    w->hideWidgets();
    QVERIFY(w->systemMonitor()->isHidden());
}

// The toolbar speaks to the window in maps whose key picks the action. Here the maps are passed in
// directly, one key each, and the effect is read from the barrage layer and the bars.
void TestWholeBodyWindow::changeMaps()
{
    Window w;
    w->showWholeBodyScreenWidget();
    QVERIFY(w->danmuLive()); // the barrage switch starts checked
    QVERIFY(w->danmuLive()->isRunning());

    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"messageType", 1}});
    QCOMPARE(w->danmuLive()->showMessage(), DanmuLive::LectureMessages);
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"messageType", 0}});
    QCOMPARE(w->danmuLive()->showMessage(), DanmuLive::AllMessages);

    // Closing the barrage drops the layer itself, so danmuLive() turns null and a later
    // messageType has nothing to act on; "open" brings a layer back.
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"danmu", "close"}});
    QVERIFY(!w->danmuLive());
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"messageType", 1}}); // no layer: nothing
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"danmu", "open"}});
    QVERIFY(w->danmuLive());

    // The bars come once the window is up.
    QTRY_VERIFY(w->titleBar()->isVisible());
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"type", "pushButtonFullScreen_clicked"}});
    QVERIFY(!w->titleBar()->isVisible());
    QVERIFY(!w->toolbar()->isVisible());
    // An unknown key, an empty map and a null pointer must each be ignored. Nothing is compared
    // afterwards: getting through the calls is the check.
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"unknown", 1}});
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>);
    w->onWholeBodyVideoToolbarWidgetChanged(nullptr);
}

// Follows a message from the chat input through the send button to the window, and reads the JSON
// back from the log line the window writes. The capture has to exist before the click or the line
// would be missed.
void TestWholeBodyWindow::barrageMessageBody()
{
    Window w;
    LogCapture log("tamso.classkit");
    // The quotation marks are there to test escaping: pasted into the JSON unescaped, they would
    // end the string early and the body would not parse.
    w->toolbar()->chatInput()->setText(QStringLiteral("你好\"x\""));
    w->toolbar()->on_pushButtonSend_clicked(); // the toolbar's map reaches the window
    QString body;
    for (const QString &line : log.lines()) {
        if (line.startsWith(QStringLiteral("发送弹幕消息=> ")))
            body = line.mid(QStringLiteral("发送弹幕消息=> ").size());
    }
    // If no line matched, the body is empty and parses to an empty object, so the type check below
    // fails.
    const QJsonObject message = QJsonDocument::fromJson(body.toUtf8()).object();
    QCOMPARE(message.value("type").toString(), QStringLiteral("SEND_DANMU_MESSAGE"));
    const QJsonObject data = message.value("data").toObject();
    QCOMPARE(data.value("content").toString(), QStringLiteral("你好\"x\""));
    // The font has to arrive as a nested object, not as a string with JSON inside.
    QVERIFY(data.value("colorFont").isObject());
    QVERIFY(data.value("colorFont").toObject().contains("color"));
}

// A font that does not parse as JSON turns into an empty object, and the message still goes out
// with its type and content.
void TestWholeBodyWindow::barrageMessageFont_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("chosen font") << R"({"id":2,"name":"红","color":"#FF0000"})"
                                 << QJsonValue(QJsonObject{{"id", 2}, {"name", "红"}, {"color", "#FF0000"}});
    QTest::newRow("not JSON") << "#FF0000" << QJsonValue(QJsonObject());
    QTest::newRow("cut short") << R"({"id":2,"color":)" << QJsonValue(QJsonObject());
    QTest::newRow("empty") << "" << QJsonValue(QJsonObject());
}

void TestWholeBodyWindow::barrageMessageFont()
{
    QFETCH(QString, font);
    QFETCH(QJsonValue, expected);
    const QJsonObject message =
        QJsonDocument::fromJson(WholeBodyScreenWidget::danmuMessageBody(QStringLiteral("hi"), font).toUtf8()).object();
    QCOMPARE(message.value("type").toString(), QStringLiteral("SEND_DANMU_MESSAGE"));
    QCOMPARE(message.value("data").toObject().value("content").toString(), QStringLiteral("hi"));
    // A missing key would give an undefined value, which differs from an empty object, so
    // colorFont has to be present even when the font was unusable.
    QCOMPARE(message.value("data").toObject().value("colorFont"), expected);
}

void TestWholeBodyWindow::banPlaceholderAndToast()
{
    Window w;
    LogCapture log("tamso.classkit");
    w->showWholeBodyScreenWidget();
    // The ban shows in three places: the input's placeholder, its enabled state and the barrage
    // layer's own flag.
    w->setDanmuForbiddenStatus(true);
    QCOMPARE(w->chatInput()->placeholderText(), QStringLiteral("禁言中"));
    QVERIFY(!w->chatInput()->isEnabled());
    QVERIFY(w->danmuLive()->isForbidden());
    // Toasts raised up to here are dropped, so the count below belongs to the refused message
    // alone.
    w.fixture.toasts.clear();
    // The map goes straight to the window, past the disabled input, so this tests the window's own
    // refusal and not just the greyed-out field.
    w->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"sendMessage", "hi"}});
    QCOMPARE(w.fixture.toasts.count(), 1);
    QCOMPARE(w.fixture.toasts.first().at(0).toInt(), 16);
    QCOMPARE(w.fixture.toasts.first().at(1).toString(), QStringLiteral("禁言中"));
    // Looks for the same log prefix that barrageMessageBody() reads, here to prove that no message
    // was sent.
    QVERIFY(!log.lines().join('\n').contains(QStringLiteral("发送弹幕消息")));
    w->setDanmuForbiddenStatus(false);
    QCOMPARE(w->chatInput()->placeholderText(), QStringLiteral("请输入文字"));
    QVERIFY(w->chatInput()->isEnabled());
}

void TestWholeBodyWindow::barrageDroppedWhileClosed()
{
    Window w;
    w->addDanmuMessage(QStringLiteral("before any layer")); // dropped, no crash
    w->showWholeBodyScreenWidget();
    // The spy can only be attached now, since the layer first exists once the window has been
    // shown.
    QSignalSpy appended(w->danmuLive(), &DanmuLive::sigAppendDanmuData);
    w->addDanmuMessage(QStringLiteral("one"));
    w->toolbar()->barrageButton()->setChecked(false);
    w->addDanmuMessage(QStringLiteral("two"));
    // Only "one" reached the layer; "two" came after the barrage was switched off and is dropped
    // like the message sent before the window was shown.
    QCOMPARE(appended.count(), 1);
}

void TestWholeBodyWindow::mouseBand()
{
    Window w;
    w->showWholeBodyScreenWidget();
    // The middle band runs from y = 200 to 880, leaving 200 pixels at the top and at the bottom of
    // a 1080 screen. A mouse inside the band hides the bars, one outside it shows them.
    QCOMPARE(w->toolbarArea(), QRect(0, 200, 1920, 680));
    QPoint middle(500, 500);
    w->showToolbar(middle);
    QVERIFY(!w->titleBar()->isVisible());
    QPoint top(500, 100);
    w->showToolbar(top);
    QVERIFY(w->titleBar()->isVisible() && w->toolbar()->isVisible());

    w->toolbar()->getVolumWidget()->show(); // an open pop-up keeps the bars
    w->showToolbar(middle);
    QVERIFY(w->titleBar()->isVisible());
    // With the pop-up gone the same point hides the bars again, which shows that the pop-up alone
    // had kept them.
    w->toolbar()->getVolumWidget()->hide();
    w->showToolbar(middle);
    QVERIFY(!w->titleBar()->isVisible());

    w.fixture.mainWindow->showMinimized();
    // The bars are hidden at this point. The check follows the state the platform really reports:
    // with the main window minimized the bottom point must leave them hidden, otherwise it must
    // bring them up.
    QPoint bottom(500, 1000);
    w->showToolbar(bottom);
    QCOMPARE(w->titleBar()->isVisible(), !w.fixture.mainWindow->isMinimized());
}

void TestWholeBodyWindow::windowStateHidesBars()
{
    Window w;
    w->showWholeBodyScreenWidget();
    w->setWindowState(Qt::WindowFullScreen);
    // Lets a state change that arrives through the event loop be handled before the bars are
    // looked at. Full screen comes first so that there are visible bars for minimizing to hide.
    QCoreApplication::processEvents();
    QVERIFY(w->titleBar()->isVisible());
    w->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QVERIFY(!w->titleBar()->isVisible());
    QVERIFY(!w->toolbar()->isVisible());
}

// A dimension of -1 is left unset. A picture narrower than the screen gets a width, 1080 * 4 / 3 =
// 1440; a wider one gets a height, 1920 * 9 / 21 = 822.86, cut to 822. Ratios closer than 0.1 set
// neither: 17*10 is 1.7 against 1.78, while 16*9 on 1920 x 1200 is 1.78 against 1.6 and gets 1080.
void TestWholeBodyWindow::videoSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("proportion");
    QTest::addColumn<QSize>("expected");
    const QSize fullHd(1920, 1080);
    QTest::newRow("16*9 on 16:9") << fullHd << "16*9" << QSize(-1, -1);
    QTest::newRow("4*3 on 16:9: width") << fullHd << "4*3" << QSize(1440, -1);
    QTest::newRow("21*9 on 16:9: height") << fullHd << "21*9" << QSize(-1, 822);
    QTest::newRow("16*9 on 5:4: height") << QSize(1280, 1024) << "16*9" << QSize(-1, 720);
    QTest::newRow("within 0.1") << fullHd << "17*10" << QSize(-1, -1);
    QTest::newRow("16*9 on 16:10: height") << QSize(1920, 1200) << "16*9" << QSize(-1, 1080);
    // From here on neither dimension may be set. "4*3*2" must not pass as 4*3, which would give a
    // width of 1440, and a screen height of 0 must not be divided by.
    QTest::newRow("empty") << fullHd << "" << QSize(-1, -1);
    QTest::newRow("colon form") << fullHd << "16:9" << QSize(-1, -1);
    QTest::newRow("not a number") << fullHd << "a*b" << QSize(-1, -1);
    QTest::newRow("height 0") << fullHd << "16*0" << QSize(-1, -1);
    QTest::newRow("negative") << fullHd << "-4*3" << QSize(-1, -1);
    QTest::newRow("three parts") << fullHd << "4*3*2" << QSize(-1, -1);
    QTest::newRow("screen height 0") << QSize(1920, 0) << "4*3" << QSize(-1, -1);
}

// Checks the calculation twice: in the static function alone, then through a real widget that gets
// the proportion from the interaction manager.
void TestWholeBodyWindow::videoSize()
{
    QFETCH(QSize, screen);
    QFETCH(QString, proportion);
    QFETCH(QSize, expected);
    QCOMPARE(WholeBodyScreenWidget::videoSizeFor(screen, proportion), expected);
    // The row with a screen height of 0 stops at the static function; no fixture is built on such
    // a screen.
    if (screen.height() > 0) {
        WholeBodyFixture fixture(screen);
        // Set before the widget is built, so the proportion is already there during construction.
        links()->setVideoProportion(proportion);
        WholeBodyScreenWidget w;
        QCOMPARE(w.getVideoSize(), expected);
    }
}

// The widths fit two rules that meet at 16:9, where 1080 * 4 / 3 and 1920 * 3 / 4 are both 1440.
// The narrower 1280 x 1024 takes three quarters of its width, 960; the wider 2560 x 1080 takes 4/3
// of its height, 1440. At 1785 x 1000 the height rule has to win: 1333, where three quarters of
// the width would be 1338.
void TestWholeBodyWindow::splitWidth_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("videoWidth");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1440;
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 960;
    QTest::newRow("2560 x 1080") << QSize(2560, 1080) << 1440;
    QTest::newRow("1.785 (between 1.78 and 1.79)") << QSize(1785, 1000) << 1333;
}

void TestWholeBodyWindow::splitWidth()
{
    QFETCH(QSize, screen);
    QFETCH(int, videoWidth);
    WholeBodyFixture fixture(screen);
    WholeBodyScreenWidget w;
    // Splitting gives the camera the video width and publishes the remainder for the web view,
    // 1920 - 1440 = 480 on the first row. Undoing the split gives the camera the whole screen
    // again.
    w.reLayoutTwoSplitWidget(true);
    QCOMPARE(w.getCameraWidget()->width(), videoWidth);
    QCOMPARE(AppProperties::videoWidgetWidth.get(), videoWidth);
    QCOMPARE(AppProperties::videoWidgetHeight.get(), screen.height());
    QCOMPARE(AppProperties::webEngineViewWidth.get(), screen.width() - videoWidth);
    w.reLayoutTwoSplitWidget(false);
    QCOMPARE(w.getCameraWidget()->size(), screen);
}

// An answer of 1 counts as right and 0 as wrong. A right answer brings up the "correct" dialog
// only when no coins were acquired, and a wrong one the "mistake" dialog only when respondence is
// set.
void TestWholeBodyWindow::questionOutcomes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("coins");
    QTest::addColumn<bool>("respondence");
    QTest::addColumn<QString>("shown"); // "correct", "mistake" or ""
    QTest::newRow("choice right, no coins") << "choice" << 1 << 0 << true << "correct";
    QTest::newRow("choice right with coins: no gold award") << "choice" << 1 << 5 << true << "";
    QTest::newRow("choice wrong, answered") << "choice" << 0 << 0 << true << "mistake";
    QTest::newRow("choice wrong, not answered") << "choice" << 0 << 0 << false << "";
    QTest::newRow("plus right") << "plus" << 1 << 0 << true << "correct";
    QTest::newRow("plus wrong") << "plus" << 0 << 0 << true << "mistake";
    QTest::newRow("judge wrong") << "judge" << 0 << 0 << true << "mistake";
    QTest::newRow("judge right with coins") << "judge" << 1 << 3 << true << "";
}

void TestWholeBodyWindow::questionOutcomes()
{
    QFETCH(QString, kind);
    QFETCH(int, answer);
    QFETCH(int, coins);
    QFETCH(bool, respondence);
    QFETCH(QString, shown);
    Window w;
    // Coins, respondence and the queued answer all have to be in place before the question is
    // opened, because the show call has already dealt with the result when it returns.
    StudyManager::getInstance()->setAcquireCoin(coins);
    AppProperties::respondence.set(respondence);
    w.fixture.boxes.answerNext(answer);
    QStringList options{"A", "B", "C"};
    QStringList answers{kind == "judge" ? "T" : "B"};
    if (kind == "choice")
        w->showChoiceDialog(options, answers, ChoiceMode(0));
    else if (kind == "plus")
        w->showChoiceDialogPlus(options, answers);
    else
        w->showJudgeDialog(answers);
    // One box is the question itself; the dialog with the result is not counted here.
    QCOMPARE(w.fixture.boxes.count(), 1);
    // Both result dialogs are expected as children of the window whatever the outcome, so only
    // their visibility is compared.
    QCOMPARE(w->findChild<CorrectDialog *>()->isVisible(), shown == "correct");
    QCOMPARE(w->findChild<MistakeDialog *>()->isVisible(), shown == "mistake");
    // The plus dialog must be gone once it is answered, so that repeated questions do not pile up
    // under the window.
    if (kind == "plus")
        QVERIFY(!w->findChild<ChoiceQuestionDialogPlus *>());
}

// The same two calls are made before and after the window is shown; a call made too early must
// create no widget at all.
void TestWholeBodyWindow::envelopeAndRainOnlyWhileVisible()
{
    Window w;
    w->showRedEnvelopeWidget(5);
    w->showRedEnvelopeRainWidget(5);
    QVERIFY(!w->findChild<RedEnvelopeWidget *>());
    QVERIFY(!w->findChild<RedEnvelopeRainWidget *>());
    w->showWholeBodyScreenWidget();
    w->showRedEnvelopeWidget(5);
    w->showRedEnvelopeRainWidget(5);
    QVERIFY(w->findChild<RedEnvelopeWidget *>());
    QVERIFY(w->findChild<RedEnvelopeRainWidget *>());
}

void TestWholeBodyWindow::closeByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question"); // "" when nothing is asked
    QTest::addColumn<bool>("leaves");
    // The title bar's close, or a close from outside (the window manager's, Alt+F4): one road.
    QTest::addColumn<bool>("outside");
    // Runs the same five cases down both roads, ten rows in all. Where nothing is asked, the
    // answer column has no effect.
    for (const bool outside : {false, true}) {
        const QString road = outside ? QStringLiteral("window manager: ") : QStringLiteral("close button: ");
        QTest::newRow(qPrintable(road + "no link, nothing asked")) << 0 << 0 << "" << true << outside;
        QTest::newRow(qPrintable(road + "hand raised, refused")) << 1 << 0 << "举手中，确定要退出吗？" << false << outside;
        QTest::newRow(qPrintable(road + "hand raised, confirmed")) << 1 << 1 << "举手中，确定要退出吗？" << true << outside;
        QTest::newRow(qPrintable(road + "on the microphone, refused"))
            << 2 << 0 << "连麦中，确定要退出吗？" << false << outside;
        QTest::newRow(qPrintable(road + "on the microphone, confirmed"))
            << 2 << 1 << "连麦中，确定要退出吗？" << true << outside;
    }
}

// Sets up what leaving touches (a local server for the leave request, an IM account, the
// registered window), puts the link in the row's status, closes, and compares what was asked, what
// was undone and what was sent.
void TestWholeBodyWindow::closeByStatus()
{
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, leaves);
    QFETCH(bool, outside);
    Window w;
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");
    AppProperties::leaveLiveUrl.set(server.url(QStringLiteral("/leave")).toString());
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("88"));
    // The withdrawn hand travels as a one-to-one IM message to the teacher.
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    // The account is filled in before the init call below, which needs it to set up the IM side.
    im->setAppId(1400000002);
    im->setUserid(QStringLiteral("im-student"));
    RtcManager::getInstance()->initTencentIm();
    InteractionLiveManager::getInstance()->setWholeBodyScreenWidget(w.get());
    w->showWholeBodyScreenWidget();
    QVERIFY(watermarkShown());
    links()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    w.fixture.boxes.answerNext(answer);
    if (outside) {
        // Not closed by Qt: the class's own road runs.
        QVERIFY(!w->close());
        // close() comes back before the question has been asked, so both the box count and the
        // visibility are polled until they match the row.
        QTRY_VERIFY(w.fixture.boxes.count() == (question.isEmpty() ? 0 : 1) && w->isVisible() == !leaves);
    } else {
        w->onClose();
    }
    QCOMPARE(w.fixture.boxes.count(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty())
        QVERIFY(w.fixture.boxes.last().text.contains(question));
    QCOMPARE(w->isVisible(), !leaves);
    QCOMPARE(watermarkShown(), !leaves); // a refusal keeps the class and its watermark
    // Leaving puts the link status back to 0; a refusal must leave it as it was.
    QCOMPARE(int(links()->getVideoInteractiveStatus()), leaves ? 0 : status);
    QCOMPARE(w->danmuLive() == nullptr, leaves);
    // Only a raised hand is withdrawn by message. Leaving from the microphone, or with no link,
    // must send no cancelHandUp.
    const bool withdrawn = leaves && status == VideoInteractiveHandUp;
    QCOMPARE(commandsToTeacher().contains(SignalCommand::cancelHandUp(StudentProfile::current())), withdrawn);
    // One leave request: the driver's close posts it, the window adds none.
    QCOMPARE(server.requestCount(QStringLiteral("/leave")), leaves ? 1 : 0);
    if (leaves)
        QCOMPARE(server.lastRequest(QStringLiteral("/leave")).query.queryItemValue("user_join_id"), QStringLiteral("88"));
    // The manager outlives the window here, as the fixture frees it only after the window is
    // deleted, so the pointer is taken back first.
    InteractionLiveManager::getInstance()->setWholeBodyScreenWidget(nullptr);
}

// Unlike onClose(), leaveLive() asks nothing, even on the microphone. The status is still reset
// and the bars go. An unexpected question would show up in the box count.
void TestWholeBodyWindow::forcedLeave()
{
    Window w;
    w->showWholeBodyScreenWidget();
    links()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    w->leaveLive();
    QCOMPARE(w.fixture.boxes.count(), 0);
    QCOMPARE(int(links()->getVideoInteractiveStatus()), 0);
    QVERIFY(!w->titleBar()->isVisible());
    QVERIFY(w->danmuLive()); // the barrage layer is left as it is
}

void TestWholeBodyWindow::hangUp_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("confirmed") << 1;
    QTest::newRow("refused") << 0;
}

void TestWholeBodyWindow::hangUp()
{
    QFETCH(int, answer);
    Window w;
    w->showWholeBodyScreenWidget();
    w->showHangupWidget();
    // Showing the hang-up widget is itself what moves the status to 2; the test does not set it.
    QCOMPARE(int(links()->getVideoInteractiveStatus()), 2);
    // The widget sits 20 pixels from the right edge and 90 from the bottom of the 1920 x 1080
    // window.
    QCOMPARE(w->hangUpWidget()->pos(), QPoint(1920 - w->hangUpWidget()->width() - 20,
                                              1080 - w->hangUpWidget()->height() - 90));
    w.fixture.toasts.clear();
    w.fixture.boxes.answerNext(answer);
    // Emitting the widget's signal stands in for the click. The box is asked and answered before
    // emit returns, so the results can be compared straight away.
    emit w->hangUpWidget()->hangUp();
    QCOMPARE(w.fixture.boxes.count(), 1);
    QVERIFY(w.fixture.boxes.last().text.contains(QStringLiteral("确定要挂断吗？")));
    if (answer == 1) {
        QCOMPARE(int(links()->getVideoInteractiveStatus()), 0);
        // A confirmed hang-up is also recorded as the student's own doing, beside the status reset
        // and the toast.
        QVERIFY(links()->getInitiativeHangup());
        QVERIFY(!w->hangUpWidget()->isVisible());
        QCOMPARE(w.fixture.toasts.count(), 1);
        QCOMPARE(w.fixture.toasts.first().at(1).toString(), QStringLiteral("您已挂断连麦"));
    } else {
        // A refusal changes nothing: still on the microphone, widget still up, no toast.
        QCOMPARE(int(links()->getVideoInteractiveStatus()), 2);
        QVERIFY(w->hangUpWidget()->isVisible());
        QCOMPARE(w.fixture.toasts.count(), 0);
    }
}

// Gives a cell an id made of path parts and checks that the photo is still written inside the
// photo folder, under a name without "..".
void TestWholeBodyWindow::spareCellFilesStayInsideTmp()
{
    Window w;
    QWidget *cell = w->linkVideoWidgets().at(1);
    const QString hostile = QStringLiteral("../../evil");
    // The cell carries the id both as object name and as property, so that setPhoto(),
    // setUserInfo() and getCurrentWId() can find it.
    cell->setObjectName(hostile);
    cell->setProperty("unifiedId", hostile);
    QByteArray picture("not really a picture");
    QString id = hostile;
    w->setPhoto(id, &picture);
    const QString tmp = InteractionWidget::photoFolder();
    const QStringList written = QDir(tmp).entryList(QDir::Files);
    // Exactly one file: the photo was written despite its id and although the bytes are no
    // picture. The count relies on the folder holding no other files.
    QCOMPARE(written.size(), 1);
    QVERIFY(!written.first().contains(QStringLiteral("..")));
    // This is where the file would land if the id were joined to the folder unchanged.
    QVERIFY(!QFileInfo::exists(tmp + QStringLiteral("/../../evil.jpg")));

    // The reply buffer stays the caller's.
    auto *reply = new QByteArray(R"({"code":0,"data":[{"name":"小明","avatar":""}]})");
    w->setUserInfo(id, reply);
    // The size is read and the buffer deleted here after the call, so setUserInfo() may neither
    // empty nor delete it.
    QCOMPARE(reply->size(), int(qstrlen(R"({"code":0,"data":[{"name":"小明","avatar":""}]})")));
    delete reply;
    // An unknown id gives 0, while the odd id still finds its cell and returns a real window
    // handle.
    QCOMPARE(w->getCurrentWId(QStringLiteral("nobody")), WId(0));
    QVERIFY(w->getCurrentWId(hostile) != 0);
}

// QTEST_MAIN creates the QApplication the widgets need. The moc file is included because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TestWholeBodyWindow)
#include "tst_wholebodywindow.moc"
