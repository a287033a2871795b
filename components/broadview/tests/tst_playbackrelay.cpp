// The engine's signals through the relay as the facade wires it: the length,
// time and position reach the window of the study type that plays (and
// nobody when that window was never made), and the SEI texts of a three-split
// recording replay the class's questions, tests and red envelopes.
#include "classroomtestsupport.h"

#include "classroomtest.h"
#include "customslider.h"
#include "playbacktoolbarbase.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "noninteractivemanager.h"
#include "redenvelopewidget.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"

#include <QtTest>

namespace {

// Looked up anew on each call, so no test keeps a pointer from before init() rebuilt the fixture.
InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// The engine hands the relay one SEI text, as a playing stream would.
void seiFromEngine(const QString &text)
{
    emit VideoEngineManager::getInstance()->seiObtained(text);
}

// The keys stand in alphabetical order with no spaces, the form QJsonDocument writes as compact
// JSON. seiVocabulary() compares this text whole with what was handed on, so an object that was
// parsed and written out again still matches; another key order or a space could break that
// comparison.
const char kQuestion[] = R"({"correct":["A"],"options":["A","B"],"problemId":"q-1","problemType":"0"})";

} // namespace

class TestPlaybackRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readingOfOneText_data();
    void readingOfOneText();
    void seiVocabulary_data();
    void seiVocabulary();
    void questionRepeatedByTheStreamOpensOnce();
    void routingByStudyType_data();
    void routingByStudyType();
    void signalsForAMissingWindowDoNothing();

private:
    ThreeSplitScreenPlaybackWidget *makeThreeSplitWindow();

    // Built in init() and dropped in cleanup(), so each data row starts with a fresh main window
    // and an empty record of shown boxes.
    std::unique_ptr<ClassroomFixture> m_fixture;
    // Serves the classroom test's page.
    TestHttpServer m_server;
};

// Runs once, and before any _data function, so the server's address is already known when
// seiVocabulary_data() builds its texts from m_server.url().
void TestPlaybackRelay::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/test"), "<html><body>test</body></html>", "text/html; charset=utf-8");
}

// Runs before each data row, not just before each test function, so no row sees the windows of the
// row before.
void TestPlaybackRelay::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    // The returned pointer is dropped on purpose: the call is made to have the facade in place
    // before a test emits an engine signal. cleanup() frees it, so it has to be created again for
    // each row.
    NoninteractiveManager::getInstance();
}

// The two singletons go before the fixture. The playback windows are made with the fixture's main
// window as parent and no test deletes them, so they live until the last step here.
void TestPlaybackRelay::cleanup()
{
    NoninteractiveManager::freeSingleton();
    VideoEngineManager::freeSingleton();
    m_fixture.reset();
}

// Makes the window and ties it to the facade in both directions: the window gets its host, and the
// facade gets the pointer under which the relay can reach the window. A test that wants the
// missing-window case simply does not call this. The blank page address keeps the window from
// loading anything over the network.
ThreeSplitScreenPlaybackWidget *TestPlaybackRelay::makeThreeSplitWindow()
{
    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    auto *window = new ThreeSplitScreenPlaybackWidget(m_fixture->mainWindow.get(), QStringLiteral("about:blank"));
    window->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(window);
    return window;
}

// Rows for the reader alone, with no window involved. The payload is filled for the start of a
// question or a test, and the envelope id for the start of an envelope; in the other rows both
// stay empty, even when the text carries a data object.
void TestPlaybackRelay::readingOfOneText_data()
{
    using K = VlcEventManager::SeiMessage::Kind;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("envelopeId");

    QTest::newRow("question") << R"({"type":"PROBLEM_START","data":{"problemId":"q-1"}})" << int(K::ProblemStart)
                              << R"({"problemId":"q-1"})" << "";
    // Data that is present but no object still counts as a question and yields the empty object
    // "{}". That differs from the "no data" row below, where the missing key makes the whole text
    // kind None.
    QTest::newRow("question, data no object") << R"({"type":"PROBLEM_START","data":"q-1"})"
                                              << int(K::ProblemStart) << "{}" << "";
    QTest::newRow("question, data null") << R"({"type":"PROBLEM_START","data":null})" << int(K::ProblemStart)
                                         << "{}" << "";
    // An end message drops its data: the payload is an empty string here, not "{}".
    QTest::newRow("question end") << R"({"type":"PROBLEM_END","data":{}})" << int(K::ProblemEnd) << "" << "";
    QTest::newRow("test") << R"({"type":"START_TEST_PAPER","data":{"testId":7}})" << int(K::TestStart)
                          << R"({"testId":7})" << "";
    QTest::newRow("test end") << R"({"type":"END_TEST_PAPER","data":{}})" << int(K::TestEnd) << "" << "";
    // The empty message has no kind of its own; it reads exactly as the end of a test.
    QTest::newRow("empty") << R"({"type":"EMPTY_SEI","data":{}})" << int(K::TestEnd) << "" << "";
    QTest::newRow("envelope") << R"({"type":"START_SEND_COIN","data":{"id":"e-1"}})" << int(K::EnvelopeStart)
                              << "" << "e-1";
    // A number is turned into text, 42 into "42", so that it can be compared with the list of open
    // envelopes, which holds strings.
    QTest::newRow("envelope, numeric id") << R"({"type":"START_SEND_COIN","data":{"id":42}})"
                                          << int(K::EnvelopeStart) << "" << "42";
    // A missing id does not spoil the message: the kind stays EnvelopeStart and the id is empty,
    // leaving it to the receiver to find no match.
    QTest::newRow("envelope, no id") << R"({"type":"START_SEND_COIN","data":{}})" << int(K::EnvelopeStart) << ""
                                     << "";
    QTest::newRow("envelope end") << R"({"type":"END_SEND_COIN","data":{}})" << int(K::EnvelopeEnd) << "" << "";
    // From here on the rows are texts that must read as None. Both keys are required, the type has
    // to be a string, and it is matched exactly, case included.
    QTest::newRow("no data") << R"({"type":"PROBLEM_START"})" << int(K::None) << "" << "";
    QTest::newRow("no type") << R"({"data":{"problemId":"q-1"}})" << int(K::None) << "" << "";
    QTest::newRow("type no text") << R"({"type":5,"data":{}})" << int(K::None) << "" << "";
    QTest::newRow("unknown type") << R"({"type":"PRAISE","data":{}})" << int(K::None) << "" << "";
    QTest::newRow("type in another case") << R"({"type":"problem_start","data":{}})" << int(K::None) << ""
                                          << "";
    // The event inside is well formed, but the outermost value has to be an object, so the array
    // is not searched.
    QTest::newRow("array") << R"([{"type":"PROBLEM_START","data":{}}])" << int(K::None) << "" << "";
    QTest::newRow("no JSON") << "PROBLEM_START" << int(K::None) << "" << "";
    QTest::newRow("cut short") << R"({"type":"PROBLEM_START","data":{"problemId":)" << int(K::None) << ""
                               << "";
    QTest::newRow("empty text") << "" << int(K::None) << "" << "";
    // The padding alone is kMaxSeiTextLength characters, so with the JSON around it the text is
    // over the limit. It is otherwise a valid test start, which leaves the length as the one
    // reason for None.
    QTest::newRow("longer than any event")
        << QStringLiteral(R"({"type":"START_TEST_PAPER","data":{"pad":"%1"}})")
               .arg(QString(VlcEventManager::kMaxSeiTextLength, QLatin1Char('x')))
        << int(K::None) << "" << "";
}

void TestPlaybackRelay::readingOfOneText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, payload);
    QFETCH(QString, envelopeId);

    // readSei() is called on the class and gives back a plain value, so this test needs no study
    // type, window or signal.
    const VlcEventManager::SeiMessage message = VlcEventManager::readSei(text);
    // The kind travels through the table as an int, so a mismatch is printed as two numbers.
    QCOMPARE(int(message.kind), kind);
    QCOMPARE(message.payload, payload);
    QCOMPARE(message.envelopeId, envelopeId);
}

// Each row: what is open before, the study type, one text from the stream,
// and what the student sees afterwards.
void TestPlaybackRelay::seiVocabulary_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("testOpenBefore");
    QTest::addColumn<bool>("envelopeOpenBefore");
    // The envelopes the interaction manager knows as open; a start message counts only if its id
    // is among them.
    QTest::addColumn<QStringList>("openEnvelopes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("handedOn");     // what the facade was given to replay, or "" for nothing
    QTest::addColumn<QString>("problemId");    // the replayed question's, or "" for none
    QTest::addColumn<QString>("questionCard"); // the card's class, or "" for none
    QTest::addColumn<bool>("testShown");
    QTest::addColumn<bool>("envelopeShown");
    QTest::addColumn<QString>("redEnvelopeId");

    const QString questionData = QLatin1String(kQuestion);
    const QString question = QStringLiteral(R"({"type":"PROBLEM_START","data":%1})").arg(questionData);
    // A judge question carries no options, and its type "2" leads to another card class than the
    // "0" of kQuestion.
    const QString judgeData = R"({"correct":["T"],"problemId":"q-2","problemType":"2"})";
    const QString judge = QStringLiteral(R"({"type":"PROBLEM_START","data":%1})").arg(judgeData);
    // The address points at the local server, so the test page that opens gets a real reply.
    const QString test = QStringLiteral(R"({"type":"START_TEST_PAPER","data":{"testId":7,"url":"%1"}})")
                             .arg(m_server.url(QStringLiteral("/test")).toString());
    const QString envelope = R"({"type":"START_SEND_COIN","data":{"id":"e-1"}})";
    const QStringList open{QStringLiteral("e-1")};
    const QStringList none;

    // studyType, test open, envelope open, envelope list, text, handed on, problem id, card, test, envelope, envelope id
    QTest::newRow("question, three-split")
        << 5 << true << false << none << question << questionData << "q-1" << "ChoiceQuestionDialog" << false
        << false << "";
    QTest::newRow("judge, three-split")
        << 5 << false << false << none << judge << judgeData << "q-2" << "JudgeDialog" << false << false << "";
    // Type 7 shares the three-split window but shows no card. The question is still handed on and
    // its id recorded, and the open test is closed just as with type 5.
    QTest::newRow("question, type 7: no card")
        << 7 << true << false << none << question << questionData << "q-1" << "" << false << false << "";
    // The test is open beforehand and must stay open, which shows that the text was dropped as a
    // whole and not merely left without a card.
    QTest::newRow("question, whole-body: ignored")
        << 1 << true << false << none << question << "" << "" << "" << true << false << "";
    QTest::newRow("question, live class: ignored")
        << 4 << false << false << none << question << "" << "" << "" << false << false << "";
    // "{}" is handed on and the open test closes, yet with no id and no type in it there is
    // neither a recorded problem nor a card.
    QTest::newRow("question, data no object")
        << 5 << true << false << none << R"({"type":"PROBLEM_START","data":"q-1"})" << "{}" << "" << "" << false
        << false << "";
    // Without data the text reads as None, so unlike the row above it leaves the open test
    // standing.
    QTest::newRow("question without data")
        << 5 << true << false << none << R"({"type":"PROBLEM_START"})" << "" << "" << "" << true << false << "";
    QTest::newRow("data without type")
        << 5 << true << false << none << QStringLiteral(R"({"data":%1})").arg(questionData) << "" << "" << ""
        << true << false << "";
    QTest::newRow("test") << 5 << false << false << none << test << "" << "" << "" << true << false << "";
    QTest::newRow("test, type 7") << 7 << false << false << none << test << "" << "" << "" << true << false << "";
    QTest::newRow("test, whole-body: ignored")
        << 1 << false << false << none << test << "" << "" << "" << false << false << "";
    QTest::newRow("test end")
        << 5 << true << false << none << R"({"type":"END_TEST_PAPER","data":{}})" << "" << "" << "" << false
        << false << "";
    QTest::newRow("empty message ends the test")
        << 5 << true << false << none << R"({"type":"EMPTY_SEI","data":{}})" << "" << "" << "" << false << false
        << "";
    QTest::newRow("envelope in the list")
        << 5 << false << false << open << envelope << "" << "" << "" << false << true << "e-1";
    // The message asks for e-1 while the list holds e-2: nothing opens, and the current envelope
    // id stays empty too.
    QTest::newRow("envelope not in the list")
        << 5 << false << false << QStringList{QStringLiteral("e-2")} << envelope << "" << "" << "" << false << false
        << "";
    // Ids are compared with case, so "E-1" in the list does not admit "e-1".
    QTest::newRow("envelope id in another case")
        << 5 << false << false << QStringList{QStringLiteral("E-1")} << envelope << "" << "" << "" << false << false
        << "";
    QTest::newRow("envelope, whole-body: ignored")
        << 1 << false << false << open << envelope << "" << "" << "" << false << false << "";
    // The end hides the envelope but leaves its id in place, hence "e-1" in the last column.
    QTest::newRow("envelope end")
        << 5 << false << true << open << R"({"type":"END_SEND_COIN","data":{}})" << "" << "" << "" << false
        << false << "e-1";
    // Test and envelope are both open before, so a side effect on either would show.
    QTest::newRow("unknown type")
        << 5 << true << true << open << R"({"type":"PRAISE","data":{}})" << "" << "" << "" << true << true << "e-1";
}

// The order of the setup matters: window and earlier state first, then the study type, then the
// recorders emptied, and the one text last, so that what is checked comes from that text.
void TestPlaybackRelay::seiVocabulary()
{
    QFETCH(int, studyType);
    QFETCH(bool, testOpenBefore);
    QFETCH(bool, envelopeOpenBefore);
    QFETCH(QStringList, openEnvelopes);
    QFETCH(QString, text);
    QFETCH(QString, handedOn);
    QFETCH(QString, problemId);
    QFETCH(QString, questionCard);
    QFETCH(bool, testShown);
    QFETCH(bool, envelopeShown);
    QFETCH(QString, redEnvelopeId);

    ThreeSplitScreenPlaybackWidget *window = makeThreeSplitWindow();
    // isVisible() is true for a child only while its ancestors are shown, so the test and envelope
    // checks below would fail with the window hidden.
    window->show();
    if (testOpenBefore)
        window->showClassroomTest(QStringLiteral(R"({"testId":1,"url":"%1"})")
                                      .arg(m_server.url(QStringLiteral("/test")).toString()));
    interaction()->setRedEnvelopeList(openEnvelopes);
    // Puts up an envelope without a message. The id is set by hand because the end row expects to
    // find it unchanged afterwards.
    if (envelopeOpenBefore) {
        AppProperties::redEnvelopeId.set(QStringLiteral("e-1"));
        window->showRedEnvelopeWidget(10);
    }
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    // Boxes that the setup may have shown are forgotten here, and the log capture starts just
    // after for the same reason.
    m_fixture->boxes.clear();
    LogCapture log;

    seiFromEngine(text);

    // The facade writes this log line when it is given a question to replay, which makes the log
    // the place to see both whether the hand-over happened and with what text.
    const QStringList replays =
        log.lines().filter(QStringLiteral("开始答题[NoninteractiveManager::startAnswerProblem]:"));
    // One line exactly, so a question handed on twice fails as well.
    QCOMPARE(replays.size(), handedOn.isEmpty() ? 0 : 1);
    // The leading space pins the start of the payload: a longer text that merely ended in the
    // expected one would not pass.
    if (!handedOn.isEmpty())
        QVERIFY2(replays.first().endsWith(QLatin1Char(' ') + handedOn), qPrintable(replays.first()));
    QCOMPARE(AppProperties::problemId.get(), problemId);
    // The id is kept in two places, the shared properties and the interaction manager, and they
    // have to agree.
    QCOMPARE(interaction()->getLastProblemId(), problemId);
    QStringList cards;
    for (const ShownBox &box : m_fixture->boxes.shown())
        cards << box.className;
    // Comparing the whole list checks the number of cards along with the class.
    QCOMPARE(cards, questionCard.isEmpty() ? QStringList() : QStringList{questionCard});
    // The pointer is tested first because the window may have no test widget yet; the envelope
    // check below guards in the same way.
    QCOMPARE(window->classroomTest() && window->classroomTest()->isVisible(), testShown);
    QCOMPARE(window->redEnvelopeWidget() && window->redEnvelopeWidget()->isVisible(), envelopeShown);
    QCOMPARE(AppProperties::redEnvelopeId.get(), redEnvelopeId);
}

void TestPlaybackRelay::questionRepeatedByTheStreamOpensOnce()
{
    ThreeSplitScreenPlaybackWidget *window = makeThreeSplitWindow();
    window->show();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    const QString question = QStringLiteral(R"({"type":"PROBLEM_START","data":%1})").arg(QLatin1String(kQuestion));

    seiFromEngine(question);
    QCOMPARE(m_fixture->boxes.count(), 1);
    // Both flags are set by hand to values the repeat must leave alone. A second replay that
    // touched them would then show even if no further box opened.
    AppProperties::PROBLEM_START.set(false);
    AppProperties::respondence.set(true);

    // The stream carries the message again a frame later: nothing happens again.
    seiFromEngine(question);
    QCOMPARE(m_fixture->boxes.count(), 1);
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
    QCOMPARE(AppProperties::respondence.get(), true);

    // The end of the question closes it; a next question opens.
    AppProperties::PROBLEM_START.set(true);
    // The flag was just set to true, so finding it false shows that the end message was acted on.
    seiFromEngine(R"({"type":"PROBLEM_END","data":{}})");
    QCOMPARE(AppProperties::PROBLEM_START.get(), false);
    // A different id after the end is a new question. The boxes were not cleared, so the count
    // goes from 1 to 2, and the two correct answers arrive as a list in their order.
    seiFromEngine(R"({"type":"PROBLEM_START","data":{"problemId":"q-9","problemType":"1","options":["A","B","C"],"correct":["A","C"]}})");
    QCOMPARE(m_fixture->boxes.count(), 2);
    QCOMPARE(AppProperties::problemId.get(), QStringLiteral("q-9"));
    QCOMPARE(AppProperties::correct.get(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

void TestPlaybackRelay::routingByStudyType_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<bool>("threeSplit");
    QTest::addColumn<bool>("wholeBody");

    QTest::newRow("whole-body playback") << 1 << false << true;
    QTest::newRow("three-split playback") << 5 << true << false;
    QTest::newRow("three-split playback, type 7") << 7 << true << false;
    // In this row and those below neither window may react, although both exist.
    QTest::newRow("whole-body live") << 0 << false << false;
    QTest::newRow("three-split live") << 4 << false << false;
    QTest::newRow("second-screen live") << 2 << false << false;
    QTest::newRow("second-screen video") << 3 << false << false;
}

// Both windows are registered at once, so a signal sent to the wrong one is caught. Each check
// compares a condition with the row's flag, which tests the receiving window and the untouched one
// with the same line.
void TestPlaybackRelay::routingByStudyType()
{
    QFETCH(int, studyType);
    QFETCH(bool, threeSplit);
    QFETCH(bool, wholeBody);

    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    ThreeSplitScreenPlaybackWidget *three = makeThreeSplitWindow();
    auto *whole = new WholeBodyScreenPlaybackWidget(m_fixture->mainWindow.get());
    facade->setWholeBodyScreenPlaybackWidget(whole);
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    LogCapture log;

    emit engine->timeChanged(12999);
    emit engine->positionChanged(0.25f);
    // The slider counts in millionths of the length, so position 0.25 becomes 250000.
    QCOMPARE(whole->playbackToolBar()->progressSlider()->value() == 250000, wholeBody);
    emit engine->duration(60000);

    QCOMPARE(three->currentTime() == 12999, threeSplit);
    QCOMPARE(three->totalTime() == 60000, threeSplit);
    // The test never calls show(), so a visible window owes that to the engine's signals.
    QCOMPARE(three->isVisible(), threeSplit);
    QCOMPARE(whole->currentTime() == 12999, wholeBody);
    QCOMPARE(whole->totalTime() == 60000, wholeBody);
    QCOMPARE(whole->isVisible(), wholeBody);
    // The length is logged whoever receives it.
    QVERIFY(log.lines().contains(QStringLiteral("void VlcEventManager::onLoadingVideoFinish(qint64 total): 60000")));
}

// Makes no playback window, so the facade has nothing registered. Getting through the loop without
// a crash is part of what is tested.
void TestPlaybackRelay::signalsForAMissingWindowDoNothing()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // The id is in the list, so the envelope message is not turned away for an unknown id and gets
    // as far as the missing window.
    interaction()->setRedEnvelopeList({QStringLiteral("e-1")});
    // The three types that routingByStudyType() shows to have a receiving window.
    for (int studyType : {1, 5, 7}) {
        ClassManager::getInstance()->setStudyType(StudyType(studyType));
        emit engine->duration(60000);
        emit engine->timeChanged(1000);
        emit engine->positionChanged(1.0f);
        seiFromEngine(R"({"type":"START_TEST_PAPER","data":{"testId":7}})");
        seiFromEngine(R"({"type":"START_SEND_COIN","data":{"id":"e-1"}})");
        seiFromEngine(R"({"type":"END_SEND_COIN","data":{}})");
        seiFromEngine(R"({"type":"EMPTY_SEI","data":{}})");
    }
    // Still null: the signals must not create the window they miss.
    QVERIFY(!NoninteractiveManager::getInstance()->getThreeSplitScreenPlaybackWidget());
    QVERIFY(!NoninteractiveManager::getInstance()->getWholeBodyScreenPlaybackWidget());
    // The id is not recorded either, although e-1 was in the list; without a window the start
    // leaves no trace.
    QVERIFY(AppProperties::redEnvelopeId.get().isEmpty());
    QCOMPARE(m_fixture->boxes.count(), 0);
}

// Supplies main() with the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestPlaybackRelay)
#include "tst_playbackrelay.moc"
