// The classroom's controllers against a recording host and a recording
// classroom window of each layout: for each handler, the window operations the
// class's window is asked for, under the names the windows give them (the
// link-mic panel's and the video layout's, the game cells of layout 4, the
// own-link order of each layout), the host's part (dialogs, chat ban, reports,
// the main window), and which area or cell a stream goes to.

#include "appproperties.h"
#include "classphasecontroller.h"
#include "classroomhost.h"
#include "classroomtestsupport.h"
#include "classroomwindow.h"
#include "interactionmanager.h"
#include "linkmiccontroller.h"
#include "questioncontroller.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "streamrouting.h"
#include "tencentrtcinfo.h"
#include "toast.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Checks four controllers by letting them act on recorders and comparing what was recorded. init()
// builds the controllers afresh for each data row around one shared host. The test function then
// builds a window of the row's layout, hands it to the host, applies presets and runs one handler
// picked by name. The window and the host append a string per request to their own ordered logs,
// so order counts as much as content. The stream test instead takes the native window handle that
// the TRTC simulator was given and maps it back to an area or cell name.
const QString kOwn = QStringLiteral("5005");
const QString kOther = QStringLiteral("6006");
const QString kTrtcSelf = QStringLiteral("trtc-student");
const QString kTrtcTeacher = QStringLiteral("trtc-teacher");

// The numbers show up in the row names and travel through the data tables as plain ints, which the
// tests cast back to Layout.
enum Layout { Panel = 4, Tiles = 5, WholeBody = 6 };

// A classroom window of one layout that records what it is asked, by the names
// the real windows give their operations, and keeps its cells as widgets.
class RecordingWindow : public ClassroomWindow
{
public:
    explicit RecordingWindow(Layout layout) : m_layout(layout)
    {
        m_widget.setObjectName(QStringLiteral("window"));
        // The areas are children of m_widget, yet they are also members of this object, so Qt's
        // parent-child deletion must not reach them. See the member order below.
        for (QWidget *area : {&m_teacher, &m_courseware})
            area->setParent(&m_widget);
        // These object names are what nameOf() returns, so the "area" column of the stream test
        // has to use the same words.
        m_teacher.setObjectName(QStringLiteral("teacher"));
        m_courseware.setObjectName(QStringLiteral("courseware"));
    }

    // Requests in the order they arrive. The tests compare the whole list, so an extra, missing or
    // swapped request fails the row.
    QStringList calls;
    // Has an effect in the Panel layout only, through gameHoldsLinkCells(). The other layouts
    // ignore it, which is why their gaming rows expect the ordinary cell calls.
    bool gaming = false;

    QWidget *classroomWidget() override { return &m_widget; }
    ClassroomIntents *intents() const override { return nullptr; }
    ClassroomPopups *popups() const override { return nullptr; }

    void loadClassChat(const QString &) override
    {
        if (m_layout != Tiles)
            calls << QStringLiteral("loadChatUrl");
    }
    // Gives back a handle to the cell just made. Adding the same key again replaces the widget, so
    // a handle returned earlier for that key no longer belongs to a live cell.
    quintptr addOwnCell(const QString &key) override
    {
        addCell(key);
        return quintptr(m_cells.at(key)->winId());
    }
    void addOtherCell(const QString &uid, const QString &, const QString &) override { addCell(uid); }
    // The Tiles layout makes no cell and logs nothing here, so the "room entered" row expects an
    // empty list for layout 5 and one add for the other two.
    void addRoomUserCell(const QString &uid) override
    {
        if (m_layout != Tiles)
            addCell(uid);
    }
    // Logs the request even if there is no cell for the uid, since erasing an absent key does
    // nothing. Many rows rely on this: they expect a removal without having added a cell first.
    void removeCell(const QString &uid) override
    {
        calls << container(QStringLiteral("InteractionWidget::removeWidget"), QStringLiteral("VideoInteractionLayout::removeItem"));
        m_cells.erase(uid);
    }
    void removeAllCells() override
    {
        calls << container(QStringLiteral("InteractionWidget::clear"), QStringLiteral("VideoInteractionLayout::removeAll"));
        m_cells.clear();
    }
    // Returns a borrowed pointer that stays owned by m_cells, or null for a uid without a cell.
    // The bool makes no difference in this recorder.
    QWidget *linkCell(const QString &uid, bool) const override
    {
        const auto found = m_cells.find(uid);
        return found == m_cells.end() ? nullptr : found->second.get();
    }
    // Zero stands for "no panel cell": that is the answer for the Tiles layout whatever the uid,
    // and for an unknown uid in the other two.
    quintptr panelCellWindow(const QString &uid) const override
    {
        QWidget *cell = m_layout == Tiles ? nullptr : linkCell(uid, false);
        return cell ? quintptr(cell->winId()) : 0;
    }
    bool gameHoldsLinkCells() const override { return m_layout == Panel && gaming; }
    // Only logs. The entry in m_cells stays, so linkCell() would still find the cell afterwards.
    void removeGameCell(const QString &) override { calls << QStringLiteral("removeInteractiveGameVideoWidget"); }
    // Panel prefers the stream key and falls back to the student key when it is empty. With "5005"
    // and "trtc-student" Panel answers "trtc-student", while Tiles and WholeBody answer "5005".
    QString ownLinkKey(const QString &studentKey, const QString &streamKey) const override
    {
        return m_layout == Panel && !streamKey.isEmpty() ? streamKey : studentKey;
    }
    void showInvitation(SpeakMode, int, int) override { calls << QStringLiteral("showInteractiveInvitedDialog"); }
    void hideInvitation() override { calls << QStringLiteral("hideInteractiveInvitedDialog"); }
    void showHandUpPopup(bool shown) override
    {
        calls << (shown ? QStringLiteral("showCancleHandsUpWidget") : QStringLiteral("hideCancleHandsUpWidget"));
    }
    void showHangUpPopup(bool shown) override
    {
        calls << (shown ? QStringLiteral("showHangupWidget") : QStringLiteral("hideHangupWidget"));
    }
    quintptr openOwnLink(SpeakMode mode, const QString &key) override
    {
        // The layouts' orders: the whole-body window adds the cell first, the
        // three-split windows show a multi-user link's pop-ups first, layout 5
        // a single link's too.
        const bool cellFirst = m_layout == WholeBody || (mode == SpeakModeSingle && m_layout == Panel);
        // Zero is only a placeholder here. When the cell does not come first, it is added in the
        // return statement, so one call adds one cell on either path. A multi-user link in Panel
        // therefore logs hideCancleHandsUpWidget, showHangupWidget, addWidget, and a single link
        // logs addWidget, showHangupWidget.
        quintptr renderWindow = cellFirst ? addOwnCell(key) : 0;
        if (mode == SpeakModeMultiple)
            showHandUpPopup(false);
        showHangUpPopup(true);
        return cellFirst ? renderWindow : addOwnCell(key);
    }
    void showChoiceCard(QStringList &, QStringList &, ChoiceMode) override { calls << QStringLiteral("showChoiceDialog"); }
    void showChoicePlusCard(QStringList &, QStringList &) override { calls << QStringLiteral("showChoiceDialogPlus"); }
    void showJudgeCard(QStringList &) override { calls << QStringLiteral("showJudgeDialog"); }
    // False tells the caller that this layout has no such card. The whole-body layout returns it
    // without logging.
    bool showYesNoCard(QStringList &) override
    {
        if (m_layout == WholeBody)
            return false;
        calls << QStringLiteral("showWhetherDialog");
        return true;
    }
    void showStopAnswer() override { calls << QStringLiteral("showStopAnswerDialog"); }
    // The quality is logged for every layout, but a poor one adds a toast only in Panel and Tiles.
    // The "network poor" row therefore has a shorter list for layout 6.
    void showNetworkQuality(int, int, bool poor) override
    {
        calls << QStringLiteral("setNetworkQuality");
        if (poor && m_layout != WholeBody)
            calls << QStringLiteral("showRTCNetworkToast");
    }
    void showCpuOccupy(int) override { calls << QStringLiteral("setCpuOccupy"); }
    void paintVideoAreas() override
    {
        calls << QStringLiteral("setCameraWidgetUpdateEnable");
        if (m_layout != WholeBody)
            calls << QStringLiteral("setPptWidgetUpdateEnable");
    }
    void showRoomBackground(RoomStatus) override { calls << QStringLiteral("changePptVideoBackground"); }
    // Inside a const method the member is const, but the interface hands out a pointer to a
    // modifiable widget, hence the cast.
    QWidget *teacherVideoArea() const override { return const_cast<QWidget *>(&m_teacher); }
    QWidget *coursewareVideoArea() const override
    {
        return m_layout == WholeBody ? nullptr : const_cast<QWidget *>(&m_courseware);
    }
    // WholeBody has no courseware area and answers with the teacher's, so both of the teacher's
    // streams land in the same widget there.
    QWidget *secondStreamArea() const override
    {
        return m_layout == WholeBody ? teacherVideoArea() : const_cast<QWidget *>(&m_courseware);
    }
    // For an assistant the clearing is logged before the channel switch. It is a log entry only:
    // m_cells keeps its widgets, unlike in removeAllCells().
    void moveToTeacher(TeacherType type) override
    {
        if (m_layout == WholeBody)
            return;
        if (type == TeacherTypeAssistant)
            calls << QStringLiteral("InteractionWidget::clear");
        calls << QStringLiteral("switchChannel");
    }
    void endGames() override
    {
        if (m_layout != WholeBody)
            calls << QStringLiteral("hideInteractiveGame") << QStringLiteral("closeAllVideoWnd");
    }
    bool counselorEndsClass() const override { return m_layout == Panel; }
    void leaveLive() override { calls << QStringLiteral("leaveLive"); }

    // The name of the area or cell a native window belongs to.
    QString nameOf(qlonglong view) const
    {
        // Compares native handles. winId() creates the native window if the widget has none yet,
        // so an area that was never drawn to can still be compared.
        for (const QWidget *area : {&m_teacher, &m_courseware}) {
            if (qlonglong(area->winId()) == view)
                return area->objectName();
        }
        for (const auto &cell : m_cells) {
            if (qlonglong(cell.second->winId()) == view)
                return QStringLiteral("cell ") + cell.first;
        }
        // Tells two failures apart in the test output: "none" means a zero handle was passed,
        // "other" a handle that belongs to neither an area nor a cell of this window.
        return view ? QStringLiteral("other") : QStringLiteral("none");
    }

private:
    // Despite its name, the first argument is used for WholeBody as well as Panel. Only Tiles
    // takes the second.
    QString container(const QString &panel, const QString &tiles) const { return m_layout == Tiles ? tiles : panel; }
    void addCell(const QString &uid)
    {
        calls << container(QStringLiteral("InteractionWidget::addWidget"), QStringLiteral("VideoInteractionLayout::addItem"));
        auto cell = std::make_unique<QWidget>(&m_widget);
        // Gives the cell a native window of its own, so that its handle differs from those of its
        // parent and of the other cells. nameOf() depends on that difference.
        cell->setAttribute(Qt::WA_NativeWindow);
        // Assigning over an existing uid deletes the earlier widget, so there is at most one cell
        // per uid.
        m_cells[uid] = std::move(cell);
    }

    Layout m_layout;
    // The member order matters. Members are destroyed in reverse, so the cells and both areas go
    // first and detach themselves from m_widget. If m_widget went first, it would delete children
    // that are members or are held by a unique_ptr.
    QWidget m_widget;
    QWidget m_teacher;
    QWidget m_courseware;
    std::map<QString, std::unique_ptr<QWidget>> m_cells;
};

// The host's side, recorded.
class RecordingHost : public ClassroomHost
{
public:
    QStringList calls;
    // Borrowed, not owned. Null plays the case of a host without an open classroom, in which
    // shownClassroom() is null too.
    RecordingWindow *window = nullptr;
    bool settingsShown = false;

    ClassroomWindow *classroomWindow() const override { return window; }
    QWidget *threeSplitWindow() const override { return nullptr; }
    QWidget *wholeBodyWindow() const override { return nullptr; }
    QWidget *shownClassroom() const override { return window ? window->classroomWidget() : nullptr; }
    void showMainWidget() override { calls << QStringLiteral("showMainWidget"); }
    // Hands out the same InteractionManager that preset() writes to, so a preset's link state is
    // what a controller finds when it asks the host.
    InteractionManager *linkMicState() const override { return RtcManager::getInstance()->getInteractionManager(); }
    void closeClass(ClassroomWindow *) override { calls << QStringLiteral("closeClass"); }
    void classClosedByStudent() override { calls << QStringLiteral("classClosedByStudent"); }
    void showSettingDialog() override { calls << QStringLiteral("showSettingDialog"); }
    void reloadChatWebView() override { calls << QStringLiteral("reloadChatWebView"); }
    void takeScreenShot(int kind, QString &) override { calls << QStringLiteral("takeScreenShot %1").arg(kind); }
    void screenShotSaved(int result, const char *) override { calls << QStringLiteral("screenShotSaved %1").arg(result); }
    // The suffix makes the flag visible in the log: level 3 gives "dialogs quality 3" without it
    // and "dialogs quality 3 and device check" with it.
    void showDialogsNetworkQuality(int level, bool deviceCheckToo) override
    {
        calls << QStringLiteral("dialogs quality %1%2").arg(level).arg(deviceCheckToo ? " and device check" : "");
    }
    // The return value says whether the settings took the reading. It is logged only if they did,
    // and the CPU row in hostCalls_data() expects the window to get nothing then.
    bool showSettingsCpu(int percent) override
    {
        if (settingsShown)
            calls << QStringLiteral("settings cpu %1").arg(percent);
        return settingsShown;
    }
    void banChat(bool banned) override { calls << (banned ? QStringLiteral("banChat") : QStringLiteral("unbanChat")); }
    void showRoomBackground(RoomStatus status) override { calls << QStringLiteral("background %1").arg(int(status)); }
    void reportAction(ClassAction action) override { calls << QStringLiteral("action %1").arg(int(action)); }
    void endLiveReport() override { calls << QStringLiteral("endLiveReport"); }
};

// Packs the user as JSON bytes under the "jsonBytes" key, the form in which the Tencent handlers
// of StreamRouting are fed here. Without a second argument the stream counts as available.
QVariantMap tencentUser(const QString &userId, bool available = true)
{
    return {{QStringLiteral("jsonBytes"),
             QJsonDocument(QJsonObject{{"userId", userId}, {"available", available}}).toJson()}};
}

// What a row sets up before its handler runs.
enum class Preset { None, HandRaised, OnMicMulti, OnMicSingle, Gaming, Lecture, OpenQuestion, Tencent };

} // namespace

// Lets a QVector<Preset> be stored in a test data column. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Preset)

class TestClassControllers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowCallsByHandlerAndLayout_data();
    void windowCallsByHandlerAndLayout();
    void hostCalls_data();
    void hostCalls();
    void oneEndReportPerLink();
    void combinedQuality_data();
    void combinedQuality();
    void tencentStreamsGoToTheLayoutsAreas_data();
    void tencentStreamsGoToTheLayoutsAreas();

private:
    using Handler = std::function<void()>;
    // Maps the names used in the data tables to calls on the current controllers.
    std::map<QString, Handler> handlers(const QVariantMap &fields);
    void preset(Preset preset);

    TestHttpServer m_server;
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<RecordingWindow> m_window;
    // Lives as long as the test object, unlike the window and the controllers, so init() has to
    // reset what an earlier row left in it.
    RecordingHost m_host;
    std::unique_ptr<LinkMicController> m_linkMic;
    std::unique_ptr<StreamRouting> m_streams;
    std::unique_ptr<ClassPhaseController> m_phases;
    std::unique_ptr<QuestionController> m_questions;
};

void TestClassControllers::initTestCase()
{
    QVERIFY(m_server.listen());
    // The reply is the same for all paths, so what the tests can learn from the server is how
    // often a path was requested.
    for (const char *path : {"/begin-single", "/end-single", "/begin-multi", "/end-multi", "/answer", "/action"})
        m_server.setJsonReply(QString::fromLatin1(path), R"({"code":0})");
}

void TestClassControllers::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    enterClassOn(m_server, QStringLiteral("room 7"), kOwn.toLongLong());
    using namespace AppProperties;
    // Sends the begin and end reports to the local server, where oneEndReportPerLink() counts them
    // by path.
    begainSingleMicrophoneUrl.set(m_server.url(QStringLiteral("/begin-single")).toString());
    endSingleMicrophoneUrl.set(m_server.url(QStringLiteral("/end-single")).toString());
    begainMultiMicrophoneUrl.set(m_server.url(QStringLiteral("/begin-multi")).toString());
    endMultiMicrophoneUrl.set(m_server.url(QStringLiteral("/end-multi")).toString());
    answerUrl.set(m_server.url(QStringLiteral("/answer")).toString());
    // Undoes the Gaming preset of an earlier row. The property is global, so it outlives the
    // fixture's row unless it is set back.
    isInteractiveGaming.set(false);
    // The Tencent class of the rows that name it: its engine draws where the routing says.
    RtcManager *rtc = RtcManager::getInstance();
    TencentRtcInfo *room = rtc->getRtcInfoManager()->getTencentRtcInfo();
    // Filled in for every row, also the Agora ones. It takes effect for those that switch the
    // vendor with the Tencent preset or set it themselves.
    room->setAppId(1400000001);
    room->setUserid(kTrtcSelf);
    room->setTeacherUserid({kTrtcTeacher});
    // Agora is the starting point of each row. This also takes back the Tencent choice of a row
    // that ran before.
    rtc->setRtcManufacturer(RtcManufacturerAgora);
    m_host.calls.clear();
    m_host.settingsShown = false;
    m_linkMic = std::make_unique<LinkMicController>(&m_host, rtc);
    // Must exist before the phase controller, which is given a plain pointer to it.
    m_streams = std::make_unique<StreamRouting>(&m_host, rtc);
    m_phases = std::make_unique<ClassPhaseController>(&m_host, rtc, m_streams.get(), nullptr);
    m_questions = std::make_unique<QuestionController>(&m_host, rtc, nullptr);
}

void TestClassControllers::cleanup()
{
    // Tears down in the reverse order of init(): the phase controller goes before the routing it
    // points to, and the controllers go before the window they reach through the host.
    m_questions.reset();
    m_phases.reset();
    m_streams.reset();
    m_linkMic.reset();
    // Cleared before the window is deleted, so the host, which outlives the row, is not left with
    // a dangling pointer.
    m_host.window = nullptr;
    m_window.reset();
    m_fixture.reset();
    // Starts the request counts at zero for the next row, which the exact counts in
    // oneEndReportPerLink() need.
    m_server.clearRequests();
}

// Brings the shared state to where a handler expects it. Several presets can be combined in one
// row and are applied in the order they are listed.
void TestClassControllers::preset(Preset preset)
{
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    switch (preset) {
    case Preset::HandRaised:
        // The flag and the status are set together. Without this preset the "chosen without own
        // hand" row expects no window call at all.
        interaction->setInitiativeHandUp(true);
        interaction->setVideoInteractiveStatus(VideoInteractiveHandUp);
        break;
    case Preset::OnMicMulti:
        interaction->setSpeakType(SpeakModeMultiple);
        interaction->setVideoInteractiveStatus(VideoInteractiveOnMic);
        break;
    case Preset::OnMicSingle:
        interaction->setSpeakType(SpeakModeSingle);
        interaction->setVideoInteractiveStatus(VideoInteractiveOnMic);
        break;
    case Preset::Gaming:
        // Gaming is known in two places, the window and a global property, and both are set so
        // that they agree. This needs m_window, so the window has to be built before the presets
        // run.
        m_window->gaming = true;
        AppProperties::isInteractiveGaming.set(true);
        break;
    case Preset::Lecture:
        // Goes through the controller, so the window may be asked for something already here. The
        // test clears the window's log after the presets for that reason.
        m_phases->setClassStatus(ClassStatusLecture);
        break;
    case Preset::OpenQuestion:
        AppProperties::PROBLEM_START.set(true);
        AppProperties::respondence.set(false);
        break;
    case Preset::Tencent:
        RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
        break;
    case Preset::None:
        break;
    }
}

std::map<QString, TestClassControllers::Handler> TestClassControllers::handlers(const QVariantMap &fields)
{
    LinkMicController *l = m_linkMic.get();
    ClassPhaseController *p = m_phases.get();
    StreamRouting *s = m_streams.get();
    QuestionController *q = m_questions.get();
    // The lambdas hold a copy of the fields but plain pointers to the controllers, so the map must
    // not be kept beyond the row. It is rebuilt for each use.
    return {
        {"singleLinkMicrophoneInvitation", [=] { l->singleLinkMicrophoneInvitation(fields); }},
        {"multipleLinkMicrophoneInvitation", [=] { l->multipleLinkMicrophoneInvitation(fields); }},
        {"multipleLinkHandsUpSucceed", [=] { l->multipleLinkHandsUpSucceed(); }},
        {"multipleLinkHandsUpFailure", [=] { l->multipleLinkHandsUpFailure(); }},
        {"multipleLinkCancleHandsUpSucceed", [=] { l->multipleLinkCancleHandsUpSucceed(); }},
        {"multipleLinkCancleHandsUpFailure", [=] { l->multipleLinkCancleHandsUpFailure(); }},
        {"multipleLinkTeacherAgreeOnself", [=] { l->multipleLinkTeacherAgreeOnself(); }},
        {"multipleLinkTeacherAgreeOther", [=] { l->multipleLinkTeacherAgreeOther(fields); }},
        {"multipleLinkTeacherHangupOneself", [=] { l->multipleLinkTeacherHangupOneself(); }},
        {"multipleLinkHangUp", [=] { l->multipleLinkHangUp(fields); }},
        {"hangUpAll", [=] { l->hangUpAll(); }},
        {"singleLinkConnectOneselfSucceed", [=] { l->singleLinkConnectOneselfSucceed(); }},
        {"singleLinkConnectFailed", [=] { l->singleLinkConnectFailed(); }},
        {"singleTeacherConnectOther", [=] { l->singleTeacherConnectOther(fields); }},
        {"singleLinkTeacherCancle", [=] { l->singleLinkTeacherCancle(); }},
        {"clientRoleChanged", [=] { l->clientRoleChanged(fields); }},
        {"beginClass", [=] { p->beginClass(); }},
        {"userOffline", [=] { p->userOffline(fields); }},
        {"userJoined", [=] { p->userJoined(fields); }},
        {"networkQuality", [=] { p->networkQuality(fields); }},
        {"cpuOccupy", [=] { p->cpuOccupy(fields); }},
        {"networkDisconnected", [=] { p->networkDisconnected(); }},
        {"remoteUserEnterRoom", [=] { s->tencentRemoteUserEnterRoom(fields); }},
        {"remoteUserLeaveRoom", [=] { s->tencentRemoteUserLeaveRoom(fields); }},
        {"endAnswerProblem", [=] { q->endAnswerProblem(); }},
    };
}

// ---- the window calls of each handler and layout ----

void TestClassControllers::windowCallsByHandlerAndLayout_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QVector<Preset>>("presets");
    QTest::addColumn<QStringList>("calls");

    const QVariantMap invitation{{"rtmUserid", "31"}, {"videoType", 2}, {"interactionId", "i-1"},
                                 {"videoProportion", "4*3"}, {"timeout", 30}};
    const QVariantMap other{{"uid", kOther}, {"studentName", "Li"}, {"avatar", ""}};
    for (Layout layout : {Panel, Tiles, WholeBody}) {
        const bool tiles = layout == Tiles;
        const bool whole = layout == WholeBody;
        const QString add = tiles ? "VideoInteractionLayout::addItem" : "InteractionWidget::addWidget";
        const QString remove = tiles ? "VideoInteractionLayout::removeItem" : "InteractionWidget::removeWidget";
        const QString removeAll = tiles ? "VideoInteractionLayout::removeAll" : "InteractionWidget::clear";
        // Only Panel leaves its link cells to a running game. For Tiles and WholeBody this is the
        // ordinary removal, so one gaming row can serve all three layouts.
        const QString gameRemove = layout == Panel ? "removeInteractiveGameVideoWidget" : remove;
        auto row = [&](const char *name, const char *handler, const QVariantMap &fields, QVector<Preset> presets,
                       const QStringList &calls) {
            // The layout number goes in front to keep the names apart, as the rows repeat for
            // three layouts: "4 cpu", "5 cpu", "6 cpu".
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(int(layout)).arg(QLatin1String(name))))
                << int(layout) << QString::fromLatin1(handler) << fields << presets << calls;
        };
        row("single invitation", "singleLinkMicrophoneInvitation", invitation, {}, {"showInteractiveInvitedDialog"});
        row("multi invitation", "multipleLinkMicrophoneInvitation", invitation, {}, {"showInteractiveInvitedDialog"});
        row("hand-up delivered", "multipleLinkHandsUpSucceed", {}, {}, {"showCancleHandsUpWidget"});
        row("hand-up failed", "multipleLinkHandsUpFailure", {}, {}, {});
        row("hand withdrawn", "multipleLinkCancleHandsUpSucceed", {}, {}, {"hideCancleHandsUpWidget"});
        row("withdrawal failed", "multipleLinkCancleHandsUpFailure", {}, {}, {});
        // WholeBody adds the cell before it touches the pop-ups, the other two after. The order
        // comes from openOwnLink() above, so this row also shows that the controller opens a
        // multi-user link through it.
        row("chosen after own hand", "multipleLinkTeacherAgreeOnself", {}, {Preset::HandRaised},
            whole ? QStringList{add, "hideCancleHandsUpWidget", "showHangupWidget"}
                  : QStringList{"hideCancleHandsUpWidget", "showHangupWidget", add});
        row("chosen after own hand, Tencent", "multipleLinkTeacherAgreeOnself", {},
            {Preset::HandRaised, Preset::Tencent},
            whole ? QStringList{add, "hideCancleHandsUpWidget", "showHangupWidget"}
                  : QStringList{"hideCancleHandsUpWidget", "showHangupWidget", add});
        row("chosen without own hand", "multipleLinkTeacherAgreeOnself", {}, {}, {});
        row("other chosen", "multipleLinkTeacherAgreeOther", other, {}, {add});
        row("teacher ends own multi link", "multipleLinkTeacherHangupOneself", {}, {Preset::OnMicMulti},
            {remove, "hideHangupWidget"});
        // In Panel the game cell is the only thing removed during a game, and the hang-up pop-up
        // is not asked to hide. The other layouts behave as without a game.
        row("teacher ends own multi link, gaming", "multipleLinkTeacherHangupOneself", {},
            {Preset::OnMicMulti, Preset::Gaming},
            layout == Panel ? QStringList{gameRemove} : QStringList{remove, "hideHangupWidget"});
        // kOwn is the user id init() enters the class with, so this uid is recognised as the
        // student's own. Both pop-ups are hidden then, whereas another student's uid only removes
        // a cell.
        row("own link ended", "multipleLinkHangUp", {{"uid", kOwn}}, {},
            {remove, "hideCancleHandsUpWidget", "hideHangupWidget"});
        row("other link ended", "multipleLinkHangUp", {{"uid", kOther}}, {}, {remove});
        row("other link ended, gaming", "multipleLinkHangUp", {{"uid", kOther}}, {Preset::Gaming}, {gameRemove});
        // A multi-user link also closes an open invitation at the end. The single link in the next
        // row gets the same three calls without that fourth one.
        row("every multi link ended", "hangUpAll", {}, {Preset::OnMicMulti},
            {removeAll, "hideCancleHandsUpWidget", "hideHangupWidget", "hideInteractiveInvitedDialog"});
        row("single link ended", "hangUpAll", {}, {Preset::OnMicSingle},
            {removeAll, "hideCancleHandsUpWidget", "hideHangupWidget"});
        // A single link differs from a multi-user one in Panel, where the cell now comes first.
        // Tiles still shows the hang-up pop-up before adding its cell.
        row("acceptance delivered", "singleLinkConnectOneselfSucceed", {}, {},
            tiles ? QStringList{"showHangupWidget", add} : QStringList{add, "showHangupWidget"});
        row("acceptance failed", "singleLinkConnectFailed", {}, {}, {});
        row("teacher connects another", "singleTeacherConnectOther", other, {}, {add});
        row("invitation withdrawn", "singleLinkTeacherCancle", {}, {}, {"hideInteractiveInvitedDialog"});
        row("role audience", "clientRoleChanged", {{"oldRole", 1}, {"newRole", 2}}, {}, {remove, "hideHangupWidget"});
        row("role broadcaster", "clientRoleChanged", {{"oldRole", 2}, {"newRole", 1}}, {}, {});
        row("lecture begins", "beginClass", {}, {}, {removeAll});
        // The Lecture preset has already put the class in this status, so a second begin must
        // leave the cells alone. Clearing them again would drop links made since.
        row("lecture begins again", "beginClass", {}, {Preset::Lecture}, {});
        // The uid is a number here and in the join rows, while the link-mic rows carry it as text.
        // The handlers are expected to cope with the form they get.
        row("student leaves", "userOffline", {{"uid", 6006}}, {}, {remove});
        row("student leaves, gaming", "userOffline", {{"uid", 6006}}, {Preset::Gaming}, {gameRemove});
        row("student joins", "userJoined", {{"uid", 6006}}, {}, {add});
        // In Panel no cell is added while a game holds the link cells. The same event adds one in
        // the other layouts.
        row("student joins, gaming", "userJoined", {{"uid", 6006}}, {Preset::Gaming},
            layout == Panel ? QStringList{} : QStringList{add});
        // The better of 5 and 6 is 5, which counts as poor and brings the toast. The next row
        // combines 1 and 2 to 1 and expects the quality alone.
        row("network poor", "networkQuality", {{"txQuality", 5}, {"rxQuality", 6}}, {},
            whole ? QStringList{"setNetworkQuality"} : QStringList{"setNetworkQuality", "showRTCNetworkToast"});
        row("network good", "networkQuality", {{"txQuality", 1}, {"rxQuality", 2}}, {}, {"setNetworkQuality"});
        row("cpu", "cpuOccupy", {{"cpuOccupy", 30.0}}, {}, {"setCpuOccupy"});
        row("disconnected", "networkDisconnected", {}, {},
            whole ? QStringList{"setCameraWidgetUpdateEnable"}
                  : QStringList{"setCameraWidgetUpdateEnable", "setPptWidgetUpdateEnable"});
        row("room entered", "remoteUserEnterRoom", tencentUser(kOther), {Preset::Tencent},
            tiles ? QStringList{} : QStringList{add});
        // Layout 5 is asked to remove a cell too, although entering the room adds none there.
        row("room left", "remoteUserLeaveRoom", tencentUser(kOther), {Preset::Tencent}, {remove});
        row("question ended", "endAnswerProblem", {}, {Preset::OpenQuestion}, {"showStopAnswerDialog"});
    }
}

void TestClassControllers::windowCallsByHandlerAndLayout()
{
    QFETCH(int, layout);
    QFETCH(QString, handler);
    QFETCH(QVariantMap, fields);
    QFETCH(QVector<Preset>, presets);
    QFETCH(QStringList, calls);

    m_window = std::make_unique<RecordingWindow>(Layout(layout));
    m_host.window = m_window.get();
    for (Preset p : presets)
        preset(p);
    // Drops what the presets caused, so that the comparison sees the handler's own requests only.
    m_window->calls.clear();

    const auto all = handlers(fields);
    const auto found = all.find(handler);
    // Turns a misspelt handler name in the table into a test failure instead of a call through an
    // invalid iterator.
    QVERIFY(found != all.end());
    found->second();
    QCOMPARE(m_window->calls, calls);
}

// ---- what the host is asked ----

void TestClassControllers::hostCalls_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("windowCalls");

    // An uplink of 0 means not measured, so the combined level is the downlink's 3.
    QTest::newRow("network quality: the dialogs, then the window")
        << "networkQuality" << QVariantMap{{"txQuality", 0}, {"rxQuality", 3}} << true << false
        << QStringList{"dialogs quality 3"} << QStringList{"setNetworkQuality"};
    // The reading is rounded, not cut off: 41.6 is shown as 42.
    QTest::newRow("CPU while the settings show: the window gets none")
        << "cpuOccupy" << QVariantMap{{"cpuOccupy", 41.6}} << true << true << QStringList{"settings cpu 42"}
        << QStringList{};
    QTest::newRow("role broadcaster: a data point") << "clientRoleChanged"
                                                    << QVariantMap{{"oldRole", 2}, {"newRole", 1}} << true << false
                                                    << QStringList{"action 0"} << QStringList{};
    QTest::newRow("role audience without a window: a data point only")
        << "clientRoleChanged" << QVariantMap{{"oldRole", 1}, {"newRole", 2}} << false << false
        << QStringList{"action 1"} << QStringList{};
    // No question was opened by a preset here, so the window shows no stop-answer dialog, yet the
    // host is still asked to come forward and lift the chat ban.
    QTest::newRow("question ended: forward, ban lifted") << "endAnswerProblem" << QVariantMap{} << true << false
                                                         << QStringList{"showMainWidget", "unbanChat"}
                                                         << QStringList{};
    QTest::newRow("hand-up without a window: no toast, nothing") << "multipleLinkHandsUpSucceed" << QVariantMap{}
                                                                  << false << false << QStringList{}
                                                                  << QStringList{};
}

void TestClassControllers::hostCalls()
{
    QFETCH(QString, handler);
    QFETCH(QVariantMap, fields);
    QFETCH(bool, withWindow);
    QFETCH(bool, settingsShown);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, windowCalls);

    // Built even for rows without a window and merely kept from the host. Its log can then still
    // be compared and must stay empty.
    m_window = std::make_unique<RecordingWindow>(Panel);
    m_host.window = withWindow ? m_window.get() : nullptr;
    m_host.settingsShown = settingsShown;
    // Has to be attached before the handler runs, or a toast shown during the call would be
    // missed.
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    handlers(fields).at(handler)();
    QCOMPARE(m_host.calls, calls);
    QCOMPARE(m_window->calls, windowCalls);
    if (!withWindow)
        QCOMPARE(toasts.size(), 0);
}

// The begin report opens the link's one end report: the teacher's hang-up
// sends it, the role change that follows finds it sent.
void TestClassControllers::oneEndReportPerLink()
{
    m_window = std::make_unique<RecordingWindow>(Panel);
    m_host.window = m_window.get();
    // Without a raised hand the teacher's choice opens no link, and there would be no begin report
    // to count.
    preset(Preset::HandRaised);
    m_linkMic->multipleLinkTeacherAgreeOnself();
    QCOMPARE(m_server.requestCount(QStringLiteral("/begin-multi")), 1);
    m_linkMic->multipleLinkTeacherHangupOneself();
    m_linkMic->clientRoleChanged({{"oldRole", 1}, {"newRole", 2}});
    QCOMPARE(m_server.requestCount(QStringLiteral("/end-multi")), 1);
    // The role change adds its own data point even though the end report was already sent. The
    // teacher's hang-up asks nothing of the host.
    QCOMPARE(m_host.calls, QStringList{"action 1"});
}

void TestClassControllers::combinedQuality_data()
{
    QTest::addColumn<int>("tx");
    QTest::addColumn<int>("rx");
    QTest::addColumn<int>("quality");
    // A 0 is left out of the comparison. Taking the plain minimum would turn 0 and 4 into 0
    // instead of 4.
    QTest::newRow("uplink not measured") << 0 << 4 << 4;
    QTest::newRow("downlink not measured") << 3 << 0 << 3;
    QTest::newRow("neither") << 0 << 0 << 0;
    // Lower numbers are better, so 5 and 2 combine to 2. With both at 0 the result stays 0.
    QTest::newRow("the better of two") << 5 << 2 << 2;
}

void TestClassControllers::combinedQuality()
{
    QFETCH(int, tx);
    QFETCH(int, rx);
    QFETCH(int, quality);
    QCOMPARE(ClassPhaseController::combinedQuality(tx, rx), quality);
}

// ---- which area or cell a stream goes to ----

void TestClassControllers::tencentStreamsGoToTheLayoutsAreas_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("subStream");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("area");
    for (Layout layout : {Panel, Tiles, WholeBody}) {
        const QByteArray t = " layout " + QByteArray::number(int(layout));
        QTest::newRow("teacher's camera" + t) << int(layout) << false << kTrtcTeacher << "teacher";
        QTest::newRow("second stream" + t) << int(layout) << true << kTrtcTeacher
                                           << (layout == WholeBody ? "teacher" : "courseware");
        // The prefix matches what nameOf() puts before a cell's uid, giving "cell 6006".
        QTest::newRow("another student" + t) << int(layout) << false << kOther << QString("cell " + kOther);
    }
}

void TestClassControllers::tencentStreamsGoToTheLayoutsAreas()
{
    QFETCH(int, layout);
    QFETCH(bool, subStream);
    QFETCH(QString, userId);
    QFETCH(QString, area);

    RtcManager *rtc = RtcManager::getInstance();
    // Set before the engine is initialised and after init(), which leaves Agora selected.
    rtc->setRtcManufacturer(RtcManufacturerTencent);
    QVERIFY(rtc->initTencentRtc());
    m_window = std::make_unique<RecordingWindow>(Layout(layout));
    m_host.window = m_window.get();
    // The student's cell must exist before the stream arrives, so that there is a place to route
    // it to. addOtherCell() makes one in all three layouts, which addRoomUserCell() would not do
    // for Tiles.
    m_window->addOtherCell(kOther, QString(), QString());
    // The simulator is shared by the whole process, so calls from initialisation or earlier rows
    // are dropped before the count below.
    trtc::sim::TrtcSimulator::instance()->clearCalls();

    if (subStream)
        m_streams->tencentOnUserSubStreamAvailable(tencentUser(userId));
    else
        m_streams->tencentOnUserVideoAvailable(tencentUser(userId));

    const auto views = trtc::sim::TrtcSimulator::instance()->calls(QStringLiteral("startRemoteView"));
    // Also protects the next line: a failed comparison leaves the function, so first() is not
    // called on an empty list.
    QCOMPARE(views.size(), 1);
    QCOMPARE(m_window->nameOf(views.first().args.value("view").toLongLong()), area);
}

QTEST_MAIN(TestClassControllers)
#include "tst_classcontrollers.moc"
