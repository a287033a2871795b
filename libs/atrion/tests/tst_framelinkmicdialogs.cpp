// The frame's link-mic dialogs over the simulated Agora engines: the
// invitation's countdown and its expiry, one command per invitation whatever
// ends it, each command's text in the frame's profile (a quote and a backslash
// in the name, a kind that is no number), the hand-up record and its credit
// tip by layout, the link-mic state each answer leaves, the raised-hand and
// hang-up pop-ups' boxes both ways, and the own cell the hang-up removes by
// layout; the inert on-the-microphone button.

#include "frametestsupport.h"

#include "answeredrequests.h"
#include "atrion/canclehandsupwidget.h"
#include "atrion/hangupwidget.h"
#include "atrion/interactiveinviteddialog.h"
#include "credittipui.h"
#include "logcapture.h"
#include "popuptiming.h"
#include "upmicrophonewidget.h"

#include <QAction>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Where the hand-up's record is posted. The tests count requests to this path to tell a raised
// hand from the other answers, so its reply has to be set before the button is clicked.
const QString kHandUpPath = QStringLiteral("/edulearn/live/room/app/responder/join");

// The kind is a QVariant so that a test can send a text where a number belongs. The id holds a
// space, an ampersand and a slash, characters that would break a query string if they went out
// unencoded.
QVariantMap invitation(const QVariant &videoType, int timeout = 30)
{
    return {{"rtmUserid", FrameData::kTeacherPeer},
            {"videoType", videoType},
            {"interactionId", "i 1&2/3"},
            {"videoProportion", "4*3"},
            {"timeout", timeout}};
}

// A sent command as the journal of peer messages lists it: the receiver, a colon, a space, then
// the text. Tests that need the bare text cut off the receiver's length plus 2.
QString peer(const QString &text)
{
    return FrameData::kTeacherPeer + QStringLiteral(": ") + text;
}

// The ways an invitation can end. Expiry stands for touching nothing until the countdown runs out,
// Hide for the window taking the dialog away without an answer.
enum class End { Done, Close, Cancel, ReturnKey, EscapeKey, Expiry, Hide };

} // namespace

// Test columns travel as QVariant, so QFETCH needs these types declared. The macro has to stand
// outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(LiveMode)
Q_DECLARE_METATYPE(SpeakMode)

class TestFrameLinkMicDialogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once and init and cleanup around each data row, so no row inherits
    // the window or the journals' owner from the one before. A slot ending in _data supplies the
    // rows of its namesake and is not a test itself.
    void initTestCase();
    void init();
    void cleanup();

    void countdownAndExpiry_data();
    void countdownAndExpiry();
    void oneCommandPerInvitation_data();
    void oneCommandPerInvitation();
    void commandTextsInTheFramesProfile();
    void kindThatIsNoNumberSendsNoHandUp();
    void handUpRecordAndCreditTip_data();
    void handUpRecordAndCreditTip();
    void raisedHandPopupBothWays_data();
    void raisedHandPopupBothWays();
    void hangUpPopupBothWays_data();
    void hangUpPopupBothWays();
    void upMicrophoneButtonIsInert();

private:
    ::InteractiveInvitedDialog *invite(SpeakMode mode, const QVariant &videoType, int seconds = 30);

    std::unique_ptr<FrameClass> m_class;
};

void TestFrameLinkMicDialogs::initTestCase()
{
    // Registered by name so that a signal carrying this pointer can be delivered through a queued
    // connection.
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameLinkMicDialogs::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    // The default answer carries an id but no reward, so a raised hand succeeds without a credit
    // tip. A test about the reward sets its own reply over this one.
    m_class->frame->server->setJsonReply(kHandUpPath, R"({"code":0,"data":{"userResponderId":"r-9"}})");
}

void TestFrameLinkMicDialogs::cleanup()
{
    // Destroyed here rather than by the next assignment in init(), which would build the new class
    // while the old one was still alive.
    m_class.reset();
}

// The teacher's invitation through the controller, on the strip layout's window.
::InteractiveInvitedDialog *TestFrameLinkMicDialogs::invite(SpeakMode mode, const QVariant &videoType, int seconds)
{
    // A three-split window that is already visible is kept. A test may thus open the tiles first
    // and be invited there, and a second invitation in one test reuses the same window.
    if (!FrameClass::threeSplit() || !FrameClass::threeSplit()->isVisible())
        m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::agora(mode == SpeakModeSingle ? QStringLiteral("singleLinkMicrophoneInvitation")
                                              : QStringLiteral("multipleLinkMicrophoneInvitation"),
                      invitation(videoType, seconds));
    // The journals, requests and toasts of opening and inviting are dropped, so what a caller
    // reads afterwards stems from the answer alone. Properties set before the call are not touched
    // here.
    FrameClass::clearJournals();
    m_class->frame->server->clearRequests();
    m_class->toasts->clear();
    ::InteractiveInvitedDialog *dialog = FrameClass::threeSplit()->invitedDialog();
    return dialog;
}

void TestFrameLinkMicDialogs::countdownAndExpiry_data()
{
    QTest::addColumn<SpeakMode>("mode");
    QTest::addColumn<QStringList>("toasts");
    // Both rows send the same refusal when time runs out; they differ in whether the student is
    // told.
    QTest::newRow("single: refused with a toast") << SpeakModeSingle << QStringList{"你已拒绝连麦"};
    QTest::newRow("open floor: refused silently") << SpeakModeMultiple << QStringList();
}

void TestFrameLinkMicDialogs::countdownAndExpiry()
{
    QFETCH(SpeakMode, mode);
    QFETCH(QStringList, toasts);
    // Set ahead of the invitation, because the dialog starts counting as soon as it is shown. At
    // 20 ms a step, the whole countdown passes in about 80 ms.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    ::InteractiveInvitedDialog *dialog = invite(mode, 2);
    // The window must hold the derived dialog; the pointer's static type is the base class and
    // would not show the difference.
    QVERIFY(qobject_cast<atrion::InteractiveInvitedDialog *>(dialog));
    // Restarts the count at 3 in place of the invitation's 2. The first text is read before the
    // event loop runs, hence before a tick can change it.
    dialog->setTimeout(3);
    QStringList texts{dialog->pushButtonCancle->text()};
    int ticks = 0;
    // Counts the dialog's timer events from outside. A filter sees an event before its receiver
    // does, so at that moment the button still shows the previous text.
    struct Watch : QObject
    {
        std::function<void()> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer)
                seen();
            // False lets the event through; true would swallow the tick and the countdown would
            // stand still.
            return false;
        }
    } watch;
    watch.seen = [&] {
        ++ticks;
        // Queued, so the text is read once the dialog has handled the tick. With the dialog as
        // context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [&] { texts << dialog->pushButtonCancle->text(); });
    };
    dialog->installEventFilter(&watch);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    dialog->removeEventFilter(&watch);
    // Lets a reading still queued by the last tick run while the list it writes to exists. That
    // fifth text, after the refusal, is left out of the comparison by taking the first four.
    FrameClass::settle();

    // 3, 3, 2, 1, then refused at the tick n + 1 seconds after the start.
    QCOMPARE(texts.mid(0, 4), (QStringList{"取消(3s)", "取消(3s)", "取消(2s)", "取消(1s)"}));
    // A count of n takes n + 1 ticks: the first leaves 3 standing, the next two show 2 and 1, and
    // the fourth refuses.
    QCOMPARE(ticks, 4);
    QCOMPARE(FrameClass::peerMessages(), QStringList{peer(SignalCommand::refuseInvitation(StudentProfile::frame()))});
    QCOMPARE(m_class->toastTexts(), toasts);
    // The refusal leaves the state as it was.
    QVERIFY(!AppProperties::communication.get());
}

void TestFrameLinkMicDialogs::oneCommandPerInvitation_data()
{
    // The last two columns are the state expected afterwards. Each row starts with waiting true
    // and communication false, so an outcome of true and false means the answer changed nothing.
    QTest::addColumn<SpeakMode>("mode");
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("command"); // accept, refuse, handUp, cancel or none
    QTest::addColumn<bool>("waitCommunication");
    QTest::addColumn<bool>("communication");

    QTest::newRow("single, accepted") << SpeakModeSingle << End::Done << "accept" << false << true;
    QTest::newRow("single, Return") << SpeakModeSingle << End::ReturnKey << "accept" << false << true;
    QTest::newRow("single, closed") << SpeakModeSingle << End::Close << "refuse" << true << false;
    QTest::newRow("single, cancelled") << SpeakModeSingle << End::Cancel << "refuse" << true << false;
    QTest::newRow("single, Escape") << SpeakModeSingle << End::EscapeKey << "refuse" << true << false;
    QTest::newRow("single, expired") << SpeakModeSingle << End::Expiry << "refuse" << true << false;
    QTest::newRow("single, withdrawn by the teacher") << SpeakModeSingle << End::Hide << "none" << true << false;
    QTest::newRow("floor, hand raised") << SpeakModeMultiple << End::Done << "handUp" << true << false;
    QTest::newRow("floor, Enter") << SpeakModeMultiple << End::ReturnKey << "handUp" << true << false;
    // Closing the open floor's dialog withdraws the hand and ends the waiting, whereas closing a
    // single invitation refuses it and leaves the waiting as it was.
    QTest::newRow("floor, closed") << SpeakModeMultiple << End::Close << "cancel" << false << false;
    QTest::newRow("floor, Escape") << SpeakModeMultiple << End::EscapeKey << "cancel" << false << false;
    // Running out of time is a refusal even on the open floor, unlike closing the dialog by hand,
    // so the waiting state survives.
    QTest::newRow("floor, expired") << SpeakModeMultiple << End::Expiry << "refuse" << true << false;
}

void TestFrameLinkMicDialogs::oneCommandPerInvitation()
{
    QFETCH(SpeakMode, mode);
    QFETCH(End, end);
    QFETCH(QString, command);
    QFETCH(bool, waitCommunication);
    QFETCH(bool, communication);
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    ::InteractiveInvitedDialog *dialog = invite(mode, 2);
    // What the state was before: a hand waiting, not on the microphone.
    AppProperties::waitCommunication.set(true);
    AppProperties::communication.set(false);
    // Longer than a key's click takes.
    dialog->setTimeout(10);
    QVERIFY(dialog->isVisible());

    switch (end) {
    case End::Done:
        dialog->pushButtonDone->click();
        break;
    case End::Close:
        dialog->pushButtonClose->click();
        break;
    case End::Cancel:
        dialog->pushButtonCancle->click();
        break;
    case End::ReturnKey:
        // The shortcut's action is looked up by its object name and triggered directly, so the
        // result doesn't depend on which window has the keyboard focus.
        dialog->findChild<QAction *>(QStringLiteral("&returnAction"))->trigger();
        break;
    case End::EscapeKey:
        dialog->findChild<QAction *>(QStringLiteral("&escAction"))->trigger();
        break;
    // Nothing is pressed; the countdown ends within the wait below.
    case End::Expiry:
        break;
    case End::Hide:
        FrameClass::threeSplit()->hideInteractiveInvitedDialog();
        break;
    }
    // Whatever came first (a key clicks its button after a moment), the rest
    // comes too: keys, buttons and the expiry.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isAnswered() && !dialog->isVisible(), 5000);
    // The spies start after the first answer, so they count the late clicks alone: one through the
    // key's action and one direct on each button, 2 apiece.
    QSignalSpy doneClicks(dialog->pushButtonDone, &QPushButton::clicked);
    QSignalSpy closeClicks(dialog->pushButtonClose, &QPushButton::clicked);
    dialog->findChild<QAction *>(QStringLiteral("&returnAction"))->trigger();
    dialog->findChild<QAction *>(QStringLiteral("&escAction"))->trigger();
    dialog->pushButtonDone->click();
    dialog->pushButtonClose->click();
    // The keys click their buttons a moment later; the countdown is over, so
    // no expiry can come after them.
    QTRY_COMPARE(doneClicks.count(), 2);
    QTRY_COMPARE(closeClicks.count(), 2);
    // The dialog keeps its running timer's id in this property; an invalid value means no timer is
    // left to send a refusal.
    QVERIFY(!dialog->property("timerId").isValid());
    FrameClass::settle();
    // Requests may still be under way after settling, and the count of hand-up records below is
    // final only once they are answered.
    QVERIFY(AnsweredRequests::wait());

    const StudentProfile profile = StudentProfile::frame();
    QString expected;
    // "none" matches no branch and leaves the text empty, which the comparison below turns into an
    // empty list: nothing may have been sent.
    if (command == QLatin1String("accept"))
        expected = ClassProgram::frame().acceptanceCommand();
    else if (command == QLatin1String("refuse"))
        expected = SignalCommand::refuseInvitation(profile);
    else if (command == QLatin1String("handUp"))
        expected = SignalCommand::handUp(profile, MediaTypeAudioVideo, SignalCommand::Form::WithoutImIds);
    else if (command == QLatin1String("cancel"))
        expected = SignalCommand::cancelHandUp(profile);
    // Duplicates are folded for the acceptance alone. For the other commands they stay in the
    // list, so a refusal or a hand-up sent twice fails the comparison.
    QStringList sent = FrameClass::peerMessages();
    // An accepted invitation is confirmed once more by the controller when delivered.
    if (command == QLatin1String("accept"))
        sent.removeDuplicates();
    QCOMPARE(sent, expected.isEmpty() ? QStringList() : QStringList{peer(expected)});
    QCOMPARE(AppProperties::waitCommunication.get(), waitCommunication);
    QCOMPARE(AppProperties::communication.get(), communication);
    // One record for a raised hand, in spite of the second round of clicks, and none for the other
    // answers.
    QCOMPARE(m_class->frame->server->requestCount(kHandUpPath), command == QLatin1String("handUp") ? 1 : 0);
}

void TestFrameLinkMicDialogs::commandTextsInTheFramesProfile()
{
    // A quote and a backslash would end or corrupt a JSON string if copied in raw. Parsing the
    // sent command must give back exactly this name.
    AppProperties::studentName.set(QStringLiteral("小\"明\\二"));
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("u-1"));
    AppProperties::tmid.set(QStringLiteral("t-1"));

    ::InteractiveInvitedDialog *dialog = invite(SpeakModeSingle, 1);
    dialog->pushButtonDone->click();
    FrameClass::settle();
    // value(0) yields an empty string when nothing was sent, so the test fails at the parse
    // instead of on an index out of range.
    const QString accepted = FrameClass::peerMessages().value(0).mid(FrameData::kTeacherPeer.size() + 2);
    QJsonParseError error{};
    const QJsonObject accept = QJsonDocument::fromJson(accepted.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Compared as text because parsing would lose what matters here: the space after the first
    // colon and the order of the members.
    QVERIFY(accepted.startsWith(QStringLiteral(R"({"type": "MICROPHONE_APP_AGREE","data":{"userprofile":{)")));
    const QJsonObject profile = accept.value("data").toObject().value("userprofile").toObject();
    QCOMPARE(profile.value("name").toString(), QStringLiteral("小\"明\\二"));
    QCOMPARE(profile.value("unifiedId").toString(), QStringLiteral("u-1"));
    QCOMPARE(profile.value("tm_id").toString(), QStringLiteral("t-1"));
    // toString() gives an empty string for a JSON number, so these two checks also require the
    // values to be quoted.
    QCOMPARE(profile.value("signal").toString(), QStringLiteral("5"));
    QCOMPARE(profile.value("deviceType").toString(), QStringLiteral("1"));
    QVERIFY(!accept.contains("videoType"));
    QVERIFY(!profile.contains("trtc_id") && !accept.value("data").toObject().contains("tuid"));

    // The invitation clears the journal again, so the first message read below is the hand-up and
    // not the acceptance.
    dialog = invite(SpeakModeMultiple, 1);
    dialog->pushButtonDone->click();
    FrameClass::settle();
    const QString raised = FrameClass::peerMessages().value(0).mid(FrameData::kTeacherPeer.size() + 2);
    // Here the kind is present and unquoted, as a bare number taken from the invitation; the
    // acceptance above has none.
    QVERIFY(raised.startsWith(QStringLiteral(R"({"type": "MICROPHONE_HANDUP","videoType":1,"data":{"userprofile":{)")));
    const QJsonObject hand = QJsonDocument::fromJson(raised.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(hand.value("data").toObject().value("userprofile").toObject().value("name").toString(),
             QStringLiteral("小\"明\\二"));
}

void TestFrameLinkMicDialogs::kindThatIsNoNumberSendsNoHandUp()
{
    LogCapture log("tamso.atrion");
    ::InteractiveInvitedDialog *dialog = invite(SpeakModeMultiple, QStringLiteral("2,\"x\":1"));
    QCOMPARE(AppProperties::videoType.get(), QStringLiteral("2,\"x\":1"));
    // Starts out false, so that a hand wrongly taken as raised would show in the check at the end.
    AppProperties::waitCommunication.set(false);
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 20);
    // A countdown still running would expire after two ticks, about 40 ms, and send a refusal; the
    // empty journal below rules that out as well.
    dialog->setTimeout(1);
    dialog->pushButtonDone->click();
    // Answered: the countdown is over, so no expiry can come after the click.
    QVERIFY(!dialog->property("timerId").isValid());
    FrameClass::settle();
    QVERIFY(AnsweredRequests::wait());

    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->isAnswered());
    QVERIFY(FrameClass::peerMessages().isEmpty());
    QCOMPARE(m_class->frame->server->requestCount(kHandUpPath), 0);
    QVERIFY(!AppProperties::waitCommunication.get());
    // The dialog closes without a word to the teacher, so the log has to name the cause, and once
    // only.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("videoType")).size(), 1);
}

void TestFrameLinkMicDialogs::handUpRecordAndCreditTip_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("tip");
    // The tip needs both the points and the title. The two later rows each leave one of them out
    // and expect no tip, though the record itself succeeds.
    const QByteArray credited = R"({"code":0,"data":{"rewardCreditPoint":2,"rewardPromptTitle":"举手奖励","userResponderId":"r-7"}})";
    QTest::newRow("strip, credited") << LiveModeThreeSplitStrip << credited << true;
    QTest::newRow("tiles, credited") << LiveModeThreeSplitInteraction << credited << true;
    QTest::newRow("strip, no title") << LiveModeThreeSplitStrip
                                     << QByteArray(R"({"code":0,"data":{"rewardCreditPoint":2,"userResponderId":"r-7"}})")
                                     << false;
    QTest::newRow("strip, no points") << LiveModeThreeSplitStrip
                                      << QByteArray(R"({"code":0,"data":{"rewardPromptTitle":"t","userResponderId":"r-7"}})")
                                      << false;
}

void TestFrameLinkMicDialogs::handUpRecordAndCreditTip()
{
    QFETCH(LiveMode, mode);
    QFETCH(QByteArray, reply);
    QFETCH(bool, tip);
    // Opened before the invitation, which would otherwise open the strip layout whatever the row
    // asks for.
    m_class->openClassroom(mode);
    m_class->frame->server->setJsonReply(kHandUpPath, reply);
    ::InteractiveInvitedDialog *dialog = invite(SpeakModeMultiple, 2);
    dialog->pushButtonDone->click();

    // Read straight after the click, with no settling: the record is sent, answered and taken over
    // before click() returns, and the checks below rely on that.
    QCOMPARE(m_class->frame->server->requestCount(kHandUpPath), 1);
    const RecordedRequest record = m_class->frame->server->lastRequest(kHandUpPath);
    // Encoded: the id's "&" is no second parameter.
    QCOMPARE(record.query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(record.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), QStringLiteral("i 1&2/3"));
    // Compared byte for byte, so the order of the members and the empty name and portrait count
    // too. Inside the body the ids stand as they are, without percent-encoding.
    QCOMPARE(record.body, QByteArray(R"({"liveRoomId":"room 7&x","name":"","portrait":"","responderId":"i 1&2/3"})"));
    // r-7 comes from this test's reply; the default set in init() would have left r-9.
    QCOMPARE(AppProperties::userResponderId.get(), QStringLiteral("r-7"));
    QVERIFY(AppProperties::waitCommunication.get());
    QCOMPARE(FrameClass::threeSplit()->findChildren<CreditTipUi *>().size(), tip ? 1 : 0);
}

void TestFrameLinkMicDialogs::raisedHandPopupBothWays_data()
{
    QTest::addColumn<int>("answer");
    // The number is what the confirmation box returns: 1 for yes, 0 for no.
    QTest::newRow("confirmed") << 1;
    QTest::newRow("declined") << 0;
}

void TestFrameLinkMicDialogs::raisedHandPopupBothWays()
{
    QFETCH(int, answer);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    atrion::ThreeSplitScreenWidget *window = FrameClass::threeSplit();
    QVERIFY(qobject_cast<atrion::CancleHandsUpWidget *>(window->cancleHandsUpWidget()));
    window->showCancleHandsUpWidget();
    AppProperties::waitCommunication.set(true);
    // Queued before the click, because the box is asked while the click is being handled.
    m_class->frame->fixture->boxes.answerNext(answer);

    window->cancleHandsUpWidget()->findChild<QPushButton *>(QStringLiteral("pushButtonCancle"))->click();
    // The pop-up waits for the wrapper's word that the hand is down.
    QVERIFY(window->cancleHandsUpWidget()->isVisible());
    FrameClass::settle();

    QCOMPARE(m_class->frame->fixture->boxes.shown().last().text.contains(QStringLiteral("确定取消举手吗？")), true);
    QCOMPARE(FrameClass::peerMessages(),
             answer == 1 ? QStringList{peer(SignalCommand::cancelHandUp(StudentProfile::frame()))} : QStringList());
    // Declining changes nothing: no command, no toast, and the hand goes on waiting.
    QCOMPARE(AppProperties::waitCommunication.get(), answer != 1);
    QCOMPARE(m_class->toastTexts().filter(QStringLiteral("你已取消举手")),
             answer == 1 ? QStringList{"你已取消举手"} : QStringList());
    // The word came: the pop-up hides and the hand is down.
    QCOMPARE(window->cancleHandsUpWidget()->isVisible(), answer != 1);
    QCOMPARE(AppProperties::handsUp.get(), answer != 1);
}

void TestFrameLinkMicDialogs::hangUpPopupBothWays_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<int>("answer");
    QTest::newRow("strip, confirmed") << LiveModeThreeSplitStrip << 1;
    QTest::newRow("strip, declined") << LiveModeThreeSplitStrip << 0;
    // The tiles have no declined row: what differs by layout is the removal of the own cell, and
    // that follows a confirmation.
    QTest::newRow("tiles, confirmed") << LiveModeThreeSplitInteraction << 1;
}

void TestFrameLinkMicDialogs::hangUpPopupBothWays()
{
    QFETCH(LiveMode, mode);
    QFETCH(int, answer);
    m_class->openClassroom(mode);
    atrion::ThreeSplitScreenWidget *window = FrameClass::threeSplit();
    QVERIFY(qobject_cast<atrion::HangUpWidget *>(window->hangUpWidget()));
    const QString own = FrameData::kOwnKey;
    // The own cell where the layout keeps it, and one in the frame's column.
    window->addOwnCell(own);
    // Added in both layouts, so that the last check can tell a cell the hang-up removed from one
    // that was never there.
    window->addVideoWidget(PeopleTypeSelf, 1, own, QStringLiteral("我"), QString());
    window->showHangupWidget();
    QSignalSpy signalled(window->hangUpWidget(), &::HangUpWidget::hangUp);
    m_class->frame->fixture->boxes.answerNext(answer);
    // Adding the cells and showing the pop-up may leave entries of their own; the messages and
    // roles compared below must be the click's.
    FrameClass::clearJournals();

    window->hangUpWidget()->findChild<QPushButton *>(QStringLiteral("pushButtonMultipleHangUp"))->click();
    FrameClass::settle();

    QVERIFY(m_class->frame->fixture->boxes.shown().last().text.contains(QStringLiteral("确定要挂断吗？")));
    // The pop-up carries out the hang-up itself and doesn't emit the base class's signal,
    // whichever way the box is answered.
    QCOMPARE(signalled.count(), 0);
    if (answer != 1) {
        QVERIFY(FrameClass::peerMessages().isEmpty());
        QVERIFY(AppProperties::communication.get());
        QVERIFY(window->hangUpWidget()->isVisible());
        // The remaining checks hold for a confirmed hang-up alone.
        return;
    }
    QCOMPARE(FrameClass::peerMessages(), QStringList{peer(ClassProgram::frame().hangUpCommand())});
    QVERIFY(!AppProperties::communication.get());
    // Marks the link as ended by the student. When the teacher later ends a single link, this mark
    // is what keeps the toast about his hang-up away.
    QVERIFY(FrameClass::interaction()->getInitiativeHangup());
    QCOMPARE(FrameClass::roles(), QStringList{QStringLiteral("audience")});
    QVERIFY(!window->hangUpWidget()->isVisible());
    QVERIFY(m_class->toastTexts().contains(QStringLiteral("您已挂断连麦")));
    // The own cell leaves the layout; the column only in layout 4.
    if (mode == LiveModeThreeSplitStrip)
        QVERIFY(!window->getInteractionWidget()->getCurrentWidget(own));
    else
        QVERIFY(!window->getVideoInteractionLayout()->uids().contains(own));
    // The strip layout expects the column's cell gone, the tiles expect it still there; a change
    // that clears the column in both would fail here.
    QCOMPARE(bool(window->getCurrentWId(own)), mode != LiveModeThreeSplitStrip);
}

void TestFrameLinkMicDialogs::upMicrophoneButtonIsInert()
{
    UpMicrophoneWidget widget;
    QCOMPARE(widget.objectName(), QStringLiteral("UpMicrophoneWidget"));
    QCOMPARE(widget.size(), QSize(82, 60));
    QCOMPARE(widget.pushButton->text(), QStringLiteral("上麦"));
    // Equal minimum and maximum sizes fix the button at 60 by 60, whatever the layout around it
    // does.
    QCOMPARE(widget.pushButton->minimumSize(), QSize(60, 60));
    QCOMPARE(widget.pushButton->maximumSize(), QSize(60, 60));
    // methodOffset() is the number of inherited methods, so equality means the class declares no
    // signal, slot or invokable of its own for a click to reach.
    QCOMPARE(widget.metaObject()->methodCount(), widget.metaObject()->methodOffset());
    widget.pushButton->click();
    QVERIFY(FrameClass::peerMessages().isEmpty());
}

// Creates the application object the widgets need and runs the slots. The .moc include that
// follows is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFrameLinkMicDialogs)
#include "tst_framelinkmicdialogs.moc"
