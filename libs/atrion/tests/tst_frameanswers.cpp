// The frame's answer cards and result pop-ups: what a submit writes (verdict,
// exec() result, "select", "respondence", "duration" on the controller's
// question clock, "PROBLEM_START", the coins on the card's own "acquireCoin")
// and what the local service hears, before exec() returns; failed and empty
// replies, nothing chosen, the yes/no notice, the junior look, no verdict
// signal, the reply's log line, and the result pop-ups' countdown and sound.

#include "frametestsupport.h"

#include "atrion/choicequestiondialog.h"
#include "atrion/choicequestiondialogplus.h"
#include "atrion/correctdialog.h"
#include "atrion/judgedialog.h"
#include "atrion/mistakedialog.h"
#include "atrion/stopanswerdialog.h"
#include "atrion/whethercarddialog.h"
#include "logcapture.h"
#include "popuptiming.h"
#include "soundplayer.h"
#include "studymanager.h"

#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// init() turns this into a full address on the local server and stores it as answerUrl; the
// request checks then use the same path.
const QString kAnswerPath = QStringLiteral("/edulearn/interactive/answer/problem");
// The clock's reading when a question opens. A test adds the elapsed time to it, so 5007400 stands
// for an answer after 7.4 seconds.
constexpr qint64 kQuestionOpenedMs = 5000000;

// Single and Multiple are two modes of one dialog class; the other three each have a class of
// their own.
enum class Kind { Single, Multiple, Plus, Judge, Whether };

// The frame's card of one kind, set up as its window does before exec().
std::unique_ptr<QDialog> makeCard(Kind kind, QStringList options, const QStringList &rightAnswers)
{
    // Held as a plain QDialog so that one test body can drive all kinds; what differs between them
    // is reached through properties and child buttons.
    std::unique_ptr<QDialog> card;
    switch (kind) {
    case Kind::Single:
    case Kind::Multiple: {
        auto choice = std::make_unique<atrion::ChoiceQuestionDialog>();
        // The senior stage leaves the card's default look as it is, which juniorLook() checks.
        choice->setStage(QStringLiteral("senior"));
        choice->setOptionCount(options.size());
        choice->setOptions(options);
        choice->setChoiceMode(kind == Kind::Single ? SingleChoice : MultipleChoice);
        card = std::move(choice);
        break;
    }
    case Kind::Plus:
        card = std::make_unique<atrion::ChoiceQuestionDialogPlus>(nullptr, options.size(), options);
        break;
    case Kind::Judge:
        card = std::make_unique<atrion::JudgeDialog>();
        break;
    case Kind::Whether:
        card = std::make_unique<atrion::WhetherCardDialog>();
        break;
    }
    // This property holds the right answers and is not the result() code that exec() returns. The
    // yes/no card gets none because it has nothing to be wrong about: both of its answers end with
    // 1.
    if (kind != Kind::Whether)
        card->setProperty("result", rightAnswers);
    return card;
}

// Judge and yes/no buttons are found by object name, with "T" meaning the correct one and anything
// else the incorrect one. Options of the other cards are found by their text, and must be
// checkable so that an ordinary button with the same text is not taken. Callers click the result
// without a null check, so a test may only name options that the card has.
QPushButton *optionButton(QDialog *card, Kind kind, const QString &option)
{
    if (kind == Kind::Judge || kind == Kind::Whether)
        return card->findChild<QPushButton *>(option == QLatin1String("T") ? QStringLiteral("pushButtonCorrect")
                                                                           : QStringLiteral("pushButtonIncorrect"));
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (button->text() == option && button->isCheckable())
            return button;
    }
    return nullptr;
}

// Found by its visible text, so a change of that label must be made here too.
QPushButton *submitButton(QDialog *card)
{
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("提交"))
            return button;
    }
    return nullptr;
}

// The student's clicks inside the card's run (the fixture answers its exec()).
void answerWith(ModalBoxRecorder &boxes, Kind kind, const QStringList &clicks)
{
    // Captures by value, because the function runs later, inside exec(), when this call has
    // already returned.
    boxes.answerNext([kind, clicks](QDialog *card) {
        for (const QString &option : clicks)
            optionButton(card, kind, option)->click();
        // The yes/no card has no separate submit step: clicking T or F is the submission.
        if (kind != Kind::Whether)
            submitButton(card)->click();
        // Passes the card's own result on as the value of exec(). A card that stayed open gives 0,
        // the same as a wrong answer, which is why submission() also checks that the card is no
        // longer visible.
        return card->isVisible() ? 0 : card->result();
    });
}

// Runs seen at every timer tick of the watched object, before its handler.
class TickWatch : public QObject
{
public:
    // Watches through an event filter, which Qt calls before the object's own handler. That is
    // what lets a test see the state that a tick finds, before the tick changes it.
    TickWatch(QObject *watched, std::function<void()> seen) : m_seen(std::move(seen)) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            m_seen();
        // False passes the event on; returning true would swallow the tick and stop the countdown
        // being watched.
        return false;
    }

private:
    std::function<void()> m_seen;
};

} // namespace

// Lets Kind be used as a test data column. The macro has to stand outside the unnamed namespace,
// at global scope.
Q_DECLARE_METATYPE(Kind)

class TestFrameAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void submission_data();
    void submission();
    void failedOrEmptyReplyGivesNoCoins_data();
    void failedOrEmptyReplyGivesNoCoins();
    void nothingChosenDoesNothing_data();
    void nothingChosenDoesNothing();
    void yesNoCardShowsItsNotice();
    void replyLogLineHoldsCodeAndSizeOnly();
    void juniorLook();
    void resultPopupsCountDownAndSound_data();
    void resultPopupsCountDownAndSound();

private:
    // Called before the card runs, so that the controller's clock has a starting point for the
    // duration.
    void openQuestion(const QString &problemId);

    // Built anew for each data row, since Qt Test calls init() and cleanup() around each one.
    std::unique_ptr<FrameFixture> m_frame;
    // The controller reads this through the function set in init(), so changing it moves the clock
    // at once, without any real waiting.
    qint64 m_nowMs = kQuestionOpenedMs;
};

void TestFrameAnswers::init()
{
    m_frame = std::make_unique<FrameFixture>();
    m_nowMs = kQuestionOpenedMs;
    FrameFixture::controller()->setAnswerClockForTest([this] { return m_nowMs; });
    // Must follow the fixture's creation, because the address comes from its running server.
    AppProperties::answerUrl.set(m_frame->server->url(kAnswerPath).toString());
    // No scripted reply gives -1 coins, so finding it later shows that a submission did not write
    // to StudyManager.
    StudyManager::getInstance()->setAcquireCoin(-1);
}

void TestFrameAnswers::cleanup()
{
    // Without this, the assignment in init() would build the next fixture before destroying the
    // old one, and two would exist for a while.
    m_frame.reset();
}

// What the controller does as a question starts.
void TestFrameAnswers::openQuestion(const QString &problemId)
{
    AppProperties::problemId.set(problemId);
    AppProperties::answerScene.set(QStringLiteral("0"));
    // Both flags start opposite to what a choice or judge submission leaves: respondence turns
    // true and PROBLEM_START false. The yes/no card changes only the second.
    AppProperties::respondence.set(false);
    AppProperties::PROBLEM_START.set(true);
    // Set back before the controller notes the start; a reading left over from an earlier question
    // would shift the duration.
    m_nowMs = kQuestionOpenedMs;
    FrameFixture::controller()->begainAnswer();
}

// The select column holds option numbers counted from 1, in the order of the clicks, and elapsedMs
// is cut to whole seconds. The coins are simply what the server is told to reply, independent of
// the verdict.
void TestFrameAnswers::submission_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("rightAnswers");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("respondence");
    QTest::addColumn<QString>("select");

    const QStringList abcd{"A", "B", "C", "D"};
    const QStringList ac{"A", "C"};
    const QStringList ah{"A", "B", "C", "D", "E", "F", "G", "H"};
    // In single choice the second click replaces the first, so only B remains and select is "2".
    // The 7400 ms give a duration of 7.
    QTest::newRow("single B after A, right") << Kind::Single << abcd << QStringList{"B"} << QStringList{"A", "B"}
                                             << qint64(7400) << 5 << 1 << true << "2";
    QTest::newRow("single wrong") << Kind::Single << abcd << QStringList{"B"} << QStringList{"D"} << qint64(2000) << 0
                                  << 0 << true << "4";
    // C and then A gives "3,1", not "1,3", yet still counts as right against A and C: the order is
    // sent but does not affect the verdict.
    QTest::newRow("multiple C then A") << Kind::Multiple << abcd << ac << QStringList{"C", "A"} << qint64(12000) << 3
                                       << 1 << true << "3,1";
    // Holds both right answers and one too many, which makes it wrong; the next row has one too
    // few, with the same result.
    QTest::newRow("multiple A B C") << Kind::Multiple << abcd << ac << QStringList{"A", "B", "C"} << qint64(3000) << 0
                                    << 0 << true << "1,2,3";
    QTest::newRow("multiple A alone") << Kind::Multiple << abcd << ac << QStringList{"A"} << qint64(3000) << 0 << 0
                                      << true << "1";
    // Uses all eight options, so H is sent as 8. The verdict again ignores that H was clicked
    // before A.
    QTest::newRow("plus H then A") << Kind::Plus << ah << QStringList{"A", "H"} << QStringList{"H", "A"}
                                   << qint64(20000) << 6 << 1 << true << "8,1";
    QTest::newRow("plus wrong") << Kind::Plus << ah << QStringList{"A", "H"} << QStringList{"H"} << qint64(1000) << 0
                                << 0 << true << "8";
    // With no right answer set, T counts as wrong and exec() gives 0. The 2 coins must still
    // arrive, since they come from the reply and not from the verdict.
    QTest::newRow("judge T against nothing") << Kind::Judge << QStringList() << QStringList() << QStringList{"T"}
                                             << qint64(5000) << 2 << 0 << true << "1";
    QTest::newRow("judge F right") << Kind::Judge << QStringList() << QStringList{"F"} << QStringList{"F"}
                                   << qint64(5000) << 4 << 1 << true << "2";
    // The yes/no rows expect 1 for either answer and leave respondence false. F is sent as "2", T
    // as "1".
    QTest::newRow("yes/no no") << Kind::Whether << QStringList() << QStringList() << QStringList{"F"} << qint64(9000)
                               << 2 << 1 << false << "2";
    // 900 ms is less than a full second and must be reported as 0, not rounded up to 1.
    QTest::newRow("yes/no yes") << Kind::Whether << QStringList() << QStringList() << QStringList{"T"} << qint64(900)
                                << 0 << 1 << false << "1";
}

void TestFrameAnswers::submission()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, options);
    QFETCH(QStringList, rightAnswers);
    QFETCH(QStringList, clicks);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, coins);
    QFETCH(int, result);
    QFETCH(bool, respondence);
    QFETCH(QString, select);

    // Slow enough that a reply not waited for would come after exec() returned.
    m_frame->server->setReply(
        kAnswerPath, scriptedReply(200, QStringLiteral(R"({"code":0,"data":{"acquireCoin":%1}})").arg(coins).toUtf8(), 150));
    openQuestion(QStringLiteral("q-1"));
    std::unique_ptr<QDialog> card = makeCard(kind, options, rightAnswers);
    // The frame's cards announce no verdict.
    std::unique_ptr<QSignalSpy> verdicts;
    // Not all the cards need to have this signal, so it is looked up by name first, and the spy is
    // made only where it exists. The text form of SIGNAL is needed because the card is known here
    // only as a QDialog.
    if (card->metaObject()->indexOfSignal("answerQuestionFinish(QString,bool)") >= 0)
        verdicts = std::make_unique<QSignalSpy>(card.get(), SIGNAL(answerQuestionFinish(QString, bool)));
    // Moved after the question was opened and before the card runs, so the difference the
    // controller sees is exactly elapsedMs.
    m_nowMs = kQuestionOpenedMs + elapsedMs;
    answerWith(m_frame->fixture->boxes, kind, clicks);

    // The reply takes 150 ms, so the coins checked next are only there if the card waited for it
    // before closing.
    QCOMPARE(card->exec(), result);

    QVERIFY(!card->isVisible());
    // Each card carries its coins as a property of its own; the check on StudyManager further down
    // is the other half of this rule.
    QCOMPARE(card->property("acquireCoin").toInt(), coins);
    QCOMPARE(AppProperties::respondence.get(), respondence);
    QCOMPARE(AppProperties::duration.get(), int(elapsedMs / 1000));
    QCOMPARE(AppProperties::select.get(), select);
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
    // The client's study state is not the frame's.
    QCOMPARE(StudyManager::getInstance()->getAcquireCoin(), -1);
    if (verdicts)
        QCOMPARE(verdicts->count(), 0);

    // One submission, one request: a card that posted on the option click and again on submit
    // would be caught here.
    QCOMPARE(m_frame->server->requestCount(kAnswerPath), 1);
    const RecordedRequest request = m_frame->server->lastRequest(kAnswerPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // Compared byte for byte, so key order and spacing count too. For the first row the body is
    // {"answerScene":"0","duration":7,"problemId":"q-1","select":"2"}.
    QCOMPARE(request.body, QStringLiteral(R"({"answerScene":"0","duration":%1,"problemId":"q-1","select":"%2"})")
                               .arg(elapsedMs / 1000)
                               .arg(select)
                               .toUtf8());
}

// The failed column says whether the error line is expected in the log. Zero coins are expected in
// all rows, whatever the cause.
void TestFrameAnswers::failedOrEmptyReplyGivesNoCoins_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("failed");

    ScriptedReply dropped;
    dropped.dropConnection = true;
    // The body would be worth 5 coins, but the status 500 must keep it from being read as a
    // success.
    QTest::newRow("server error") << Kind::Single << scriptedReply(500, R"({"code":0,"data":{"acquireCoin":5}})") << true;
    QTest::newRow("connection dropped") << Kind::Plus << dropped << true;
    QTest::newRow("empty reply") << Kind::Judge << scriptedReply(200, "") << true;
    // Valid JSON that merely lacks the field: no coins, but no failure in the log either. An empty
    // body or one that is not JSON does count as failed.
    QTest::newRow("no acquireCoin") << Kind::Whether << scriptedReply(200, R"({"code":0,"data":{}})") << false;
    QTest::newRow("not JSON") << Kind::Multiple << scriptedReply(200, "<html>busy</html>") << true;
}

void TestFrameAnswers::failedOrEmptyReplyGivesNoCoins()
{
    QFETCH(Kind, kind);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, failed);
    m_frame->server->setReply(kAnswerPath, reply);
    openQuestion(QStringLiteral("q-2"));
    std::unique_ptr<QDialog> card = makeCard(kind, {"A", "B"}, {"A"});
    card->setProperty("acquireCoin", 77); // an earlier question's
    LogCapture log("tamso.quizpanel");
    // The judge and yes/no cards know only T and F, the others get the option A; both are sent as
    // "1".
    answerWith(m_frame->fixture->boxes, kind,
               {kind == Kind::Judge || kind == Kind::Whether ? QStringLiteral("T") : QStringLiteral("A")});

    // Only the judge card ends with 0: its T does not match the right answer "A" that all kinds
    // are given here. A failed request does not change the verdict of the others.
    QCOMPARE(card->exec(), kind == Kind::Judge ? 0 : 1);

    // The 77 must be overwritten with 0, or the card would show an earlier question's coins after
    // a failure.
    QCOMPARE(card->property("acquireCoin").toInt(), 0);
    // A question ends with its submission, even when the service could not be reached or
    // understood.
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
    QCOMPARE(AppProperties::select.get(), QStringLiteral("1"));
    QCOMPARE(log.lines(QtCriticalMsg).filter(QStringLiteral("answer request failed")).size(), failed ? 1 : 0);
}

// The yes/no card is left out because choosing there is already submitting, so it has no state
// with a submit and nothing chosen.
void TestFrameAnswers::nothingChosenDoesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("choice") << Kind::Single;
    QTest::newRow("plus") << Kind::Plus;
    QTest::newRow("judge") << Kind::Judge;
}

void TestFrameAnswers::nothingChosenDoesNothing()
{
    QFETCH(Kind, kind);
    // A reply worth coins is ready, so a request sent by mistake would leave visible traces.
    m_frame->server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":5}})");
    openQuestion(QStringLiteral("q-3"));
    std::unique_ptr<QDialog> card = makeCard(kind, {"A", "B", "C"}, {"A"});
    bool stayedOpen = false;
    m_frame->fixture->boxes.answerNext([&](QDialog *shown) {
        // Unreachable by a click while nothing is checked: forced open here.
        QPushButton *submit = submitButton(shown);
        // Gathers two findings: the button was disabled before it was forced, and the card is
        // still visible after the click. Either one failing makes the flag false.
        stayedOpen = !submit->isEnabled();
        // click() does nothing on a disabled button, so without this the card's own check for a
        // missing choice would not be reached.
        submit->setEnabled(true);
        submit->click();
        stayedOpen = stayedOpen && shown->isVisible();
        return 0;
    });

    QCOMPARE(card->exec(), 0);
    QVERIFY(stayedOpen);
    QCOMPARE(m_frame->server->requestCount(kAnswerPath), 0);
    QCOMPARE(AppProperties::respondence.get(), false);
    // Still true, as openQuestion() left it: the question goes on until something is really
    // submitted.
    QCOMPARE(AppProperties::PROBLEM_START.get(), true);
    // An invalid value means that the property was not written at all; a card that stored 0 coins
    // here would fail.
    QVERIFY(!card->property("acquireCoin").isValid());
}

void TestFrameAnswers::yesNoCardShowsItsNotice()
{
    m_frame->server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":1}})");
    // Must be listening before exec(), because the notice is raised while the card runs.
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    openQuestion(QStringLiteral("q-4"));
    atrion::WhetherCardDialog card;
    answerWith(m_frame->fixture->boxes, Kind::Whether, {"F"});

    QCOMPARE(card.exec(), 1);

    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toInt(), 20);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("选择成功"));
    QCOMPARE(AppProperties::respondence.get(), false);
}

void TestFrameAnswers::replyLogLineHoldsCodeAndSizeOnly()
{
    // The note is a marker text: it occurs only in the body, so finding it in the log would mean
    // that the content had been written out.
    const QByteArray reply = R"({"code":0,"data":{"acquireCoin":3,"note":"secret-ish body"}})";
    m_frame->server->setJsonReply(kAnswerPath, reply);
    LogCapture log("tamso.quizpanel");
    openQuestion(QStringLiteral("q-5"));
    std::unique_ptr<QDialog> card = makeCard(Kind::Single, {"A", "B"}, {"A"});
    answerWith(m_frame->fixture->boxes, Kind::Single, {"A"});
    QCOMPARE(card->exec(), 1);

    // The code comes from the reply's "code" field and the size is that of the raw body. Comparing
    // the whole list also demands that there is just one such line.
    QCOMPARE(log.lines().filter(QStringLiteral("answer return :")),
             QStringList{QStringLiteral("answer return : code 0, %1 bytes").arg(reply.size())});
    QVERIFY(log.lines().filter(QStringLiteral("secret-ish")).isEmpty());
}

void TestFrameAnswers::juniorLook()
{
    // The looks are compared through style sheets alone, so the card is not shown.
    atrion::ChoiceQuestionDialog card;
    const QString before = submitButton(&card)->styleSheet();
    card.setStage(QStringLiteral("senior"));
    QCOMPARE(submitButton(&card)->styleSheet(), before);
    QVERIFY(!before.contains(QStringLiteral("#45b233")));

    card.setStage(QStringLiteral("junior"));
    // Covers all buttons of the card, the options as well as submit, since one left out would keep
    // the old colour.
    for (QPushButton *button : card.findChildren<QPushButton *>())
        QVERIFY2(button->styleSheet().contains(QStringLiteral("#45b233")), qPrintable(button->objectName()));
    QVERIFY(submitButton(&card)->styleSheet().contains(QStringLiteral("background-color:#45b233")));
    // The green stays for later questions.
    card.setStage(QStringLiteral("senior"));
    QVERIFY(submitButton(&card)->styleSheet().contains(QStringLiteral("#45b233")));
    // Quizpanel's own card keeps one look.
    ::ChoiceQuestionDialog client;
    // This card is the global class and not the one in atrion; it takes the same call but must not
    // turn green.
    client.setStage(QStringLiteral("junior"));
    QVERIFY(!submitButton(&client)->styleSheet().contains(QStringLiteral("#45b233")));
}

// The which column picks the dialog class in the test body: 0 correct, 1 mistake, and the
// remaining case stop answer.
void TestFrameAnswers::resultPopupsCountDownAndSound_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("sound");
    QTest::newRow("correct") << 0 << "resources/musics/answerCorrect.wav";
    QTest::newRow("mistake") << 1 << "resources/musics/answerMistake.wav";
    QTest::newRow("stop answer") << 2 << "resources/musics/stopAnswer.wav";
}

void TestFrameAnswers::resultPopupsCountDownAndSound()
{
    QFETCH(int, which);
    QFETCH(QString, sound);
    // Shortens a countdown step to 20 ms, so six ticks take roughly 120 ms. It is set before the
    // pop-up is made, so that its timer uses it.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    std::unique_ptr<QDialog> popup;
    if (which == 0)
        popup = std::make_unique<atrion::CorrectDialog>();
    else if (which == 1)
        popup = std::make_unique<atrion::MistakeDialog>();
    else
        popup = std::make_unique<atrion::StopAnswerDialog>();
    auto *close = popup->findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
    // Made once for both showings, so its count adds up: 1 after the first, 2 after the second.
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);

    // The button's text as each tick comes, before the tick changes it.
    QStringList texts;
    // Filters the pop-up's own timer events. The list is captured by reference, so clearing it
    // between showings affects the same list that the watch fills.
    TickWatch watch(popup.get(), [&] { texts << close->text(); });
    // The same object is shown twice, because the countdown and the sound must start again on each
    // showing and not only on the first.
    for (int showing = 1; showing <= 2; ++showing) {
        texts.clear();
        popup->show();
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 5000);
        // Six ticks for five seconds: the first finds 5s and leaves it there, so the second finds
        // 5s again. The sixth finds 1s and closes the pop-up, so 0s is not seen.
        QCOMPARE(texts, (QStringList{"关闭(5s)", "关闭(5s)", "关闭(4s)", "关闭(3s)", "关闭(2s)", "关闭(1s)"}));
        QCOMPARE(sounds.count(), showing);
        // Only the end of the path is compared, so the folder in front of resources may vary.
        QVERIFY(sounds.last().at(0).toString().endsWith(sound));
    }
}

QTEST_MAIN(TestFrameAnswers)
#include "tst_frameanswers.moc"
