/*
 * Builds a full-screen classroom window from the base class's parts and runs its row of link-mic
 * cells. The cells are made once and reused: taking one marks it and names it after the user's
 * unified id, and that object name is how later user information, photos, window handles and
 * removals find it. Taken cells stay at the front of m_linkCells, which the layout relies on when
 * it places them from left to right. The classroom window's virtual operations, such as addOwnCell
 * and removeCell, pass on to these cell methods.
 */
#include "threesplitscreenwidgetplus.h"

#include "ui_threesplitscreenwidgetplus.h"

#include "appproperties.h"
#include "cefview.h"
#include "choicequestiondialogplus.h"
#include "classroomscreen.h"
#include "headphoto.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "judgedialog.h"
#include "jsonutil.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stagecastlogging.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "transparencywidget.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"
#include "whethercarddialog.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const int kBarHeight = 60;
const int kButtonStretch = 2;
const int kLockSpacing = 30;
const int kScreenShotSpacing = 25;
const int kMonitorMargin = 20;
const int kMonitorGap = 10;
const int kCellsPerRow = 4;
// The push-stream status that selects the counselor's courseware address instead of the
// lecturer's.
const char kPushStreamAssistant[] = "sub_class_manager";
// The object name of a freed cell, which keeps lookups by a former user's id from finding it.
const char kReleasedCellName[] = "VideoCellWidget";
// Marks a cell as taken even while it is hidden. The spelling is the property's key, used for both
// writing and reading.
const char kTakenProperty[] = "visiable";
// Keeps the id apart from the object name; setPhoto stores the picture under it.
const char kUnifiedIdProperty[] = "unifiedId";

} // namespace

// The order of the steps matters: the form exists before its areas are handed to the base, the
// bars and player controls before their buttons are arranged, and the window has its size before
// the bars take its width.
ThreeSplitScreenWidgetPlus::ThreeSplitScreenWidgetPlus(QWidget *parent, const QString &chatUrl, int liveMode,
                                                       const QString &lecturerPptUrl,
                                                       const QString &counselorPptUrl, const QString &)
    : ThreeSplitClassroom(parent), ui(new Ui::ThreeSplitScreenWidgetPlus)
{
    const QRect screen = ClassroomScreen::geometry();
    ui->setupUi(this);
    setVideoAreas(ui->widgetPptVideo, ui->widgetTeacherVideo, ui->widgetTeacherVideo_2);
    setWindowTitle(QStringLiteral("Vantor学生端"));
    setFixedSize(screen.size());
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);

    createChatView(chatUrl);
    // Only the interaction layout gets a courseware view here; for another mode
    // showThreeSplitWidget creates it when it is first needed.
    if (liveMode == LiveModeThreeSplitInteraction) {
        const bool assistant = AppProperties::pushStreamStatus.get() == QLatin1String(kPushStreamAssistant);
        createCoursewareView(assistant ? counselorPptUrl : lecturerPptUrl);
    }
    createBars();
    // The second-screen kind for a second-screen class, else the classroom's.
    createPlayerControls(liveMode == 2 ? 4 : 2);
    buildTitleBarRow();
    if (liveMode == LiveModeThreeSplitInteraction)
        m_screenShotBtn->getBtn()->hide();
    connect(m_titleBar, &ThreeSplitScreenTitleWidget::close, this, &ThreeSplitScreenWidgetPlus::onClose);

    m_systemMonitor = new SystemMonitoringWidget(this);
    applyLayout(layoutFor(screen.size()));

    // The bars are sized before they are placed, because the tool bar's position uses its own
    // height: in a window 1080 high it stands at 1020.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedSize(width(), kBarHeight);
    m_titleBar->move(0, 0);
    m_toolBar->move(0, height() - m_toolBar->height());
    for (QWidget *watched : {ui->widgetPptVideo, ui->widgetTeacherVideo}) {
        watched->installEventFilter(this);
        // With mouse tracking on, the event filter also sees moves made with no button pressed.
        watched->setMouseTracking(true);
    }
    m_toolBar->getBackgroundWidget()->installEventFilter(this);
    m_systemMonitor->move(kMonitorMargin,
                          screen.height() - m_toolBar->height() - m_systemMonitor->height() - kMonitorGap);

    createPopups();

    // Four cells share the courseware width at a ratio of 4 to 3. A width of 1283 gives cells of
    // 320 by 240, the fraction being dropped. The width is stored because
    // relayoutVideoLinkWheatWidget uses it as the step from cell to cell.
    const int cellWidth = int(AppProperties::widgetPptVideoWidth.get() / 4.0);
    AppProperties::linkVideoAvailableWidth.set(cellWidth);
    createLinkCells(QSize(cellWidth, int(cellWidth / 4.0 * 3.0)));

    // The bars show with the window (its show event), above it.
    createKeyActions();
}

ThreeSplitScreenWidgetPlus::~ThreeSplitScreenWidgetPlus()
{
    delete ui;
}

ThreeSplitLayout ThreeSplitScreenWidgetPlus::layoutFor(const QSize &screen)
{
    // The cell size follows the same rule as in the constructor, so the two must change together.
    ThreeSplitLayout layout = ThreeSplitLayout::forScreen(screen, ThreeSplitLayout::NarrowChat::ToCoursewareBottom);
    const int cellWidth = int(layout.courseware.width() / 4.0);
    layout.linkCell = QSize(cellWidth, int(cellWidth / 4.0 * 3.0));
    return layout;
}

void ThreeSplitScreenWidgetPlus::applyLayout(const ThreeSplitLayout &layout)
{
    applyRegions(layout, ui->gridLayout);
}

// Puts the screenshot button, a gap of 25, the safety lock and a gap of 30 in front of the theme
// button, which must already be in the row.
void ThreeSplitScreenWidgetPlus::buildTitleBarRow()
{
    QHBoxLayout *row = m_titleBar->horizontalLayout;
    int at = row->indexOf(m_titleBar->btn_changeTheme);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at, kLockSpacing);
    // The index is looked up again because the insertions shifted the row. With the theme button
    // first at 3, the lock takes 3; the screenshot button then takes 3 and pushes the lock to 5.
    at = row->indexOf(m_safetyLock->getBtn());
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    row->insertSpacing(at, kScreenShotSpacing);
}

// Prepares the window for a class and shows it. The chat address is not used here, and the
// courseware addresses count only while no courseware view exists; a view already made is just
// shown again.
void ThreeSplitScreenWidgetPlus::showThreeSplitWidget(const QString &, int liveMode, QString lecturerPptUrl,
                                                      const QString &counselorPptUrl)
{
    m_networkToastPending = true;
    setCameraWidgetUpdateEnable(true);
    setPptWidgetUpdateEnable(true);
    m_safetyLock->testSafetyLock();
    show();
    if (liveMode == LiveModeThreeSplitInteraction) {
        if (!m_pptWebView) {
            const bool assistant = AppProperties::pushStreamStatus.get() == QLatin1String(kPushStreamAssistant);
            createCoursewareView(assistant ? counselorPptUrl : lecturerPptUrl);
        }
        m_pptWebView->show();
        m_screenShotBtn->getBtn()->hide();
        return;
    }
    // The view is hidden and not deleted, so a later interaction class can show it again.
    if (m_pptWebView)
        m_pptWebView->hide();
    m_screenShotBtn->getBtn()->show();
}

ClassroomPopups::Options ThreeSplitScreenWidgetPlus::popupOptions() const
{
    ClassroomPopups::Options options;
    // Pop-ups are told the strip layout whatever mode the window was opened with.
    options.linkMicLayout = [] { return LiveModeThreeSplitStrip; };
    options.hidingClearsOwnHand = false;
    options.hideDialogsHidesResults = false;
    return options;
}

// Loads the other teacher's page and lifts a ban first. When that teacher is already current it
// changes nothing; both paths return 0.
int ThreeSplitScreenWidgetPlus::switchChannel(TeacherType type)
{
    if (RtcManager::getInstance()->getTeacherType() == type)
        return 0;
    removeBanned();
    const QString page = type == TeacherTypeTeacher ? AppProperties::extTolvikLecturerUrl.get()
                                                    : AppProperties::extTolvikTutorUrl.get();
    // The suffix starts with an ampersand, so the configured address must already carry a query.
    loadPptUrl(page + QStringLiteral("&os=pc"));
    return 0;
}

void ThreeSplitScreenWidgetPlus::reInitUI()
{
    removeAllVideoWidget();
    hideMonitorAndPopups();
}

void ThreeSplitScreenWidgetPlus::setEventMap()
{
    m_titleBar->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
    update();
}

QPoint ThreeSplitScreenWidgetPlus::fullScreenCorner() const
{
    // The screen's corner, not the window's: the host may place the window elsewhere.
    const QRect screen = ClassroomScreen::geometry();
    return QPoint(screen.width(), screen.height());
}

QString ThreeSplitScreenWidgetPlus::classroomTestViewName() const
{
    return QStringLiteral("ThreeSplitScreenWidgetPlusClassroomTest");
}

void ThreeSplitScreenWidgetPlus::hideEvent(QHideEvent *event)
{
    qCDebug(lcStagecast) << "三分屏窗口影藏了";
    ThreeSplitClassroom::hideEvent(event);
}

// ---- leaving ----

void ThreeSplitScreenWidgetPlus::leaveLive()
{
    leaveClassroom([this]() { removeAllVideoWidget(); });
}

// Unlike leaveLive, this asks for confirmation first, with the current link-mic status, and a
// refusal leaves everything as it was. After leaving it also ends the classroom test.
void ThreeSplitScreenWidgetPlus::onClose()
{
    if (!closeConfirmed(RtcManager::getInstance()->getInteractionManager()->getVideoInteractiveStatus()))
        return;
    leaveClassroom([this]() { removeAllVideoWidget(); });
    endClassroomTest();
}

// ---- link-mic cells ----

bool ThreeSplitScreenWidgetPlus::isOccupied(const QWidget *cell)
{
    // Visibility alone is not enough: a cell just taken is not shown yet, and no cell counts as
    // visible while the window is hidden.
    return cell->isVisible() || cell->property(kTakenProperty).toBool();
}

void ThreeSplitScreenWidgetPlus::takeVideoWidget(const QString &unifiedId, const QString &name)
{
    if (unifiedId.isEmpty())
        return;
    // Since taken cells stand in front, the first free one is the next place in the row.
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (isOccupied(cell))
            continue;
        cell->setObjectName(unifiedId);
        cell->setProperty(kUnifiedIdProperty, unifiedId);
        // The mark must be set before the layout below, which counts occupied cells and shows this
        // one.
        cell->setProperty(kTakenProperty, true);
        // The label starts with the name given by the caller; setUserInfo replaces it once the
        // user's information is there.
        auto *label = new UsernameWidget(cell);
        label->setUsername(name);
        cell->setUsernameWidget(label);
        HttpUtil::getInstance()->getUserInfo(unifiedId, InteractionWidget::userInfoAddress(unifiedId));
        relayoutVideoLinkWheatWidget();
        return;
    }
}

void ThreeSplitScreenWidgetPlus::relayoutVideoLinkWheatWidget()
{
    qCDebug(lcStagecast) << "重新布局窗口";
    const int coursewareWidth = AppProperties::widgetPptVideoWidth.get();
    const int coursewareHeight = AppProperties::widgetPptVideoHeight.get();
    const int cellWidth = AppProperties::linkVideoAvailableWidth.get();
    int occupied = 0;
    for (const VideoLinkWheatWidget *cell : qAsConst(m_linkCells))
        occupied += isOccupied(cell) ? 1 : 0;
    qCDebug(lcStagecast) << "当前视频连麦的窗口数为:" << occupied;
    // The row is centred as if all four places were filled, so cells keep their places as others
    // join. For a width of 1283 and cells of 320, x0 is 1 and the second cell starts at 321.
    const int x0 = int((coursewareWidth - kCellsPerRow * cellWidth) * 0.5);
    const int y = int((m_transparencyWidget->height() - coursewareHeight) * 0.5);
    // Only the first entries: taken cells are kept at the front of the list.
    for (int k = 0; k < occupied && k < m_linkCells.size(); ++k) {
        VideoLinkWheatWidget *cell = m_linkCells.at(k);
        if (!isOccupied(cell))
            continue;
        cell->move(x0 + k * cellWidth, y);
        cell->show();
        if (UsernameWidget *label = cell->getUserNameWidget()) {
            label->move(cell->mapToGlobal(QPoint(0, cell->height() - label->height())));
            label->show();
            label->raise();
        }
    }
}

// Makes a cell free for reuse without deleting it. Its place in the list is left to the caller.
void ThreeSplitScreenWidgetPlus::releaseCell(VideoLinkWheatWidget *cell)
{
    cell->hide();
    cell->setProperty(kTakenProperty, false);
    cell->setObjectName(QLatin1String(kReleasedCellName));
    if (UsernameWidget *label = cell->getUserNameWidget()) {
        label->hide();
        // The cell lets go of the label before it is deleted, so it never holds a pointer to a
        // deleted widget.
        cell->setUsernameWidget(nullptr);
        delete label;
    }
}

void ThreeSplitScreenWidgetPlus::removeVideoWidget(const QString &unifiedId)
{
    for (int i = 0; i < m_linkCells.size(); ++i) {
        VideoLinkWheatWidget *cell = m_linkCells.at(i);
        if (cell->objectName() != unifiedId)
            continue;
        qCDebug(lcStagecast) << "移除视频窗口:" << "\tunifiedId:" << unifiedId;
        releaseCell(cell);
        // Moving the freed cell to the end keeps the taken ones together in front. With A, B and C
        // taken and D free, removing B gives A, C, D, B, and C moves up to the second place.
        m_linkCells.append(m_linkCells.takeAt(i));
        qCDebug(lcStagecast) << "移除" << i << "号位置";
    }
    relayoutVideoLinkWheatWidget();
}

void ThreeSplitScreenWidgetPlus::removeAllVideoWidget()
{
    // Every cell becomes free, so the list needs no reordering.
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        qCDebug(lcStagecast) << "移除视频窗口  " << "unifiedId:" << cell->objectName();
        releaseCell(cell);
    }
}

HWND ThreeSplitScreenWidgetPlus::getCurrentWId(const QString &unifiedId) const
{
    for (VideoLinkWheatWidget *cell : m_linkCells) {
        // Asking for winId makes Qt create a native window for the cell if it has none. An unknown
        // id gives null.
        if (cell->objectName() == unifiedId)
            return reinterpret_cast<HWND>(cell->winId());
    }
    return nullptr;
}

// Information for a user who no longer holds a cell matches nothing and is dropped, without a
// photo request.
void ThreeSplitScreenWidgetPlus::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    if (!reply)
        return;
    qCDebug(lcStagecast) << "收到用户信息：" << QString::fromUtf8(*reply);
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        if (cell->objectName() != unifiedId)
            continue;
        QMap<QString, QVariant> user;
        JsonUtil::getUserInfo(*reply, &user);
        if (UsernameWidget *label = cell->getUserNameWidget())
            label->setUsername(user.value(QStringLiteral("name")).toString());
        HttpUtil::getInstance()->downloadHeadPhoto(unifiedId, user.value(QStringLiteral("avatar")).toString());
        // The reply stays the caller's.
        return;
    }
}

void ThreeSplitScreenWidgetPlus::setPhoto(QString &unifiedId, QByteArray *data)
{
    // The bytes are a picture: the log gets their size, not the bytes.
    qCDebug(lcStagecast) << "收到下载头像数据：" << (data ? data->size() : 0) << "bytes";
    if (!data)
        return;
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        // The cell is matched by object name, so a photo that arrives after its user left is not
        // stored.
        if (cell->objectName() == unifiedId)
            cell->setHeadPhoto(HeadPhoto::store(cell->property(kUnifiedIdProperty).toString(), *data));
    }
}

// ---- the classroom window ----

void ThreeSplitScreenWidgetPlus::loadClassChat(const QString &url)
{
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

quintptr ThreeSplitScreenWidgetPlus::addOwnCell(const QString &key)
{
    traceOperation("takeVideoWidget");
    takeVideoWidget(key, QStringLiteral("我"));
    // When no cell was free or the key is empty, the lookup finds nothing and the result is 0.
    return reinterpret_cast<quintptr>(getCurrentWId(key));
}

void ThreeSplitScreenWidgetPlus::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    Q_UNUSED(avatar) // the cell asks for the photo with the user's information
    traceOperation("takeVideoWidget");
    takeVideoWidget(uid, name);
}

void ThreeSplitScreenWidgetPlus::removeCell(const QString &uid)
{
    traceOperation("removeVideoWidget");
    removeVideoWidget(uid);
}

void ThreeSplitScreenWidgetPlus::removeAllCells()
{
    traceOperation("removeAllVideoWidget");
    removeAllVideoWidget();
}

QWidget *ThreeSplitScreenWidgetPlus::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming) // no game view here
    for (VideoLinkWheatWidget *cell : m_linkCells) {
        if (cell->objectName() == uid)
            return cell;
    }
    return nullptr;
}

// Always 0; this window hands out its cells through linkCell and getCurrentWId.
quintptr ThreeSplitScreenWidgetPlus::panelCellWindow(const QString &uid) const
{
    Q_UNUSED(uid)
    return 0;
}

// Only in the multiple mode is the hand-up pop-up hidden first. The result is the native window of
// the student's own cell, or 0 when none could be taken.
quintptr ThreeSplitScreenWidgetPlus::openOwnLink(SpeakMode mode, const QString &key)
{
    if (mode == SpeakModeMultiple)
        showHandUpPopup(false);
    showHangUpPopup(true);
    return addOwnCell(key);
}
