// The frame's server replies and classroom questions: each reply slot with
// the bodies the service may send (the coin awards and where they stand, the
// link-mic prize with its sound through the audience engine, the red packet,
// broken or drawn out, the assessment offer and its answer), the login taken
// over elsewhere ending the class by its close road; a question of each type in
// each layout and study type, a repeated question, and the question's end.

#include "frametestsupport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "classroomassessmentwidget.h"
#include "credittipui.h"
#include "goldawardwidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Feeds the controller hand-made server replies and question bodies by direct calls, then reads
// the outcome from the windows, the recorded operations, the chat signal, the simulated audio
// engine and the test server's requests. A new class fixture is built before every test row and
// torn down after it, and most tests open a classroom in a chosen layout first, because where a
// popup or card appears depends on that window. Reply rows pair one of these values with a body,
// and a switch turns the value into the matching slot call. Expected results live in the data
// functions, so the test bodies only compare.
enum class Slot { SignIn, MicrophoneEnd, RedPacket, CanAssessment, CurriculumAssessment };

// "<where>:<coins>" of each coin award: "class" over the class's window, "main" over the main window.
QStringList awardsShown(QWidget *classWindow, QWidget *mainWindow)
{
    QStringList shown;
    for (GoldAwardWidget *award : awards()) {
        // Relies on the award having a label among its children: findChild gives null when there
        // is none, and the result is used at once.
        const QString text = award->findChild<QLabel *>()->text();
        // Takes the digits after a plus sign, so a text holding "+3" gives "3". Without a match
        // the capture is empty and the entry ends in a bare colon, which equals no expected value.
        const QString coins = QRegularExpression(QStringLiteral("\\+(\\d+)")).match(text).captured(1);
        const QWidget *parent = award->parentWidget();
        // Compares the direct parent by pointer, the class window first. An award placed on some
        // inner widget of either window therefore counts as "other".
        shown << (parent == classWindow ? QStringLiteral("class") : parent == mainWindow ? QStringLiteral("main")
                                                                                         : QStringLiteral("other"))
                     + QLatin1Char(':') + coins;
    }
    return shown;
}

QString question(const QString &type, const QString &id = QStringLiteral("p-1"))
{
    // Options and answer are fixed, which is why the expected card records further down all read
    // "A,B,C" and "B". Only the type and the id vary between calls.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"problemType", type},
                                                       {"problemId", id},
                                                       {"options", QJsonArray{"A", "B", "C"}},
                                                       {"correct", QJsonArray{"B"}}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Slot)
Q_DECLARE_METATYPE(LiveMode)

class TestFrameReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replyBodies_data();
    void replyBodies();
    void awardWithoutItsWindowGoesOverTheMainWindow();
    void prizeSoundWithoutTheAudienceEngine();
    void loginTakenOverElsewhere_data();
    void loginTakenOverElsewhere();
    void questions_data();
    void questions();
    void repeatedQuestionChangesNothing();
    void questionEndedTwice();
    void popupsOnTheClassWindow();

private:
    void deliver(Slot slot, const QByteArray &reply);
    // Replaced by init() and emptied by cleanup() around each test row, so nothing kept here
    // carries over from one row to the next.
    std::unique_ptr<FrameClass> m_class;
};

void TestFrameReplies::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    // Set once for the whole run, before init() builds the first FrameClass.
    Controller::setSignInDelayForTest(60000);
}

void TestFrameReplies::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
}

void TestFrameReplies::cleanup()
{
    // Awards go before the fixture. A deleted widget detaches itself from its parent, so the
    // windows destroyed by the reset don't delete it a second time.
    for (GoldAwardWidget *award : awards())
        delete award;
    // Emptied here rather than left to init(): an assignment there would build the new FrameClass
    // while the previous one was still alive.
    m_class.reset();
}

// Calls the slot synchronously with a pointer to the caller's body, so whatever the slot shows at
// once can be compared as soon as this returns.
void TestFrameReplies::deliver(Slot slot, const QByteArray &reply)
{
    Controller *controller = FrameClass::controller();
    // Without a default branch, a value added to Slot needs its own case here, or its rows would
    // deliver nothing.
    switch (slot) {
    case Slot::SignIn:
        controller->onSignIn(&reply);
        break;
    case Slot::MicrophoneEnd:
        controller->onMicrophoneEnd(&reply);
        break;
    case Slot::RedPacket:
        controller->onDrawRedPacket(&reply);
        break;
    case Slot::CanAssessment:
        controller->onCanAssessment(&reply);
        break;
    case Slot::CurriculumAssessment:
        controller->onCurriculumAssessment(&reply);
        break;
    }
}

void TestFrameReplies::replyBodies_data()
{
    QTest::addColumn<Slot>("slot");
    QTest::addColumn<QByteArray>("reply");
    // Written in the form awardsShown() returns, such as "class:3"; an empty list demands that no
    // award shows at all.
    QTest::addColumn<QStringList>("awarded");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QString>("shown"); // what else shows: "prize", "assessment", "credit" or nothing
    QTest::addColumn<bool>("haveRedPacket");

    // The defaults stand for no toast, nothing else shown and no red packet held, so a short row
    // also checks that the reply has none of these effects.
    auto row = [](const char *name, Slot slot, const QByteArray &reply, const QStringList &awarded,
                  const QStringList &toasts = {}, const QString &shown = {}, bool have = false) {
        // The values must be streamed in the order and with the exact types of the columns above.
        QTest::newRow(name) << slot << reply << awarded << toasts << shown << have;
    };
    row("sign-in coins", Slot::SignIn, R"({"code":0,"data":3})", {"class:3"});
    row("sign-in without coins", Slot::SignIn, R"({"code":0,"data":0})", {});
    // Carries coins together with a refusing code, so it shows that the code decides and not the
    // amount.
    row("sign-in refused", Slot::SignIn, R"({"code":7,"data":3})", {});
    row("sign-in broken", Slot::SignIn, "<html>", {});
    // Expects no award widget: this prize appears as a recorded showLinkMicPrize operation
    // instead, which the "prize" mark stands for.
    row("link-mic prize", Slot::MicrophoneEnd, R"({"code":0,"message":"ok","data":2})", {}, {}, "prize");
    // Differs from the row above only in the case of "ok", which pins the comparison as
    // case-sensitive.
    row("link-mic prize, message in other case", Slot::MicrophoneEnd, R"({"code":0,"message":"OK","data":2})", {});
    row("link-mic prize, no coins", Slot::MicrophoneEnd, R"({"code":0,"message":"ok","data":0})", {});
    row("link-mic prize broken", Slot::MicrophoneEnd, "\x01\x02", {});
    // The one row that leaves a red packet held. The next one also shows an award, of 0 coins, yet
    // the flag stays false there.
    row("red packet won", Slot::RedPacket, R"({"code":0,"data":{"cnt":2}})", {"class:2"}, {}, {}, true);
    // Code 0 without "cnt" is an award of 0 coins, as specified.
    row("red packet without cnt", Slot::RedPacket, R"({"code":0,"data":{}})", {"class:0"});
    row("red packet drawn out", Slot::RedPacket, R"({"code":10002})", {}, {"手慢了，红包抢完啦"});
    // Together with the row above, this ties the toast to code 10002; another failing code passes
    // silently.
    row("red packet other code", Slot::RedPacket, R"({"code":5})", {});
    // A reply that does not parse says nothing of a draw: no award.
    row("red packet broken", Slot::RedPacket, "502 Bad Gateway", {});
    row("red packet empty", Slot::RedPacket, "", {});
    row("assessment offered", Slot::CanAssessment,
        R"({"code":0,"rpco":200,"rpbd":{"sta":{"1":["a"],"2":[],"3":[],"4":[],"5":["e"]}}})", {}, {}, "assessment");
    // Here code is 0 as well, but rpco is 500, so code alone does not open the assessment.
    row("assessment not offered", Slot::CanAssessment, R"({"code":0,"rpco":500})", {});
    row("assessment broken", Slot::CanAssessment, "{", {});
    row("assessment kept with credits", Slot::CurriculumAssessment,
        R"({"rpco":200,"rpbd":{"creditRewardPrompt":{"creditPoint":5,"title":"评价奖励"}}})", {}, {}, "credit");
    // Success without creditRewardPrompt is silent: neither a tip nor a toast.
    row("assessment kept without credits", Slot::CurriculumAssessment, R"({"rpco":200,"rpbd":{}})", {});
    // The refusing rpco value is put into the toast's text, while the unparsable answer in the
    // next row gives no toast.
    row("assessment refused", Slot::CurriculumAssessment, R"({"rpco":500})", {}, {"评价失败，错误代码为:500"});
    row("assessment answer broken", Slot::CurriculumAssessment, "not json", {});
}

void TestFrameReplies::replyBodies()
{
    QFETCH(Slot, slot);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, awarded);
    QFETCH(QStringList, toasts);
    QFETCH(QString, shown);
    QFETCH(bool, haveRedPacket);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    QWidget *classWindow = FrameClass::classroomWidget();
    // Has to exist before the reply is delivered, since a spy records only signals emitted after
    // its creation.
    QSignalSpy chat(FrameClass::threeSplit(), &ThreeSplitClassroom::sigChatEvent);

    deliver(slot, reply);
    QCOMPARE(awardsShown(classWindow, m_class->frame->fixture->mainWindow.get()), awarded);
    QCOMPARE(m_class->toastTexts(), toasts);
    QCOMPARE(FrameClass::controller()->getIsHaveRedPacket(), haveRedPacket);
    const bool prize = m_class->operations().contains(QStringLiteral("showLinkMicPrize"));
    // Ties the flag to the row first. A failed comparison returns from the test, so the checks
    // below can rely on it.
    QCOMPARE(prize, shown == QLatin1String("prize"));
    // The prize's sound through the audience engine, once.
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("startAudioMixing")).size(), prize ? 1 : 0);
    if (prize) {
        // The prize's text reaches the chat page as it is.
        QCOMPARE(chat.size(), 1);
        // Looks for the exact text, with spaces around the colon, so a body written out again in
        // compact form would fail here.
        QVERIFY(chat.first().at(1).value<QCefEvent>().stringProperty(QStringLiteral("body")).contains(
            QStringLiteral("\"coinNum\" : 2")));
        const auto mixing = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("startAudioMixing")).first();
        // Compares only the end of the path, because the directory before it depends on where the
        // program runs.
        QVERIFY(mixing.args.value("filePath").toString().endsWith(QStringLiteral("/resources/musics/gold.wav")));
        QCOMPARE(mixing.args.value("cycle").toInt(), 1);
    }
    // findChildren searches all levels below the class window; an assessment opened over another
    // window would not be counted.
    QCOMPARE(classWindow->findChildren<ClassroomAssessmentWidget *>().size(), shown == QLatin1String("assessment") ? 1 : 0);
    QCOMPARE(classWindow->findChildren<CreditTipUi *>().size(), shown == QLatin1String("credit") ? 1 : 0);
}

void TestFrameReplies::awardWithoutItsWindowGoesOverTheMainWindow()
{
    // No class's window yet: the award is not lost.
    const QByteArray reply(R"({"code":0,"data":4})");
    FrameClass::controller()->onSignIn(&reply);
    // With no class window given, an award without any parent would match the null pointer and
    // read "class:4", so this also proves that it has a parent.
    QCOMPARE(awardsShown(nullptr, m_class->frame->fixture->mainWindow.get()), QStringList{QStringLiteral("main:4")});
}

void TestFrameReplies::prizeSoundWithoutTheAudienceEngine()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Destroyed only after the class is open, so the window is in place but the engine is gone
    // when the prize arrives. The sound must then be requested from SoundPlayer.
    RtcManager::getInstance()->destroyAgoraRtc();
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    const QByteArray reply(R"({"code":0,"message":"ok","data":2})");
    FrameClass::controller()->onMicrophoneEnd(&reply);
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(sounds.first().at(0).toString(), SoundPlayer::filePath(QStringLiteral("resources/musics/gold.wav")));
}

void TestFrameReplies::loginTakenOverElsewhere_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("forcedOut");
    QTest::newRow("taken over") << QByteArray(R"({"value":1})") << true;
    QTest::newRow("still here") << QByteArray(R"({"value":0})") << false;
    // An absent value counts like 0: the user stays in class.
    QTest::newRow("no value") << QByteArray(R"({"other":1})") << false;
    QTest::newRow("broken") << QByteArray("<html>") << false;
    // Valid JSON, but not an object, so it must be treated like a body without a value.
    QTest::newRow("a list") << QByteArray("[1]") << false;
}

void TestFrameReplies::loginTakenOverElsewhere()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, forcedOut);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Counted beforehand, so a box already recorded while opening the class doesn't disturb the
    // check for exactly one more.
    const int boxes = m_class->frame->fixture->boxes.count();
    FrameClass::controller()->onLoginStatus(&reply);
    // Forced out, the class leaves by its own road: the room too.
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size() > 0, forcedOut);
    // Forced out means hidden, not destroyed: the widget is still asked for its visibility after
    // the class has ended.
    QCOMPARE(FrameClass::classroomWidget()->isVisible(), !forcedOut);
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + (forcedOut ? 1 : 0));
    QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), forcedOut ? 1 : 0);

    // Every timer event asks the status; the frame starts no timer itself.
    const int asked = m_class->frame->server->requestCount(QStringLiteral("/login-status"));
    QTimerEvent tick(1);
    QCoreApplication::sendEvent(FrameClass::controller(), &tick);
    // The request reaches the server through the event loop, so the count is polled. This also
    // runs in the forced-out row, where a tick must still ask.
    QTRY_COMPARE(m_class->frame->server->requestCount(QStringLiteral("/login-status")), asked + 1);
}

void TestFrameReplies::questions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<bool>("playback"); // a recorded three-split lesson is the class's study type
    QTest::addColumn<QString>("liveCard");
    QTest::addColumn<QString>("playbackCard");
    // The recorded lesson's and the whole-body stand-ins' records; the live
    // three-split window shows the card of that class.
    const QMap<QString, QString> threeSplit{{"0", "showChoiceDialog A,B,C B 0"},
                                            {"1", "showChoiceDialog A,B,C B 1"},
                                            {"2", "showJudgeDialog B"},
                                            {"3", "showChoiceDialogPlus A,B,C B"},
                                            {"4", "showWhetherDialog B"},
                                            {"9", ""}};
    const QMap<QString, QString> cards{{"0", "ChoiceQuestionDialog"},
                                       {"1", "ChoiceQuestionDialog"},
                                       {"2", "JudgeDialog"},
                                       {"3", "ChoiceQuestionDialogPlus"},
                                       {"4", "WhetherCardDialog"},
                                       {"9", ""}};
    for (const QString &type : threeSplit.keys()) {
        for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody}) {
            // The whole-body window has no yes/no card.
            const QString live = mode == LiveModeWholeBody
                                     ? (type == QLatin1String("4") ? QString() : threeSplit.value(type))
                                     : cards.value(type);
            for (bool playback : {false, true}) {
                // A yes/no question, type 4, is expected to show nothing on the recorded lesson,
                // though the live three-split layouts do show its card.
                const QString onPlayback = playback && type != QLatin1String("4") ? threeSplit.value(type) : QString();
                // Type, mode and playback together keep the names of the 36 rows distinct.
                QTest::newRow(qPrintable(QStringLiteral("type %1, mode %2%3").arg(type).arg(int(mode)).arg(playback ? ", playback" : "")))
                    << type << mode << playback << live << onPlayback;
            }
        }
    }
}

void TestFrameReplies::questions()
{
    QFETCH(QString, type);
    QFETCH(LiveMode, mode);
    QFETCH(bool, playback);
    QFETCH(QString, liveCard);
    QFETCH(QString, playbackCard);
    m_class->openClassroom(mode);
    // Held by pointer because the whole-body layout has no three-split window to spy on.
    std::unique_ptr<QSignalSpy> chat;
    if (mode != LiveModeWholeBody)
        chat = std::make_unique<QSignalSpy>(FrameClass::threeSplit(), &ThreeSplitClassroom::sigChatEvent);
    // Set in the live rows too, so an empty list there shows that the study type kept the card
    // away, not the lack of a window. The main window owns the widget.
    auto *recorded = new atrion::ThreeSplitScreenPlaybackWidget(m_class->frame->fixture->mainWindow.get(), QString());
    FrameClass::controller()->setThreeSplitScreenPlaybackWidget(recorded);
    ClassManager::getInstance()->setStudyType(playback ? StudyThreeSplitPlayback : StudyThreeSplitLive);

    FrameClass::controller()->startAnswerProblem(question(type));
    QCOMPARE(AppProperties::problemType.get(), type);
    QCOMPARE(AppProperties::problemId.get(), QStringLiteral("p-1"));
    QCOMPARE(AppProperties::correct.get(), QStringList{QStringLiteral("B")});
    QVERIFY(AppProperties::PROBLEM_START.get());
    QVERIFY(!AppProperties::respondence.get());
    // The chat is closed in the three-split window while the question runs.
    if (mode != LiveModeWholeBody)
        QCOMPARE(chatBans(*chat), QList<int>{0});
    const QStringList cards = mode == LiveModeWholeBody
                                  ? m_class->operations().filter(QRegularExpression(QStringLiteral("^show(Choice|Judge|Whether)")))
                                  : m_class->cardsShown();
    QCOMPARE(cards, liveCard.isEmpty() ? QStringList() : QStringList{liveCard});
    const QStringList shownOnPlayback = recorded->calls().filter(QRegularExpression(QStringLiteral("^show")));
    QCOMPARE(shownOnPlayback, playbackCard.isEmpty() ? QStringList() : QStringList{playbackCard});
    // The answer's data point is posted asynchronously, so it is waited for instead of checked at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(FrameTest::actions(*m_class->frame->server).contains(QStringLiteral("answer")), 10000);
}

void TestFrameReplies::repeatedQuestionChangesNothing()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::controller()->startAnswerProblem(question(QStringLiteral("0"), QStringLiteral("p-7")));
    // Waited for before the requests are cleared; a late post from this first question would
    // otherwise be taken for one from the repeat.
    QTRY_VERIFY_WITH_TIMEOUT(FrameTest::actions(*m_class->frame->server).contains(QStringLiteral("answer")), 10000);
    FrameClass::controller()->endAnswerProblem();
    m_class->clearOperations();
    m_class->frame->fixture->boxes.clear();
    m_class->frame->server->clearRequests();
    // The stream repeats it: known before anything happens.
    FrameClass::controller()->startAnswerProblem(question(QStringLiteral("2"), QStringLiteral("p-7")));
    QVERIFY(m_class->operations().isEmpty());
    QVERIFY(m_class->cardsShown().isEmpty());
    QVERIFY(!AppProperties::PROBLEM_START.get());
    QCOMPARE(AppProperties::problemType.get(), QStringLiteral("0"));
    // Every data point started has been posted: none was this question's.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    QVERIFY(!FrameTest::actions(*m_class->frame->server).contains(QStringLiteral("answer")));
    // A new question opens again.
    FrameClass::controller()->startAnswerProblem(question(QStringLiteral("2"), QStringLiteral("p-8")));
    QCOMPARE(m_class->operations().filter(QStringLiteral("showJudgeDialog")).size(), 1);
    QCOMPARE(m_class->cardsShown(), QStringList{QStringLiteral("JudgeDialog")});
}

void TestFrameReplies::questionEndedTwice()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::controller()->startAnswerProblem(question(QStringLiteral("0")));
    m_class->clearOperations();
    // Created after the question has started, so the closing 0 is not in the list and only the
    // values sent by ending it are compared.
    QSignalSpy chat(FrameClass::threeSplit(), &ThreeSplitClassroom::sigChatEvent);
    FrameClass::controller()->endAnswerProblem();
    QCOMPARE(m_class->operations().filter(QStringLiteral("showStopAnswerDialog")).size(), 1);
    QCOMPARE(chatBans(chat), QList<int>{1});
    QVERIFY(!AppProperties::PROBLEM_START.get());
    // The second only lifts the ban.
    FrameClass::controller()->endAnswerProblem();
    // The operations are not cleared between the two calls, so a count still at 1 means the second
    // call added no dialog.
    QCOMPARE(m_class->operations().filter(QStringLiteral("showStopAnswerDialog")).size(), 1);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(chatBans(chat), (QList<int>{1, 1}));
}

void TestFrameReplies::popupsOnTheClassWindow()
{
    m_class->openClassroom(LiveModeWholeBody);
    FrameClass::controller()->showPraiseWidget();
    FrameClass::controller()->showRedPacketWidget(10, QStringLiteral("老师发红包啦"));
    FrameClass::controller()->showRedPacketRainWidget(8);
    // Compares the whole list in order, so opening the class must have left no operation of its
    // own in it.
    QCOMPARE(m_class->operations(),
             (QStringList{"showPraiseWidget", "showRedEnvelopeWidget 10", "showRedEnvelopeRainWidget 8"}));
    // Envelopes only while the class shows.
    FrameClass::classroomWidget()->hide();
    m_class->clearOperations();
    // Called while the window is hidden but still exists, so visibility is what decides; the
    // cleared list must stay empty.
    FrameClass::controller()->showRedPacketWidget(10, QStringLiteral("x"));
    QVERIFY(m_class->operations().isEmpty());
}

QTEST_MAIN(TestFrameReplies)
#include "tst_framereplies.moc"
