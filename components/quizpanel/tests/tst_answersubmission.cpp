// The answer the four dialogs send when the student submits: verdict, exec()
// result, signal, application properties, the request the service receives
// and the coins stored, all before exec() returns.
#include "choicequestiondialog.h"
#include "choicequestiondialogplus.h"
#include "judgedialog.h"
#include "whethercarddialog.h"

#include "httputil.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "modalboxrecorder.h"
#include "rtcmanager.h"
#include "soundplayer.h"
#include "studymanager.h"
#include "testhttpserver.h"
#include "toast.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kAnswerPath = QStringLiteral("/edulearn/interactive/answer/problem");
// Any start value would do, because the tests only look at the difference: a question opened at
// 1000000 and answered at 1007000 gives a duration of 7.
constexpr qint64 kQuestionOpenedMs = 1000000;

// Single and Multiple are the same dialog class in two modes. Whether is the odd one out: it has
// no submit button, no finish signal and no right answer to judge against.
enum class Kind { Single, Multiple, Plus, Judge, Whether };

// One question as a test row describes it. The tests fill it by brace initialisation, so the
// member order kind, options, rightAnswers matters: {kind, {"A", "B"}, {"A"}}.
struct Answering
{
    Kind kind = Kind::Single;
    QStringList options;  // Plus: the option texts; Single/Multiple: how many from A
    QStringList rightAnswers;
};

// The dialog of one kind, set up as its window does before exec().
std::unique_ptr<QDialog> makeDialog(const Answering &answering)
{
    // Each dialog is returned through a unique_ptr to QDialog and has no parent, so the pointer is
    // its sole owner. QObject's virtual destructor makes deleting it through the base type
    // correct.
    switch (answering.kind) {
    case Kind::Single:
    case Kind::Multiple: {
        auto dialog = std::make_unique<ChoiceQuestionDialog>();
        // The right answers travel as a property named "result", a string list of option texts. It
        // has nothing to do with QDialog::result(), which is the value exec() returns.
        dialog->setProperty("result", answering.rightAnswers);
        dialog->setStage(QStringLiteral("senior"));
        dialog->setOptionCount(answering.options.size());
        dialog->setOptions(answering.options);
        dialog->setChoiceMode(answering.kind == Kind::Single ? SingleChoice : MultipleChoice);
        return dialog;
    }
    case Kind::Plus: {
        QStringList options = answering.options;
        auto dialog = std::make_unique<ChoiceQuestionDialogPlus>(nullptr, options.size(), options);
        dialog->setProperty("result", answering.rightAnswers);
        return dialog;
    }
    case Kind::Judge: {
        auto dialog = std::make_unique<JudgeDialog>();
        dialog->setProperty("result", answering.rightAnswers);
        return dialog;
    }
    // The card is given neither options nor right answers; its exec() result is expected to be 1
    // for either button.
    case Kind::Whether:
        return std::make_unique<WhetherCardDialog>();
    }
    // Reached only by a value outside the enum, as every enumerator returns above.
    return nullptr;
}

// The button a student presses for an option: its text, or "T"/"F" for the pair.
QPushButton *optionButton(QDialog *dialog, Kind kind, const QString &option)
{
    // These two dialogs are searched by object name, so the test does not depend on the text their
    // buttons show. Any option other than "T" selects the incorrect button.
    if (kind == Kind::Judge || kind == Kind::Whether) {
        return dialog->findChild<QPushButton *>(option == QLatin1String("T") ? QStringLiteral("pushButtonCorrect")
                                                                             : QStringLiteral("pushButtonIncorrect"));
    }
    // Choice options are found by their visible text. The isCheckable() test keeps a plain push
    // button with the same text from being taken for an option. A null result is turned into a
    // failure by press().
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == option && button->isCheckable())
            return button;
    }
    return nullptr;
}

// Returns null for a dialog without such a button, which keptDialogsAnswerTheNextQuestion() relies
// on for the yes/no card.
QPushButton *submitButton(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("提交"))
            return button;
    }
    return nullptr;
}

// Runs the dialog's own modal loop and does, inside it, what the student does;
// a dialog the student left open is closed afterwards like Escape would.
int execAnswering(QDialog *dialog, const std::function<void()> &student)
{
    // The timer is queued before exec() starts and fires once the modal loop runs, so the student
    // acts on a dialog that is already shown. With the dialog as context object, the call is
    // dropped if the dialog is destroyed first. Callers may capture their locals by reference,
    // because exec() does not return to them until the loop ends.
    QTimer::singleShot(0, dialog, [dialog, student] {
        student();
        // A submit that worked has already hidden the dialog, and rejecting it then would
        // overwrite its result. Without this branch a failed check inside student() would leave
        // exec() waiting forever.
        if (dialog->isVisible())
            dialog->reject();
    });
    return dialog->exec();
}

// Clicks the options in the given order and then submits. A failing QVERIFY returns from this
// function only; execAnswering() then closes the dialog and the calling test goes on to its own
// checks.
void press(QDialog *dialog, Kind kind, const QStringList &clicks)
{
    for (const QString &option : clicks) {
        QPushButton *button = optionButton(dialog, kind, option);
        QVERIFY2(button, qPrintable(option));
        // click() toggles a checkable button as a mouse press would, so naming an option twice in
        // a multiple choice checks and then unchecks it.
        button->click();
    }
    // The yes/no card submits on the option click itself, so for that kind the loop above has
    // already ended the dialog.
    if (kind != Kind::Whether) {
        QPushButton *submit = submitButton(dialog);
        QVERIFY(submit);
        // click() on a disabled button does nothing, so without this check a submit button that
        // never became enabled would show up only as a confusing verdict mismatch.
        QVERIFY(submit->isEnabled());
        submit->click();
    }
}

// The three judging dialogs' signal (the yes/no card has none).
const char *const kFinished = SIGNAL(answerQuestionFinish(QString, bool));

} // namespace

// Lets Kind be a test data column for addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestAnswerSubmission : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void submission_data();
    void submission();
    void failedOrEmptyReplyStoresNoCoins_data();
    void failedOrEmptyReplyStoresNoCoins();
    void nothingSelectedDoesNothing_data();
    void nothingSelectedDoesNothing();
    void yesNoCardShowsItsNotice();
    void keptDialogsAnswerTheNextQuestion_data();
    void keptDialogsAnswerTheNextQuestion();
    void replyIsLoggedByTheChoiceDialogOnly();
    void modalBoxAnswererDrivesTheDialog();

private:
    void openQuestion(const QString &problemId, const QString &scene);
    InteractionManager *interaction() const { return RtcManager::getInstance()->getInteractionManager(); }

    std::unique_ptr<TestHttpServer> m_server;
    // The time the interaction manager sees. Tests move it by assignment, so no test has to wait
    // for real seconds to pass.
    qint64 m_nowMs = kQuestionOpenedMs;
};

void TestAnswerSubmission::initTestCase()
{
    // Global settings made once for all tests: no sound, and toasts that last about a millisecond
    // so they do not hold up the run.
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    Toast::setDisplayMs(1);
    Toast::setFadeMs(1);
    // The lambda reads m_nowMs at each call instead of copying it, so a later assignment takes
    // effect at once.
    interaction()->setClock([this] { return m_nowMs; });
}

// Runs before every test function and every data row, so each starts with a new server whose
// request count is zero and with no traces of the previous answer.
void TestAnswerSubmission::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    HttpUtil::getInstance()->setTimeoutMs(3000);
    // Has to be set again each time, since the server is new and the "no answerUrl" row empties
    // the property.
    qApp->setProperty("answerUrl", m_server->url(kAnswerPath).toString());
    // -1 stands for "nothing stored yet". It differs from 0, which a failed reply stores, so a
    // test can tell an untouched value from a cleared one.
    StudyManager::getInstance()->setAcquireCoin(-1);
    // Setting an invalid QVariant removes a dynamic property, which is why
    // nothingSelectedDoesNothing() can check isValid() to prove that nothing was written.
    qApp->setProperty("duration", QVariant());
    qApp->setProperty("select", QVariant());
}

// Called after a failed test as well, so the server never outlives the row that used it.
void TestAnswerSubmission::cleanup()
{
    m_server.reset();
}

// What the question starter does before the window shows the dialog.
void TestAnswerSubmission::openQuestion(const QString &problemId, const QString &scene)
{
    qApp->setProperty("problemId", problemId);
    qApp->setProperty("answerScene", scene);
    qApp->setProperty("respondence", false);
    qApp->setProperty("PROBLEM_START", true);
    // The clock goes back to the opening time before begainAnswer() starts the measurement.
    // Callers must therefore advance m_nowMs after this call; an earlier change would be lost.
    m_nowMs = kQuestionOpenedMs;
    interaction()->begainAnswer();
}

// Each row streams its values in the order of the columns. The expected bodies list their keys
// alphabetically, as QJsonObject writes them, because they are compared byte for byte.
void TestAnswerSubmission::submission_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("rightAnswers");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<qint64>("elapsedMs");
    // Used twice: as the acquireCoin the server replies with and as the value expected in
    // StudyManager. It is independent of the verdict, so a right answer may well earn 0.
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("result");       // of exec()
    QTest::addColumn<int>("signalStatus"); // -1: no signal
    QTest::addColumn<bool>("respondence");
    QTest::addColumn<QByteArray>("body");

    // Options are judged by text but sent as numbers counted from 1, so A is "1" and D is "4".
    const QStringList abcd{"A", "B", "C", "D"};
    const QStringList ac{"A", "C"};
    QTest::newRow("single right, live, 7 s")
        << Kind::Single << abcd << QStringList{"A"} << QStringList{"A"} << "0" << qint64(7000) << 5 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":7,"problemId":"123","select":"1"})");
    QTest::newRow("single B right")
        << Kind::Single << abcd << QStringList{"B"} << QStringList{"B"} << "0" << qint64(1000) << 0 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":1,"problemId":"123","select":"2"})");
    // 2500 ms must be sent as 2: the duration is cut down to whole seconds, not rounded. The 59.9
    // s row below checks the same with 59.
    QTest::newRow("single D wrong")
        << Kind::Single << abcd << QStringList{"B"} << QStringList{"D"} << "0" << qint64(2500) << 0 << 0 << 0 << true
        << QByteArray(R"({"answerScene":"0","duration":2,"problemId":"123","select":"4"})");
    // In single choice the second click replaces the first, so only "2" is sent and the verdict is
    // right.
    QTest::newRow("single A then B keeps B")
        << Kind::Single << abcd << QStringList{"B"} << QStringList{"A", "B"} << "1" << qint64(0) << 3 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"1","duration":0,"problemId":"123","select":"2"})");
    QTest::newRow("single, 59.9 s")
        << Kind::Single << abcd << QStringList{"C"} << QStringList{"C"} << "0" << qint64(59900) << 2 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":59,"problemId":"123","select":"3"})");
    // The codes follow the order of checking, hence "3,1", while the verdict ignores that order: C
    // then A still matches the right answers A and C.
    QTest::newRow("multiple C then A in checking order")
        << Kind::Multiple << abcd << ac << QStringList{"C", "A"} << "0" << qint64(12000) << 8 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":12,"problemId":"123","select":"3,1"})");
    // One option too many is wrong even though A and C are both among those checked. The next row
    // covers the opposite case, a subset of the right answers.
    QTest::newRow("multiple A B C one too many")
        << Kind::Multiple << abcd << ac << QStringList{"A", "B", "C"} << "0" << qint64(3000) << 0 << 0 << 0 << true
        << QByteArray(R"({"answerScene":"0","duration":3,"problemId":"123","select":"1,2,3"})");
    QTest::newRow("multiple A B misses C")
        << Kind::Multiple << abcd << ac << QStringList{"A", "B"} << "0" << qint64(3000) << 0 << 0 << 0 << true
        << QByteArray(R"({"answerScene":"0","duration":3,"problemId":"123","select":"1,2"})");
    // The second click on A unchecks it, so C alone is judged and sent, as "3".
    QTest::newRow("multiple A C then A off")
        << Kind::Multiple << QStringList{"A", "B", "C"} << QStringList{"C"} << QStringList{"A", "C", "A"} << "0"
        << qint64(4000) << 1 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":4,"problemId":"123","select":"3"})");
    QTest::newRow("plus E then B")
        << Kind::Plus << QStringList{"A", "B", "C", "D", "E", "F"} << QStringList{"B", "E"} << QStringList{"E", "B"}
        << "1" << qint64(20000) << 6 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"1","duration":20,"problemId":"123","select":"5,2"})");
    QTest::newRow("plus H codes 8")
        << Kind::Plus << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"} << QStringList{"H"} << QStringList{"H"}
        << "0" << qint64(1000) << 0 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":1,"problemId":"123","select":"8"})");
    // The verdict compares texts, so this option can be right, but it has no number and select is
    // sent as an empty string.
    QTest::newRow("plus text outside A-H judged but not coded")
        << Kind::Plus << QStringList{"A", "B", "对"} << QStringList{"对"} << QStringList{"对"} << "0" << qint64(1000)
        << 0 << 1 << 1 << true
        << QByteArray(R"({"answerScene":"0","duration":1,"problemId":"123","select":""})");
    QTest::newRow("plus one short")
        << Kind::Plus << QStringList{"A", "B", "C"} << QStringList{"A", "B"} << QStringList{"B"} << "0" << qint64(1000)
        << 0 << 0 << 0 << true
        << QByteArray(R"({"answerScene":"0","duration":1,"problemId":"123","select":"2"})");
    QTest::newRow("judge false against T")
        << Kind::Judge << QStringList() << QStringList{"T"} << QStringList{"F"} << "0" << qint64(5000) << 0 << 0 << 0
        << true << QByteArray(R"({"answerScene":"0","duration":5,"problemId":"123","select":"2"})");
    QTest::newRow("judge true then false against F")
        << Kind::Judge << QStringList() << QStringList{"F"} << QStringList{"T", "F"} << "1" << qint64(5000) << 4 << 1
        << 1 << true << QByteArray(R"({"answerScene":"1","duration":5,"problemId":"123","select":"2"})");
    QTest::newRow("judge true right")
        << Kind::Judge << QStringList() << QStringList{"T"} << QStringList{"T"} << "0" << qint64(5000) << 4 << 1 << 1
        << true << QByteArray(R"({"answerScene":"0","duration":5,"problemId":"123","select":"1"})");
    // With an empty list of right answers even "T" is judged wrong, yet the answer is still sent.
    QTest::newRow("judge without a right answer")
        << Kind::Judge << QStringList() << QStringList() << QStringList{"T"} << "0" << qint64(5000) << 0 << 0 << 0
        << true << QByteArray(R"({"answerScene":"0","duration":5,"problemId":"123","select":"1"})");
    // The card sends "1" for yes and "2" for no, ends with 1 either way and leaves respondence at
    // the false that openQuestion() set.
    QTest::newRow("yes/no card no")
        << Kind::Whether << QStringList() << QStringList() << QStringList{"F"} << "0" << qint64(9000) << 2 << 1 << -1
        << false << QByteArray(R"({"answerScene":"0","duration":9,"problemId":"123","select":"2"})");
    QTest::newRow("yes/no card yes")
        << Kind::Whether << QStringList() << QStringList() << QStringList{"T"} << "1" << qint64(9000) << 0 << 1 << -1
        << false << QByteArray(R"({"answerScene":"1","duration":9,"problemId":"123","select":"1"})");
}

void TestAnswerSubmission::submission()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, options);
    QFETCH(QStringList, rightAnswers);
    QFETCH(QStringList, clicks);
    QFETCH(QString, scene);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, coins);
    QFETCH(int, result);
    QFETCH(int, signalStatus);
    QFETCH(bool, respondence);
    QFETCH(QByteArray, body);

    // Slow enough that a reply not waited for would arrive after exec() returned.
    m_server->setReply(kAnswerPath,
                       scriptedReply(200, QStringLiteral(R"({"code":0,"data":{"acquireCoin":%1}})").arg(coins).toUtf8(), 150));
    openQuestion(QStringLiteral("123"), scene);
    std::unique_ptr<QDialog> dialog = makeDialog({kind, options, rightAnswers});
    std::unique_ptr<QSignalSpy> finished;
    if (kind != Kind::Whether)
        finished = std::make_unique<QSignalSpy>(dialog.get(), kFinished);
    else
        QVERIFY(dialog->metaObject()->indexOfSignal("answerQuestionFinish(QString,bool)") < 0);

    // Must follow openQuestion(), which resets the clock. With elapsedMs 7000 the dialog sees
    // 1007000, and so a duration of 7.
    m_nowMs = kQuestionOpenedMs + elapsedMs;
    const int execResult = execAnswering(dialog.get(), [&] { press(dialog.get(), kind, clicks); });

    QCOMPARE(execResult, result);
    QVERIFY(!dialog->isVisible());
    if (finished) {
        QCOMPARE(finished->count(), 1);
        QCOMPARE(finished->first().at(0).toString(), QStringLiteral("123"));
        QCOMPARE(finished->first().at(1).toBool(), signalStatus == 1);
    }
    QCOMPARE(qApp->property("respondence").toBool(), respondence);
    QCOMPARE(qApp->property("duration").toInt(), int(elapsedMs / 1000));
    QCOMPARE(qApp->property("PROBLEM_START").toBool(), false);
    // The reply is held back for 150 ms, so the coins can be here only if the dialog waited for it
    // inside exec().
    QCOMPARE(StudyManager::getInstance()->getAcquireCoin(), coins);

    QCOMPARE(m_server->requestCount(kAnswerPath), 1);
    const RecordedRequest request = m_server->lastRequest(kAnswerPath);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(qApp->property("select").toString(), sent.value("select").toString());
    // The duration has to be a JSON number and not a string; isDouble() is true for any JSON
    // number, whole ones included.
    QVERIFY(sent.value("duration").isDouble());
}

void TestAnswerSubmission::failedOrEmptyReplyStoresNoCoins_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("emptyUrl");

    ScriptedReply dropped;
    dropped.dropConnection = true;
    // The body is a valid reward of 5 coins, so the 500 status alone must be what keeps the coins
    // from being stored. The "refused" row does the same with a non-zero code under status 200.
    QTest::newRow("server error") << Kind::Single << scriptedReply(500, R"({"code":0,"data":{"acquireCoin":5}})") << false;
    QTest::newRow("connection dropped") << Kind::Multiple << dropped << false;
    QTest::newRow("empty reply") << Kind::Judge << scriptedReply(200, "") << false;
    QTest::newRow("not JSON") << Kind::Plus << scriptedReply(200, "<html>busy</html>") << false;
    QTest::newRow("no acquireCoin") << Kind::Single << scriptedReply(200, R"({"code":0,"data":{}})") << false;
    QTest::newRow("acquireCoin not a number") << Kind::Judge << scriptedReply(200, R"({"code":0,"data":{"acquireCoin":"many"}})") << false;
    QTest::newRow("refused") << Kind::Whether << scriptedReply(200, R"({"code":10002,"message":"closed","data":{"acquireCoin":5}})") << false;
    QTest::newRow("no answerUrl") << Kind::Single << scriptedReply(200, R"({"code":0,"data":{"acquireCoin":5}})") << true;
}

void TestAnswerSubmission::failedOrEmptyReplyStoresNoCoins()
{
    QFETCH(Kind, kind);
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, emptyUrl);

    m_server->setReply(kAnswerPath, reply);
    if (emptyUrl)
        qApp->setProperty("answerUrl", QString());
    // Overrides the -1 from init() so that the 0 expected below proves a write: a stale amount
    // from an earlier question must not survive a failed reply.
    StudyManager::getInstance()->setAcquireCoin(99);
    openQuestion(QStringLiteral("77"), QStringLiteral("0"));
    std::unique_ptr<QDialog> dialog = makeDialog({kind, {"A", "B"}, {"A"}});
    // The pair dialogs know only "T" and "F". Both "T" and "A" are sent as "1", so one expected
    // select value fits every row.
    const QStringList clicks{kind == Kind::Judge || kind == Kind::Whether ? "T" : "A"};
    m_nowMs += 3000;

    const int execResult = execAnswering(dialog.get(), [&] { press(dialog.get(), kind, clicks); });

    // The verdict and what was written before the request stand.
    QCOMPARE(execResult, kind == Kind::Judge ? 0 : 1);
    QCOMPARE(qApp->property("respondence").toBool(), kind != Kind::Whether);
    QCOMPARE(qApp->property("duration").toInt(), 3);
    QCOMPARE(qApp->property("select").toString(), QStringLiteral("1"));
    QCOMPARE(StudyManager::getInstance()->getAcquireCoin(), 0);
    QCOMPARE(qApp->property("PROBLEM_START").toBool(), false);
    // A lower bound and not an exact count, so a request that is sent again after a dropped
    // connection does not fail the row.
    QVERIFY(m_server->requestCount(kAnswerPath) >= (emptyUrl ? 0 : 1));
    if (emptyUrl)
        QCOMPARE(m_server->requestCount(kAnswerPath), 0);
}

// The yes/no card is left out because it has no submit button that could be pressed without an
// answer.
void TestAnswerSubmission::nothingSelectedDoesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("single") << Kind::Single;
    QTest::newRow("multiple") << Kind::Multiple;
    QTest::newRow("plus") << Kind::Plus;
    QTest::newRow("judge") << Kind::Judge;
}

void TestAnswerSubmission::nothingSelectedDoesNothing()
{
    QFETCH(Kind, kind);
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":5}})");
    openQuestion(QStringLiteral("5"), QStringLiteral("0"));
    std::unique_ptr<QDialog> dialog = makeDialog({kind, {"A", "B", "C"}, {"A"}});
    QSignalSpy finished(dialog.get(), kFinished);

    // Starts as false so that the check after exec() also fails when the lambda gives up early at
    // its own QVERIFY.
    bool stayedOpen = false;
    const int execResult = execAnswering(dialog.get(), [&] {
        // Unreachable by a click while nothing is checked: forced open here.
        QPushButton *submit = submitButton(dialog.get());
        QVERIFY(!submit->isEnabled());
        submit->setEnabled(true);
        submit->click();
        // Sampled inside the loop, because execAnswering() rejects the open dialog right
        // afterwards. That rejection is also where the expected result 0 comes from.
        stayedOpen = dialog->isVisible();
    });

    QVERIFY(stayedOpen);
    QCOMPARE(execResult, 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_server->requestCount(kAnswerPath), 0);
    QCOMPARE(qApp->property("respondence").toBool(), false);
    QCOMPARE(qApp->property("PROBLEM_START").toBool(), true);
    QVERIFY(!qApp->property("select").isValid());
    QVERIFY(!qApp->property("duration").isValid());
    // Still the -1 from init(): not even the 0 of a failed reply was stored.
    QCOMPARE(StudyManager::getInstance()->getAcquireCoin(), -1);
}

void TestAnswerSubmission::yesNoCardShowsItsNotice()
{
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":1}})");
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    openQuestion(QStringLiteral("9"), QStringLiteral("0"));
    WhetherCardDialog card;
    bool toastBeforeClose = false;
    // Runs directly while the toast is being announced, so it records whether the card was still
    // visible at that moment. Looking after exec() would always find it hidden.
    QObject::connect(Toast::notifier(), &Toast::toastShown, &card, [&] { toastBeforeClose = card.isVisible(); });

    QCOMPARE(execAnswering(&card, [&] { optionButton(&card, Kind::Whether, "F")->click(); }), 1);

    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.first().at(0).toInt(), 20);
    QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("选择成功"));
    QVERIFY(toastBeforeClose);

    // respondence keeps what the question starter gave it, whichever that was.
    qApp->setProperty("respondence", true);
    QCOMPARE(execAnswering(&card, [&] { optionButton(&card, Kind::Whether, "T")->click(); }), 1);
    QCOMPARE(qApp->property("respondence").toBool(), true);
    QCOMPARE(toasts.count(), 2);
}

void TestAnswerSubmission::keptDialogsAnswerTheNextQuestion_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("choice") << Kind::Single;
    QTest::newRow("judge") << Kind::Judge;
    QTest::newRow("yes/no") << Kind::Whether;
}

// The windows keep these dialogs: the second question starts with nothing
// checked and posts only its own answer.
void TestAnswerSubmission::keptDialogsAnswerTheNextQuestion()
{
    QFETCH(Kind, kind);
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":2}})");
    std::unique_ptr<QDialog> dialog = makeDialog({kind, {"A", "B", "C", "D"}, {"T"}});
    auto *choice = qobject_cast<ChoiceQuestionDialog *>(dialog.get());
    // The choice dialog first runs in multiple mode with A and C checked, since two leftover
    // checks are a harder test of the reset than one. It is then switched to single mode for the
    // second question.
    if (choice) {
        choice->setChoiceMode(MultipleChoice);
        choice->setProperty("result", QStringList{"A", "C"});
    }
    openQuestion(QStringLiteral("first"), QStringLiteral("0"));
    execAnswering(dialog.get(), [&] { press(dialog.get(), kind, choice ? QStringList{"A", "C"} : QStringList{"T"}); });

    if (choice) {
        choice->setChoiceMode(SingleChoice);
        choice->setProperty("result", QStringList{"D"});
    } else {
        dialog->setProperty("result", QStringList{"F"});
    }
    openQuestion(QStringLiteral("second"), QStringLiteral("0"));
    bool startedEmpty = false;
    const int result = execAnswering(dialog.get(), [&] {
        // Set to true only here, so the check after exec() fails if this lambda never ran. Any
        // checked button or an enabled submit button then turns it back to false.
        startedEmpty = true;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            startedEmpty = startedEmpty && !button->isChecked();
        if (QPushButton *submit = submitButton(dialog.get()))
            startedEmpty = startedEmpty && !submit->isEnabled();
        press(dialog.get(), kind, choice ? QStringList{"D"} : QStringList{"F"});
    });

    QVERIFY(startedEmpty);
    QCOMPARE(result, 1);
    QCOMPARE(m_server->requestCount(kAnswerPath), 2);
    const QJsonObject second = QJsonDocument::fromJson(m_server->lastRequest(kAnswerPath).body).object();
    QCOMPARE(second.value("problemId").toString(), QStringLiteral("second"));
    // D is sent as "4" and F as "2". A check left over from the first question would add its own
    // number to the list.
    QCOMPARE(second.value("select").toString(), choice ? QStringLiteral("4") : QStringLiteral("2"));
}

void TestAnswerSubmission::replyIsLoggedByTheChoiceDialogOnly()
{
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":3}})");
    LogCapture log("tamso.quizpanel");
    openQuestion(QStringLiteral("1"), QStringLiteral("0"));
    std::unique_ptr<QDialog> choice = makeDialog({Kind::Single, {"A", "B"}, {"A"}});
    execAnswering(choice.get(), [&] { press(choice.get(), Kind::Single, {"A"}); });
    // Its code and size, never the body.
    const QStringList choiceLines = log.lines().filter(QStringLiteral("answer return :"));
    // Comparing the whole list also demands that there is exactly one such line. The 35 bytes are
    // the length of the reply set above, so changing that reply means changing this number.
    QCOMPARE(choiceLines, QStringList{QStringLiteral("answer return : code 0, 35 bytes")});

    // Drops the choice dialog's line, which would otherwise be found by the check after the loop.
    log.clear();
    for (Kind kind : {Kind::Plus, Kind::Judge, Kind::Whether}) {
        openQuestion(QStringLiteral("2"), QStringLiteral("0"));
        std::unique_ptr<QDialog> dialog = makeDialog({kind, {"A", "B"}, {"A"}});
        execAnswering(dialog.get(), [&] { press(dialog.get(), kind, {kind == Kind::Plus ? "A" : "T"}); });
    }
    // One request from the choice dialog and three from the loop. This shows that the other
    // dialogs did get a reply, so the missing log lines are not due to a missing request.
    QCOMPARE(m_server->requestCount(kAnswerPath), 4);
    QVERIFY(log.lines().filter(QStringLiteral("answer return :")).isEmpty());
}

void TestAnswerSubmission::modalBoxAnswererDrivesTheDialog()
{
    m_server->setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":12}})");
    openQuestion(QStringLiteral("321"), QStringLiteral("0"));
    JudgeDialog dialog;
    dialog.setProperty("result", QStringList{"T"});
    ModalBoxRecorder recorder;
    // The recorder's callback takes the place of execAnswering(): no timer is queued, and the
    // buttons are pressed when the recorder hands over the shown dialog.
    recorder.answerNext([](QDialog *shown) {
        optionButton(shown, Kind::Judge, "T")->click();
        submitButton(shown)->click();
        // Read after the submit click, when the dialog has already set its result from the
        // verdict, here 1 for "T" against "T".
        return shown->result();
    });

    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().className, QStringLiteral("JudgeDialog"));
    QCOMPARE(StudyManager::getInstance()->getAcquireCoin(), 12);
    QCOMPARE(m_server->requestCount(kAnswerPath), 1);
}

QTEST_MAIN(TestAnswerSubmission)
#include "tst_answersubmission.moc"
