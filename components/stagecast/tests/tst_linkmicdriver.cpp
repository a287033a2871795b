// The student's link-mic as the driver runs it on both vendors: each
// transition of the state table with the window's pop-ups and cells, the
// engines' media calls, the toasts and the begin and end reports on the local
// server; the Agora role change with its data points, its one end report per
// link and the deferred move to the lecturer's room; the teacher ending every
// link with and without the student's own hang-up.

#include "agorartminfo.h"
#include "datapointreport.h"
#include "drivertestsupport.h"
#include "interactionwidget.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "tencentiminfo.h"
#include "threesplitscreenwidget.h"
#include "videointeractionlayout.h"
#include "wholebodyscreenwidget.h"

#include <QScopeGuard>
#include <QtTest>

#include <functional>

namespace {

// The key of another student's cell. cells() looks for it beside the student's two possible keys,
// so a row can tell whose cell appeared or went.
const QString kOther = QStringLiteral("6006");
const QString kTencentSelf = DriverData::kTrtcSelf;

// How far a link has come when a row starts. The single and the multi values each form a chain in
// which a later stage contains the earlier ones: OnMicSingle is an invitation, its acceptance and
// the delivery of that acceptance.
enum class Preset { Idle, InvitedSingle, AcceptedSingle, OnMicSingle, InvitedMulti, HandRaised, OnMicMulti };

// The fields of a teacher's invitation as both carriers deliver them. videoType 1 asks for audio
// and 2 for video; rtmUserid is the peer that the student's reply goes to.
QVariantMap invitation(int videoType)
{
    return {{"rtmUserid", DriverData::kTeacherPeer},
            {"videoType", videoType},
            {"interactionId", "i-1"},
            {"videoProportion", "4*3"},
            {"timeout", 30}};
}

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace that holds Preset. The
// tables need it to carry a Preset in a QVariant.
Q_DECLARE_METATYPE(Preset)

class TestLinkMicDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transitions_data();
    void transitions();
    void invitationStoresTheReplyPeer_data();
    void invitationStoresTheReplyPeer();
    void audioOnlyLinkNeverStartsTheCamera_data();
    void audioOnlyLinkNeverStartsTheCamera();
    void singleLinkAnnouncesAndReportsWithEncodedValues();
    void roleChangeDataPointsAndOneEndReportPerLink_data();
    void roleChangeDataPointsAndOneEndReportPerLink();
    void teacherEndsMultiLinkOnAgoraReportsOnce();
    void teacherEndsSingleLinkOnTencentTakesTheOwnCell();
    void deferredSwitchMovesWindowAndRoomOnce();
    void beginClassDefersTheMoveForABroadcaster();
    void hangUpAllAfterOwnHangUp();

private:
    // Read from the class manager each time, so cellWidget() follows the layout that is open now,
    // also when one test opens a second classroom.
    LiveMode mode() const { return ClassManager::getInstance()->getLiveMode(); }
    // Plays the events that lead to the given stage. It is called before record(), so that nothing
    // it causes is counted in the row.
    void preset(Vendor vendor, Preset preset, int videoType = 2);
    void record();
    // The keys among the known ones whose cell the layout's container holds.
    QStringList cells() const;
    QWidget *cellWidget(const QString &key) const;

    // Declared before m_class because the class is built on it: members are destroyed in reverse
    // order, so the server outlives its user.
    TestHttpServer m_server;
    std::unique_ptr<DriverClass> m_class;
    // Names of the window operations in the order they were called, filled by the hook that
    // record() installs.
    QStringList m_operations;
    // Null until record() makes it, so a test has to call record() before it reads the toasts.
    std::unique_ptr<QSignalSpy> m_toasts;
};

void TestLinkMicDriver::initTestCase()
{
    // Makes the pointer type known by name to the meta-type system, which queued connections and
    // signal spies need to store such an argument.
    qRegisterMetaType<QVariantMap *>();
    // The server listens once for the whole run. Requests pile up across rows, which is why
    // record() clears them.
    QVERIFY(m_server.listen());
}

void TestLinkMicDriver::init()
{
    m_class = std::make_unique<DriverClass>(m_server);
    // A class that did not come up ends init() here, and Qt Test then skips the row instead of
    // letting it work on a half-built class.
    QVERIFY(m_class->ready());
    m_operations.clear();
}

void TestLinkMicDriver::cleanup()
{
    // The spy goes first and the class after it. Only then is the wait for the data points
    // meaningful, because the class can no longer start new ones; a late post would otherwise land
    // in the next row.
    m_toasts.reset();
    m_class.reset();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Draws the line between preparation and the step under test. Pending events are settled first and
// the logs cleared after that; the other way round, late effects of the preset would be counted as
// the row's own.
void TestLinkMicDriver::record()
{
    DriverClass::settle();
    DriverClass::clearJournals();
    m_server.clearRequests();
    m_class->freshDataPoints();
    m_operations.clear();
    // The hook captures this and notes just the operation's name, not the widget it was meant for.
    m_class->live()->setForwardHookForTest([this](QWidget *, const QString &operation) { m_operations << operation; });
    // Replacing the spy restarts the toast count at zero, which a test that calls record() more
    // than once relies on.
    m_toasts = std::make_unique<QSignalSpy>(Toast::notifier(), &Toast::toastShown);
}

void TestLinkMicDriver::preset(Vendor vendor, Preset preset, int videoType)
{
    DriverClass &c = *m_class;
    // Starts the count of data points anew, so the one awaited below belongs to this preset and
    // not to an earlier one.
    c.freshDataPoints();
    // On Agora the engine's change to broadcaster comes back as its own event:
    // handled before the row starts.
    const auto onMicrophone = qScopeGuard([&] {
        // Runs when preset() returns, whichever break was taken. For the two on-mic stages on
        // Agora it waits for one data point, lianmai_start; without that, the role event could
        // arrive after record() and be mixed into the row.
        if (vendor == Vendor::Agora && (preset == Preset::OnMicSingle || preset == Preset::OnMicMulti))
            QVERIFY(c.dataPoints(1).contains(QStringLiteral("lianmai_start")));
    });
    // Each group of cases plays the same chain and breaks off at its own stage, so the earlier
    // stages are not written out again.
    switch (preset) {
    case Preset::Idle:
        break;
    case Preset::InvitedSingle:
    case Preset::AcceptedSingle:
    case Preset::OnMicSingle:
        c.emitEvent(vendor, "singleLinkMicrophoneInvitation", invitation(videoType));
        if (preset == Preset::InvitedSingle)
            break;
        // The dialog's acceptance.
        c.interaction()->setVideoInteractiveStatus(VideoInteractiveOnMic);
        // The acceptance alone already sets the status to on-mic; only this event brings the cell
        // and the engine calls. AcceptedSingle stops between the two so that a test can look at
        // exactly that step.
        if (preset == Preset::OnMicSingle)
            c.emitEvent(vendor, "singleLinkConnectOneselfSucceed");
        break;
    case Preset::InvitedMulti:
    case Preset::HandRaised:
    case Preset::OnMicMulti:
        c.emitEvent(vendor, "multipleLinkMicrophoneInvitation", invitation(videoType));
        if (preset == Preset::InvitedMulti)
            break;
        // The dialog's hand-up.
        c.interaction()->setInitiativeHandUp(true);
        // The flag and the status are set as the dialog would set them, before the delivery event.
        // A teacher's choice counts only for a raised hand: without one, the "chosen without own
        // hand" row expects no reaction at all.
        c.interaction()->setVideoInteractiveStatus(VideoInteractiveHandUp);
        c.emitEvent(vendor, "multipleLinkHandsUpSucceed");
        if (preset == Preset::OnMicMulti)
            c.emitEvent(vendor, "multipleLinkTeacherAgreeOnself");
        break;
    }
}

// Finds a cell by its key in the container of the open layout: an InteractionWidget in layouts 4
// and 6, held by different windows, and the VideoInteractionLayout in layout 5. The window must be
// open, since the getters are used without a null check; another mode gives null.
QWidget *TestLinkMicDriver::cellWidget(const QString &key) const
{
    InteractionLiveManager *live = m_class->live();
    switch (mode()) {
    case LiveModeWholeBody:
        return live->getWholeBodyScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
    case LiveModeThreeSplitStrip:
        return live->getThreeSplitScreenWidget()->getInteractionWidget()->getCurrentWidget(key);
    case LiveModeThreeSplitInteraction:
        return live->getThreeSplitScreenWidget()->getVideoInteractionLayout()->getCurrentWidget(key);
    default:
        return nullptr;
    }
}

QStringList TestLinkMicDriver::cells() const
{
    QStringList present;
    // Probes in a fixed order, so the result does not depend on the order in which cells were
    // added. A cell under some other key would go unnoticed.
    for (const QString &key : {DriverData::kOwnKey, kTencentSelf, kOther}) {
        if (cellWidget(key))
            present << key;
    }
    return present;
}

// ---- the state table ----

void TestLinkMicDriver::transitions_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("fields");
    // The expected status after the event: 0 for no link, 1 for a raised hand, 2 for on the
    // microphone.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("media");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QStringList>("reports");

    const QStringList none;
    // The same 22 rows are made for each of two vendors and three layouts, 132 in all. The lists
    // built at the top of the loops hold what differs between them, so a row states its
    // expectation once.
    for (Vendor v : {Vendor::Agora, Vendor::Tencent}) {
        const bool agora = v == Vendor::Agora;
        // Leaving the microphone. Agora turns the camera off and takes role 2, audience; Tencent
        // takes role 21, audience, and stops preview and audio as separate calls.
        const QStringList offMic = agora ? QStringList{"agora camera off", "agora role 2"}
                                         : QStringList{"trtc role 21", "stopLocalPreview", "stopLocalAudio"};
        for (int m : {int(LiveModeThreeSplitStrip), int(LiveModeThreeSplitInteraction), int(LiveModeWholeBody)}) {
            const LiveMode lm = LiveMode(m);
            // The counterpart for going on the microphone: role 1 on Agora, role 20 on Tencent.
            // "startLocalPreview cell" means that the preview was given the window of the
            // student's cell.
            const QStringList onMic = agora ? QStringList{"agora camera on", "agora role 1"}
                                            : QStringList{"trtc role 20", "startLocalAudio", "startLocalPreview cell"};
            // Layout 4 on Tencent keys the chosen student's own cell by his Tencent id.
            const QString multiOwn = (!agora && lm == LiveModeThreeSplitStrip) ? kTencentSelf : DriverData::kOwnKey;
            // Layout 5 keeps its cells in another container class than the other two, so the same
            // step is reported under a different operation name.
            const QString addCell = lm == LiveModeThreeSplitInteraction ? "VideoInteractionLayout::addItem"
                                                                        : "InteractionWidget::addWidget";
            const QString removeOne = lm == LiveModeThreeSplitInteraction ? "VideoInteractionLayout::removeItem"
                                                                          : "InteractionWidget::removeWidget";
            const QString removeAll = lm == LiveModeThreeSplitInteraction ? "VideoInteractionLayout::removeAll"
                                                                          : "InteractionWidget::clear";
            // Names the row by vendor, mode number and event, which keeps the names unique over
            // the loops. The name is a temporary; newRow() keeps a copy of its own. The references
            // are used within the same pass of the loop, so they stay valid.
            auto row = [&](const char *name, Preset p, const char *type, const QVariantMap &fields, int status,
                           const QStringList &ops, const QStringList &cellKeys, const QStringList &media,
                           const QStringList &toasts, const QStringList &reports) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(DriverData::vendorName(v)).arg(m).arg(name)))
                    << v << m << p << QString::fromLatin1(type) << fields << status << ops << cellKeys << media
                    << toasts << reports;
            };

            row("single invitation", Preset::Idle, "singleLinkMicrophoneInvitation", invitation(2), 0,
                {"showInteractiveInvitedDialog"}, none, none, none, none);
            row("multi invitation", Preset::Idle, "multipleLinkMicrophoneInvitation", invitation(2), 0,
                {"showInteractiveInvitedDialog"}, none, none, none, none);
            // The preset stops at the invitation with status 0, so the 1 expected here is set by
            // the event's handler itself.
            row("hand-up delivered", Preset::InvitedMulti, "multipleLinkHandsUpSucceed", {}, 1,
                {"showCancleHandsUpWidget"}, none, none, {"等待老师选择中"}, none);
            row("hand-up failed", Preset::InvitedMulti, "multipleLinkHandsUpFailure", {}, 0, none, none, none,
                {"网络错误，举手失败"}, none);
            row("hand withdrawn", Preset::HandRaised, "multipleLinkCancleHandsUpSucceed", {}, 0,
                {"hideCancleHandsUpWidget"}, none, none, none, none);
            // The hand stays up when the withdrawal could not be delivered: the status remains 1
            // and no pop-up changes.
            row("withdrawal failed", Preset::HandRaised, "multipleLinkCancleHandsUpFailure", {}, 1, none, none,
                none, {"网络错误，取消举手失败"}, none);
            // The order matters, as the test compares the lists item by item. Layout 6 adds the
            // cell before it changes the pop-ups; layouts 4 and 5 change the pop-ups first.
            const QStringList chosenOps = lm == LiveModeWholeBody
                                              ? QStringList{addCell, "hideCancleHandsUpWidget", "showHangupWidget"}
                                              : QStringList{"hideCancleHandsUpWidget", "showHangupWidget", addCell};
            row("chosen after own hand", Preset::HandRaised, "multipleLinkTeacherAgreeOnself", {}, 2, chosenOps,
                {multiOwn}, onMic, {"好幸运，你被老师选中啦"}, {"/begin-multi"});
            // Without a raised hand the choice is ignored: no cell, no media call, no toast and no
            // begin report.
            row("chosen without own hand", Preset::InvitedMulti, "multipleLinkTeacherAgreeOnself", {}, 0, none, none,
                none, none, none);
            const QVariantMap other{{"uid", kOther}, {"studentName", "Li"}, {"avatar", QString()}};
            // Another student's cell is added in any case. The consoling toast appears only while
            // the own hand is up, as the idle row after this one shows, and the hand stays raised.
            row("other chosen, hand raised", Preset::HandRaised, "multipleLinkTeacherAgreeOther", other, 1,
                {addCell}, {kOther}, none, {"别着急，下一个就是你啦"}, none);
            row("other chosen, idle", Preset::Idle, "multipleLinkTeacherAgreeOther", other, 0, {addCell}, {kOther},
                none, none, none);
            // Both vendors report this end. When the teacher ends every link, Agora alone does.
            row("teacher ends own multi link", Preset::OnMicMulti, "multipleLinkTeacherHangupOneself", {}, 0,
                {removeOne, "hideHangupWidget"}, none, offMic, none, {"/end-multi"});
            // The uid decides. With the own key the status falls to 0 and the pop-ups close; with
            // another's key, in the next row, just that cell goes and the hand stays up. No media
            // call follows, since the student was not yet on the microphone.
            row("class told own link ended", Preset::HandRaised, "multipleLinkHangUp", {{"uid", DriverData::kOwnKey}},
                0, {removeOne, "hideCancleHandsUpWidget", "hideHangupWidget"}, none, none, none, none);
            row("class told other link ended", Preset::HandRaised, "multipleLinkHangUp", {{"uid", kOther}}, 1,
                {removeOne}, none, none, none, none);
            // Agora's end report comes from the role change that follows the hang-up. Tencent has
            // no such event here, so no report is expected from it.
            row("teacher ends every multi link", Preset::OnMicMulti, "hangUpAll", {}, 0,
                {removeAll, "hideCancleHandsUpWidget", "hideHangupWidget", "hideInteractiveInvitedDialog"}, none,
                offMic, {"老师已结束本轮连麦"}, agora ? QStringList{"/end-multi"} : none);
            // The same event as in the row before. The kind of link selects the toast and the
            // report, and for a single link the invitation dialog is not hidden.
            row("teacher ends the single link", Preset::OnMicSingle, "hangUpAll", {}, 0,
                {removeAll, "hideCancleHandsUpWidget", "hideHangupWidget"}, none, offMic, {"老师已挂断连麦"},
                agora ? QStringList{"/end-single"} : none);
            // Here layout 5 is the one that differs: it shows the hang-up window before the cell,
            // layouts 4 and 6 after it. This is not the grouping used for a chosen student.
            const QStringList acceptedOps = lm == LiveModeThreeSplitInteraction
                                                ? QStringList{"showHangupWidget", addCell}
                                                : QStringList{addCell, "showHangupWidget"};
            // A single link keeps the cell under the own key even in layout 4 on Tencent, where a
            // multi link uses the Tencent id.
            row("acceptance delivered", Preset::AcceptedSingle, "singleLinkConnectOneselfSucceed", {}, 2,
                acceptedOps, {DriverData::kOwnKey}, onMic, none, {"/begin-single"});
            row("acceptance failed", Preset::AcceptedSingle, "singleConnectOneselfFailed", {}, 2, none, none, none,
                {"网络错误，连麦失败"}, none);
            row("teacher connects another", Preset::Idle, "singleTeacherConnectOther", other, 0, {addCell}, {kOther},
                none, none, none);
            // Withdrawing the invitation makes the media calls of a hang-up, although the student
            // had not gone on the microphone.
            row("teacher withdraws the invitation", Preset::InvitedSingle, "singleLinkTeacherCancle", {}, 0,
                {"hideInteractiveInvitedDialog"}, none, offMic, none, none);
            // Muting keeps the student on the microphone with his cell in place. Agora turns the
            // camera off and sets the broadcaster role again; Tencent has a mute call of its own.
            row("camera muted", Preset::OnMicSingle, "muteInteractiveVideo", {{"muteVideo", true}}, 2, none,
                {DriverData::kOwnKey}, agora ? QStringList{"agora camera off", "agora role 1"} : QStringList{"muteLocalVideo true"},
                none, none);
            row("camera unmuted", Preset::OnMicSingle, "muteInteractiveVideo", {{"muteVideo", false}}, 2, none,
                {DriverData::kOwnKey}, agora ? QStringList{"agora camera on", "agora role 1"} : QStringList{"muteLocalVideo false"},
                none, none);
            // Without the student's own cell the mute event must not reach the engine.
            row("mute without own cell", Preset::Idle, "muteInteractiveVideo", {{"muteVideo", true}}, 0, none, none,
                none, none, none);
        }
    }
}

// Runs one row: preset, record, a single event, then the comparisons. The operations are compared
// as a prefix, as later ones may follow. An empty expectation is compared with the whole list
// instead, because an empty prefix would match anything.
void TestLinkMicDriver::transitions()
{
    QFETCH(Vendor, vendor);
    QFETCH(int, liveMode);
    QFETCH(Preset, preset);
    QFETCH(QString, type);
    QFETCH(QVariantMap, fields);
    QFETCH(int, status);
    QFETCH(QStringList, operations);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, media);
    QFETCH(QStringList, toasts);
    QFETCH(QStringList, reports);

    m_class->setVendor(vendor);
    m_class->openClassroom(LiveMode(liveMode));
    // The local variable fetched above hides the method of the same name, hence this->; the same
    // goes for cells() further down.
    this->preset(vendor, preset);
    record();

    m_class->emitEvent(vendor, type, fields);
    // The handler's own window operations; an Agora role change comes back later.
    const QStringList handled = m_operations;
    // Settling comes after the copy above, so what queued events add to the operations is not
    // taken for the handler's work. The status, cells and media below are read in the settled
    // state.
    DriverClass::settle();

    QCOMPARE(int(m_class->interaction()->getVideoInteractiveStatus()), status);
    // On Agora the engine's role change may already be handled while the
    // handler waits for its report's reply: it adds its own steps after these.
    if (operations.isEmpty())
        QCOMPARE(handled, operations);
    else
        QCOMPARE(handled.mid(0, operations.size()), operations);
    QCOMPARE(this->cells(), cells);
    // value(0) copes with a row that expects no cell. The cell's window id lets mediaCalls() tell
    // a preview drawn into the cell from one sent elsewhere; 0 stands for no cell.
    QWidget *ownCell = cellWidget(cells.value(0));
    QCOMPARE(DriverClass::mediaCalls(ownCell ? ownCell->winId() : 0), media);
    QStringList shown;
    // qAsConst stops the loop from detaching the spy's list. Each entry holds the toast's
    // arguments, with the text in second place.
    for (const QList<QVariant> &toast : qAsConst(*m_toasts)) {
        QCOMPARE(toast.at(0).toInt(), 20);
        shown << toast.at(1).toString();
    }
    QCOMPARE(shown, toasts);
    // An Agora end report follows the engine's role change.
    QTRY_COMPARE(m_class->reports(), reports);
}

void TestLinkMicDriver::invitationStoresTheReplyPeer_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("seconds");
    // 0 for a single link and 1 for a multi link, as the interaction manager reports its speak
    // type.
    QTest::addColumn<int>("speakMode");
    for (Vendor v : {Vendor::Agora, Vendor::Tencent}) {
        QTest::newRow(DriverData::vendorName(v) + QByteArray(" single")) << v << "singleLinkMicrophoneInvitation" << 10 << 0;
        QTest::newRow(DriverData::vendorName(v) + QByteArray(" multi")) << v << "multipleLinkMicrophoneInvitation" << 30 << 1;
    }
}

void TestLinkMicDriver::invitationStoresTheReplyPeer()
{
    QFETCH(Vendor, vendor);
    QFETCH(QString, type);
    QFETCH(int, speakMode);

    m_class->setVendor(vendor);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Starts as true so that both outcomes can be seen: a multi invitation sets it to false, a
    // single one leaves it true.
    AppProperties::talked.set(true);
    RtmInfoManager *rtm = RtmManager::getInstance()->getRtmInfoManager();
    // Both carriers start with a marker value. After the event, the carrier not in use must still
    // hold "before", which shows that nothing was written to it.
    rtm->getAgoraRtmInfo()->setTeacherRtmUserid(QStringLiteral("before"));
    rtm->getTencentIMInfo()->setTeacherImUserid(QStringLiteral("before"));
    m_class->emitEvent(vendor, type, invitation(1));

    InteractionManager *interaction = m_class->interaction();
    QCOMPARE(int(interaction->getSpeakType()), speakMode);
    // The invitation was sent with videoType 1, which must come back as the media type.
    QCOMPARE(int(interaction->getMediaType()), 1);
    QCOMPARE(interaction->getInteractionId(), QStringLiteral("i-1"));
    QCOMPARE(interaction->getVideoProportion(), QStringLiteral("4*3"));
    // Only the invitation's own sender, and only on the class's carrier.
    const bool agora = vendor == Vendor::Agora;
    QCOMPARE(rtm->getAgoraRtmInfo()->getTeacherRtmUserid(), agora ? DriverData::kTeacherPeer : QStringLiteral("before"));
    QCOMPARE(rtm->getTencentIMInfo()->getTeacherImUserid(), agora ? QStringLiteral("before") : DriverData::kTeacherPeer);
    QCOMPARE(AppProperties::talked.get(), speakMode == 0);
}

void TestLinkMicDriver::audioOnlyLinkNeverStartsTheCamera_data()
{
    QTest::addColumn<Vendor>("vendor");
    QTest::addColumn<int>("videoType");
    QTest::addColumn<QStringList>("media");
    // The vendors draw the line differently. Agora turns the camera on for any tested value but 1,
    // so 3 counts as video; Tencent starts the preview for 2 alone, so 3 stays audio only. Audio
    // and the role are the same either way.
    QTest::newRow("agora audio") << Vendor::Agora << 1 << QStringList{"agora camera off", "agora role 1"};
    QTest::newRow("agora video") << Vendor::Agora << 2 << QStringList{"agora camera on", "agora role 1"};
    QTest::newRow("agora other value") << Vendor::Agora << 3 << QStringList{"agora camera on", "agora role 1"};
    QTest::newRow("tencent audio") << Vendor::Tencent << 1 << QStringList{"trtc role 20", "startLocalAudio"};
    QTest::newRow("tencent video") << Vendor::Tencent << 2
                                   << QStringList{"trtc role 20", "startLocalAudio", "startLocalPreview cell"};
    QTest::newRow("tencent other value") << Vendor::Tencent << 3 << QStringList{"trtc role 20", "startLocalAudio"};
}

void TestLinkMicDriver::audioOnlyLinkNeverStartsTheCamera()
{
    QFETCH(Vendor, vendor);
    QFETCH(int, videoType);
    QFETCH(QStringList, media);
    m_class->setVendor(vendor);
    m_class->openClassroom(LiveModeThreeSplitInteraction);
    // Stops just before the delivery of the acceptance, so that record() can clear the logs and
    // the one event below accounts for the media calls.
    preset(vendor, Preset::AcceptedSingle, videoType);
    record();
    m_class->emitEvent(vendor, "singleLinkConnectOneselfSucceed");
    DriverClass::settle();
    QWidget *cell = cellWidget(DriverData::kOwnKey);
    // The cell must exist before its window id is taken; the event that starts the media also adds
    // it.
    QVERIFY(cell);
    // Layout 5's preview goes into the tile, never into window 0.
    QCOMPARE(DriverClass::mediaCalls(cell->winId()), media);
}

void TestLinkMicDriver::singleLinkAnnouncesAndReportsWithEncodedValues()
{
    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // Values with characters that have a meaning in a query. Sent unencoded, "a=b&c" would be cut
    // at the ampersand and read back as "a=b", so equality below proves that they were encoded.
    AppProperties::userJoinLiveRoomId.set(QStringLiteral("j 1&2"));
    QVariantMap fields = invitation(2);
    // Replaces the "i-1" that invitation() put in. This is why the test plays the invitation and
    // the acceptance itself instead of calling preset().
    fields.insert("interactionId", "a=b&c");
    m_class->emitEvent(Vendor::Agora, "singleLinkMicrophoneInvitation", fields);
    m_class->interaction()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    record();
    m_class->emitEvent(Vendor::Agora, "singleLinkConnectOneselfSucceed");
    DriverClass::settle();

    const RecordedRequest begin = m_server.lastRequest(QStringLiteral("/begin-single"));
    // The query is compared fully decoded, so the test depends on the values and not on how each
    // character was escaped.
    QCOMPARE(begin.query.queryItemValue("interaction_id", QUrl::FullyDecoded), QStringLiteral("a=b&c"));
    QCOMPARE(begin.query.queryItemValue("user_join_id", QUrl::FullyDecoded), QStringLiteral("j 1&2"));
    // The announcement goes to the class channel.
    bool announced = false;
    // Other messages may pass through the same call, so it is enough that one of them carries the
    // announcement.
    for (const auto &call : agora::sim::RtmSimulator::instance()->calls(QStringLiteral("sendMessage")))
        announced |= call.args.value("text").toString().contains(QLatin1String("MICROPHONE_APP_AGREE"));
    QVERIFY(announced);

    // Hung up by the teacher: the role change brings the one end report.
    m_class->emitEvent(Vendor::Agora, "hangUpAll");
    // Polled, because the report waits for the engine's role change, which arrives as an event of
    // its own.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/end-single")), 1);
    const RecordedRequest end = m_server.lastRequest(QStringLiteral("/end-single"));
    QCOMPARE(end.query.queryItemValue("interaction_id", QUrl::FullyDecoded), QStringLiteral("a=b&c"));
    // The end report carries the same join id as the begin report, but under another parameter
    // name.
    QCOMPARE(end.query.queryItemValue("finish_user_join_id", QUrl::FullyDecoded), QStringLiteral("j 1&2"));
}

// ---- the Agora role change ----

void TestLinkMicDriver::roleChangeDataPointsAndOneEndReportPerLink_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<Preset>("preset");
    // 1 is broadcaster and 2 audience; 3 stands for a role the handler does not know.
    QTest::addColumn<int>("newRole");
    QTest::addColumn<QStringList>("dataPoints");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("status");

    // The data point follows the role alone, while the end report also needs a link: audience
    // without a link gives lianmai_end but no request.
    for (int m : {int(LiveModeThreeSplitStrip), int(LiveModeThreeSplitInteraction), int(LiveModeWholeBody)}) {
        const QByteArray tag = " mode " + QByteArray::number(m);
        QTest::newRow("broadcaster" + tag) << m << Preset::Idle << 1 << QStringList{"lianmai_start"} << QStringList{} << 0;
        QTest::newRow("audience, single link" + tag)
            << m << Preset::OnMicSingle << 2 << QStringList{"lianmai_end"} << QStringList{"/end-single"} << 0;
        QTest::newRow("audience, multi link" + tag)
            << m << Preset::OnMicMulti << 2 << QStringList{"lianmai_end"} << QStringList{"/end-multi"} << 0;
        QTest::newRow("audience, no link" + tag) << m << Preset::Idle << 2 << QStringList{"lianmai_end"} << QStringList{} << 0;
    }
    // An unknown role changes nothing: no data point, no report, and the link stays on the
    // microphone with status 2.
    QTest::newRow("unknown role") << int(LiveModeThreeSplitStrip) << Preset::OnMicSingle << 3 << QStringList{}
                                  << QStringList{} << 2;
}

// Sends the same role change twice. The data point belongs to the event and is expected twice; the
// end report belongs to the link and is expected once, because the first event has already ended
// the link.
void TestLinkMicDriver::roleChangeDataPointsAndOneEndReportPerLink()
{
    QFETCH(int, liveMode);
    QFETCH(Preset, preset);
    QFETCH(int, newRole);
    QFETCH(QStringList, dataPoints);
    QFETCH(QStringList, reports);
    QFETCH(int, status);

    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveMode(liveMode));
    this->preset(Vendor::Agora, preset);
    record();
    m_class->emitEvent(Vendor::Agora, "clientRoleChanged", {{"oldRole", 1}, {"newRole", newRole}});
    // The same report never twice for one link.
    m_class->emitEvent(Vendor::Agora, "clientRoleChanged", {{"oldRole", 1}, {"newRole", newRole}});
    DriverClass::settle();

    // The argument is the number of data points to expect, none for the unknown role. Two events
    // double the row's list, for example lianmai_end followed by lianmai_end.
    QCOMPARE(m_class->dataPoints(dataPoints.size() * 2), dataPoints + dataPoints);
    QCOMPARE(m_class->reports(), reports);
    QCOMPARE(int(m_class->interaction()->getVideoInteractiveStatus()), status);
    // Becoming audience also takes the student's own cell away, in each of the three layouts.
    if (newRole == 2)
        QVERIFY(!cellWidget(DriverData::kOwnKey));
}

void TestLinkMicDriver::teacherEndsMultiLinkOnAgoraReportsOnce()
{
    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    preset(Vendor::Agora, Preset::OnMicMulti);
    // Makes sure that the link really is on the air; otherwise the change to audience checked at
    // the end would prove nothing.
    QCOMPARE(m_class->engine()->isAudience(), false);
    record();
    m_class->emitEvent(Vendor::Agora, "multipleLinkTeacherHangupOneself");
    // The engine's change to audience arrives as its own event.
    QTRY_COMPARE(m_class->dataPoints(1), QStringList{"lianmai_end"});
    // Settles after the data point has come, so a second end report still on its way would be
    // counted by the next line.
    DriverClass::settle();
    QCOMPARE(m_class->reports(), QStringList{"/end-multi"});
    // The report names the student who answered, taken from the class data.
    QCOMPARE(m_server.lastRequest("/end-multi").query.queryItemValue("responderId", QUrl::FullyDecoded),
             DriverData::kResponderId);
    QVERIFY(m_class->engine()->isAudience());
}

// The event is the one for multi links, but it reaches a student on a single link. In layout 4 on
// Tencent the two kinds of link use different cell keys, so the handler must remove the cell that
// the single link added.
void TestLinkMicDriver::teacherEndsSingleLinkOnTencentTakesTheOwnCell()
{
    m_class->setVendor(Vendor::Tencent);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    preset(Vendor::Tencent, Preset::OnMicSingle);
    // Shows that there is a cell to remove, which gives the check after the event its meaning.
    QVERIFY(cellWidget(DriverData::kOwnKey));
    record();
    // The teacher's hang-up of this student: no "我" cell stays behind.
    m_class->emitEvent(Vendor::Tencent, "multipleLinkTeacherHangupOneself");
    DriverClass::settle();
    QVERIFY(!cellWidget(DriverData::kOwnKey));
    QCOMPARE(int(m_class->interaction()->getVideoInteractiveStatus()), int(VideoInteractiveNone));
}

void TestLinkMicDriver::deferredSwitchMovesWindowAndRoomOnce()
{
    m_class->setVendor(Vendor::Agora);
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // The starting point of a postponed move: the student is in the assistant's room, and the
    // switch to the lecturer's room waits until he is audience.
    m_class->rtc()->setTeacherType(TeacherTypeAssistant);
    m_class->engine()->setSwitchChannelType(SwitchChannelDeferred);
    record();

    // The first event carries the move out and resets the switch type to none; the second finds
    // nothing pending. Without that reset the room would be switched twice.
    m_class->emitEvent(Vendor::Agora, "clientRoleChanged", {{"oldRole", 1}, {"newRole", 2}});
    m_class->emitEvent(Vendor::Agora, "clientRoleChanged", {{"oldRole", 1}, {"newRole", 2}});
    DriverClass::settle();

    QCOMPARE(m_operations.count(QStringLiteral("switchChannel")), 1);
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeTeacher));
    QCOMPARE(int(m_class->engine()->getSwitchChannelType()), int(SwitchChannelNone));
    // The window operation and the engine call are counted separately, so a window that moved
    // without the engine, or the reverse, would be noticed.
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("switchChannel")).size(), 1);
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("switchChannel")).first().args.value("channelId").toString(),
             DriverData::kLectureChannel);
}

void TestLinkMicDriver::beginClassDefersTheMoveForABroadcaster()
{
    // A Tencent line switched from Agora mid-link: the hang-up goes the Tencent
    // way and the Agora engine object is still a broadcaster.
    m_class->openClassroom(LiveModeThreeSplitStrip);
    m_class->rtc()->setTeacherType(TeacherTypeAssistant);
    // Leaves the Agora engine as a broadcaster before the vendor changes; settling then lets its
    // role event pass while the class still runs on Agora.
    m_class->engine()->rtcSetClientRole(false, true);
    DriverClass::settle();
    m_class->setVendor(Vendor::Tencent);
    // Cleared after the preparation, so the one switchChannel expected below belongs to
    // beginClass.
    record();

    m_class->emitEvent(Vendor::Tencent, "beginClass");
    // Left to the move: the type is still the assistant's.
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeAssistant));
    // The class status changes at once, while the teacher type is still the old one: only the move
    // between rooms is postponed.
    QCOMPARE(m_class->live()->getClassStatus(), ClassStatusLecture);
    // Waits until the postponed move has been used up. Reading the teacher type before that could
    // still give the assistant's.
    QTRY_COMPARE(int(m_class->engine()->getSwitchChannelType()), int(SwitchChannelNone));
    DriverClass::settle();
    QCOMPARE(int(m_class->rtc()->getTeacherType()), int(TeacherTypeTeacher));
    QCOMPARE(m_operations.count(QStringLiteral("switchChannel")), 1);
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("switchChannel")).size(), 1);
    // The move needs an audience engine, so the role change must have happened on the Agora object
    // although the class runs on Tencent.
    QVERIFY(m_class->engine()->isAudience());
}

void TestLinkMicDriver::hangUpAllAfterOwnHangUp()
{
    // Both vendors run within one init(), so the second pass opens its classroom on a class
    // already used. record() in each pass keeps toasts and journals of the first out of the
    // second.
    for (Vendor vendor : {Vendor::Agora, Vendor::Tencent}) {
        m_class->setVendor(vendor);
        m_class->openClassroom(LiveModeThreeSplitStrip);
        preset(vendor, Preset::OnMicSingle);
        // The student's own hang-up, as the window's confirmation does it.
        m_class->interaction()->setInitiativeHangup(true);
        // The flag set above must be in place before the link ends, since it marks the hang-up as
        // the student's own.
        m_class->rtc()->hangUp();
        m_class->live()->getThreeSplitScreenWidget()->hideHangupWidget();
        // Called after the student's own hang-up, so the toasts counted below come from the
        // teacher's events alone.
        record();

        m_class->emitEvent(vendor, "hangUpAll");
        DriverClass::settle();
        // The student ended the link himself, so the teacher's end of every link is not announced
        // to him. The same event uses up the flag, which the next check confirms.
        QCOMPARE(m_toasts->count(), 0);
        QVERIFY(!m_class->interaction()->getInitiativeHangup());
        // The next end of every link is the teacher's own again.
        m_class->emitEvent(vendor, "hangUpAll");
        // No record() lies between the two events, so the count covers both: 0 from the first and
        // 1 from the second. The toast is raised while the event is handled, so no settling is
        // needed before counting.
        QCOMPARE(m_toasts->count(), 1);
        QCOMPARE(m_toasts->at(0).at(1).toString(), QStringLiteral("老师已挂断连麦"));
    }
}

// Provides the application object for the widgets and the event loop that settling and polling run
// on. As the class is declared in this .cpp file, its moc output is included below.
QTEST_MAIN(TestLinkMicDriver)
#include "tst_linkmicdriver.moc"
