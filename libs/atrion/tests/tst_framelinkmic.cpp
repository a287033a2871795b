// The frame's link-mic over the simulated Agora engines, by live mode: a single
// link from the teacher's invitation through the student's acceptance (the
// frame's command, confirmed once more untracked, so one success) to his own
// hang-up and the engine's role change; a multi-user link from the open floor
// through the raised hand, the teacher's choices and his hang-up, only the
// strip layout telling the service of the beginning; the own cell's order by
// layout; the teacher ending every link; the failures' toasts; a role change
// that finishes a move to the lecturer's room; and a link-mic command of an
// unknown sender never reaching the frame.

#include "frametestsupport.h"

#include "datapointreport.h"
#include "hangupwidget.h"
#include "interactiveinviteddialog.h"
#include "rtmsimulator.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

namespace {

QVariantMap invitation(int videoType = 2, int timeout = 30)
{
    return {{"rtmUserid", FrameData::kTeacherPeer},
            {"videoType", videoType},
            {"interactionId", "i 1&2"},
            {"videoProportion", "4*3"},
            {"timeout", timeout}};
}

// What the layout's window did with the pop-ups and the own cell, in order:
// the stand-in's calls or the three-split window's operations (its panel's
// or tiles' add is the own cell's where no other user was added meanwhile).
QStringList linkMicSteps(const QStringList &operations)
{
    QStringList steps;
    for (const QString &operation : operations) {
        if (operation.startsWith(QLatin1String("addOwnCell"))
            || operation == QLatin1String("InteractionWidget::addWidget")
            || operation == QLatin1String("VideoInteractionLayout::addItem"))
            steps << QStringLiteral("addOwnCell");
        else if (operation.endsWith(QLatin1String("HandsUpWidget")) || operation.endsWith(QLatin1String("HangupWidget")))
            steps << operation.section(QLatin1Char(' '), 0, 0);
    }
    return steps;
}

// The invitation the window shows: the stand-in's record, or the three-split
// window's dialog in its speak mode, counting down from the seconds given.
QStringList invitationsShown(const FrameClass &room, const QStringList &operations)
{
    if (FrameClass::wholeBody())
        return operations.filter(QRegularExpression(QStringLiteral("^showInteractiveInvitedDialog")));
    InteractiveInvitedDialog *dialog = FrameClass::threeSplit()->invitedDialog();
    Q_UNUSED(room)
    if (!dialog->isVisible())
        return {};
    const int seconds = dialog->property("count").toInt();
    return {QStringLiteral("showInteractiveInvitedDialog %1 %2 %3")
                .arg(int(dialog->speakMode()))
                .arg(dialog->labelTitle->text() == QStringLiteral("视频互动邀请") ? 2 : 1)
                .arg(seconds)};
}

// The button that accepts a single invitation, and the student's own hang-up.
QAbstractButton *acceptButton()
{
    if (atrion::StandInClassroom *standIn = FrameClass::wholeBody())
        return standIn->classroomWidget()->findChild<QPushButton *>(QStringLiteral("pushButtonAccept"));
    return FrameClass::threeSplit()->invitedDialog()->pushButtonDone;
}

QAbstractButton *hangUpButton()
{
    if (atrion::StandInClassroom *standIn = FrameClass::wholeBody())
        return standIn->classroomWidget()->findChild<QPushButton *>(QStringLiteral("pushButtonHangUp"));
    return FrameClass::threeSplit()->hangUpWidget()->findChild<QPushButton *>(QStringLiteral("pushButtonMultipleHangUp"));
}

} // namespace

Q_DECLARE_METATYPE(LiveMode)

class TestFrameLinkMic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleLinkFromInvitationToHangUp_data();
    void singleLinkFromInvitationToHangUp();
    void multiLinkFromFloorToHangUp_data();
    void multiLinkFromFloorToHangUp();
    void teacherEndsEveryLink_data();
    void teacherEndsEveryLink();
    void failedSendsAreToldOnly_data();
    void failedSendsAreToldOnly();
    void roleChangeFinishesTheMoveToTheLecturer();
    void unknownSenderNeverReachesTheFrame();

private:
    std::unique_ptr<FrameClass> m_class;
    QStringList m_handlers;
};

void TestFrameLinkMic::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameLinkMic::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    m_handlers.clear();
    FrameClass::controller()->setHandlerHookForTest([this](const QString &handler) { m_handlers << handler; });
}

void TestFrameLinkMic::cleanup()
{
    m_class.reset();
}

void TestFrameLinkMic::singleLinkFromInvitationToHangUp_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QStringList>("ownLinkOrder");
    const QStringList cellFirst{"addOwnCell", "showHangupWidget"};
    QTest::newRow("strip (4)") << LiveModeThreeSplitStrip << cellFirst;
    QTest::newRow("courseware tiles (5)") << LiveModeThreeSplitInteraction << QStringList{"showHangupWidget", "addOwnCell"};
    QTest::newRow("whole body (6)") << LiveModeWholeBody << cellFirst;
}

void TestFrameLinkMic::singleLinkFromInvitationToHangUp()
{
    QFETCH(LiveMode, mode);
    QFETCH(QStringList, ownLinkOrder);
    m_class->openClassroom(mode);

    // The teacher invites: his peer is the one the replies go to.
    FrameClass::agora(QStringLiteral("singleLinkMicrophoneInvitation"), invitation());
    QCOMPARE(invitationsShown(*m_class, m_class->operations()),
             QStringList{QStringLiteral("showInteractiveInvitedDialog 0 2 10")});
    QCOMPARE(FrameClass::controller()->getSpeakType(), SpeakModeSingle);

    // The student accepts with the frame's command; its delivery is the one success.
    QAbstractButton *accept = acceptButton();
    QVERIFY(accept && accept->isVisible());
    accept->click();
    QTRY_COMPARE(m_handlers.count(QStringLiteral("singleConnectOneselfSucceed")), 1);
    FrameClass::settle();
    QCOMPARE(linkMicSteps(m_class->operations()), ownLinkOrder);
    QCOMPARE(FrameClass::cellKeys(), QStringList{FrameData::kOwnKey});
    QCOMPARE(FrameClass::roles(), QStringList{QStringLiteral("broadcaster")});
    // Sent twice to the inviting teacher, tracked and then untracked: no second success.
    const QString acceptance =
        SignalCommand::acceptInvitation(StudentProfile::frame(), SignalCommand::Form::WithoutImIds);
    QVERIFY(acceptance.contains(QStringLiteral("\"tm_id\":\"5005\"")) && !acceptance.contains(QStringLiteral("trtc_id")));
    QCOMPARE(FrameClass::peerMessages(), (QStringList{"31: " + acceptance, "31: " + acceptance}));
    QCOMPARE(m_handlers.count(QStringLiteral("singleConnectOneselfSucceed")), 1);
    // The service hears of the beginning, its values encoded.
    QCOMPARE(m_class->reports(), QStringList{QStringLiteral("/begin-single")});
    const QUrlQuery begin = m_class->frame->server->lastRequest(QStringLiteral("/begin-single")).query;
    QCOMPARE(begin.queryItemValue(QStringLiteral("interaction_id"), QUrl::FullyDecoded), QStringLiteral("i 1&2"));
    QCOMPARE(begin.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), FrameTest::kJoinId);

    // The student hangs up himself: the engine's change to audience ends the link, once.
    QAbstractButton *hangUp = hangUpButton();
    QVERIFY(hangUp && hangUp->isVisible());
    // The engine reports the change to broadcaster first, from its own thread.
    QTRY_COMPARE(m_handlers.count(QStringLiteral("clientRoleChanged")), 1);
    hangUp->click();
    QTRY_COMPARE(m_handlers.count(QStringLiteral("clientRoleChanged")), 2);
    FrameClass::settle();
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QVERIFY(m_class->operations().contains(QStringLiteral("hideHangupWidget")));
    QCOMPARE(m_class->reports(), (QStringList{"/begin-single", "/end-single"}));
    QVERIFY(FrameClass::peerMessages().last().endsWith(SignalCommand::hangUp(StudentProfile::frame())));
    // The link's start and end as data points, each posted from a thread of its own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    const QStringList actions = FrameTest::actions(*m_class->frame->server);
    QVERIFY(actions.contains(QStringLiteral("lianmai_start")));
    QVERIFY(actions.contains(QStringLiteral("lianmai_end")));
}

void TestFrameLinkMic::multiLinkFromFloorToHangUp_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QStringList>("ownLinkOrder");
    QTest::addColumn<QStringList>("reports");
    const QStringList popupsFirst{"hideCancleHandsUpWidget", "showHangupWidget", "addOwnCell"};
    QTest::newRow("strip (4)") << LiveModeThreeSplitStrip << popupsFirst << QStringList{"/begin-multi", "/end-multi"};
    QTest::newRow("courseware tiles (5)") << LiveModeThreeSplitInteraction << popupsFirst << QStringList{"/end-multi"};
    QTest::newRow("whole body (6)") << LiveModeWholeBody
                                    << QStringList{"addOwnCell", "hideCancleHandsUpWidget", "showHangupWidget"}
                                    << QStringList{"/end-multi"};
}

void TestFrameLinkMic::multiLinkFromFloorToHangUp()
{
    QFETCH(LiveMode, mode);
    QFETCH(QStringList, ownLinkOrder);
    QFETCH(QStringList, reports);
    m_class->openClassroom(mode);

    FrameClass::agora(QStringLiteral("multipleLinkMicrophoneInvitation"), invitation(2, 25));
    QCOMPARE(invitationsShown(*m_class, m_class->operations()),
             QStringList{QStringLiteral("showInteractiveInvitedDialog 1 2 25")});
    QVERIFY(!AppProperties::talked.get());

    // The student raises his hand; the teacher's side answers the send.
    FrameClass::interaction()->setInitiativeHandUp(true);
    FrameClass::rtc()->handsUp(SignalCommand::handUp(StudentProfile::frame(), MediaTypeAudioVideo,
                                                     SignalCommand::Form::WithoutImIds));
    QTRY_VERIFY(m_handlers.contains(QStringLiteral("multipleLinkHandsUpSucceed")));
    QVERIFY(m_class->operations().contains(QStringLiteral("showCancleHandsUpWidget")));
    QCOMPARE(m_class->toastTexts(), QStringList{QStringLiteral("等待老师选择中")});

    // Another student is chosen first: his cell, and a word for the waiting hand.
    FrameClass::agora(QStringLiteral("multipleLinkTeacherAgreeOther"), {{"uid", "6006"}, {"studentName", "Li"}});
    QCOMPARE(FrameClass::cellKeys(), QStringList{QStringLiteral("6006")});
    QCOMPARE(m_class->toastTexts().last(), QStringLiteral("别着急，下一个就是你啦"));

    // Then this student, in the layout's order.
    m_class->clearOperations();
    FrameClass::agora(QStringLiteral("multipleLinkTeacherAgreeOnself"), {{"interactionId", "i-2"}});
    QCOMPARE(linkMicSteps(m_class->operations()), ownLinkOrder);
    QCOMPARE(FrameClass::cellKeys(), (QStringList{"6006", FrameData::kOwnKey}));
    QCOMPARE(m_class->toastTexts().last(), QStringLiteral("好幸运，你被老师选中啦"));
    QCOMPARE(FrameClass::roles().last(), QStringLiteral("broadcaster"));

    // The teacher hangs him up: one end report, whichever layout.
    FrameClass::agora(QStringLiteral("multipleLinkTeacherHangupOneself"));
    FrameClass::settle();
    QCOMPARE(FrameClass::cellKeys(), QStringList{QStringLiteral("6006")});
    QCOMPARE(FrameClass::roles().last(), QStringLiteral("audience"));
    QCOMPARE(m_class->reports(), reports);
    const QUrlQuery end = m_class->frame->server->lastRequest(QStringLiteral("/end-multi")).query;
    QCOMPARE(end.queryItemValue(QStringLiteral("responderId"), QUrl::FullyDecoded), FrameData::kResponderId);
    // The other student's link ends: only his cell goes.
    FrameClass::agora(QStringLiteral("multipleLinkHangUp"), {{"uid", "6006"}});
    QVERIFY(FrameClass::cellKeys().isEmpty());
}

void TestFrameLinkMic::teacherEndsEveryLink_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<int>("speakMode");
    QTest::addColumn<bool>("ownHangUp");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("invitationHidden");
    for (LiveMode mode : {LiveModeThreeSplitStrip, LiveModeThreeSplitInteraction, LiveModeWholeBody}) {
        const QByteArray m = QByteArray::number(int(mode));
        QTest::newRow("single, after the student's own hang-up, mode " + m)
            << mode << int(SpeakModeSingle) << true << QStringList() << false;
        QTest::newRow("single, mode " + m) << mode << int(SpeakModeSingle) << false
                                           << QStringList{QStringLiteral("老师已挂断连麦")} << false;
        QTest::newRow("multiple, mode " + m) << mode << int(SpeakModeMultiple) << false
                                             << QStringList{QStringLiteral("老师已结束本轮连麦")} << true;
    }
}

void TestFrameLinkMic::teacherEndsEveryLink()
{
    QFETCH(LiveMode, mode);
    QFETCH(int, speakMode);
    QFETCH(bool, ownHangUp);
    QFETCH(QStringList, toasts);
    QFETCH(bool, invitationHidden);
    m_class->openClassroom(mode);
    FrameClass::agora(speakMode == SpeakModeSingle ? QStringLiteral("singleLinkMicrophoneInvitation")
                                                   : QStringLiteral("multipleLinkMicrophoneInvitation"),
                      invitation());
    FrameClass::agora(QStringLiteral("singleTeacherConnectOther"), {{"uid", "6006"}, {"studentName", "Li"}});
    FrameClass::interaction()->setInitiativeHangup(ownHangUp);
    m_class->toasts->clear();
    m_class->clearOperations();

    FrameClass::agora(QStringLiteral("hangUpAll"));
    QCOMPARE(m_class->toastTexts(), toasts);
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QCOMPARE(m_class->operations().contains(QStringLiteral("hideInteractiveInvitedDialog")), invitationHidden);
    QVERIFY(!FrameClass::interaction()->getInitiativeHangup());
    QCOMPARE(FrameClass::roles().last(), QStringLiteral("audience"));
}

void TestFrameLinkMic::failedSendsAreToldOnly_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("toast");
    QTest::newRow("acceptance") << "singleConnectOneselfFailed" << "网络错误，连麦失败";
    QTest::newRow("hand up") << "multipleLinkHandsUpFailure" << "网络错误，举手失败";
    QTest::newRow("withdrawal") << "multipleLinkCancleHandsUpFailure" << "网络错误，取消举手失败";
}

void TestFrameLinkMic::failedSendsAreToldOnly()
{
    QFETCH(QString, type);
    QFETCH(QString, toast);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    FrameClass::agora(type);
    QCOMPARE(m_class->toastTexts(), QStringList{toast});
    // No pop-up changes, no role.
    QVERIFY(m_class->operations().isEmpty());
    QVERIFY(FrameClass::roles().isEmpty());
}

void TestFrameLinkMic::roleChangeFinishesTheMoveToTheLecturer()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // The lecture began while the student was still a broadcaster in the
    // assistant's room: the move waits for the engine's change to audience.
    FrameClass::rtc()->setTeacherType(TeacherTypeAssistant);
    CSeatlink *engine = FrameClass::rtc()->getStudentLive();
    engine->setSwitchChannelType(SwitchChannelDeferred);
    FrameClass::agora(QStringLiteral("clientRoleChanged"), {{"newRole", 2}});
    FrameClass::settle();
    QCOMPARE(m_class->operations().filter(QStringLiteral("switchChannel")), QStringList{QStringLiteral("switchChannel")});
    QCOMPARE(FrameClass::rtc()->getTeacherType(), TeacherTypeTeacher);
    QCOMPARE(engine->getSwitchChannelType(), SwitchChannelNone);
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("switchChannel")).size(), 1);
    // A later change to audience moves nothing.
    FrameClass::agora(QStringLiteral("clientRoleChanged"), {{"newRole", 2}});
    QCOMPARE(m_class->operations().filter(QStringLiteral("switchChannel")).size(), 1);
}

void TestFrameLinkMic::unknownSenderNeverReachesTheFrame()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    const std::string command =
        R"({"type":"MICROPHONE_SINGLE_AGREE","videoType":2,"data":{"interactionId":"i-9","timeout":9}})";
    agora::sim::RtmSimulator::instance()->farSide()->peerMessage("999", command);
    // The class's teacher is obeyed; his message, sent after, arrives after.
    agora::sim::RtmSimulator::instance()->farSide()->peerMessage("31", command);
    QTRY_VERIFY(!m_handlers.isEmpty());
    FrameClass::settle();
    QCOMPARE(m_handlers, QStringList{QStringLiteral("singleLinkMicrophoneInvitation")});
}

QTEST_MAIN(TestFrameLinkMic)
#include "tst_framelinkmic.moc"
