// The link-mic invitation: its countdown and expiry, one command per
// invitation whatever answers first, the texts as the command builder writes
// them, and the hand-up request against the local server.
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "classroomtestsupport.h"
#include "credittipui.h"
#include "interactionmanager.h"
#include "interactiveinviteddialog.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "testhttpserver.h"
#include "rtminfomanager.h"
#include "tencentiminfo.h"
#include "toast.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Answer = std::function<void(InteractiveInvitedDialog &)>;

// The leading slash matters on the server side, where replies and recorded requests are looked up
// under this path; init() cuts it off with mid(1) because it appends the path directly to the base
// URL.
const QString kHandUpPath = QStringLiteral("/live/handUp");

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// Finds the tips through the application's widget list, because the dialog hands out no pointer to
// them. allWidgets() also holds hidden and parentless widgets, so a tip counts whether or not it
// is on screen, and one left by an earlier test would falsify the next count.
QList<CreditTipUi *> creditTips()
{
    QList<CreditTipUi *> tips;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *tip = qobject_cast<CreditTipUi *>(widget))
            tips << tip;
    return tips;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the std::function in a test table. The macro specialises
// a Qt template and so has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Answer)

class TestInvitationDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void countdownAndExpiry_data();
    void countdownAndExpiry();
    void oneCommandPerInvitation_data();
    void oneCommandPerInvitation();
    void keysClickAfterTheirDelay();
    void textsAsTheBuilderWritesThem_data();
    void textsAsTheBuilderWritesThem();
    void handUpRequestAndReply_data();
    void handUpRequestAndReply();

private:
    // Declared before the dialog so that, even without cleanup(), the dialog is destroyed first
    // and the fixture's surroundings outlive it.
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<InteractiveInvitedDialog> m_dialog;
    // One server object serves the whole run, so its recorded requests carry over from test to
    // test until cleanup() clears them; requestCount() in the hand-up test relies on that.
    TestHttpServer m_server;
};

// Runs before each data row as well as each test. The fixture comes first, then the IM account,
// the timing and the hand-up address, and the dialog last, so that it is built when all of these
// are in place.
void TestInvitationDialog::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    // The answers travel as one-to-one IM messages to the teacher.
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    im->setAppId(1400000002);
    im->setUserid(QStringLiteral("im-student"));
    RtcManager::getInstance()->initTencentIm();
    // The countdown is driven tick by tick; the real timer stays out of it.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 3600 * 1000);
    QVERIFY(m_server.listen());
    // A plain success reply for tests that raise a hand without looking at the answer;
    // handUpRequestAndReply() replaces it with its own.
    m_server.setJsonReply(kHandUpPath, R"({"code":0,"data":{}})");
    AppProperties::handUpUrl.set(m_server.baseUrl() + kHandUpPath.mid(1));
    m_dialog = std::make_unique<InteractiveInvitedDialog>();
}

// Takes things down in the reverse order of init(): the dialog goes while the fixture still
// stands. The tips are collected into a list before any is deleted, so the deletion does not
// disturb the widget list being walked.
void TestInvitationDialog::cleanup()
{
    m_dialog.reset();
    m_server.clearRequests();
    qDeleteAll(creditTips());
    m_fixture.reset();
}

// The toasts column depends on the mode: running out of time tells the student of the refusal in
// single mode and stays silent in multiple mode. The row with 0 seconds covers an invitation that
// must end on its very first tick.
void TestInvitationDialog::countdownAndExpiry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("toasts");
    QTest::newRow("single, 10 s") << int(SpeakModeSingle) << 10 << 1;
    QTest::newRow("multiple, 3 s") << int(SpeakModeMultiple) << 3 << 0;
    QTest::newRow("no time at all") << int(SpeakModeSingle) << 0 << 1;
}

// An invitation of n seconds survives n ticks and ends on tick n + 1. With n = 3 the button reads
// 3 when shown, then 3, 2 and 1 after the three ticks, so the first number appears twice; the
// fourth tick hides the dialog and sends the refusal.
void TestInvitationDialog::countdownAndExpiry()
{
    QFETCH(int, mode);
    QFETCH(int, seconds);
    QFETCH(int, toasts);
    // The spy has to exist before the dialog is shown, as it records only what is emitted after
    // its construction.
    QSignalSpy shown(Toast::notifier(), &Toast::toastShown);
    m_dialog->setSpeakMode(SpeakMode(mode));
    m_dialog->setTimeout(seconds);
    m_dialog->show();
    QStringList texts{m_dialog->pushButtonCancle->text()};
    for (int i = 0; i < seconds; ++i) {
        tick(m_dialog.get());
        texts << m_dialog->pushButtonCancle->text();
    }
    QStringList expected{QStringLiteral("取消(%1s)").arg(seconds)};
    // Starts again at the full number, since the first tick repeats the text set by setTimeout().
    // For 0 seconds the loop adds nothing and a single text is expected.
    for (int left = seconds; left > 0; --left)
        expected << QStringLiteral("取消(%1s)").arg(left);
    QCOMPARE(texts, expected);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(commandsToTeacher().isEmpty());

    tick(m_dialog.get());  // tick n + 1
    QVERIFY(!m_dialog->isVisible());
    // Both modes send the refusal of an invitation on expiry; multiple mode does not send the
    // cancelling of a hand-up here, which is kept for the cancel button.
    QCOMPARE(commandsToTeacher(), QStringList{SignalCommand::refuseInvitation(StudentProfile::current())});
    QCOMPARE(shown.size(), toasts);
    if (toasts)
        QCOMPARE(shown.first().at(1).toString(), QStringLiteral("你已拒绝连麦"));
    // property() returns an invalid QVariant when no such property is set, so an expired dialog
    // must not keep a timer id.
    QVERIFY(!m_dialog->property("timerId").isValid());
}

// Each row names one way to answer, the type of the single command it must send and the
// interactive status afterwards. The test starts from status 1: agreeing raises it to 2,
// cancelling a hand-up lowers it to 0, and the other answers leave it alone.
void TestInvitationDialog::oneCommandPerInvitation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    const Answer done = [](InteractiveInvitedDialog &d) { d.pushButtonDone->click(); };
    const Answer cancel = [](InteractiveInvitedDialog &d) { d.pushButtonCancle->click(); };
    const Answer close = [](InteractiveInvitedDialog &d) { d.pushButtonClose->click(); };
    // With the timeout of 1 second used by the test, the second tick already expires the
    // invitation; the third checks that a late tick sends nothing more.
    const Answer expire = [](InteractiveInvitedDialog &d) { tick(&d, 3); };
    // Hiding the dialog from outside stands for an invitation taken back: no command goes out, and
    // the buttons pressed later must stay silent too.
    const Answer hide = [](InteractiveInvitedDialog &d) { d.hide(); };
    QTest::newRow("single, agree") << int(SpeakModeSingle) << done << "MICROPHONE_APP_AGREE" << 2;
    QTest::newRow("single, cancel") << int(SpeakModeSingle) << cancel << "MICROPHONE_APP_REJECT" << 1;
    QTest::newRow("single, close") << int(SpeakModeSingle) << close << "MICROPHONE_APP_REJECT" << 1;
    QTest::newRow("single, expiry") << int(SpeakModeSingle) << expire << "MICROPHONE_APP_REJECT" << 1;
    QTest::newRow("single, withdrawn") << int(SpeakModeSingle) << hide << "" << 1;
    QTest::newRow("multiple, hand up") << int(SpeakModeMultiple) << done << "MICROPHONE_HANDUP" << 1;
    QTest::newRow("multiple, cancel") << int(SpeakModeMultiple) << cancel << "MICROPHONE_CANCEL_HANDUP" << 0;
    QTest::newRow("multiple, expiry") << int(SpeakModeMultiple) << expire << "MICROPHONE_APP_REJECT" << 1;
    QTest::newRow("multiple, withdrawn") << int(SpeakModeMultiple) << hide << "" << 1;
}

// Gives one answer, then tries every other route again: three ticks, which is one more than a 1
// second invitation needs to expire, and both buttons. click() works on a hidden button as long as
// it is enabled, so only the dialog's own bookkeeping can stop a second command.
void TestInvitationDialog::oneCommandPerInvitation()
{
    QFETCH(int, mode);
    QFETCH(Answer, answer);
    QFETCH(QString, command);
    QFETCH(int, status);
    interaction()->setVideoInteractiveStatus(VideoInteractiveHandUp);  // 1 before the answer
    m_dialog->setSpeakMode(SpeakMode(mode));
    m_dialog->setTimeout(1);
    m_dialog->show();
    answer(*m_dialog);
    // Whatever comes later finds the invitation answered.
    tick(m_dialog.get(), 3);
    m_dialog->pushButtonDone->click();
    m_dialog->pushButtonCancle->click();

    // Only the type of each command is compared here; the full texts belong to
    // textsAsTheBuilderWritesThem(). Comparing whole lists also catches a command sent twice.
    QStringList types;
    for (const QString &text : commandsToTeacher())
        types << QJsonDocument::fromJson(text.toUtf8()).object().value("type").toString();
    // An empty command stands for no message at all, so it becomes an empty list and not a list
    // holding one empty string.
    QCOMPARE(types, command.isEmpty() ? QStringList() : QStringList{command});
    QCOMPARE(int(interaction()->getVideoInteractiveStatus()), status);
    QVERIFY(!m_dialog->isVisible());
}

// The escape key goes through the close button after a short delay. trigger() returns at once, so
// a click count of 0 right after it proves the delay; wait() then runs the event loop until the
// click arrives or a second has passed.
void TestInvitationDialog::keysClickAfterTheirDelay()
{
    m_dialog->setSpeakMode(SpeakModeSingle);
    m_dialog->setTimeout(10);
    m_dialog->show();
    QSignalSpy refused(m_dialog->pushButtonClose, &QPushButton::clicked);
    // The ampersand is part of the object name and has to be written in the lookup.
    auto *escape = m_dialog->findChild<QAction *>(QStringLiteral("&escAction"));
    QVERIFY(escape);
    // Without auto-repeat, a key held down triggers the action once and not over and over.
    QVERIFY(!escape->autoRepeat());
    escape->trigger();
    QCOMPARE(refused.size(), 0);  // the button shows pressed first
    QVERIFY(refused.wait(1000));
    QCOMPARE(commandsToTeacher().size(), 1);
    // The two confirming keys are checked only for having a shortcut; they are not triggered, as
    // the invitation has been answered by now.
    for (const char *name : {"&returnAction", "&enterAction"})
        QCOMPARE(m_dialog->findChild<QAction *>(QLatin1String(name))->shortcut().isEmpty(), false);
}

// The last two rows use the name a"b\c, whose quote and backslash would break the JSON if the
// builder pasted the name in without escaping it.
void TestInvitationDialog::textsAsTheBuilderWritesThem_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("nickName");
    QTest::newRow("agree") << int(SpeakModeSingle) << true << "小明";
    QTest::newRow("refuse") << int(SpeakModeSingle) << false << "小明";
    QTest::newRow("hand up") << int(SpeakModeMultiple) << true << "小明";
    QTest::newRow("cancel hand up") << int(SpeakModeMultiple) << false << "小明";
    QTest::newRow("agree, quote and backslash") << int(SpeakModeSingle) << true << "a\"b\\c";
    QTest::newRow("hand up, quote and backslash") << int(SpeakModeMultiple) << true << "a\"b\\c";
}

// The profile is filled before the click, and the expected text is built from the current profile
// after it, so both come from the same data. Comparing the whole text means the dialog may not
// alter what the builder returns.
void TestInvitationDialog::textsAsTheBuilderWritesThem()
{
    QFETCH(int, mode);
    QFETCH(bool, accept);
    QFETCH(QString, nickName);
    UserInfo user;
    user.tmId = 4242;
    user.nickName = nickName;
    AppDataManager::getInstance()->setUserInfo(user);
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("9001"));
    interaction()->setMediaType(MediaTypeAudio);
    m_dialog->setSpeakMode(SpeakMode(mode));
    m_dialog->setTimeout(5);
    m_dialog->show();
    (accept ? m_dialog->pushButtonDone : m_dialog->pushButtonCancle)->click();

    const StudentProfile profile = StudentProfile::current();
    QString expected;
    if (mode == SpeakModeSingle)
        expected = accept ? SignalCommand::acceptInvitation(profile) : SignalCommand::refuseInvitation(profile);
    else
        expected = accept ? SignalCommand::handUp(profile, MediaTypeAudio) : SignalCommand::cancelHandUp(profile);
    QCOMPARE(commandsToTeacher(), QStringList{expected});
    QJsonParseError error;
    // Parsing the expected text is enough, since the line before has shown it equal to the one
    // sent.
    const QJsonObject sent = QJsonDocument::fromJson(expected.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject profileSent = sent.value("data").toObject().value("userprofile").toObject();
    // toString() yields an empty string for a JSON number, so this also requires the numeric tmId
    // to travel as a string.
    QCOMPARE(profileSent.value("tm_id").toString(), QStringLiteral("4242"));
    if (accept)
        QCOMPARE(profileSent.value("name").toString(), nickName);
}

// The same credited reply is used with three live modes to show that the mode alone decides about
// the tip. The responder id is stored even where no tip appears, and a reply without one, or one
// that is not JSON, leaves it empty.
void TestInvitationDialog::handUpRequestAndReply_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("tips");
    QTest::addColumn<QString>("responder");
    const QByteArray credited =
        R"({"code":0,"data":{"rewardCreditPoint":2,"rewardPromptTitle":"积极举手","userResponderId":"r-7"}})";
    QTest::newRow("three-split, credited") << int(LiveModeThreeSplitStrip) << credited << 1 << "r-7";
    QTest::newRow("partner courseware, credited") << int(LiveModeThreeSplitInteraction) << credited << 1 << "r-7";
    QTest::newRow("whole body, no tip") << int(LiveModeWholeBody) << credited << 0 << "r-7";
    QTest::newRow("no title, no tip") << int(LiveModeThreeSplitStrip)
                                      << QByteArray(R"({"code":0,"data":{"rewardCreditPoint":2}})") << 0 << "";
    QTest::newRow("failed request") << int(LiveModeThreeSplitStrip) << QByteArray("not json") << 0 << "";
}

// The old responder id is set first so that a reply without an id can be seen to clear it. The
// request is checked straight after the click, without waiting, so it has to be finished when
// click() returns.
void TestInvitationDialog::handUpRequestAndReply()
{
    QFETCH(int, liveMode);
    QFETCH(QByteArray, reply);
    QFETCH(int, tips);
    QFETCH(QString, responder);
    ClassManager::getInstance()->setLiveMode(LiveMode(liveMode));
    m_server.setJsonReply(kHandUpPath, reply);
    AppProperties::liveRoomId.set(QStringLiteral("room 1"));
    AppProperties::userResponderId.set(QStringLiteral("old"));
    // The ampersand and equals sign would split an unescaped query into id=i and d=1, which the
    // checks on the value and on the number of query items would both notice.
    interaction()->setInteractionId(QStringLiteral("i&d=1"));
    m_dialog->setSpeakMode(SpeakModeMultiple);
    m_dialog->setTimeout(5);
    m_dialog->show();
    m_dialog->pushButtonDone->click();

    QCOMPARE(m_server.requestCount(kHandUpPath), 1);
    const RecordedRequest request = m_server.lastRequest(kHandUpPath);
    QCOMPARE(request.method, QByteArray("POST"));
    // The id stays one value, however it is written.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), QStringLiteral("i&d=1"));
    QCOMPARE(request.query.queryItems().size(), 1);
    // Compared byte for byte, so the order of the keys counts as well. The responderId sent is the
    // interaction id, not the stored responder id, which is still "old" at this point.
    QCOMPARE(request.body, QByteArray(R"({"liveRoomId":"room 1","name":"","portrait":"","responderId":"i&d=1"})"));
    QCOMPARE(creditTips().size(), tips);
    QCOMPARE(AppProperties::userResponderId.get(), responder);
    // Holds for every row, the failed request included: the student's hand counts as raised
    // whatever the server answers.
    QCOMPARE(int(interaction()->getVideoInteractiveStatus()), int(VideoInteractiveHandUp));
    QVERIFY(interaction()->getInitiativeHandUp());
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included below
// it.
QTEST_MAIN(TestInvitationDialog)
#include "tst_invitationdialog.moc"
