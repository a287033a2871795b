// The three-split recorded-lesson window against a recording host, the real
// player on local test clips and a real chat page: the chat column's place,
// the seek on the first load, a pending mark seek, a video without length, the
// chat page in step with the video, the end of the lesson, the close road,
// the replayed cards, answering stopped, the classroom test, the red envelope,
// the bars-hidden mode and the keys.
#include "playbackwindowtest.h"

#include "cefview.h"
#include "classroomtest.h"
#include "correctdialog.h"
#include "interactionmanager.h"
#include "mistakedialog.h"
#include "pagetest.h"
#include "playbackvideo.h"
#include "redenvelopewidget.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stopanswerdialog.h"
#include "threesplitscreentitlewidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

const QString kChatPath = QStringLiteral("/chat");
// Tests that hand this length straight to onLoadingVideoFinish() need no clip, so their slider
// values can be worked out by hand.
const qint64 kHourMs = 3600000;

// Two marks, and the tests depend on both: the question card comes first on the slider, and its
// answerResult of 0 reads as 未作答; the envelope's false status reads as 未领取. Changing the number of
// entries breaks the checks for 2 marks after a load and for 1 after the envelope is opened.
const QByteArray kMarkList = R"({"code": 0, "data": {
  "questionCards": [{"shotTime": 2000, "thirdId": "replay-1", "answerResult": 0}],
  "redEnvelopes": [{"shotTime": 5000, "redEnvelopeId": "replay-envelope-1", "liveRoomId": "room-1", "status": false}]}})";

// Flattens the slider's marks, in the slider's own order, to "id=subtitle" strings such as
// "replay-1=未作答", so one comparison checks both the mark and its state.
QStringList subtitlesOn(const MarkSlider *slider)
{
    QStringList shown;
    for (const MarkSlider::Mark &mark : slider->marks())
        shown << mark.id + QLatin1Char('=') + mark.subtitle;
    return shown;
}

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// Gives null when the window has no action of that name. The callers use the result at once, so a
// renamed action ends in a crash and not in a failed check.
QAction *action(QWidget *window, const QString &name)
{
    return window->findChild<QAction *>(name);
}

} // namespace

// The window, the recording host, the server and the box fixture come from the base class. Each
// test calls makeWindow() itself, because some must first set the screen size and others pass a
// chat address. Calls that the window makes to its host are recorded as strings in m_host.calls,
// which the tests compare by content, count and order.
class TestPlaybackWindow : public PlaybackWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void chatGeometry_data();
    void chatGeometry();
    void titleBarRow();
    void firstShowSeek();
    void firstShowSeekOnAClip();
    void pendingSeek_data();
    void pendingSeek();
    void noLength();
    void chatInStep_data();
    void chatInStep();
    void lessonEnd_data();
    void lessonEnd();
    void close_data();
    void close();
    void cardOutcomes_data();
    void cardOutcomes();
    void answerOnTheSlider();
    void stopAnswer_data();
    void stopAnswer();
    void classroomTest();
    void redEnvelope();
    void barsHiddenModeAndKeys();
    void screenShotButton();

};

// The clip is made once for the whole run. If that fails, Qt Test runs none of the tests, and the
// error text says why.
void TestPlaybackWindow::initTestCase()
{
    QString error;
    QVERIFY2(makeClip(&error), qPrintable(error));
}

// The engine singleton is freed after the last test, so the tests must not count on a fresh engine
// unless the fixture's own set-up gives them one.
void TestPlaybackWindow::cleanupTestCase()
{
    VideoEngineManager::freeSingleton();
}

void TestPlaybackWindow::init()
{
    // The mark list has to be on the server before a window learns its length, since that is when
    // the window reads it.
    QVERIFY(setUpTest(kMarkList));
    m_server->setFileReply(kChatPath, PageTest::page(QStringLiteral("chat")), "text/html; charset=utf-8");
}

void TestPlaybackWindow::cleanup()
{
    // The lock is static state that outlives the window, and the refused row of close() leaves it
    // on. Qt Test runs this also after a failed check, so the next test starts unlocked.
    SafetyLock::setLocked(false);
    tearDownTest();
}

// The chat column sits in the lower right corner of a 16:9 area centred on the screen, a quarter
// of its width and two thirds of its height. On 1920 x 1200 that area is 1920 x 1080 with 60
// pixels above and below, so the chat starts at 60 + 1080 - 720 = 420. On 2560 x 1080 there are
// 320 pixels at each side, so x is 320 + 1440 = 1760. The 1366 row pins the rounding: 1024 + 341
// ends at 1365, while 255 + 513 reaches 768.
void TestPlaybackWindow::chatGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("chat");
    QTest::newRow("16:9") << QSize(1920, 1080) << QRect(1440, 360, 480, 720);
    QTest::newRow("1366 x 768, a hair wider") << QSize(1366, 768) << QRect(1024, 255, 341, 513);
    QTest::newRow("16:10, narrower") << QSize(1920, 1200) << QRect(1440, 420, 480, 720);
    QTest::newRow("21:9, wider") << QSize(2560, 1080) << QRect(1760, 360, 480, 720);
    QTest::newRow("4:3") << QSize(1024, 768) << QRect(768, 288, 256, 384);
}

// Checks the static calculation first and then a real window, so a failure shows whether the sum
// or its use is at fault.
void TestPlaybackWindow::chatGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, chat);
    QCOMPARE(PlaybackWindowBase::chatGeometry(screen), chat);
    // Must come before makeWindow(), because the window is expected to have taken this size by the
    // time it is made.
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    makeWindow();
    QCOMPARE(m_window->size(), screen);
    QCOMPARE(m_window->chatView()->geometry(), chat);
    // The video loses just the chat's width and keeps the full height: 1920 - 480 = 1440 on 16:9.
    // On 21:9 that gives 2560 - 480 = 2080, which is not the chat's x of 1760.
    QCOMPARE(m_window->getVideoRect(), QRect(0, 0, screen.width() - chat.width(), screen.height()));
    QCOMPARE(m_window->titleBar()->size(), QSize(screen.width(), PlaybackWindowBase::kTitleBarHeight));
    QCOMPARE(m_window->getToolBar()->size(), QSize(screen.width(), PlaybackWindowBase::kToolBarHeight));
}

void TestPlaybackWindow::titleBarRow()
{
    makeWindow();
    ThreeSplitScreenTitleWidget *title = m_window->titleBar();
    QVERIFY(title->inherits("ThreeSplitScreenTitleWidget"));
    QVERIFY(title->btn_changeTheme->isHidden());
    QHBoxLayout *row = title->horizontalLayout;
    // The hidden theme button keeps its place in the layout and serves as the anchor: the four
    // items after it must be a gap, the screenshot button, a gap and the lock button, in that
    // order.
    const int theme = row->indexOf(title->btn_changeTheme);
    // spacerItem() is null when a widget stands at this index, so putting a button in between
    // breaks this line before the comparison is made.
    QCOMPARE(row->itemAt(theme + 1)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->itemAt(theme + 2)->widget(), m_window->screenShotButton()->getBtn());
    QCOMPARE(row->itemAt(theme + 3)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->itemAt(theme + 4)->widget(), m_window->safetyLock()->getBtn());
    // inherits() compares the class name in the meta-object, and the namespace is part of that
    // name.
    QVERIFY(m_window->inherits("Ui::ThreeSplitScreenPlaybackWidget"));
    QCOMPARE(m_window->getWidgetVideo()->styleSheet(), QString::fromLatin1(PlaybackWindowBase::idleVideoStyle()));
    // The bars show with the window, never over the course page before it.
    QVERIFY(!m_window->titleBar()->isVisible());
    QVERIFY(!m_window->getToolBar()->isVisible());
}

// Hands the window its length by hand, with no clip open, and follows the slider through three
// loads: the first, a repeated one and the next lesson.
void TestPlaybackWindow::firstShowSeek()
{
    makeWindow();
    m_host.resumeMs = 600000;
    m_window->onLoadingVideoFinish(kHourMs);
    CustomSlider *slider = m_window->getToolBar()->horizontalSliderPlayProgress;
    // The slider runs to 1000000: 600000 of 3600000 ms is one sixth, cut down to 166666.
    QCOMPARE(slider->value(), 166666);
    QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")), QStringList{"setLastDuration 600000"});
    // The progress dialog has to go before anything else is asked of the host.
    QCOMPARE(m_host.calls.first(), QStringLiteral("hideProgressDlg"));
    QVERIFY(m_window->isVisible());
    QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusOpen);
    QVERIFY(m_window->getToolBar()->labelTotalTime->text().contains(QStringLiteral("01:00:00")));
    // The tool bar may need the event loop to come up, so it is polled for; the title bar must be
    // there by then without more waiting.
    QTRY_VERIFY(m_window->getToolBar()->isVisible());
    QVERIFY(m_window->titleBar()->isVisible());
    QCOMPARE(m_window->getToolBar()->geometry().bottom(), m_window->geometry().bottom());

    // A later length of the same lesson (after a pause) seeks nowhere.
    m_window->onPositionChanged(0.5f);
    m_window->onLoadingVideoFinish(kHourMs);
    // Half of 1000000, as set by the position 0.5 above. A second seek to the resume point would
    // have put 166666 back.
    QCOMPARE(slider->value(), 500000);
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 1);
    // Hiding the dialog is not tied to the first load: both length calls so far did it, while the
    // seek was done once.
    QCOMPARE(m_host.count(QStringLiteral("hideProgressDlg")), 2);
    // The next lesson, opened after a hide, starts at its own progress.
    m_window->hide();
    // Arms the first-load seek again. Without it the next length would count as a repeat and leave
    // the slider at 500000.
    m_window->setFirtShow(true);
    m_host.resumeMs = 0;
    m_window->onLoadingVideoFinish(kHourMs);
    // A resume point of 0 is still a seek: the slider goes back from 500000, and the host is told
    // 0 instead of nothing.
    QCOMPARE(slider->value(), 0);
    QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")).last(), QStringLiteral("setLastDuration 0"));
}

// The same seek with the real player, where the length comes from the engine and arrives a second
// time after a pause.
void TestPlaybackWindow::firstShowSeekOnAClip()
{
    makeWindow();
    m_host.resumeMs = 6000;
    const qint64 length = openClip();
    // The resume point of 6000 ms must lie well inside the clip, or the seek would run into its
    // end.
    QVERIFY(length > 9000);
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // The player reaches the place some time after the seek and need not land on the exact
    // millisecond, so 500 ms of slack and up to 10 seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() >= 5500, 10000);
    // The expected number goes the window's way through float: 6000 / length as a position, then
    // times the length, cut to whole milliseconds. Rounding in float can make that 5999 instead of
    // 6000, so a plain literal would fail for some clip lengths.
    QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")),
             QStringList{QStringLiteral("setLastDuration %1").arg(quint64(float(length) * (6000.0f / float(length))))});
    QCOMPARE(m_server->requestCount(markListPath()), 1);
    QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), 2);
    QCOMPARE(m_server->requestCount(marksPath()), 1);

    // Paused and resumed, the engine tells the length again: no second seek,
    // no second reading of the marks.
    QSignalSpy durations(VideoEngineManager::getInstance(), &VideoEngineManager::duration);
    VideoEngineManager::getInstance()->pause();
    // Play must wait until the pause has really taken hold, or there would be no resuming to test.
    QTRY_VERIFY(player->IsPause());
    VideoEngineManager::getInstance()->play();
    // The counts below mean something only after the second length has come; without this wait
    // they would pass too early.
    QVERIFY(durations.wait(10000));
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 1);
    QCOMPARE(m_server->requestCount(markListPath()), 1);
    QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), 2);
}

// The rows and the check itself belong to the base class; this test supplies the window they are
// run on.
void TestPlaybackWindow::pendingSeek_data()
{
    pendingSeekRows();
}

void TestPlaybackWindow::pendingSeek()
{
    makeWindow();
    checkPendingSeek(m_window.get());
}

// A length of 0 is judged by whether a real length came before it: as the first word it fails the
// lesson, later it is ignored.
void TestPlaybackWindow::noLength()
{
    makeWindow();
    m_window->onLoadingVideoFinish(0);
    // The whole list is compared, so this also shows that hideProgressDlg, the first call of a
    // good load, is not made here.
    QCOMPARE(m_host.calls, QStringList{"videoCannotPlay"});
    QVERIFY(!m_window->isVisible());
    QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusClosed);
    // A lesson that cannot play asks the server for nothing, the mark list included.
    QCOMPARE(m_server->requests().size(), 0);

    // Once a length came, a later 0 neither seeks nor marks nor fails the lesson.
    m_host.calls.clear();
    // The failed start has not used up the first load: this length still brings the one
    // setLastDuration counted below.
    m_window->onLoadingVideoFinish(kHourMs);
    const int marks = m_window->getToolBar()->horizontalSliderPlayProgress->marks().size();
    m_window->onLoadingVideoFinish(0);
    QCOMPARE(m_host.count(QStringLiteral("videoCannotPlay")), 0);
    QCOMPARE(m_host.count(QStringLiteral("setLastDuration")), 1);
    QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), marks);
    QVERIFY(m_window->isVisible());
}

// Milliseconds are cut to whole seconds and not rounded: 12999 gives 12, and 13 comes at 13000.
void TestPlaybackWindow::chatInStep_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("seconds");
    QTest::newRow("12000") << qint64(12000) << 12;
    QTest::newRow("12999") << qint64(12999) << 12;
    QTest::newRow("13000") << qint64(13000) << 13;
}

void TestPlaybackWindow::chatInStep()
{
    QFETCH(qint64, ms);
    QFETCH(int, seconds);
    makeWindow(m_server->url(kChatPath).toString());
    CefView *chat = m_window->chatView();
    // The page must have its list for receiveMessage ready first, or a time sent earlier could be
    // lost and the next wait would run out.
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.events && window.events.receiveMessage !== undefined")));
    m_window->onCurrentTime(ms);
    QVERIFY(PageTest::waitFor(*chat, QStringLiteral("window.events.receiveMessage.length > 0")));
    const QJsonObject event = PageTest::jsonArray(*chat, QStringLiteral("window.events.receiveMessage")).at(0).toObject();
    QCOMPARE(event.value(QStringLiteral("code")).toInt(), 200);
    QCOMPARE(event.value(QStringLiteral("message")).toString(), QStringLiteral("ok"));
    // The body is JSON text inside a JSON event, so it has to be parsed a second time.
    const QJsonObject body = QJsonDocument::fromJson(event.value(QStringLiteral("body")).toString().toUtf8()).object();
    QCOMPARE(body.value(QStringLiteral("type")).toString(), QStringLiteral("COMPUTED_DANMAMU"));
    QCOMPARE(body.value(QStringLiteral("data")).toInt(), seconds);
    QCOMPARE(m_window->currentTime(), ms);
    // The tool bar gets the full milliseconds and does its own formatting, apart from the seconds
    // sent to the chat page.
    QVERIFY(m_window->getToolBar()->labelCurrentTime->text().contains(PlaybackToolBarBase::timeText(quint64(ms))));
}

void TestPlaybackWindow::lessonEnd_data()
{
    lessonEndRows();
}

void TestPlaybackWindow::lessonEnd()
{
    makeWindow();
    // openClip() runs as an argument, so the lesson is already open and its length known when the
    // check begins. The last argument is the text the check is to use for this window.
    checkLessonEnd(m_window.get(), openClip(), QStringLiteral("重播"));
}

void TestPlaybackWindow::close_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("closed") << false;
    QTest::newRow("the lock refuses") << true;
}

// Opens a lesson with its marks and chat page, closes it, and checks what is left. With the lock
// on, everything must stay as it was.
void TestPlaybackWindow::close()
{
    QFETCH(bool, locked);
    QList<QCefEvent> mainPage;
    // The receiver holds a reference to the local list, which is why it is taken away again when
    // the test ends, by whatever return.
    ManagerWindow::Instance().setMaincefInvokeJs([&](const QCefEvent &event) { mainPage << event; });
    // The list goes with this test; a later close must find no receiver pointing at it.
    const auto forget = qScopeGuard([] { ManagerWindow::Instance().setMaincefInvokeJs({}); });
    // The window needs a real chat address here, or the move to about:blank at the end would prove
    // nothing.
    makeWindow(m_server->url(kChatPath).toString());
    // What the facade's hide road does with the window.
    m_host.onHide = [](QWidget *window) {
        auto *playback = static_cast<ThreeSplitScreenPlaybackWidget *>(window);
        playback->hide();
        playback->hideWidgets();
        playback->loadChatUrl(QStringLiteral("about:blank"));
    };
    // Opening the clip also loads the marks, which the next two checks need: there must be
    // something to clear before the clearing can be tested.
    QVERIFY(openClip() > 0);
    QCOMPARE(interaction()->getRedEnvelopeList(), QStringList{QStringLiteral("replay-envelope-1")});
    QVERIFY(!m_window->getToolBar()->horizontalSliderPlayProgress->marks().isEmpty());
    // Drops the calls made by opening, so that the exact list below holds the closing alone.
    m_host.calls.clear();
    SafetyLock::setLocked(locked);

    // The title bar's button asks the lock, and so does the close road.
    m_window->titleBar()->pushButtonClose->click();
    // The unlocked click has already closed the window. Calling onClose() there as well would go
    // down the road again and could add to the exact list of calls.
    if (locked)
        m_window->onClose();

    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    if (locked) {
        QVERIFY(m_host.calls.isEmpty());
        QVERIFY(m_window->isVisible());
        QVERIFY(player->IsOpen());
        QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusOpen);
        QVERIFY(mainPage.isEmpty());
        QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), 2);
        return;
    }
    // The order counts: the playback window is hidden first, then the main window comes back, and
    // the end of the progress is told last.
    QCOMPARE(m_host.calls, (QStringList{"hidePlaybackWindow", "showMainWidget", "endPlaybackProgress"}));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!player->IsOpen());
    QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusClosed);
    QVERIFY(!mainPage.isEmpty());
    const QCefEvent &closed = mainPage.first();
    QCOMPARE(closed.eventName(), QStringLiteral("sendMessage"));
    const QByteArray body = closed.stringProperty(QStringLiteral("body")).toUtf8();
    QVERIFY(body.contains('\n')); // the indented form
    // Parsed before comparing, so the order of keys and the spacing do not matter.
    QCOMPARE(QJsonDocument::fromJson(body).object(),
             (QJsonObject{{"type", "ON_PLAYER_CLOSE"}, {"data", QJsonObject{{"lessonId", 6005}}}}));
    // Navigation ends later, in the event loop, so the address is polled for.
    QTRY_COMPARE(m_window->chatView()->currentUrl().toString(), QStringLiteral("about:blank"));
    QVERIFY(m_window->getToolBar()->horizontalSliderPlayProgress->marks().isEmpty());
    // The envelope list lives in the interaction manager and not in the window, so hiding the
    // window alone would not show that it was emptied.
    QVERIFY(interaction()->getRedEnvelopeList().isEmpty());
}

// The outcome follows from three values. Result 1 gives the correct dialog without coins and the
// award with them; result 0 gives the mistake dialog if the pupil answered, and nothing otherwise.
// The text joins the right options, so A and C read "AC". For a judge card T reads 对 and F reads
// 错, and any other list leaves the dialog's text alone.
void TestPlaybackWindow::cardOutcomes_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("right, no coins") << "choice" << QStringList{"A"} << 1 << true << 0 << "correct" << "";
    QTest::newRow("right, 5 coins") << "choice" << QStringList{"A"} << 1 << true << 5 << "award" << "5";
    QTest::newRow("wrong, answered") << "choice" << QStringList{"A", "C"} << 0 << true << 0 << "mistake" << "AC";
    QTest::newRow("wrong, not answered") << "choice" << QStringList{"A"} << 0 << false << 0 << "" << "";
    QTest::newRow("many options, wrong") << "plus" << QStringList{"B", "E"} << 0 << true << 0 << "mistake" << "BE";
    QTest::newRow("judge T, wrong") << "judge" << QStringList{"T"} << 0 << true << 0 << "mistake" << "对";
    QTest::newRow("judge F, wrong") << "judge" << QStringList{"F"} << 0 << true << 0 << "mistake" << "错";
    QTest::newRow("judge other: the last answer stays") << "judge" << QStringList{"X"} << 0 << true << 0 << "mistake"
                                                        << "previous";
    QTest::newRow("judge without an answer list") << "judge" << QStringList() << 0 << true << 0 << "mistake"
                                                  << "previous";
}

void TestPlaybackWindow::cardOutcomes()
{
    QFETCH(QString, card);
    QFETCH(QStringList, correct);
    QFETCH(int, result);
    QFETCH(bool, answered);
    QFETCH(int, coins);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    makeWindow();
    // A known text put in beforehand makes "left alone" visible: the last two rows expect to find
    // it still there.
    m_window->mistakeDialog()->setAnswer(QStringLiteral("previous"));
    m_host.coins = coins;
    // The flag has to be set before the card opens, since the outcome is decided by the time the
    // show call returns.
    AppProperties::respondence.set(answered);
    QStringList options{"A", "B", "C", "D", "E"};
    // The reply is queued first, because the show call below runs the card to its end before
    // returning.
    m_fixture->boxes.answerNext(result);
    if (card == QLatin1String("choice"))
        m_window->showChoiceDialog(options, correct, SingleChoice);
    else if (card == QLatin1String("plus"))
        m_window->showChoiceDialogPlus(options, correct);
    else
        m_window->showJudgeDialog(correct);
    QCOMPARE(m_fixture->boxes.count(), 1);
    QCOMPARE(m_window->correctDialog()->isVisible(), shown == QLatin1String("correct"));
    QCOMPARE(m_window->mistakeDialog()->isVisible(), shown == QLatin1String("mistake"));
    // Checked in all rows, so an award next to another dialog, or one for a wrong answer, fails as
    // well.
    QCOMPARE(awards().size(), shown == QLatin1String("award") ? 1 : 0);
    if (shown == QLatin1String("award"))
        QVERIFY(visibleText(awards().first()).contains(text));
    if (shown == QLatin1String("mistake"))
        QVERIFY2(visibleText(m_window->mistakeDialog()).contains(text), qPrintable(visibleText(m_window->mistakeDialog())));
    // Awards are deleted by the test itself, so that none is left to be counted by a later row.
    qDeleteAll(awards());
}

// An answer must change the subtitle of the mark with the same id, first when it comes from the
// card and then when it is given to the window directly.
void TestPlaybackWindow::answerOnTheSlider()
{
    makeWindow();
    // The marks are loaded together with the length; without this call the slider would have no
    // first mark to look at.
    m_window->onLoadingVideoFinish(kHourMs);
    CustomSlider *slider = m_window->getToolBar()->horizontalSliderPlayProgress;
    QCOMPARE(subtitlesOn(slider).first(), QStringLiteral("replay-1=未作答"));
    // The card's own answer reaches the slider through the window.
    m_fixture->boxes.answerNext([](QDialog *card) {
        // Called by name, so the test needs no header of the card's class. The name and the
        // argument types must match the card's exactly, or the call does nothing but warn. It runs
        // while the card is still open, before the 1 is returned as its result.
        QMetaObject::invokeMethod(card, "answerQuestionFinish", Q_ARG(QString, QStringLiteral("replay-1")),
                                  Q_ARG(bool, true));
        return 1;
    });
    QStringList options{"A", "B"};
    QStringList correct{"A"};
    m_window->showChoiceDialog(options, correct, SingleChoice);
    QCOMPARE(subtitlesOn(slider).first(), QStringLiteral("replay-1=正确"));
    // A second answer to the same question replaces the first: 正确 turns into 错误.
    m_window->onAnswerQuestionFinish(QStringLiteral("replay-1"), false);
    QCOMPARE(subtitlesOn(slider).first(), QStringLiteral("replay-1=错误"));
}

void TestPlaybackWindow::stopAnswer_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("not answered: the right answer") << false;
    QTest::newRow("answered: nothing more") << true;
}

// Answering is stopped from inside the open card's reply, so showStopAnswerDialog() runs while
// showChoiceDialog() has not yet returned.
void TestPlaybackWindow::stopAnswer()
{
    QFETCH(bool, answered);
    makeWindow();
    AppProperties::respondence.set(answered);
    // showStopAnswerDialog() takes no answer list, so the right answer has to be in the shared
    // properties before it is called.
    AppProperties::correct.set(QStringList{"A", "C"});
    // A QPointer turns null when its dialog is deleted, which is how the test sees below that the
    // waiting card is gone and not merely hidden.
    QPointer<QDialog> waiting;
    m_fixture->boxes.answerNext([&](QDialog *card) {
        waiting = card;
        m_window->showStopAnswerDialog(); // the teacher ends answering meanwhile
        return 0;
    });
    QStringList options{"A", "B", "C"};
    QStringList correct{"A", "C"};
    m_window->showChoiceDialog(options, correct, MultipleChoice);
    QVERIFY(!waiting);
    QCOMPARE(m_window->stopAnswerDialog()->isVisible(), !answered);
    // The text is split into lines so that "AC" must stand alone on one, and a longer text that
    // happens to hold it does not pass.
    if (!answered)
        QCOMPARE(visibleText(m_window->stopAnswerDialog()).split(QLatin1Char('\n')).contains(QStringLiteral("AC")),
                 true);
}

void TestPlaybackWindow::classroomTest()
{
    makeWindow();
    m_server->setFileReply(QStringLiteral("/test"), PageTest::page(QStringLiteral("test")), "text/html; charset=utf-8");
    const QString test = QString::fromUtf8(QJsonDocument(QJsonObject{{"testId", "t-1"},
                                                                    {"url", m_server->url("/test").toString()}})
                                               .toJson(QJsonDocument::Compact));
    // No length is told in this test, so nothing else would show the window, and a child view
    // cannot be visible in a hidden one.
    m_window->show();
    m_window->showClassroomTest(test);
    ClassroomTest *view = m_window->classroomTest();
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), m_window->getWidgetVideo());
    // The test page covers the video area and leaves the chat column free.
    QCOMPARE(view->geometry(), m_window->getVideoRect());
    // The view is also registered under a fixed name, by which other code can find it. Both sides
    // are compared as QWidget pointers.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("ThreeSplitScreenPlaybackWidgetClassroomTest")),
             static_cast<QWidget *>(view->getCefViewPtr()));
    QTRY_VERIFY(m_server->requestCount(QStringLiteral("/test")) > 0);
    // The address given above has no query, so videoType was added on the way to the page.
    QCOMPARE(m_server->lastRequest(QStringLiteral("/test")).query.queryItemValue(QStringLiteral("videoType")),
             QStringLiteral("record"));
    m_window->hideClassroomTest();
    // The pointer is still used after hiding: the view is kept and not deleted.
    QVERIFY(!view->isVisible());
}

void TestPlaybackWindow::redEnvelope()
{
    makeWindow();
    m_window->onLoadingVideoFinish(kHourMs);
    CustomSlider *slider = m_window->getToolBar()->horizontalSliderPlayProgress;
    QVERIFY(subtitlesOn(slider).contains(QStringLiteral("replay-envelope-1=未领取")));
    // The first call sets the seconds that the later check of the countdown rests on.
    m_window->showRedEnvelopeWidget(10);
    RedEnvelopeWidget *envelope = m_window->redEnvelopeWidget();
    QVERIFY(envelope && envelope->isVisible());
    m_window->hideRedEnvelopeWidget();
    QVERIFY(!envelope->isVisible());
    // Another envelope later: the same widget, counting from the first one's seconds.
    m_window->showRedEnvelopeWidget(3);
    QCOMPARE(m_window->redEnvelopeWidget(), envelope);
    // Guards against a second widget being made and left behind under the window.
    QCOMPARE(m_window->findChildren<RedEnvelopeWidget *>().size(), 1);
    // One tick is given by hand instead of waiting for the clock; after it the label reads 10s
    // although 3 was asked for.
    envelope->OnClockTimeOut();
    QVERIFY(envelope->findChild<QLabel *>(QStringLiteral("label"))->text().contains(QStringLiteral("10s")));
    // Opened, its mark goes.
    emit envelope->separateRedEnvelopeFinish(QStringLiteral("replay-envelope-1"));
    QVERIFY(!subtitlesOn(slider).contains(QStringLiteral("replay-envelope-1=未领取")));
    // The mark that stays is the question card's.
    QCOMPARE(slider->marks().size(), 1);
}

void TestPlaybackWindow::barsHiddenModeAndKeys()
{
    makeWindow();
    m_window->onLoadingVideoFinish(kHourMs);
    // The bars must be up first, or finding them hidden after the click would prove nothing.
    QTRY_VERIFY(m_window->getToolBar()->isVisible());
    // Esc without the mode, and Ctrl+F4, change nothing.
    action(m_window.get(), QStringLiteral("escFullScreenAction"))->trigger();
    action(m_window.get(), QStringLiteral("closeAction"))->trigger();
    QVERIFY(m_window->getToolBar()->isVisible());
    QVERIFY(m_window->titleBar()->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_host.count(QStringLiteral("hidePlaybackWindow")), 0);
    QCOMPARE(action(m_window.get(), QStringLiteral("openLogAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(action(m_window.get(), QStringLiteral("closeAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));

    m_window->getToolBar()->pushButtonFullscreen->click();
    QVERIFY(!m_window->getToolBar()->isVisible());
    QVERIFY(!m_window->titleBar()->isVisible());
    QWidget *exit = m_window->fullScreenExitWidget();
    QVERIFY(exit && exit->isVisible());
    const QRect frame = m_window->geometry();
    // QRect::right() is left + width - 1, so for a 1920 x 1080 window at the origin the button
    // stands at 1919 - 70 = 1849 and 1079 - 50 = 1029.
    QCOMPARE(exit->pos(), QPoint(frame.right() - 40 - 30, frame.bottom() - 40 - 10));

    // The same key that changed nothing above now leaves the mode, since the bars are hidden.
    action(m_window.get(), QStringLiteral("escFullScreenAction"))->trigger();
    QVERIFY(m_window->getToolBar()->isVisible());
    QVERIFY(m_window->titleBar()->isVisible());
    QVERIFY(!exit->isVisible());

    // And by the exit button.
    m_window->onFullScreenClicked();
    // The exit widget from the first round is used again, so leaving the mode must hide it and not
    // delete it.
    exit->findChild<QPushButton *>(QStringLiteral("exitFullScreenButton"))->click();
    QVERIFY(m_window->getToolBar()->isVisible());
    QVERIFY(!exit->isVisible());
}

void TestPlaybackWindow::screenShotButton()
{
    makeWindow();
    m_window->screenShotButton()->getBtn()->click();
    // The whole list is compared: one click makes one call to the host and no other.
    QCOMPARE(m_host.calls, QStringList{"takeScreenShot 3"});
    // Only a lesson opened with marks shows the screenshot's mark.
    m_window->addMark(QStringLiteral("00:00:01"), 10, MarkStudent);
    // No length was told, so the mark list was not read and this is the slider's first mark.
    QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), 1);
    m_window->setPlaybackMarked(false);
    m_window->addMark(QStringLiteral("00:00:02"), 20, MarkStudent);
    // With marks switched off the new mark is refused, while the one already shown stays.
    QCOMPARE(m_window->getToolBar()->horizontalSliderPlayProgress->marks().size(), 1);
}

QTEST_MAIN(TestPlaybackWindow)
#include "tst_playbackwindow.moc"
