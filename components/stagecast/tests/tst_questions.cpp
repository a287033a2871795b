// The teacher's questions as a class sees them: the card of each question type
// on the window of each layout, the chat ban from start to end, the empty
// answer the driver posts for a question the student left open, once, with
// the answering time of this question only, and one answer per question while
// the student's answer is still on its way.

#include "classroomtestsupport.h"

#include "appproperties.h"
#include "datapointreport.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "modalbox.h"
#include "rtcmanager.h"
#include "stopanswerdialog.h"
#include "testhttpserver.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Builds what the driver would receive for a question with three options, of which B is right. The
// type stays text, and the JSON writer escapes the id, so ids with quotes can be used.
QString question(const QString &type, const QString &id = QStringLiteral("p-7"))
{
    const QJsonObject problem{{"problemType", type},
                              {"problemId", id},
                              {"options", QJsonArray{"A", "B", "C"}},
                              {"correct", QJsonArray{"B"}}};
    return QString::fromUtf8(QJsonDocument(problem).toJson(QJsonDocument::Compact));
}

// The question card a student sees now, if any.
QDialog *shownCard()
{
    // The class name is compared exactly, so the dialog that announces the end of answering is not
    // taken for a card. Cards kept hidden for later use are passed over.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        static const QStringList cards{"ChoiceQuestionDialog", "ChoiceQuestionDialogPlus", "JudgeDialog",
                                       "WhetherCardDialog"};
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && cards.contains(QString::fromLatin1(dialog->metaObject()->className())))
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cardByTypeAndLayout_data();
    void cardByTypeAndLayout();
    void banFromStartToEnd_data();
    void banFromStartToEnd();
    void oneEmptyAnswerPerOpenQuestion_data();
    void oneEmptyAnswerPerOpenQuestion();
    void noEmptyAnswerOnceAnswered();
    void oneAnswerPerQuestionWhileAnAnswerIsOnItsWay_data();
    void oneAnswerPerQuestionWhileAnAnswerIsOnItsWay();
    void answerCarriesTheTimeTakenOnThisQuestion();
    void unparsedQuestionStillBansAndCounts();

private:
    // Asked for anew at each call, because cleanup frees the singleton and a stored pointer would
    // outlast it.
    InteractionLiveManager *live() { return InteractionLiveManager::getInstance(); }
    // Both windows exist, as after a whole-body class that followed a three-split one.
    void openBothWindows()
    {
        live()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
        live()->showWholeBodyScreenWidget();
    }
    // Notes which window each "show" operation goes to, as in "threeSplit.showJudgeDialog"; other
    // operations are left out. A window that is not the three-split one is written down as the
    // whole-body one.
    void recordForwards()
    {
        live()->setForwardHookForTest([this](QWidget *window, const QString &operation) {
            const char *kind = window == live()->getThreeSplitScreenWidget() ? "threeSplit" : "wholeBody";
            if (operation.startsWith(QLatin1String("show")))
                m_forwards << QStringLiteral("%1.%2").arg(QLatin1String(kind), operation);
        });
    }
    // A body that is missing or does not parse gives an empty object, which then fails the
    // comparison in the caller.
    QJsonObject lastAnswer() const
    {
        return QJsonDocument::fromJson(m_server.lastRequest(QStringLiteral("/answer")).body).object();
    }

    std::unique_ptr<ClassroomFixture> m_fixture;
    // One server listens for the whole run; its recorded requests are cleared after each test so
    // that the next one counts from zero.
    TestHttpServer m_server;
    QStringList m_forwards;
};

// These replies are the same for the whole run. The one for /answer is set in init() instead,
// because a test replaces it with a slow one.
void TestQuestions::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setJsonReply(QStringLiteral("/signin"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/action"), R"({"code":0})");
}

void TestQuestions::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    m_server.setJsonReply(QStringLiteral("/answer"), R"({"code":0})");
    AppProperties::answerUrl.set(m_server.url(QStringLiteral("/answer")).toString());
    AppProperties::signInUrl.set(m_server.url(QStringLiteral("/signin")).toString());
    AppProperties::leaveLiveUrl.set(m_server.url(QStringLiteral("/leave")).toString());
    AppProperties::liveActionReport.set(m_server.url(QStringLiteral("/action")).toString());
    // A delay of a minute keeps the sign-in out of the short tests.
    InteractionLiveManager::setSignInDelayForTest(60000);
    m_fixture->mainWindow->show();
    m_forwards.clear();
}

void TestQuestions::cleanup()
{
    // The manager is freed while the server still listens and the fixture still exists.
    InteractionLiveManager::freeSingleton();
    // The delay is static, so it outlives the singleton and has to be put back by hand.
    InteractionLiveManager::setSignInDelayForTest(0);
    m_fixture.reset();
    m_server.clearRequests();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Modes 4 and 5 ask the three-split window and mode 6 the whole-body one. An empty forward and
// card mean that the question opens nothing.
void TestQuestions::cardByTypeAndLayout_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("forwarded");
    QTest::addColumn<QString>("card");

    for (int mode : {4, 5}) {
        const QString layout = QStringLiteral("mode %1 ").arg(mode);
        QTest::newRow(qPrintable(layout + "single choice"))
            << mode << "0" << "threeSplit.showChoiceDialog" << "ChoiceQuestionDialog";
        QTest::newRow(qPrintable(layout + "multiple choice"))
            << mode << "1" << "threeSplit.showChoiceDialog" << "ChoiceQuestionDialog";
        QTest::newRow(qPrintable(layout + "true/false")) << mode << "2" << "threeSplit.showJudgeDialog" << "JudgeDialog";
        QTest::newRow(qPrintable(layout + "option buttons"))
            << mode << "3" << "threeSplit.showChoiceDialogPlus" << "ChoiceQuestionDialogPlus";
        QTest::newRow(qPrintable(layout + "yes/no")) << mode << "4" << "threeSplit.showWhetherDialog"
                                                     << "WhetherCardDialog";
        QTest::newRow(qPrintable(layout + "unknown")) << mode << "5" << "" << "";
        // The type is matched as text: turned into a number, " 0" would be 0 and open the
        // single-choice card.
        QTest::newRow(qPrintable(layout + "padded type")) << mode << " 0" << "" << "";
    }
    QTest::newRow("mode 6 single choice") << 6 << "0" << "wholeBody.showChoiceDialog" << "ChoiceQuestionDialog";
    QTest::newRow("mode 6 multiple choice") << 6 << "1" << "wholeBody.showChoiceDialog" << "ChoiceQuestionDialog";
    QTest::newRow("mode 6 true/false") << 6 << "2" << "wholeBody.showJudgeDialog" << "JudgeDialog";
    QTest::newRow("mode 6 option buttons") << 6 << "3" << "wholeBody.showChoiceDialogPlus"
                                           << "ChoiceQuestionDialogPlus";
    // The whole-body layout has no yes/no card, so the type that opens one in modes 4 and 5 opens
    // nothing here.
    QTest::newRow("mode 6 yes/no") << 6 << "4" << "" << "";
    QTest::newRow("no class mode") << 0 << "0" << "" << "";
}

// Starts one question of each kind and checks both the window that was asked and the card that
// came up. What the question stores is checked in the rows without a card too: type, id and right
// answer are kept whether or not anything is shown.
void TestQuestions::cardByTypeAndLayout()
{
    QFETCH(int, liveMode);
    QFETCH(QString, type);
    QFETCH(QString, forwarded);
    QFETCH(QString, card);

    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    openBothWindows();
    recordForwards();
    AppProperties::duration.set(12);  // left by an earlier answer
    // Hidden on purpose, so that its being visible afterwards shows that the start of the question
    // brought it back.
    m_fixture->mainWindow->hide();

    live()->startAnswerProblem(question(type));

    QCOMPARE(m_forwards, forwarded.isEmpty() ? QStringList() : QStringList{forwarded});
    QStringList cards;
    // The fixture answers the cards in place of a modal loop and lists them by class, so
    // startAnswerProblem() returns without anyone closing a card.
    for (const ShownBox &box : m_fixture->boxes.shown())
        cards << box.className;
    QCOMPARE(cards, card.isEmpty() ? QStringList() : QStringList{card});
    QVERIFY(m_fixture->mainWindow->isVisible());
    QCOMPARE(AppProperties::problemType.get(), type);
    QCOMPARE(AppProperties::problemId.get(), QStringLiteral("p-7"));
    QCOMPARE(AppProperties::correct.get(), QStringList{"B"});
    QCOMPARE(AppProperties::respondence.get(), false);
    QCOMPARE(AppProperties::PROBLEM_START.get(), true);
    QCOMPARE(AppProperties::duration.get(), 0);
    QCOMPARE(live()->endAnswer(), 0);
}

void TestQuestions::banFromStartToEnd_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("threeSplitExists");
    QTest::newRow("three-split class") << 4 << true;
    QTest::newRow("whole-body class after a three-split one") << 6 << true;
    // No three-split window exists in this row, so it checks that a question can start and end
    // without the one that would carry the ban.
    QTest::newRow("whole-body class only") << 6 << false;
}

void TestQuestions::banFromStartToEnd()
{
    QFETCH(int, liveMode);
    QFETCH(bool, threeSplitExists);
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    if (threeSplitExists)
        openBothWindows();
    else
        live()->showWholeBodyScreenWidget();
    // Null in the row without a three-split class; the spy and the comparisons of bans are left
    // out there.
    ThreeSplitScreenWidget *window = live()->getThreeSplitScreenWidget();
    std::unique_ptr<QSignalSpy> events;
    if (window)
        events = std::make_unique<QSignalSpy>(window, &ThreeSplitScreenWidget::sigChatEvent);
    WholeBodyScreenWidget *wholeBody = live()->getWholeBodyScreenWidget();

    // Type 9 opens no card, so what is seen comes from the start and the end of the question
    // alone.
    live()->startAnswerProblem(question(QStringLiteral("9")));
    // A 0 is sent when the question starts and the ban begins, a 1 when it ends and the ban is
    // lifted.
    if (events)
        QCOMPARE(chatBans(*events), QList<int>{0});
    live()->endAnswerProblem();
    if (events)
        QCOMPARE(chatBans(*events), (QList<int>{0, 1}));
    // The whole-body chat is not banned by a question.
    QVERIFY(!wholeBody->danmuForbidden());
}

// The rows vary the layout and the RTC service; the posted answer has to be the same in each, and
// only the window that announces the end differs.
void TestQuestions::oneEmptyAnswerPerOpenQuestion_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("tencent");
    QTest::addColumn<QString>("stopOn");
    QTest::newRow("three-split, agora") << 4 << false << "threeSplit.showStopAnswerDialog";
    QTest::newRow("three-split 5, tencent") << 5 << true << "threeSplit.showStopAnswerDialog";
    QTest::newRow("whole-body") << 6 << false << "wholeBody.showStopAnswerDialog";
}

void TestQuestions::oneEmptyAnswerPerOpenQuestion()
{
    QFETCH(int, liveMode);
    QFETCH(bool, tencent);
    QFETCH(QString, stopOn);
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    openBothWindows();
    RtcManager::getInstance()->setRtcManufacturer(tencent ? RtcManufacturerTencent : RtcManufacturerAgora);
    recordForwards();
    AppProperties::duration.set(12);  // left by an earlier, answered question

    // An unknown type opens no card, so the question stays open untouched.
    live()->startAnswerProblem(question(QStringLiteral("9"), QStringLiteral("q\"1")));
    live()->endAnswerProblem();
    // Compared without retries: the request has to be at the server by the time endAnswerProblem()
    // returns.
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 1);
    // Select "0" stands for no option, as the options count from 1. The duration is 0 although 12
    // was left behind, because the start of a question resets it.
    const QJsonObject expected{{"answerScene", "0"}, {"duration", 0}, {"problemId", "q\"1"}, {"select", "0"}};
    QCOMPARE(lastAnswer(), expected);
    QCOMPARE(m_forwards, QStringList{stopOn});
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);

    // A second end of the same question, and an end with none open, post nothing.
    live()->endAnswerProblem();
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 1);
    QCOMPARE(m_forwards, QStringList{stopOn});

    // The next open question gets its own.
    live()->startAnswerProblem(question(QStringLiteral("9"), QStringLiteral("p-8")));
    live()->endAnswerProblem();
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 2);
    QCOMPARE(lastAnswer().value("problemId").toString(), QStringLiteral("p-8"));
}

// The counterpart of the empty answer: once the card has posted, the end of the question neither
// posts again nor tells the student that answering is over.
void TestQuestions::noEmptyAnswerOnceAnswered()
{
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    openBothWindows();
    recordForwards();
    // The student picks A and submits: the card posts the answer itself.
    m_fixture->boxes.answerNext([](QDialog *card) {
        card->findChild<QAbstractButton *>(QStringLiteral("pushButton"))->click();
        card->findChild<QAbstractButton *>(QStringLiteral("pushButtonSubmit"))->click();
        return card->result();
    });
    live()->startAnswerProblem(question(QStringLiteral("0")));
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 1);
    QCOMPARE(lastAnswer().value("select").toString(), QStringLiteral("1"));  // option A

    live()->endAnswerProblem();
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 1);
    // The stop dialog would have added a second entry here.
    QCOMPARE(m_forwards, QStringList{"threeSplit.showChoiceDialog"});
    QVERIFY(!live()->getThreeSplitScreenWidget()->stopAnswerDialog()->isVisible());
}

// A next question of the same kind finds its card still busy with the first answer and has to get
// another one. The old card is then freed; with a next question of another kind it is kept.
void TestQuestions::oneAnswerPerQuestionWhileAnAnswerIsOnItsWay_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("nextType");
    QTest::addColumn<QString>("nextCard");
    QTest::addColumn<bool>("firstFreed");  // else kept for the next question of its kind
    QTest::newRow("three-split, the next a choice too") << 4 << "0" << "ChoiceQuestionDialog" << true;
    QTest::newRow("three-split, the next true/false") << 4 << "2" << "JudgeDialog" << false;
    // Type 1 shares its card class with type 0, so multiple choice after single choice meets the
    // same busy card.
    QTest::newRow("whole-body, the next a choice too") << 6 << "1" << "ChoiceQuestionDialog" << true;
    QTest::newRow("whole-body, the next option buttons") << 6 << "3" << "ChoiceQuestionDialogPlus" << false;
}

// The student answers and the service is slow: while the answer waits, the
// teacher ends the question and opens the next one. The end posts nothing for
// the answered question, the next question shows its own card, and its own end
// posts its empty answer: one answer per question.
void TestQuestions::oneAnswerPerQuestionWhileAnAnswerIsOnItsWay()
{
    QFETCH(int, liveMode);
    QFETCH(QString, nextType);
    QFETCH(QString, nextCard);
    QFETCH(bool, firstFreed);
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    openBothWindows();
    // The cards run their own modal loops here, as in class.
    ModalBox::clearAnswerer();
    m_server.setReply(QStringLiteral("/answer"), scriptedReply(200, R"({"code":0,"data":{"acquireCoin":3}})", 300));

    // Once the answer has reached the service, the end and the next question
    // arrive, and the student looks at the next card and leaves it.
    QObject scope;
    QPointer<QDialog> firstCard;
    QString seenNext;
    bool nextWasAnotherCard = false;
    connect(&m_server, &TestHttpServer::requestReceived, &scope, [&](const RecordedRequest &request) {
        // Only the first answer sets off the next steps; the empty answer for p-2 comes to the
        // same path later and must not start them again.
        if (request.path != QLatin1String("/answer") || m_server.requestCount(QStringLiteral("/answer")) != 1)
            return;
        // Queued, so that the server finishes handling the request first. The three calls run in
        // this order, and the third still gets its turn while the second waits in its card's modal
        // loop, since that loop delivers the remaining events.
        QMetaObject::invokeMethod(&scope, [&] { live()->endAnswerProblem(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&scope, [&] { live()->startAnswerProblem(question(nextType, QStringLiteral("p-2"))); },
                                  Qt::QueuedConnection);
        QMetaObject::invokeMethod(&scope, [&] {
            QDialog *card = shownCard();
            if (!card)
                return;
            seenNext = QString::fromLatin1(card->metaObject()->className());
            // The class name alone could not tell a second choice card from the first one shown
            // again; the pointers can.
            nextWasAnotherCard = card != firstCard;
            // Closes the card without an answer, which leaves p-2 open for its own end.
            card->reject();
        }, Qt::QueuedConnection);
    });
    // The student picks A and submits as soon as the first card shows.
    QTimer student;
    student.setInterval(0);
    connect(&student, &QTimer::timeout, &scope, [&] {
        QDialog *card = shownCard();
        if (!card)
            return;
        // Stopped before the presses: submitting waits for the slow reply, and a further timeout
        // in that wait would take hold of the next card.
        student.stop();
        firstCard = card;
        card->findChild<QAbstractButton *>(QStringLiteral("pushButton"))->click();
        card->findChild<QAbstractButton *>(QStringLiteral("pushButtonSubmit"))->click();
    });
    student.start();

    // Returns only after the whole exchange: the first answer sent, its question ended, and the
    // next card opened and left.
    live()->startAnswerProblem(question(QStringLiteral("0"), QStringLiteral("p-1")));

    QCOMPARE(seenNext, nextCard);
    QVERIFY(nextWasAnotherCard);
    // The card the next question took over is freed once its answer was in.
    QCOMPARE(firstCard.isNull(), firstFreed);
    QVERIFY(!firstCard || !firstCard->isVisible());
    QCOMPARE(AppProperties::problemId.get(), QStringLiteral("p-2"));
    // The first question's late reply must not close the second: p-2 is still the open one after
    // both calls have unwound.
    QCOMPARE(AppProperties::PROBLEM_START.get(), true);
    live()->endAnswerProblem();
    // Ending twice checks as well that p-2 gets one empty answer and not two.
    live()->endAnswerProblem();

    const QList<RecordedRequest> answers = m_server.requests(QStringLiteral("/answer"));
    QStringList posted;
    for (const RecordedRequest &answer : answers) {
        const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
        posted << body.value("problemId").toString() + QLatin1Char('=') + body.value("select").toString();
    }
    // Option A of p-1 is posted as 1 and the unanswered p-2 as 0, in that order and with nothing
    // in between.
    QCOMPARE(posted, (QStringList{"p-1=1", "p-2=0"}));
    QWidget *window = liveMode == 6 ? static_cast<QWidget *>(live()->getWholeBodyScreenWidget())
                                    : static_cast<QWidget *>(live()->getThreeSplitScreenWidget());
    // The end of p-2 is announced on the window of the current layout, since that question was
    // left open.
    QVERIFY(window->findChild<StopAnswerDialog *>()->isVisible());
}

// Replaces the clock to get exact times. The earlier question starts at 100000 ms, this one at
// 150000, and the answer goes out at 157500, so 7500 ms have passed. They are posted as 7, cut and
// not rounded; counted from the earlier start it would be 57.
void TestQuestions::answerCarriesTheTimeTakenOnThisQuestion()
{
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    openBothWindows();
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    qint64 nowMs = 100000;
    interaction->setClock([&nowMs] { return nowMs; });
    interaction->begainAnswer();  // an earlier question's clock
    nowMs += 50000;
    // The student takes 7.5 s over the card, then picks B (right) and submits.
    m_fixture->boxes.answerNext([&nowMs](QDialog *card) {
        nowMs += 7500;
        card->findChild<QAbstractButton *>(QStringLiteral("pushButton_2"))->click();
        card->findChild<QAbstractButton *>(QStringLiteral("pushButtonSubmit"))->click();
        return card->result();
    });
    live()->startAnswerProblem(question(QStringLiteral("0")));
    // The clock reads a local variable by reference, so it is taken out before that variable goes
    // out of scope.
    interaction->setClock(nullptr);
    QCOMPARE(m_server.requestCount(QStringLiteral("/answer")), 1);
    QCOMPARE(lastAnswer().value("duration").toInt(), 7);
    // B is the second option, hence "2".
    QCOMPARE(lastAnswer().value("select").toString(), QStringLiteral("2"));
}

// Text that is not JSON opens no card and leaves type and id empty, yet it counts as a started
// question: the chat is banned, and the end lifts the ban and posts an empty answer.
void TestQuestions::unparsedQuestionStillBansAndCounts()
{
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    openBothWindows();
    QSignalSpy events(live()->getThreeSplitScreenWidget(), &ThreeSplitScreenWidget::sigChatEvent);
    recordForwards();
    live()->startAnswerProblem(QStringLiteral("{not json"));
    QVERIFY(m_forwards.isEmpty());
    QCOMPARE(chatBans(events), QList<int>{0});
    QCOMPARE(AppProperties::problemType.get(), QString());
    QCOMPARE(AppProperties::PROBLEM_START.get(), true);
    live()->endAnswerProblem();
    QCOMPARE(chatBans(events), (QList<int>{0, 1}));
    // The empty id shows that no id of an earlier question is posted in its place.
    QCOMPARE(lastAnswer(), (QJsonObject{{"answerScene", "0"}, {"duration", 0}, {"problemId", ""}, {"select", "0"}}));
}

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
