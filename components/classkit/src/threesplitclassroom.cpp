// What the two three-split classroom windows share: their building blocks,
// the video areas and bars, the link-mic pop-ups, full screen and the keys.
#include "threesplitclassroom.h"

#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "cefview.h"
#include "classroomintents.h"
#include "classroomscreen.h"
#include "classroomwindowroads.h"
#include "configuremanager.h"
#include "correctdialog.h"
#include "hangupwidget.h"
#include "interactiveinviteddialog.h"
#include "managerwindow.h"
#include "messageboxdiallog.h"
#include "mistakedialog.h"
#include "playershortcutkey.h"
#include "praisedialog.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "classkitlogging.h"
#include "stopanswerdialog.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "threesplitlayout.h"
#include "transparencywidget.h"
#include "videolinkwheatwidget.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QPushButton>
#include <QSlider>

namespace {

// Gives both three-split windows their common behaviour as a base class that a derived window
// assembles step by step. The derived constructor hands in its form's areas first, then calls the
// create functions in an order where each finds the members it needs: chat page, bars, player
// controls, pop-ups. Later calls go to the browser views, the system monitor or m_popups. Showing,
// hiding, minimising and full screen all come down to showToolBar and hideToolBar, and a visible
// m_exitOverlay is what marks full screen. Leaving goes through leaveClassroom, which tidies the
// window and leaves the room before it tells its listeners.
const int kLinkCellCount = 4;
// The title bar's and the hover toolbar's height.
const int kBarHeight = 60;

} // namespace

// Only the address of the program is kept, so the caller's object must outlive the window: it is
// read again at each show event and for the classroom test's query. No widgets are made here; the
// derived constructor does that through the create functions.
ThreeSplitClassroom::ThreeSplitClassroom(QWidget *parent, const ClassProgram &program)
    : QWidget(parent), m_program(&program), m_intents(new ClassroomIntents(this))
{
}

ThreeSplitClassroom::~ThreeSplitClassroom()
{
    // Bars passed to createBars may have been given another parent, so the window deletes them
    // itself. A deleted child leaves its parent's list, so QWidget's destructor does not delete a
    // bar a second time.
    delete m_titleBar;
    m_titleBar = nullptr;
    delete m_toolBar;
    m_toolBar = nullptr;
}

void ThreeSplitClassroom::applyRegions(const ThreeSplitLayout &layout, QLayout *formLayout)
{
    // Needs setVideoAreas and createChatView to have run. The courseware view is optional here
    // because it may be made later, and createCoursewareView then takes its size from this area.
    m_coursewareArea->setFixedSize(layout.courseware.size());
    if (m_pptWebView) {
        m_pptWebView->setFixedSize(layout.courseware.size());
        m_pptWebView->move(0, 0);
    }
    m_teacherArea->setFixedWidth(layout.teacher.width());
    m_teacherArea->setFixedHeight(layout.teacher.height());
    // The chat page lies over the placeholder, outside the form's layouts, and
    // ends above the hover toolbar, which would cover its input.
    const int toolBarTop = ClassroomScreen::geometry().height() - kBarHeight;
    // On a screen 1080 high the toolbar starts at 1020. A chat region with top 400 and height 680
    // would end at 1080, so its height is cut to 1020 - 400 = 620.
    m_chatView->setFixedSize(layout.chat.width(), qMin(layout.chat.height(), toolBarTop - layout.chat.top()));
    m_chatView->move(layout.chat.topLeft());
    // Lays the form out at once instead of when the event loop handles the pending layout request,
    // so code that runs next finds the areas in their final places.
    formLayout->activate();
    AppProperties::widgetPptVideoWidth.set(layout.courseware.width());
    AppProperties::widgetPptVideoHeight.set(layout.courseware.height());
    AppProperties::widgetTeacherVideoWidth.set(layout.teacher.width());
}

void ThreeSplitClassroom::setVideoAreas(QWidget *courseware, QWidget *teacher, QWidget *teacherCover)
{
    // Must come before createChatView, which sets an attribute on two of these areas, and before
    // anything that sizes or paints them. The widgets still belong to the form.
    m_coursewareArea = courseware;
    m_teacherArea = teacher;
    m_teacherCover = teacherCover;
}

void ThreeSplitClassroom::createChatView(const QString &chatUrl)
{
    m_chatUrl = chatUrl;
    m_chatView = new CefView(chatUrl, this);
    // A second handle to the same view: deliverToChat sends through this one, while sizing and
    // navigation use m_chatView.
    m_chatCefView = m_chatView;
    ManagerWindow::Instance().pushCefViewPtr(m_chatView, QStringLiteral("m_chatCefView"));
    // The vendor engines render into native window handles.
    for (QWidget *native : {static_cast<QWidget *>(m_chatView), m_coursewareArea, m_teacherArea,
                            static_cast<QWidget *>(this)})
        native->setAttribute(Qt::WA_NativeWindow);
}

void ThreeSplitClassroom::createBars(ThreeSplitScreenTitleWidget *titleBar, ThreeSplitScreenToolBarWidget *toolBar)
{
    // A null argument means the standard bar. Whichever bar is used, this window's destructor
    // deletes it.
    m_titleBar = titleBar ? titleBar : new ThreeSplitScreenTitleWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_toolBar = toolBar ? toolBar : new ThreeSplitScreenToolBarWidget(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    connect(m_toolBar, &ThreeSplitScreenToolBarWidget::fullScreenClicked, this,
            &ThreeSplitClassroom::onFullScreenClicked);
    // Settings and refresh are passed on signal to signal, so listeners connect to m_intents and
    // need not know the bars. Full screen is handled by the window itself, as it changes only the
    // window's own parts.
    connect(m_titleBar, &ThreeSplitScreenTitleWidget::settingsRequested, m_intents,
            &ClassroomIntents::settingsRequested);
    connect(m_toolBar, &ThreeSplitScreenToolBarWidget::refreshRequested, m_intents,
            &ClassroomIntents::refreshRequested);
}

void ThreeSplitClassroom::createPlayerControls(int screenShotKind)
{
    m_safetyLock = new SafetyLock(this, nullptr);
    // The lambda copies this pointer, and the slider on the next line comes from the same bar.
    // createBars must therefore have run before this function.
    ThreeSplitScreenToolBarWidget *toolBar = m_toolBar;
    m_shortcutKey = new PlayerShortcutKey(this, m_toolBar->getVolumWidget()->slider(),
                                          [toolBar](int step) { toolBar->synchronizationVolumeValue(step); });
    m_screenShotBtn = new ScreenShotBtn(nullptr, m_intents, screenShotKind, nullptr);
}

void ThreeSplitClassroom::createPopups()
{
    m_invitedDialog = new InteractiveInvitedDialog(this);
    m_invitedDialog->setProgram(*m_program);
    m_correctDialog = new CorrectDialog(this);
    m_mistakeDialog = new MistakeDialog(this);
    m_stopAnswerDialog = new StopAnswerDialog(this);
    m_praiseDialog = new PraiseDialog(this);

    m_transparencyWidget = new TransparencyWidget(this);
    m_transparencyWidget->hide();
    m_cancleHandsUpWidget = new CancleHandsUpWidget(m_transparencyWidget);
    // An explicit hide matters for a child: Qt shows children along with their parent unless they
    // were hidden themselves. Without it, showing the overlay would bring up both the cancel and
    // the hang-up pop-up.
    m_cancleHandsUpWidget->hide();
    m_hangUpWidget = new HangUpWidget(m_transparencyWidget);
    m_hangUpWidget->hide();
    // With tracking on, move events arrive with no button pressed, so the event filter installed
    // next also sees plain hovering.
    m_transparencyWidget->setMouseTracking(true);
    m_transparencyWidget->installEventFilter(this);

    ClassroomPopups::Widgets widgets;
    widgets.invitation = m_invitedDialog;
    widgets.correct = m_correctDialog;
    widgets.mistake = m_mistakeDialog;
    widgets.stopAnswer = m_stopAnswerDialog;
    widgets.praise = m_praiseDialog;
    widgets.cancelHandUp = m_cancleHandsUpWidget;
    widgets.hangUp = m_hangUpWidget;
    widgets.overlay = m_transparencyWidget;
    // The struct takes the pointers as they are now. The monitor and both bars must exist before
    // this function runs, or m_popups would be given null for them.
    widgets.systemMonitor = m_systemMonitor;
    widgets.titleBar = m_titleBar;
    widgets.toolBar = m_toolBar;
    m_popups = std::make_unique<ClassroomPopups>(this, widgets, popupOptions());
}

void ThreeSplitClassroom::createLinkCells(const QSize &size,
                                          const std::function<VideoLinkWheatWidget *(QWidget *window)> &makeCell)
{
    for (int i = 0; i < kLinkCellCount; ++i) {
        // An empty makeCell selects the standard cell. Cells from either source get the same size,
        // mouse tracking and event filter, and stay hidden at first.
        VideoLinkWheatWidget *cell = makeCell ? makeCell(this) : new VideoLinkWheatWidget(this);
        cell->setFixedSize(size);
        cell->setMouseTracking(true);
        cell->installEventFilter(this);
        cell->hide();
        m_linkCells.append(cell);
    }
}

void ThreeSplitClassroom::hideMonitorAndPopups()
{
    if (m_systemMonitor)
        m_systemMonitor->hide();
    // Hiding the overlay already takes its two children off the screen. They are hidden one by one
    // as well, so that the next time the overlay shows they do not come back with it.
    m_transparencyWidget->hide();
    m_cancleHandsUpWidget->hide();
    m_hangUpWidget->hide();
}

void ThreeSplitClassroom::leaveClassroom(const std::function<void()> &clearLinkMicCells)
{
    // clearLinkMicCells must hold a function, since calling an empty std::function throws. The
    // pop-ups and link cells go first, while the room is still joined.
    hideWidgets();
    clearLinkMicCells();
    // Sent before leaveRoom, so directly connected listeners still run inside the room;
    // sigLeaveLive below is the signal for after it.
    emit m_intents->leaving();
    // Leaving the room first withdraws a raised hand or hangs up (status 0),
    // so the teacher keeps no raised hand or silent link of a student gone.
    RtcManager::getInstance()->leaveRoom();
    emit sigLeaveLive();
}

QPoint ThreeSplitClassroom::fullScreenCorner() const
{
    // QRect counts its last pixel as inside, so a 1920 by 1080 window at (0, 0) gives (1919,
    // 1079).
    return geometry().bottomRight();
}

QString ThreeSplitClassroom::classroomTestViewName() const
{
    // The name under which showClassroomTest registers the test's browser view with ManagerWindow.
    return QStringLiteral("ThreeSplitScreenWidgetClassroomTest");
}

bool ThreeSplitClassroom::closeConfirmed(VideoInteractiveStatus status)
{
    QString question;
    // Only a raised hand or an open mic needs a question; with any other status the close is
    // confirmed without a box.
    if (status == VideoInteractiveHandUp)
        question = QStringLiteral("举手中，确定要退出吗？");
    else if (status == VideoInteractiveOnMic)
        question = QStringLiteral("连麦中，确定要退出吗？");
    else
        return true;
    MessageBoxDiallog box(this, question);
    box.setStage(ConfigureManager::Instance().getStage());
    const QRect desktop = ClassroomScreen::geometry();
    // Half of the space left over on each axis: a 400 by 200 box on a 1920 by 1080 screen goes to
    // (760, 440).
    box.move(int((desktop.width() - box.width()) * 0.5), int((desktop.height() - box.height()) * 0.5));
    // Only the result 1 counts as a yes. However else the box ends, the answer is false.
    return box.exec() == 1;
}

void ThreeSplitClassroom::createKeyActions()
{
    ClassroomWindowRoads::addKeyActions(this, [this]() {
        // Acts only in full screen. The overlay is null until full screen is first used, hence the
        // test before isVisible.
        if (m_exitOverlay && m_exitOverlay->isVisible()) {
            m_exitOverlay->hide();
            showToolBar();
        }
    });
}

void ThreeSplitClassroom::createCoursewareView(const QString &url)
{
    // Replaces m_pptWebView without looking at its old value, so callers first check that there is
    // no view yet. As a child of the courseware area, the view is placed at (0, 0) of that area.
    m_pptWebView = new CefView(url, m_coursewareArea);
    m_pptWebView->setFixedSize(m_coursewareArea->size());
    m_pptWebView->move(0, 0);
    ManagerWindow::Instance().pushCefViewPtr(m_pptWebView, QStringLiteral("m_pptWebView"));
    m_pptWebView->setMouseTracking(true);
    m_pptWebView->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_pptWebView->show();
}

void ThreeSplitClassroom::loadPptUrl(const QString &url)
{
    qCInfo(lcClasskit) << "正在加载PPTUrl:" << url;
    // Without a courseware view the address is dropped, not kept for a view made later.
    if (m_pptWebView)
        m_pptWebView->navigateToUrl(url);
}

void ThreeSplitClassroom::loadChatUrl(const QString &url)
{
    m_chatUrl = url;
    m_chatView->navigateToUrl(url);
}

void ThreeSplitClassroom::reloadChatWebView()
{
    // The page reloaded is the courseware's, and nothing happens until that view exists.
    if (m_pptWebView)
        m_pptWebView->browserReload();
}

void ThreeSplitClassroom::setLessonName(const QString &name)
{
    m_titleBar->setLessonName(name);
}

void ThreeSplitClassroom::setNetworkQuality(int tx, int rx)
{
    m_systemMonitor->setNetworkQuality(tx, rx);
}

void ThreeSplitClassroom::setCpuOccupy(int percent)
{
    if (m_systemMonitor)
        m_systemMonitor->setCpuOccupy(percent);
}

void ThreeSplitClassroom::changeCameraBackground(int stage)
{
    // Stages other than 1 and 2 leave the present picture in place.
    if (stage == 1)
        m_teacherArea->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameraPrimarySchoolBackground.png);"));
    else if (stage == 2)
        m_teacherArea->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameramiddleSchoolBackground.png);"));
}

void ThreeSplitClassroom::changePptVideoBackground(RoomStatus status)
{
    QString image;
    switch (status) {
    case RoomStatusClassOver: image = QStringLiteral("pptVideoBackgroundClassOver.png"); break;
    case RoomStatusInClass: image = QStringLiteral("pptVideoBackground.png"); break;
    case RoomStatusBeforeClass: image = QStringLiteral("pptVideoBackgroundBeforeClass.png"); break;
    // Returns before the style sheet is touched, so an unlisted status keeps the last background.
    default: return;
    }
    m_coursewareArea->setStyleSheet(
        QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1);").arg(image));
}

void ThreeSplitClassroom::setCameraWidgetUpdateEnable(bool enable)
{
    qCDebug(lcClasskit) << "设置摄像头窗口刷新:" << enable;
    m_teacherArea->setUpdatesEnabled(enable);
    // With updates enabled this paints at once rather than at the next pass of the event loop.
    // With updates disabled Qt ignores the call, so the last picture stays.
    m_teacherArea->repaint();
}

void ThreeSplitClassroom::setPptWidgetUpdateEnable(bool enable)
{
    qCDebug(lcClasskit) << "设置PPT窗口刷新:" << enable;
    m_coursewareArea->setUpdatesEnabled(enable);
    m_coursewareArea->repaint();
}

QWidget *ThreeSplitClassroom::chatView() const
{
    return m_chatView;
}

QWidget *ThreeSplitClassroom::coursewareView() const
{
    // Null until createCoursewareView has run.
    return m_pptWebView;
}

void ThreeSplitClassroom::showToolBar()
{
    // Windows of their own over this one: raised so that they stand above it
    // also where no window manager keeps a window's companions on top.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)}) {
        bar->show();
        bar->raise();
    }
    // The network and CPU indicator shows and hides with the bars.
    if (m_systemMonitor) {
        // Raised after the bars, so it ends up on top of the three.
        m_systemMonitor->show();
        m_systemMonitor->raise();
    }
}

void ThreeSplitClassroom::hideToolBar()
{
    // Called for minimising, hiding and full screen alike, because the bars are windows of their
    // own and have to be put away along with this one.
    m_titleBar->hide();
    m_toolBar->hide();
    if (m_systemMonitor)
        m_systemMonitor->hide();
}

void ThreeSplitClassroom::showTools(bool show)
{
    if (show)
        showToolBar();
    else
        hideToolBar();
}

void ThreeSplitClassroom::onHideTitleBar()
{
    hideToolBar();
}

bool ThreeSplitClassroom::event(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() == Qt::WindowMinimized)
            hideToolBar();
    } else if (event->type() == QEvent::WindowActivate) {
        // Qt keeps this mapped flag for each widget separately, so it is set on the window and on
        // both bars when the window becomes active again.
        setAttribute(Qt::WA_Mapped);
        m_titleBar->setAttribute(Qt::WA_Mapped);
        m_toolBar->setAttribute(Qt::WA_Mapped);
    }
    // Must be reached for all events: QWidget::event is what calls showEvent, hideEvent and
    // closeEvent below.
    return QWidget::event(event);
}

bool ThreeSplitClassroom::eventFilter(QObject *watched, QEvent *event)
{
    // Lets events through unchanged. The filters installed on the cells, the overlay and the
    // courseware view take effect where a derived window overrides this function.
    return QWidget::eventFilter(watched, event);
}

void ThreeSplitClassroom::showEvent(QShowEvent *event)
{
    WaterMarkTip::showWaterMark(this, m_program->studentKey());
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
    // The overlay is tested inside the callback, so what counts is whether full screen is on when
    // the callback runs, not when the show event came.
    ClassroomWindowRoads::afterMapped(this, [this] {
        // Full screen keeps the bars away.
        if (!(m_exitOverlay && m_exitOverlay->isVisible()))
            showToolBar();
    });
}

void ThreeSplitClassroom::closeEvent(QCloseEvent *event)
{
    // Hands over closeClassroom as the way out, so a close request to the window can take the same
    // path as a close button.
    ClassroomWindowRoads::closeByOwnRoad(this, event, [this] { closeClassroom(); });
}

void ThreeSplitClassroom::hideEvent(QHideEvent *event)
{
    hideToolBar();
    // Undoes the showWaterMark of showEvent, so the two events must stay a pair.
    WaterMarkTip::hideWaterMark();
    QWidget::hideEvent(event);
}

void ThreeSplitClassroom::setVideoWidgetUpdateEnable(const QString &uid, bool enable)
{
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkCells)) {
        // A cell's object name holds the uid of the user it shows. The first match is handled and
        // ends the search; an unknown uid changes nothing.
        if (cell->objectName() != uid)
            continue;
        qCDebug(lcClasskit) << "setVideoWidgetUpdateEnable unifiedId:" << uid << "\tenable:" << enable;
        cell->setUpdatesEnabled(enable);
        cell->repaint();
        return;
    }
}

QPoint ThreeSplitClassroom::linkMicPopupPosition(LiveMode mode, const QSize &popup, const QSize &screen,
                                                    int overlayHeight, const QPoint &current)
{
    return ClassroomPopups::layoutPlace(mode, popup, screen, overlayHeight, current);
}

void ThreeSplitClassroom::showCancleHandsUpWidget()
{
    // m_popups is made by createPopups, so none of the forwarding functions may be called before
    // it.
    m_popups->showCancleHandsUpWidget();
}

void ThreeSplitClassroom::hideCancleHandsUpWidget()
{
    m_popups->hideCancleHandsUpWidget();
}

void ThreeSplitClassroom::showHangupWidget()
{
    m_popups->showHangupWidget();
}

void ThreeSplitClassroom::hideHangupWidget()
{
    m_popups->hideHangupWidget();
}

void ThreeSplitClassroom::onFullScreenClicked(bool)
{
    hideToolBar();
    // The overlay is made at the first full screen and reused afterwards. A click on it runs
    // onFullScreenButtonClicked, which brings the bars back.
    if (!m_exitOverlay)
        m_exitOverlay = ClassroomWindowRoads::makeExitFullScreenOverlay(this, [this] { onFullScreenButtonClicked(); });
    // The corner is worked out at each call, so the overlay follows a window that has moved or
    // changed size since the last time.
    ClassroomWindowRoads::showExitFullScreenOverlay(m_exitOverlay, fullScreenCorner());
}

void ThreeSplitClassroom::onFullScreenButtonClicked()
{
    showToolBar();
    if (m_exitOverlay)
        m_exitOverlay->hide();
}
