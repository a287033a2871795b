// The hand-up cancel button over the simulated signalling of both vendors: the
// confirmation, the status, the command that reaches the teacher and the
// notice after it; a refused or timed-out confirmation changes nothing. The
// hang-up button only reports each press.
#include "canclehandsupwidget.h"
#include "hangupwidget.h"

#include "agorartminfo.h"
#include "agorasimulator.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "interactionmanager.h"
#include "messageboxdiallog.h"
#include "modalboxrecorder.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "rtmsimulator.h"
#include "tempappenvironment.h"
#include "tencentiminfo.h"
#include "timsimulator.h"
#include "toast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using agora::sim::RtmSimulator;
using tim::sim::TimSimulator;

namespace {

// The teacher has a different id on either carrier, so the recipient of a recorded command also
// tells which carrier took it.
const QString kTeacherRtmId = QStringLiteral("31");
const QString kTeacherImId = QStringLiteral("im-teacher");

// One message to one peer, reduced to what both carriers have in common.
struct SentCommand
{
    QString to;
    QByteArray text;
};

// What the student sent to one peer, on either carrier, oldest first.
QList<SentCommand> sentToPeers()
{
    // Agora's calls are put before Tencent's, so the order in time holds within one carrier. The
    // tests set up one vendor at a time.
    QList<SentCommand> sent;
    for (const auto &call : RtmSimulator::instance()->calls(QStringLiteral("sendMessageToPeer")))
        sent.append({call.args.value("peerId").toString(), call.args.value("text").toByteArray()});
    for (const auto &call : TimSimulator::instance()->calls(QStringLiteral("TIMMsgSendNewMsg"))) {
        // Tencent's call holds a whole message as JSON; the command is the custom data of its
        // first element. A message of another shape would give an empty text and still be counted.
        const QJsonObject message = QJsonDocument::fromJson(call.args.value("message").toByteArray()).object();
        const QString data =
            message.value("message_elem_array").toArray().at(0).toObject().value("custom_elem_data").toString();
        sent.append({call.args.value("convId").toString(), data.toUtf8()});
    }
    return sent;
}

} // namespace

class TestHandUpButtons : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cancelButtonForm();
    void confirmedCancelReachesTheTeacher_data();
    void confirmedCancelReachesTheTeacher();
    void declinedCancelChangesNothing_data();
    void declinedCancelChangesNothing();
    void unansweredConfirmationTimesOut();
    void hangUpEmitsOncePerPress();

private:
    void enterClass(RtcManufacturer vendor);
    int status() const
    {
        // Read from the singleton on each call and returned as int through the signature, hence
        // the int() around the enumerators it is compared with.
        return RtcManager::getInstance()->getInteractionManager()->getVideoInteractiveStatus();
    }

    // The temporary environment lives from init to cleanup and is released last, after the
    // singletons have been freed.
    std::unique_ptr<TempAppEnvironment> m_env;
    QStringList m_toasts;
    // How many commands had gone out when each notice appeared, entry for entry beside m_toasts.
    // It shows the order of the two, which the final lists alone could not.
    QList<int> m_sentWhenToastShown;
};

void TestHandUpButtons::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    // The simulators are process-wide, so calls recorded by an earlier test would otherwise show
    // up in sentToPeers().
    agora::sim::AgoraSimulator::instance()->reset();
    RtmSimulator::instance()->reset();
    TimSimulator::instance()->reset();
    QVERIFY(ConfigureManager::Instance().loadFromJson(
        R"({"Config": {"environment": 1, "stage": "senior", "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})"));
    // This id and the room id below come back in the expected command as tm_id and unifiedId.
    AppDataManager::getInstance()->setUserTmId(123456);
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("9001"));
    m_toasts.clear();
    m_sentWhenToastShown.clear();
    // The test object outlives a single test, so cleanup has to cut this connection; otherwise the
    // next init would add a second one and each notice would be recorded twice.
    connect(Toast::notifier(), &Toast::toastShown, this, [this](int kind, const QString &text) {
        m_toasts << QStringLiteral("%1 %2").arg(kind).arg(text);
        m_sentWhenToastShown << sentToPeers().size();
    });
}

void TestHandUpButtons::cleanup()
{
    disconnect(Toast::notifier(), nullptr, this, nullptr);
    // Undoes the 50 ms set by unansweredConfirmationTimesOut, a static setting that would
    // otherwise close boxes in later tests too.
    MessageBoxDiallog::setAutoCloseIntervalMs(0);
    // Freeing both managers drops the vendor, the identities and the hand-up status, so the next
    // enterClass builds them anew.
    RtcManager::freeSingleton();
    RtmManager::freeSingleton();
    TimSimulator::instance()->flush();
    // Objects handed to deleteLater() are deleted now, while the temporary environment still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AppProperties::userJoinLiveRoomId.clear();
    m_env.reset();
}

// The engines of the class's vendor set up, the teacher known on its carrier,
// the hand raised.
void TestHandUpButtons::enterClass(RtcManufacturer vendor)
{
    RtcManager *rtc = RtcManager::getInstance();
    // The vendor is set before either engine is initialised and before the status is changed, so
    // what follows already runs for the right one.
    rtc->setRtcManufacturer(vendor);
    RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager();
    // The teacher is made known on both carriers whatever the vendor. A command sent over the
    // wrong one would thus be recorded with the other id and fail the test, not vanish for lack of
    // a recipient.
    identities->getAgoraRtmInfo()->setTeacherRtmUserid(kTeacherRtmId);
    identities->getTencentIMInfo()->setTeacherImUserid(kTeacherImId);
    identities->getTencentIMInfo()->setUserid(QStringLiteral("im-student"));
    if (vendor == RtcManufacturerAgora)
        rtc->initRtcAgora();
    else
        rtc->initTencentIm();
    // Set directly instead of through the hand-up button, so the cancel button is tested alone.
    rtc->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    // Setting up the engines may record calls of its own; from here on, what is recorded comes
    // from the button.
    RtmSimulator::instance()->clearCalls();
    TimSimulator::instance()->clearCalls();
}

void TestHandUpButtons::cancelButtonForm()
{
    CancleHandsUpWidget cancel;
    QCOMPARE(cancel.objectName(), QStringLiteral("CancleHandsUpWidget"));
    QCOMPARE(cancel.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(cancel.testAttribute(Qt::WA_TranslucentBackground));
    // The object names keep the spelling used in the widgets; findChild matches them exactly and
    // returns null for anything else.
    auto *button = cancel.findChild<QPushButton *>(QStringLiteral("pushButtonCancle"));
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(86, 86));
    QVERIFY(button->styleSheet().contains(QLatin1String("cancelHandsNormal.png")));

    HangUpWidget hangUp;
    QCOMPARE(hangUp.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(hangUp.findChild<QPushButton *>(QStringLiteral("pushButtonMultipleHangUp"))
                ->styleSheet().contains(QLatin1String("hangupNormal.png")));
}

void TestHandUpButtons::confirmedCancelReachesTheTeacher_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("roomIdKnown");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QByteArray>("command");
    // Compared byte by byte and not as parsed JSON, so the space after "type": and the order of
    // the keys are part of what is checked.
    const QByteArray withId = R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":{"unifiedId":"9001","tm_id":"123456"}}})";
    const QByteArray withoutId = R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":{"unifiedId":"","tm_id":"123456"}}})";
    QTest::newRow("agora") << 0 << true << kTeacherRtmId << withId;
    // Without a room id the command still goes out, with an empty unifiedId.
    QTest::newRow("agora, no room id") << 0 << false << kTeacherRtmId << withoutId;
    QTest::newRow("tencent") << 1 << true << kTeacherImId << withId;
}

void TestHandUpButtons::confirmedCancelReachesTheTeacher()
{
    QFETCH(int, vendor);
    QFETCH(bool, roomIdKnown);
    QFETCH(QString, teacher);
    QFETCH(QByteArray, command);
    // init has already set the room id, so this row takes it away again before the class is
    // entered.
    if (!roomIdKnown)
        AppProperties::userJoinLiveRoomId.clear();
    enterClass(RtcManufacturer(vendor));
    // Has to exist before the click: the confirmation opens inside the click handler and holds it
    // until something answers. 1 stands for the confirming answer, and the declining rows use 0.
    ModalBoxRecorder boxes;
    boxes.answerNext(1);

    CancleHandsUpWidget widget;
    // The click returns only when the box has been answered and its consequences are done, so the
    // checks below need no waiting.
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("pushButtonCancle")), Qt::LeftButton);

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().className, QStringLiteral("MessageBoxDiallog"));
    QVERIFY2(boxes.last().text.contains(QStringLiteral("确定取消举手吗？")), qPrintable(boxes.last().text));
    QCOMPARE(status(), int(VideoInteractiveNone));
    const QList<SentCommand> sent = sentToPeers();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().to, teacher);
    QCOMPARE(sent.first().text, command);
    // The recorder in init writes the notice's kind before its text; 20 is that kind.
    QCOMPARE(m_toasts, QStringList{QStringLiteral("20 你已取消举手")});
    // The notice comes after the command was handed over.
    QCOMPARE(m_sentWhenToastShown, QList<int>{1});
}

void TestHandUpButtons::declinedCancelChangesNothing_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("answer");
    QTest::newRow("agora, cancelled") << 0 << 0;
    // Leaving the box without choosing must count as a refusal, the same as pressing cancel.
    QTest::newRow("agora, escape") << 0 << int(ModalBoxRecorder::Dismiss);
    QTest::newRow("tencent, cancelled") << 1 << 0;
}

void TestHandUpButtons::declinedCancelChangesNothing()
{
    QFETCH(int, vendor);
    QFETCH(int, answer);
    enterClass(RtcManufacturer(vendor));
    ModalBoxRecorder boxes;
    boxes.answerNext(answer);

    CancleHandsUpWidget widget;
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("pushButtonCancle")), Qt::LeftButton);

    QCOMPARE(boxes.count(), 1);
    // The hand stays raised, as enterClass left it.
    QCOMPARE(status(), int(VideoInteractiveHandUp));
    QVERIFY(sentToPeers().isEmpty());
    QVERIFY(m_toasts.isEmpty());
}

void TestHandUpButtons::unansweredConfirmationTimesOut()
{
    enterClass(RtcManufacturerAgora);
    // No answerer: the box runs its own modal loop until its timeout closes it.
    MessageBoxDiallog::setAutoCloseIntervalMs(50);
    CancleHandsUpWidget widget;
    QElapsedTimer clock;
    // Started before the click, because the click does not come back until the box is gone.
    clock.start();
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("pushButtonCancle")), Qt::LeftButton);
    // At least the 50 ms set above must have passed. A click that opened no box would return
    // sooner, and the checks below would then prove nothing about the timeout.
    QVERIFY(clock.elapsed() >= 50);
    QCOMPARE(status(), int(VideoInteractiveHandUp));
    QVERIFY(sentToPeers().isEmpty());
    QVERIFY(m_toasts.isEmpty());
}

void TestHandUpButtons::hangUpEmitsOncePerPress()
{
    enterClass(RtcManufacturerAgora);
    // Replaces the raised hand left by enterClass with the state in which hanging up makes sense,
    // so a change made by the button would show in the last checks.
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    HangUpWidget widget;
    QSignalSpy hangUps(&widget, &HangUpWidget::hangUp);
    auto *button = widget.findChild<QPushButton *>(QStringLiteral("pushButtonMultipleHangUp"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(hangUps.count(), 1);
    // The spy's count adds up: one press before, two here, three signals in all. A signal sent
    // twice per press or merged for quick presses would miss that number.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(hangUps.count(), 3);
    // The classroom hangs up; the button sends nothing and changes nothing.
    QVERIFY(sentToPeers().isEmpty());
    QCOMPARE(status(), int(VideoInteractiveOnMic));
    // The mark for a hang-up of the student's own accord stays unset as well; pressing the button
    // does not touch it.
    QVERIFY(!RtcManager::getInstance()->getInteractionManager()->getInitiativeHangup());
}

QTEST_MAIN(TestHandUpButtons)
#include "tst_handupbuttons.moc"
