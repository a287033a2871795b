// The frame's three-split window with its own pop-ups: a question's outcome
// (the coin award, the right or wrong answer, nothing), the teacher's end of
// a question while a card waits on its reply, the yes/no vote's end and the
// true/false answer in the stop-answer pop-up; the coin award of each kind
// and its sound on each vendor, praise; the red packet and its rain; the
// link-mic pop-ups' state, the network toast once per showing, and both ways
// out of the class by the link-mic state and the student's answer.

#include "frametestsupport.h"

#include "atrion/canclehandsupwidget.h"
#include "atrion/choicequestiondialog.h"
#include "atrion/hangupwidget.h"
#include "atrion/correctdialog.h"
#include "atrion/goldawardwidget.h"
#include "atrion/mistakedialog.h"
#include "atrion/praisedialog.h"
#include "atrion/raindroplabel.h"
#include "atrion/stopanswerdialog.h"
#include "popuptiming.h"
#include "redpacketrainwidget.h"
#include "redpacketwidget.h"
#include "soundplayer.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

const QString kAnswerPath = QStringLiteral("/edulearn/interactive/answer/problem");
// init puts this same path into the red packet's address, so requests to it can be counted on the
// scripted server.
const QString kRedPacketPath = QStringLiteral("/red-packet");

// Finds awards of the frame's own class at any depth below the window. Tests that accept an award
// of the base class search for that type instead.
QList<atrion::GoldAwardWidget *> frameAwards(QWidget *window)
{
    return window->findChildren<atrion::GoldAwardWidget *>();
}

// What the student sees after the card: "award <coins>", "correct",
// "mistake <line>" or "nothing".
QString outcome(atrion::ThreeSplitScreenWidget *window)
{
    return FrameTest::cardOutcome(window);
}

// Counts the ticks of a countdown's clock until its widget is hidden.
int ticksUntilHidden(QWidget *widget, QTimer *clock)
{
    int ticks = 0;
    QObject::connect(clock, &QTimer::timeout, widget, [&ticks] { ++ticks; });
    // Minus one means that the widget was still visible after five seconds, a value no expected
    // count can equal. The widget must be visible at the call: one already hidden ends the wait at
    // once with no ticks.
    if (!QTest::qWaitFor([widget] { return !widget->isVisible(); }, 5000))
        return -1;
    return ticks;
}

} // namespace

// The ways out have a data column of this type, and QTest carries columns as QVariant, which needs
// the declaration before its first use and outside the unnamed namespace.
Q_DECLARE_METATYPE(LiveMode)

class TestFramePopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void questionOutcomes_data();
    void questionOutcomes();
    void stopWhileACardWaitsOnADelayedReply_data();
    void stopWhileACardWaitsOnADelayedReply();
    void yesNoVoteEndedByTheTeacher();
    void stopAnswerSaysTheTrueFalseWord();
    void awardPerKind_data();
    void awardPerKind();
    void awardAndPraiseSoundByVendor_data();
    void awardAndPraiseSoundByVendor();
    void praiseHidesAtTheSixthTickAndRestarts();
    void redPacketCountdown();
    void redPacketShownAgain();
    void redPacketDrawnByAPressAnywhere_data();
    void redPacketDrawnByAPressAnywhere();
    void rainCountsDownDrawsOnceAndStaysBounded();
    void linkMicPopupsKeepTheFramesState();
    void networkToastOncePerShowing();
    void waysOut_data();
    void waysOut();

private:
    atrion::ThreeSplitScreenWidget *openStrip();

    // Remade for each data row, so the journals, the box answers and the server's request counts
    // of one row do not reach the next.
    std::unique_ptr<FrameClass> m_class;
};

void TestFramePopups::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    // Puts the sign-in far beyond a test's run, since a sign-in would add requests or an award to
    // what is counted here.
    Controller::setSignInDelayForTest(60000);
}

void TestFramePopups::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    // A default that succeeds with no coins: a right answer then ends in "correct" unless the test
    // scripts a number of its own.
    m_class->frame->server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":0}})");
    AppProperties::redPacketUrl.set(m_class->url("/red-packet"));
}

void TestFramePopups::cleanup()
{
    m_class.reset();
}

// Opens the class in the strip layout and hands back its window. The window belongs to the class,
// so tests use the pointer but do not delete it.
atrion::ThreeSplitScreenWidget *TestFramePopups::openStrip()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    return FrameClass::threeSplit();
}

// The coins split a right answer in two: above zero it ends in the award, at zero in the plain
// "correct".
void TestFramePopups::questionOutcomes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("card");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("right, 3 coins") << "0" << abc << QStringList{"B"} << QStringList{"B"} << 3 << "award 3"
                                    << "atrion::ChoiceQuestionDialog";
    QTest::newRow("right, no coins") << "0" << abc << QStringList{"B"} << QStringList{"B"} << 0 << "correct"
                                     << "atrion::ChoiceQuestionDialog";
    // A and B against A and C is wrong, and the pop-up joins the correct letters to "AC".
    QTest::newRow("wrong, answered") << "1" << abc << QStringList{"A", "C"} << QStringList{"A", "B"} << 0
                                     << "mistake 正确答案:AC" << "atrion::ChoiceQuestionDialog";
    // Without a click nothing is submitted, so there is neither a request nor an outcome to show.
    QTest::newRow("unanswered") << "1" << abc << QStringList{"A", "C"} << QStringList() << 0 << "nothing"
                                << "atrion::ChoiceQuestionDialog";
    QTest::newRow("true/false wrong, F") << "2" << QStringList() << QStringList{"F"} << QStringList{"T"} << 0
                                         << "mistake 正确答案:错" << "atrion::JudgeDialog";
    // The clicks come as H, A and the correct list is A, H: the order of choosing must not count.
    // Eight options also bring a card class of their own.
    QTest::newRow("eight options, right, 2 coins")
        << "3" << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"} << QStringList{"A", "H"}
        << QStringList{"H", "A"} << 2 << "award 2" << "atrion::ChoiceQuestionDialogPlus";
}

void TestFramePopups::questionOutcomes()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, correct);
    QFETCH(QStringList, clicks);
    QFETCH(int, coins);
    QFETCH(QString, seen);
    QFETCH(QString, card);
    atrion::ThreeSplitScreenWidget *window = openStrip();
    m_class->frame->server->setJsonReply(kAnswerPath,
                                         QStringLiteral(R"({"code":0,"data":{"acquireCoin":%1}})").arg(coins).toUtf8());
    // The handler stands in for the student while the card is running. A card still visible after
    // the clicks gives 0, as for one left unanswered; otherwise its own result is passed on.
    m_class->frame->fixture->boxes.answerNext([&](QDialog *shown) {
        FrameTest::answerCard(shown, clicks);
        return shown->isVisible() ? 0 : shown->result();
    });

    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(type, options, correct));

    // No wait is needed from here on: startAnswerProblem comes back when the card's run is over
    // and its outcome is on the screen.
    QCOMPARE(m_class->cardsShown(), QStringList{card});
    QCOMPARE(outcome(window), seen);
    QCOMPARE(m_class->frame->server->requestCount(kAnswerPath), clicks.isEmpty() ? 0 : 1);
    // Just the rows that end in an award get the closer look.
    if (!frameAwards(window).isEmpty()) {
        atrion::GoldAwardWidget *award = frameAwards(window).first();
        QVERIFY(award->isVisible());
        QVERIFY(award->findChild<QLabel *>()->text().contains(QStringLiteral("答对啦，奖励 ")));
        // The award frees itself on closing, so the window does not gather one for each question
        // answered.
        QVERIFY(award->testAttribute(Qt::WA_DeleteOnClose));
    }
}

void TestFramePopups::stopWhileACardWaitsOnADelayedReply_data()
{
    QTest::addColumn<bool>("windowsOwnStop");
    // The controller's end finds the question answered already and leaves the card.
    QTest::newRow("the teacher's end through the controller") << false;
    // The window's own stop closes the card while its submit waits.
    QTest::newRow("the window's stop-answer") << true;
}

// The reply takes 400 ms and the end is fired after 50, so the end falls inside the wait for the
// reply. Both rows must keep the answer already given; they differ in whether the card survives.
void TestFramePopups::stopWhileACardWaitsOnADelayedReply()
{
    QFETCH(bool, windowsOwnStop);
    atrion::ThreeSplitScreenWidget *window = openStrip();
    m_class->frame->server->setReply(kAnswerPath, scriptedReply(200, R"({"code":0,"data":{"acquireCoin":2}})", 400));
    // Turns null when the card is deleted, which is how the test tells a freed card from a hidden
    // one.
    QPointer<QDialog> card;
    bool stopped = false;
    m_class->frame->fixture->boxes.answerNext([&](QDialog *shown) {
        card = shown;
        // The end comes while the answer's reply is on its way.
        QTimer::singleShot(50, window, [&] {
            stopped = true;
            if (windowsOwnStop)
                window->showStopAnswerDialog();
            else
                FrameClass::controller()->endAnswerProblem();
        });
        FrameTest::answerCard(shown, {"B"});
        // The window's own stop may have closed the card while answerCard was waiting, so it is
        // reached through the guarded pointer and not through the handler's argument.
        return card ? card->result() : 0;
    });

    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(QStringLiteral("0"), {"A", "B"}, {"B"}));

    // If the timer had not fired, the checks below would pass for an ordinary answer and prove
    // nothing about the stop.
    QVERIFY(stopped);
    // A card the window closed went once its run was over; the answer given stands.
    QCOMPARE(bool(card), !windowsOwnStop);
    if (card)
        QVERIFY(!card->isVisible());
    QVERIFY(!window->stopAnswerDialog()->isVisible());
    // The reply that arrives after the end still counts: its two coins are awarded in both rows.
    QCOMPARE(outcome(window), QStringLiteral("award 2"));
    // Ending the question must not submit a second, empty answer on top of the one under way.
    QCOMPARE(m_class->frame->server->requestCount(kAnswerPath), 1);
    // A flag left set would mark a question as still running, so the next question is started
    // below to show that the way is free.
    QVERIFY(!AppProperties::PROBLEM_START.get());
    // The next question has its card.
    m_class->frame->fixture->boxes.answerNext([](QDialog *shown) { return shown->result(); });
    FrameClass::controller()->startAnswerProblem(
        FrameTest::questionText(QStringLiteral("0"), {"A", "B"}, {"B"}, QStringLiteral("p-2")));
    // Two cards in all, one for each question. The second has an id of its own, so it cannot pass
    // for a repeat of the first.
    QCOMPARE(m_class->cardsShown().size(), 2);
}

// A vote has no correct answer to show, so its end by the teacher brings a toast in place of the
// stop-answer pop-up.
void TestFramePopups::yesNoVoteEndedByTheTeacher()
{
    atrion::ThreeSplitScreenWidget *window = openStrip();
    QPointer<QDialog> card;
    m_class->frame->fixture->boxes.answerNext([&](QDialog *shown) {
        card = shown;
        // Called from inside the card's own run, as a message from the teacher would arrive while
        // the student is still looking at it.
        FrameClass::controller()->endAnswerProblem();
        return 0;
    });

    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(QStringLiteral("4"), {}, {}));

    // The card is deleted, not merely hidden, by the time the call returns.
    QVERIFY(!card);
    QCOMPARE(m_class->toastTexts().filter(QStringLiteral("老师已结束投票活动")).size(), 1);
    QVERIFY(!window->stopAnswerDialog()->isVisible());
    // The question's empty answer, no other.
    QCOMPARE(m_class->frame->server->requestCount(kAnswerPath), 1);
}

// The question is ended with no answer given. The pop-up must put the stored "F" into the word the
// student knows, the same one the mistake pop-up uses.
void TestFramePopups::stopAnswerSaysTheTrueFalseWord()
{
    atrion::ThreeSplitScreenWidget *window = openStrip();
    m_class->frame->fixture->boxes.answerNext([&](QDialog *) {
        FrameClass::controller()->endAnswerProblem();
        return 0;
    });

    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(QStringLiteral("2"), {}, {"F"}));

    QVERIFY(qobject_cast<atrion::StopAnswerDialog *>(window->stopAnswerDialog()));
    QVERIFY(window->stopAnswerDialog()->isVisible());
    QCOMPARE(window->stopAnswerDialog()->findChild<QLabel *>(QStringLiteral("labelAnswer"))->text(),
             QStringLiteral("正确答案:错"));
    // The stop-answer pop-up is not one of the outcomes, so no award, praise for a right answer or
    // mistake may stand beside it.
    QCOMPARE(outcome(window), QStringLiteral("nothing"));
}

// The right answer is the odd kind: it has a close button with a running count and takes six
// ticks, where the others close on the third without a button.
void TestFramePopups::awardPerKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ticksToClose");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::newRow("sign-in") << 0 << 10 << "签到成功，奖励+10金币" << 3 << QStringList();
    QTest::newRow("evaluation") << 1 << 4 << "评价成功，奖励+4金币" << 3 << QStringList();
    // The texts are the built one followed by those after ticks one to five. The first tick leaves
    // "5s" standing, hence the pair, then the count falls to "1s", and the sixth tick closes.
    QTest::newRow("right answer") << 2 << 3 << "答对啦，奖励 +3金币" << 6
                                  << QStringList{"关闭(5s)", "关闭(5s)", "关闭(4s)", "关闭(3s)", "关闭(2s)", "关闭(1s)"};
    QTest::newRow("red packet, no coins") << 3 << 0 << "奖励+0金币" << 3 << QStringList();
}

void TestFramePopups::awardPerKind()
{
    QFETCH(int, type);
    QFETCH(int, coins);
    QFETCH(QString, text);
    QFETCH(int, ticksToClose);
    QFETCH(QStringList, buttonTexts);
    // Shortens each step of the countdown to 30 ms, and has to come before the award starts its
    // clock. The test counts steps, not time, so the short step changes no expected number.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 30);
    QWidget *window = openStrip();
    auto *award = new atrion::GoldAwardWidget(window, ::GoldAwardWidget::Type(type), coins);
    award->setAttribute(Qt::WA_DeleteOnClose);
    // With deletion on close set, this pointer turning null is the sign that the award has closed.
    const QPointer<QWidget> alive(award);
    auto *label = award->findChild<QLabel *>();
    // The label holds rich text, so the markup is taken off before comparing.
    QCOMPARE(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), text);
    // One fixed value pins the formula down, 657 for a height of 1080; the next check applies the
    // formula to the height the award really has.
    QCOMPARE(::GoldAwardWidget::labelTop(1080), 657);
    QCOMPARE(label->y(), ::GoldAwardWidget::labelTop(award->height()));
    auto *button = award->findChild<QPushButton *>();
    QCOMPARE(bool(button), type == 2);
    // The button's text as each tick of the close countdown comes.
    QStringList seen;
    int ticks = 0;
    auto *clock = award->findChild<QTimer *>(QStringLiteral("countdownTimer"));
    QVERIFY(clock);
    QObject::connect(clock, &QTimer::timeout, award, [&] {
        // The count relies on the award's own handling of the tick coming first, so that the
        // button already shows its new text when it is read here.
        ++ticks;
        if (button)
            seen << button->text();
    });
    award->show();
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 5000);
    QCOMPARE(ticks, ticksToClose);
    // The award and its button are deleted by now: the pointer may be tested here but not
    // followed.
    if (button) {
        // Seen after each tick: the text the next second shows; the first is the built one.
        QCOMPARE(QStringList{QStringLiteral("关闭(5s)")} + seen.mid(0, 5), buttonTexts);
    }
}

void TestFramePopups::awardAndPraiseSoundByVendor_data()
{
    QTest::addColumn<bool>("agora");
    QTest::newRow("agora: the audience engine") << true;
    QTest::newRow("tencent: the sound player") << false;
}

// Raises three sounds one after another and compares where each went. Nothing has to be heard: one
// side is read from the simulator's journal, the other from the player's signal.
void TestFramePopups::awardAndPraiseSoundByVendor()
{
    QFETCH(bool, agora);
    QWidget *window = openStrip();
    // With the engine gone the right-answer and praise sounds have to go through the sound player.
    if (!agora)
        RtcManager::getInstance()->destroyAgoraRtc();
    QSignalSpy played(SoundPlayer::instance(), &SoundPlayer::playRequested);
    // Cleared after the class has opened, so calls made on entering it are not taken for the
    // sounds below.
    FrameClass::clearJournals();

    // Deletion on close is not asked for here, so the test deletes this award and the sign-in's at
    // the end.
    auto *award = new atrion::GoldAwardWidget(window, ::GoldAwardWidget::RightAnswer, 3);
    award->show();
    FrameClass::controller()->showPraiseWidget();
    QVERIFY(FrameClass::threeSplit()->praiseDialog()->isVisible());
    QVERIFY(award->isVisible());
    // A sign-in's award plays its own sound through the player in both.
    auto *signIn = new atrion::GoldAwardWidget(window, ::GoldAwardWidget::SignIn, 3);

    // The simulator records each mixing call with its arguments, and the file path alone tells the
    // sounds apart.
    QStringList mixed;
    for (const auto &call : agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("startAudioMixing")))
        mixed << call.args.value("filePath").toString();
    QStringList heard;
    for (const QList<QVariant> &request : played)
        heard << request.at(0).toString();
    const QString right = SoundPlayer::filePath(QStringLiteral("resources/musics/answerCorrect.mp3"));
    const QString praise = SoundPlayer::filePath(QStringLiteral("resources/musics/praise.mp3"));
    const QString gold = SoundPlayer::filePath(QStringLiteral("resources/musics/gold.wav"));
    if (agora) {
        // The order counts too: first the award, then the praise. The gold sound goes to the
        // player even with the engine present.
        QCOMPARE(mixed, (QStringList{right, praise}));
        QCOMPARE(heard, QStringList{gold});
    } else {
        QVERIFY(mixed.isEmpty());
        // The sign-in's award was not shown by this test, yet its sound is expected, so that sound
        // does not wait for a showing.
        QCOMPARE(heard, (QStringList{right, praise, gold}));
    }
    delete award;
    delete signIn;
}

void TestFramePopups::praiseHidesAtTheSixthTickAndRestarts()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    atrion::ThreeSplitScreenWidget *window = openStrip();
    QDialog *praise = window->praiseDialog();
    QVERIFY(qobject_cast<atrion::PraiseDialog *>(praise));
    // The dialog is one object used again. The second round would come out short if its count went
    // on from where the first ended.
    for (int showing = 0; showing < 2; ++showing) {
        int ticks = 0;
        struct Watch : QObject
        {
            int *ticks;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // The dialog's clock delivers its ticks as timer events to the dialog itself, so
                // they are counted by an event filter and not by a timer's signal.
                if (event->type() == QEvent::Timer)
                    ++*ticks;
                // The event has to go on to the dialog. Returning true would swallow the tick, and
                // the countdown would not move.
                return false;
            }
        } watch;
        watch.ticks = &ticks;
        praise->installEventFilter(&watch);
        FrameClass::controller()->showPraiseWidget();
        QVERIFY(praise->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!praise->isVisible(), 5000);
        // Removed after each round, so that the next round's ticks go to its own counter.
        praise->removeEventFilter(&watch);
        QCOMPARE(ticks, 6);
    }
}

void TestFramePopups::redPacketCountdown()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    openStrip();
    // Ten seconds take eleven ticks: ten that count and one that closes.
    FrameClass::controller()->showRedPacketWidget(10, QStringLiteral("老师发红包啦"));
    RedPacketWidget *packet = FrameClass::controller()->redPacketWidget();
    QVERIFY(packet && packet->isVisible());
    // The cast brings both sides to one type, which QCOMPARE needs.
    QCOMPARE(packet->parentWidget(), static_cast<QWidget *>(FrameClass::threeSplit()));
    auto *label = packet->findChild<QLabel *>(QStringLiteral("label"));
    auto *clock = packet->findChild<QTimer *>(QStringLiteral("countdownTimer"));
    // The label shows only until the first step.
    QVERIFY(label->isVisibleTo(packet));
    // Starts true and is combined with each tick's finding, so one tick with the label showing
    // turns it false for good. The queued connection puts each look after the packet's own
    // handling of that tick.
    bool labelAfterFirst = true;
    QObject::connect(clock, &QTimer::timeout, packet, [&] { labelAfterFirst = labelAfterFirst && !label->isVisibleTo(packet); },
                     Qt::QueuedConnection);
    QCOMPARE(ticksUntilHidden(packet, clock), 11);
    QVERIFY(!label->isVisibleTo(packet) && labelAfterFirst);
}

// The controller keeps one packet and shows it again. What a second call's seconds do depends on
// whether the packet is hidden or visible at that moment.
void TestFramePopups::redPacketShownAgain()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    openStrip();
    Controller *controller = FrameClass::controller();
    controller->showRedPacketWidget(10, QStringLiteral("一"));
    RedPacketWidget *packet = controller->redPacketWidget();
    controller->hideRedPacketWidget();
    QVERIFY(!packet->isVisible());
    auto *clock = packet->findChild<QTimer *>(QStringLiteral("countdownTimer"));

    // Hidden: its own seconds count again, whatever the call says.
    controller->showRedPacketWidget(3, QStringLiteral("二"));
    QCOMPARE(controller->redPacketWidget(), packet);
    // Eleven ticks, as for ten seconds. The three seconds of the call would have given four.
    QCOMPARE(ticksUntilHidden(packet, clock), 11);

    // Visible: the call's seconds take effect, closing on the fourth step after it.
    controller->showRedPacketWidget(10, QStringLiteral("三"));
    QVERIFY(QTest::qWaitFor([&] { return packet->isVisible(); }, 1000));
    // One step is let pass before the new call, so the packet is in the middle of its count when
    // the three seconds arrive.
    QSignalSpy steps(clock, &QTimer::timeout);
    QVERIFY(steps.wait(2000));
    packet->showRedPaceket(3, QStringLiteral("四"));
    const int before = steps.count();
    QTRY_VERIFY_WITH_TIMEOUT(!packet->isVisible(), 5000);
    // Three counting steps and the closing one, the same rule that makes eleven of ten. Steps
    // before the call are taken off.
    QCOMPARE(steps.count() - before, 4);
}

void TestFramePopups::redPacketDrawnByAPressAnywhere_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("then");
    // The code in the reply decides the ending: 0 brings an award with the drawn count, 10002 a
    // toast and no award.
    QTest::newRow("drawn") << QByteArray(R"({"code":0,"data":{"cnt":5}})") << "award 5";
    QTest::newRow("drawn out") << QByteArray(R"({"code":10002,"message":"gone"})") << "toast 手慢了，红包抢完啦";
}

void TestFramePopups::redPacketDrawnByAPressAnywhere()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, then);
    QWidget *window = openStrip();
    m_class->frame->server->setJsonReply(kRedPacketPath, reply);
    FrameClass::controller()->showRedPacketWidget(10, QString());
    RedPacketWidget *packet = FrameClass::controller()->redPacketWidget();

    // Far from the coin: its corner.
    QTest::mouseClick(packet, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!packet->isVisible());
    QVERIFY(packet); // hidden, kept
    // A press that came after the draw draws nothing more.
    QMouseEvent late(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the widget, because a hidden one gets no mouse input from the window
    // system. It stands for a press already queued when the packet went away.
    QCoreApplication::sendEvent(packet, &late);

    // The draw is sent asynchronously, so the count is waited for, and the method is read after a
    // request is known to exist.
    QTRY_COMPARE_WITH_TIMEOUT(m_class->frame->server->requestCount(kRedPacketPath), 1, 5000);
    QCOMPARE(m_class->frame->server->lastRequest(kRedPacketPath).method, QByteArray("POST"));
    if (then.startsWith(QLatin1String("award"))) {
        // Searched by the base class, so an award of either class is found.
        QTRY_VERIFY_WITH_TIMEOUT(!window->findChildren<::GoldAwardWidget *>().isEmpty(), 5000);
        const QString text = window->findChildren<::GoldAwardWidget *>().first()->findChild<QLabel *>()->text();
        QVERIFY(text.contains(QStringLiteral("+5")));
    } else {
        // Cuts off the six characters of "toast " and leaves the text to look for.
        QTRY_VERIFY_WITH_TIMEOUT(m_class->toastTexts().contains(then.mid(6)), 5000);
    }
    // Counted again after the ending is on the screen, when a second draw from the late press
    // would have had time to show.
    QCOMPARE(m_class->frame->server->requestCount(kRedPacketPath), 1);
}

// Two rains in turn: one left to run out, which must draw nothing, and one pressed twice, which
// must draw once.
void TestFramePopups::rainCountsDownDrawsOnceAndStaysBounded()
{
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 40);
    PopupTiming::setIntervalMs(PopupTiming::Interval::RedEnvelopeRainWave, 40);
    // A fall of 200 ms against a wave every 40 means that about five waves are in the air
    // together, which gives the limit on drops below something to measure.
    PopupTiming::setIntervalMs(PopupTiming::Interval::RaindropFall, 200);
    atrion::ThreeSplitScreenWidget *window = openStrip();
    m_class->frame->server->setJsonReply(kRedPacketPath, R"({"code":0,"data":{"cnt":1}})");

    FrameClass::controller()->showRedPacketRainWidget(10);
    QList<RedPacketRainWidget *> rains = window->findChildren<RedPacketRainWidget *>();
    QCOMPARE(rains.size(), 1);
    // The rain deletes itself at its end, so it is watched through a guarded pointer.
    QPointer<RedPacketRainWidget> rain = rains.first();
    // The first wave fell at construction, of the frame's drops.
    QCOMPARE(rain->findChildren<atrion::RaindropLabel *>().size(), RedEnvelopeRainWidget::kEnvelopesPerWave);
    // The base search also finds the frame's drops. Equal numbers therefore mean that no plain
    // drop of the base class is among them.
    QVERIFY(rain->findChildren<::RaindropLabel *>().size() == rain->findChildren<atrion::RaindropLabel *>().size());
    QStringList counted;
    // The largest number of drops seen on any step, later held against 200 / 40 + 2 = 7 waves.
    // Drops that outlived their fall would pile up over the eleven steps and pass that limit.
    int mostDrops = 0;
    auto *clock = rain->findChild<QTimer *>(QStringLiteral("countdownTimer"));
    // As a child of the rain the clock is destroyed with it and cannot tick for a rain that is
    // gone.
    QCOMPARE(clock->parent(), static_cast<QObject *>(rain.data()));
    QObject::connect(clock, &QTimer::timeout, rain, [&] {
        counted << QTextDocumentFragment::fromHtml(rain->countdownLabel()->text()).toPlainText();
        mostDrops = qMax(mostDrops, rain->findChildren<::RaindropLabel *>().size());
    });
    QTRY_VERIFY_WITH_TIMEOUT(!rain, 10000);
    // Seen after each step: the label of the second just counted, then the close.
    QCOMPARE(counted.mid(0, 10), (QStringList{"剩余时间：10s", "剩余时间：9s", "剩余时间：8s", "剩余时间：7s",
                                              "剩余时间：6s", "剩余时间：5s", "剩余时间：4s", "剩余时间：3s",
                                              "剩余时间：2s", "剩余时间：1s"}));
    // Ten labels from 10s to 1s and then the closing step, so a rain of ten seconds also takes
    // eleven.
    QCOMPARE(counted.size(), 11);
    // A drop lives one fall: at most the waves of one fall and one more.
    QVERIFY2(mostDrops <= RedEnvelopeRainWidget::kEnvelopesPerWave * (200 / 40 + 2), qPrintable(QString::number(mostDrops)));
    // Running out is not a draw: the student did not press anything.
    QCOMPARE(m_class->frame->server->requestCount(kRedPacketPath), 0);

    // A press anywhere: one draw, the rain gone with its drops.
    FrameClass::controller()->showRedPacketRainWidget(10);
    rain = window->findChildren<RedPacketRainWidget *>().first();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rain, &press);
    // The first press may delete the rain at once or leave it for later. If it is still there, a
    // second press must not draw again.
    if (rain)
        QCoreApplication::sendEvent(rain, &press);
    QTRY_VERIFY_WITH_TIMEOUT(!rain, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_class->frame->server->requestCount(kRedPacketPath), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChildren<::GoldAwardWidget *>().isEmpty(), 5000);
    // Checked once more after the award has arrived, so a second request behind the first would be
    // caught.
    QCOMPARE(m_class->frame->server->requestCount(kRedPacketPath), 1);
}

// The properties and the pop-ups have to move together, since the ways out decide by the
// properties which command to send and what to ask.
void TestFramePopups::linkMicPopupsKeepTheFramesState()
{
    atrion::ThreeSplitScreenWidget *window = openStrip();
    window->showCancleHandsUpWidget();
    QVERIFY(AppProperties::handsUp.get());
    QVERIFY(window->cancleHandsUpWidget()->isVisible());
    window->hideCancleHandsUpWidget();
    QVERIFY(!AppProperties::handsUp.get());
    window->showHangupWidget();
    QVERIFY(AppProperties::communication.get());
    QVERIFY(window->hangUpWidget()->isVisible());
    window->hideHangupWidget();
    QVERIFY(!AppProperties::communication.get());
}

void TestFramePopups::networkToastOncePerShowing()
{
    atrion::ThreeSplitScreenWidget *window = openStrip();
    for (int i = 0; i < 3; ++i)
        window->showRTCNetworkToast();
    QCOMPARE(m_class->toastTexts(), QStringList{QStringLiteral("音视频网络不佳")});
    // Showing the window again is what allows the next toast; repeated calls within one showing
    // add none.
    window->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    window->showRTCNetworkToast();
    window->showRTCNetworkToast();
    // Five calls over two showings give two toasts, one for each.
    QCOMPARE(m_class->toastTexts().size(), 2);
}

void TestFramePopups::waysOut_data()
{
    QTest::addColumn<bool>("close");        // the title bar's close, or the controller's leaveLive
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QString>("state");     // "", "handsUp", "communication"
    QTest::addColumn<int>("boxAnswer");     // to the close's confirmation
    QTest::addColumn<QString>("box");       // the question asked, empty for none
    QTest::addColumn<QString>("command");   // "", "cancel", "hangUp"
    QTest::addColumn<bool>("left");

    const QString raised = QStringLiteral("举手中，确定要退出吗？");
    const QString linked = QStringLiteral("连麦中，确定要退出吗？");
    // The same eight cases run for both layouts because each keeps its students' cells in a
    // different place, while the question and the command must not differ.
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction}) {
        const QString layout = QStringLiteral(", mode %1").arg(int(mode));
        // newRow copies the name it is given, so the text built for this call may go afterwards.
        QTest::newRow(qPrintable("leaveLive, nothing" + layout)) << false << mode << "" << 0 << "" << "" << true;
        QTest::newRow(qPrintable("leaveLive, hand raised" + layout)) << false << mode << "handsUp" << 0 << "" << "cancel" << true;
        QTest::newRow(qPrintable("leaveLive, on the microphone" + layout))
            << false << mode << "communication" << 0 << "" << "hangUp" << true;
        QTest::newRow(qPrintable("close, nothing" + layout)) << true << mode << "" << 0 << "" << "" << true;
        QTest::newRow(qPrintable("close, hand raised, yes" + layout))
            << true << mode << "handsUp" << 1 << raised << "cancel" << true;
        // A refusal is the one case that stays in the class; leaveLive asks nothing and leaves in
        // every row.
        QTest::newRow(qPrintable("close, hand raised, no" + layout))
            << true << mode << "handsUp" << 0 << raised << "" << false;
        QTest::newRow(qPrintable("close, on the microphone, yes" + layout))
            << true << mode << "communication" << 1 << linked << "hangUp" << true;
        QTest::newRow(qPrintable("close, on the microphone, no" + layout))
            << true << mode << "communication" << 0 << linked << "" << false;
    }
}

void TestFramePopups::waysOut()
{
    QFETCH(bool, close);
    QFETCH(LiveMode, mode);
    QFETCH(QString, state);
    QFETCH(int, boxAnswer);
    QFETCH(QString, box);
    QFETCH(QString, command);
    QFETCH(bool, left);
    m_class->openClassroom(mode);
    atrion::ThreeSplitScreenWidget *window = FrameClass::threeSplit();
    // Another student's cell in the layout, and one in the frame's column.
    window->addOtherCell(QStringLiteral("6006"), QStringLiteral("Li"), QString());
    // This second student goes into the column and the first into the layout's own cells, because
    // the two are cleared by different ways out.
    window->addVideoWidget(PeopleTypeOther, 6007, QStringLiteral("6007"), QStringLiteral("Wu"), QString());
    // Raised through the pop-up, which sets the property with it, so the test starts from a state
    // the window itself produced.
    if (state == QLatin1String("handsUp"))
        window->showCancleHandsUpWidget();
    else if (state == QLatin1String("communication"))
        window->showHangupWidget();
    // Set with a raised hand to show at the end that leaving clears the waiting as well.
    AppProperties::waitCommunication.set(state == QLatin1String("handsUp"));
    QSignalSpy chat(window, &ThreeSplitClassroom::sigChatEvent);
    m_class->frame->fixture->boxes.answerNext(boxAnswer);
    // Comes after the pop-ups and cells are in place: what they sent or requested must not count
    // as part of the way out.
    FrameClass::clearJournals();
    m_class->frame->server->clearRequests();

    if (close)
        window->onClose();
    else
        window->leaveLive();
    FrameClass::settle();

    // Only the questions about closing are taken, so another box would not be mistaken for one.
    const QStringList closeBoxes = m_class->closeQuestions();
    QCOMPARE(closeBoxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY(closeBoxes.first().contains(box));
    // Unlike a refusal, each way out that succeeds also hides this window.
    QCOMPARE(window->isVisible(), !left);
    const QStringList sent = FrameClass::peerMessages();
    const auto leaves = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel"));
    if (!left) {
        // Refused: everything as it was.
        QVERIFY(sent.isEmpty());
        QVERIFY(leaves.isEmpty());
        // The pop-up's state must survive the refusal, or the next try to close would ask nothing
        // and send no command.
        QCOMPARE(AppProperties::handsUp.get(), state == QLatin1String("handsUp"));
        QCOMPARE(AppProperties::communication.get(), state == QLatin1String("communication"));
        QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 0);
        return;
    }
    // The frame's command, then the room left, on every branch.
    FrameClass::verifyCommandThenRoomLeft(command);
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!AppProperties::handsUp.get());
    QVERIFY(!AppProperties::communication.get());
    QVERIFY(!AppProperties::waitCommunication.get());
    // One request even where a command went out first: the class is left once on each branch.
    QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 1);
    // The layout's cells cleared; the column's only by the forced leave.
    if (mode == LiveModeThreeSplitStrip)
        QVERIFY(!window->getInteractionWidget()->getCurrentWidget(QStringLiteral("6006")));
    else
        QVERIFY(window->getVideoInteractionLayout()->uids().isEmpty());
    // The close leaves the column's cell of 6007 in place and leaveLive clears it, so the cell
    // must exist exactly in the rows that closed.
    QCOMPARE(bool(window->getCurrentWId(QStringLiteral("6007"))), close);
    // The classroom test is told by the close.
    bool exitRoom = false;
    // Other events may pass on the same signal, so the list is searched for the one name. The
    // event is the signal's second argument.
    for (const QList<QVariant> &event : chat)
        exitRoom = exitRoom || event.at(1).value<QCefEvent>().eventName() == QLatin1String("EXIT_ROOM");
    QCOMPARE(exitRoom, close);
}

QTEST_MAIN(TestFramePopups)
#include "tst_framepopups.moc"
