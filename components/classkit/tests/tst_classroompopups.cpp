// The classroom pop-ups every window family shares, on a bare window: each
// option against its default (the coin award, the stage of the cards, the
// stop-answer's answer, results kept by a new question, envelopes while hidden,
// the link-mic places with their overlay, and the raised hand).
#include "classroomtestsupport.h"

#include "canclehandsupwidget.h"
#include "classroompopups.h"
#include "correctdialog.h"
#include "goldawardwidget.h"
#include "hangupwidget.h"
#include "interactionmanager.h"
#include "interactiveinviteddialog.h"
#include "judgedialog.h"
#include "mistakedialog.h"
#include "praisedialog.h"
#include "redenveloperainwidget.h"
#include "redenvelopewidget.h"
#include "stopanswerdialog.h"
#include "studymanager.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Tune = std::function<void(ClassroomPopups::Options &)>;

// Status and raised hand are read from the RtcManager singleton's interaction manager, so what a
// pop-up sets there lasts beyond the Window that set it.
InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// A classroom window as a family builds it: the kept pop-ups its children, the
// link-mic pop-ups on an overlay window when it has one.
struct Window
{
    // Builds the widgets first, then the options, and only then ClassroomPopups, which receives
    // both finished. An empty Tune leaves the defaults; it must be tested before the call, because
    // calling an empty std::function throws.
    Window(const Tune &tune, bool withOverlay)
    {
        window = std::make_unique<QWidget>(fixture.mainWindow.get(), Qt::Dialog);
        window->resize(1920, 1080);
        if (withOverlay) {
            // The Dialog flag makes the overlay a window of its own although it has a parent. The
            // parent still owns it, so the raw pointer is never deleted here and dangles once the
            // window is reset.
            overlay = new QWidget(window.get(), Qt::Dialog | Qt::FramelessWindowHint);
            overlay->resize(800, 1080);
        }
        QWidget *linkMicParent = overlay ? overlay : window.get();
        widgets.invitation = new InteractiveInvitedDialog(window.get());
        widgets.correct = new CorrectDialog(window.get());
        widgets.mistake = new MistakeDialog(window.get());
        widgets.stopAnswer = new StopAnswerDialog(window.get());
        widgets.praise = new PraiseDialog(window.get());
        // Both link-mic widgets are hidden explicitly, since Qt shows a child widget together with
        // its parent unless it was hidden by hand. Without this, showing the window in a test
        // could bring them up unasked.
        widgets.cancelHandUp = new CancleHandsUpWidget(linkMicParent);
        widgets.cancelHandUp->hide();
        widgets.hangUp = new HangUpWidget(linkMicParent);
        widgets.hangUp->hide();
        widgets.overlay = overlay;
        ClassroomPopups::Options options;
        if (tune)
            tune(options);
        popups = std::make_unique<ClassroomPopups>(window.get(), widgets, options);
    }

    // The order matters: the pop-ups hold pointers to widgets the window owns, so they go first,
    // then the window with its children. Awards still found after that are deleted, so that the
    // next row's count starts from none.
    ~Window()
    {
        popups.reset();
        window.reset();
        qDeleteAll(awards());
    }

    // Declared first, so it exists before the constructor body asks for its main window and is
    // destroyed after every other member. Moving it down would break both.
    ClassroomFixture fixture;
    std::unique_ptr<QWidget> window;
    // Null when the window has no overlay; the link-mic test branches on that.
    QWidget *overlay = nullptr;
    ClassroomPopups::Widgets widgets;
    std::unique_ptr<ClassroomPopups> popups;
};

} // namespace

// Lets a Tune travel through a QVariant, which the data columns and QFETCH require. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Tune)

class TestClassroomPopups : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rightAnswer_data();
    void rightAnswer();
    void stageOfTheCards_data();
    void stageOfTheCards();
    void stopAnswerLabel_data();
    void stopAnswerLabel();
    void newQuestionAndResults_data();
    void newQuestionAndResults();
    void envelopesWhileHidden_data();
    void envelopesWhileHidden();
    void linkMicPlaces_data();
    void linkMicPlaces();
    void hidingAndTheRaisedHand_data();
    void hidingAndTheRaisedHand();
};

// Runs before each data row, so a row starts with answering on and no coins whatever the previous
// one left. Tests that need other values set them after building their Window.
void TestClassroomPopups::init()
{
    AppProperties::respondence.set(true);
    StudyManager::getInstance()->setAcquireCoin(0);
}

// Runs after a failed row too, so a stage or a coin count set by one test can't reach the next.
void TestClassroomPopups::cleanup()
{
    ConfigureManager::Instance().setStage(QString());
    StudyManager::freeSingleton();
}

// Crosses the award option with having coins. The second row is the telling one: with 3 coins and
// the award off neither pop-up shows, so it is the coins, not the missing award, that hold back
// the correct dialog.
void TestClassroomPopups::rightAnswer_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("awardsShown");
    QTest::addColumn<bool>("correctShown");
    const Tune noAward = [](ClassroomPopups::Options &o) { o.goldAward = false; };
    QTest::newRow("coins: the award") << Tune() << 3 << 1 << false;
    QTest::newRow("coins, no award: nothing") << noAward << 3 << 0 << false;
    QTest::newRow("no coins: correct") << Tune() << 0 << 0 << true;
    QTest::newRow("no coins, no award: correct") << noAward << 0 << 0 << true;
}

void TestClassroomPopups::rightAnswer()
{
    QFETCH(Tune, tune);
    QFETCH(int, coins);
    QFETCH(int, awardsShown);
    QFETCH(bool, correctShown);
    Window w(tune, true);
    StudyManager::getInstance()->setAcquireCoin(coins);
    // Queued before the card is opened, because showChoiceDialog returns only when the card has
    // been answered. The 1 leads to the right-answer path, where 3 coins are expected to give a
    // single award widget, not three.
    w.fixture.boxes.answerNext(1);
    QStringList options{"A", "B"};
    QStringList answers{"A"};
    w.popups->showChoiceDialog(options, answers, SingleChoice);
    // Without this check the row that expects no pop-up at all would also pass if no card had ever
    // been shown.
    QCOMPARE(w.fixture.boxes.count(), 1);
    QCOMPARE(awards().size(), awardsShown);
    QCOMPARE(w.widgets.correct->isVisible(), correctShown);
    QVERIFY(!w.widgets.mistake->isVisible());
}

void TestClassroomPopups::stageOfTheCards_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("junior");
    QTest::newRow("staged cards") << Tune() << true;
    QTest::newRow("only the choice card staged")
        << Tune([](ClassroomPopups::Options &o) { o.stagedCards = false; }) << false;
}

void TestClassroomPopups::stageOfTheCards()
{
    QFETCH(Tune, tune);
    QFETCH(bool, junior);
    Window w(tune, true);
    // Set after the pop-ups were built, so the stage has to be read when a card is shown and not
    // kept from construction.
    ConfigureManager::Instance().setStage(QStringLiteral("junior"));
    QString style;
    w.fixture.boxes.answerNext([&](QDialog *card) {
        // The style sheet is copied while the card is up, as the card may be gone once
        // showJudgeDialog returns. The button is found by its object name, which the judge card
        // must keep.
        style = card->findChild<QPushButton *>(QStringLiteral("pushButtonCorrect"))->styleSheet();
        return 0;
    });
    QStringList answers{"T"};
    w.popups->showJudgeDialog(answers);
    QCOMPARE(style.contains(QStringLiteral("correctJunior")), junior);
}

void TestClassroomPopups::stopAnswerLabel_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("saysAnswer");
    QTest::newRow("says the answer") << Tune() << true;
    QTest::newRow("without the answer")
        << Tune([](ClassroomPopups::Options &o) { o.stopAnswerSaysAnswer = false; }) << false;
}

// Plays the teacher ending the answering while a card waits: the callback opens the stop-answer
// dialog from inside the running showChoiceDialog. The stored answers A and C are expected in the
// label joined without a separator, as "AC".
void TestClassroomPopups::stopAnswerLabel()
{
    QFETCH(Tune, tune);
    QFETCH(bool, saysAnswer);
    Window w(tune, true);
    AppProperties::problemType.set(QStringLiteral("0"));
    AppProperties::correct.set(QStringList{"A", "C"});
    AppProperties::respondence.set(false);
    // A QPointer turns null when its dialog is destroyed, which is how the test sees that the
    // interrupted card is gone. It would also be null had no card appeared; the visible
    // stop-answer dialog rules that out.
    QPointer<QDialog> waiting;
    w.fixture.boxes.answerNext([&](QDialog *card) {
        waiting = card;
        w.popups->showStopAnswerDialog(); // the teacher ends answering meanwhile
        return 0;
    });
    QStringList options{"A", "B", "C"};
    QStringList answers{"A", "C"};
    w.popups->showChoiceDialog(options, answers, MultipleChoice);
    QVERIFY(!waiting);
    // The 0 the callback returns for the interrupted card must not be taken for a wrong answer.
    QVERIFY(!w.widgets.mistake->isVisible());
    QVERIFY(w.widgets.stopAnswer->isVisible());
    QCOMPARE(visibleText(w.widgets.stopAnswer).contains(QStringLiteral("正确答案:AC")), saysAnswer);
}

void TestClassroomPopups::newQuestionAndResults_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("resultsHidden");
    QTest::newRow("results hidden") << Tune() << true;
    QTest::newRow("results kept")
        << Tune([](ClassroomPopups::Options &o) { o.hideDialogsHidesResults = false; }) << false;
}

// Both results are up before the question arrives, and the correct dialog is sampled inside the
// callback, while the card is open. The window itself is never shown, so these dialogs have to be
// visible without it.
void TestClassroomPopups::newQuestionAndResults()
{
    QFETCH(Tune, tune);
    QFETCH(bool, resultsHidden);
    Window w(tune, true);
    w.popups->showCorrectDialog();
    w.popups->showMistakeDialog();
    bool correctDuringCard = false;
    w.fixture.boxes.answerNext([&](QDialog *) {
        correctDuringCard = w.widgets.correct->isVisible();
        return 0;
    });
    // With answering off, the 0 returned above brings up no mistake dialog of its own, so its
    // visibility afterwards tells only whether the earlier one was kept.
    AppProperties::respondence.set(false);
    QStringList answers{"T"};
    w.popups->showJudgeDialog(answers);
    QCOMPARE(correctDuringCard, !resultsHidden);
    QCOMPARE(w.widgets.mistake->isVisible(), !resultsHidden);
}

void TestClassroomPopups::envelopesWhileHidden_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("shown");
    QTest::newRow("always") << Tune() << true;
    QTest::newRow("only while shown")
        << Tune([](ClassroomPopups::Options &o) { o.envelopesOnlyWhileShown = true; }) << false;
}

// Asks for both envelopes twice, first with the window hidden, then with it shown. Only the first
// round depends on the option; the second must succeed in both rows.
void TestClassroomPopups::envelopesWhileHidden()
{
    QFETCH(Tune, tune);
    QFETCH(bool, shown);
    Window w(tune, true);
    w.popups->showRedEnvelopeWidget(5);
    w.popups->showRedEnvelopeRainWidget(5);
    QCOMPARE(bool(w.window->findChild<RedEnvelopeWidget *>()), shown);
    QCOMPARE(bool(w.window->findChild<RedEnvelopeRainWidget *>()), shown);
    w.window->show();
    // Envelopes from the first round are removed, otherwise the last two checks would find the old
    // ones. In the row that made none the lists are empty and nothing happens.
    qDeleteAll(w.window->findChildren<RedEnvelopeWidget *>());
    qDeleteAll(w.window->findChildren<RedEnvelopeRainWidget *>());
    w.popups->showRedEnvelopeWidget(5);
    w.popups->showRedEnvelopeRainWidget(5);
    QVERIFY(w.window->findChild<RedEnvelopeWidget *>());
    QVERIFY(w.window->findChild<RedEnvelopeRainWidget *>());
}

void TestClassroomPopups::linkMicPlaces_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("withOverlay");
    QTest::addColumn<bool>("hangUp");
    QTest::addColumn<int>("rightMargin");
    QTest::addColumn<int>("bottomMargin");
    // The layout option is a function, not a value, so the pop-ups can ask for the layout in force
    // at the time.
    const Tune partnerLayout = [](ClassroomPopups::Options &o) {
        o.linkMicLayout = [] { return LiveModeThreeSplitInteraction; };
    };
    const Tune corner = [](ClassroomPopups::Options &o) { o.linkMicPlace = ClassroomPopups::LinkMicPlace::BottomRight; };
    QTest::newRow("hand, by layout") << partnerLayout << true << false << 40 << 100;
    QTest::newRow("hang-up, by layout") << partnerLayout << true << true << 40 << 100;
    QTest::newRow("hand, bottom-right") << corner << false << false << 20 << 90;
    QTest::newRow("hang-up, bottom-right") << corner << false << true << 20 << 90;
}

void TestClassroomPopups::linkMicPlaces()
{
    QFETCH(Tune, tune);
    QFETCH(bool, withOverlay);
    QFETCH(bool, hangUp);
    QFETCH(int, rightMargin);
    QFETCH(int, bottomMargin);
    Window w(tune, withOverlay);
    // A child widget counts as visible only while its ancestors are, so the visibility checks
    // below need the window shown.
    w.window->show();
    QWidget *popup = hangUp ? static_cast<QWidget *>(w.widgets.hangUp) : w.widgets.cancelHandUp;
    if (hangUp)
        w.popups->showHangupWidget();
    else
        w.popups->showCancleHandsUpWidget();
    QCOMPARE(int(interaction()->getVideoInteractiveStatus()),
             int(hangUp ? VideoInteractiveOnMic : VideoInteractiveHandUp));
    QVERIFY(popup->isVisible());
    if (w.overlay)
        QVERIFY(w.overlay->isVisible());
    // The place is measured from the screen's size, not from the 800 wide overlay. On a 1920 by
    // 1080 screen a 200 by 60 pop-up with margins 40 and 100 would sit at x 1920 - 200 - 40 = 1680
    // and y 1080 - 60 - 100 = 920.
    const QSize screen = ClassroomScreen::geometry().size();
    QCOMPARE(popup->pos(), QPoint(screen.width() - popup->width() - rightMargin,
                                  screen.height() - popup->height() - bottomMargin));
    // Hiding has to undo all that showing did: the status returns to none, and the overlay goes
    // away with its pop-up.
    if (hangUp)
        w.popups->hideHangupWidget();
    else
        w.popups->hideCancleHandsUpWidget();
    QCOMPARE(int(interaction()->getVideoInteractiveStatus()), int(VideoInteractiveNone));
    QVERIFY(!popup->isVisible());
    if (w.overlay)
        QVERIFY(!w.overlay->isVisible());
}

void TestClassroomPopups::hidingAndTheRaisedHand_data()
{
    QTest::addColumn<Tune>("tune");
    QTest::addColumn<bool>("handKept");
    QTest::newRow("cleared") << Tune() << false;
    QTest::newRow("left alone") << Tune([](ClassroomPopups::Options &o) { o.hidingClearsOwnHand = false; }) << true;
}

void TestClassroomPopups::hidingAndTheRaisedHand()
{
    QFETCH(Tune, tune);
    QFETCH(bool, handKept);
    Window w(tune, true);
    // Neither pop-up is shown first, so the hide call alone decides about the hand. The flag is
    // raised anew in each pass, because by default the first hide has already cleared it.
    for (auto hide : {&ClassroomPopups::hideCancleHandsUpWidget, &ClassroomPopups::hideHangupWidget}) {
        interaction()->setInitiativeHandUp(true);
        (w.popups.get()->*hide)();
        QCOMPARE(interaction()->getInitiativeHandUp(), handKept);
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestClassroomPopups)
#include "tst_classroompopups.moc"
