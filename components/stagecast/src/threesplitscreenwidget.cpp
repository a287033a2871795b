#include "threesplitscreenwidget.h"

#include "ui_threesplitscreenwidget.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "cefview.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "correctdialog.h"
#include "deviceinfo.h"
#include "hangupwidget.h"
#include "interactionwidget.h"
#include "interactivegamewidget.h"
#include "interactiveinviteddialog.h"
#include "managerwindow.h"
#include "mistakedialog.h"
#include "playershortcutkey.h"
#include "praisedialog.h"
#include "questionorderbtn.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stagecastlogging.h"
#include "stopanswerdialog.h"
#include "systemmonitoringwidget.h"
#include "threesplitlayout.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "transparencywidget.h"
#include "videointeractionlayout.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QUrl>
#include <QUrlQuery>

namespace {

const int kBarHeight = 60;
const int kHoverEdge = 200;
const int kTitleBarSpacing = 30;
const int kScreenShotSpacerWidth = 30;
const int kMonitorMargin = 20;
const int kMonitorGap = 10;
const int kButtonStretch = 2;
const int kScreenShotKind = 2;
const QSize kQuestionOrderSize(1020, 812);
const char kPushStreamAssistant[] = "sub_class_manager";

} // namespace

ThreeSplitScreenWidget::ThreeSplitScreenWidget(QWidget *parent, const QString &chatUrl, LiveMode liveMode,
                                               const QString &, const QString &, const QString &)
    : ThreeSplitClassroom(parent), ui(new Ui::ThreeSplitScreenWidget), m_liveMode(liveMode)
{
    const QRect screen = ClassroomScreen::geometry();
    ui->setupUi(this);
    setVideoAreas(ui->widgetPptVideo, ui->widgetTeacherVideo, ui->widgetTeacherVideo_2);
    setWindowTitle(QStringLiteral("Vantor学生端"));
    setFixedSize(screen.size());
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);

    createChatView(chatUrl);
    createBars();
    createPlayerControls(kScreenShotKind);
    m_questionOrderBtn = new QuestionOrderBtn(this);
    connect(m_questionOrderBtn, &QPushButton::clicked, this, &ThreeSplitScreenWidget::showQuestionOrder);
    m_screenShotSpacer = new QSpacerItem(kScreenShotSpacerWidth, m_screenShotBtn->getBtn()->sizeHint().height(),
                                         QSizePolicy::Fixed, QSizePolicy::Minimum);
    buildTitleBarRow();
    if (liveMode == LiveModeThreeSplitInteraction)
        setScreenShotVisible(false);
    connect(m_titleBar, &ThreeSplitScreenTitleWidget::close, this, &ThreeSplitScreenWidget::onClose);

    m_systemMonitor = new SystemMonitoringWidget(this);
    applyLayout();

    const ThreeSplitLayout layout = ThreeSplitLayout::forScreen(screen.size());
    m_videoInteractionLayout = new VideoInteractionLayout(this);
    m_videoInteractionLayout->move(layout.teacher.x(), layout.teacher.height());
    const int itemWidth = ui->widgetTeacherVideo->width();
    m_videoInteractionLayout->setItemSize(itemWidth, int(itemWidth * 0.75));
    m_videoInteractionLayout->show();

    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedSize(screen.width(), kBarHeight);
    m_titleBar->move(0, 0);
    m_toolBar->move(0, height() - m_toolBar->height());

    for (QWidget *watched : {ui->widgetPptVideo, ui->widgetTeacherVideo, ui->webEngineView}) {
        watched->installEventFilter(this);
        watched->setMouseTracking(true);
    }
    m_toolBar->getBackgroundWidget()->installEventFilter(this);

    m_systemMonitor->move(kMonitorMargin, screen.height() - m_toolBar->height() - m_systemMonitor->height() - kMonitorGap);

    createPopups();
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this, &ThreeSplitScreenWidget::onHangUp);

    AppProperties::linkVideoAvailableHeight.set(layout.linkCell.height());
    AppProperties::linkVideoAvailableWidth.set(layout.linkCell.width());
    createLinkCells(layout.linkCell);
    createLinkMicPanel();

    // The bars show with the window (its show event), above it.
    createKeyActions();
}

ThreeSplitScreenWidget::~ThreeSplitScreenWidget()
{
    delete ui;
}

void ThreeSplitScreenWidget::applyLayout()
{
    const ThreeSplitLayout layout = ThreeSplitLayout::forScreen(ClassroomScreen::geometry().size());
    applyRegions(layout, ui->gridLayout);
}

void ThreeSplitScreenWidget::buildTitleBarRow()
{
    QHBoxLayout *row = m_titleBar->horizontalLayout;
    int at = row->indexOf(m_titleBar->btn_changeTheme) + 1;
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    row->insertItem(at++, m_screenShotSpacer);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at, m_questionOrderBtn, kButtonStretch);
}

void ThreeSplitScreenWidget::setScreenShotVisible(bool visible)
{
    m_screenShotBtn->getBtn()->setVisible(visible);
    m_screenShotSpacer->changeSize(visible ? kScreenShotSpacerWidth : 0, m_screenShotBtn->getBtn()->sizeHint().height(),
                                   QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_titleBar->horizontalLayout->invalidate();
}


void ThreeSplitScreenWidget::showThreeSplitWidget(const QString &chatUrl, LiveMode liveMode, QString lecturerPptUrl,
                                                  const QString &counselorPptUrl)
{
    m_chatUrl = chatUrl;
    m_liveMode = liveMode;
    show();
    m_networkToastPending = true;
    setCameraWidgetUpdateEnable(true);
    setPptWidgetUpdateEnable(true);

    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(screen.size());
    move(screen.topLeft());
    show();
    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedWidth(screen.width());
    m_titleBar->move(geometry().topLeft());
    m_toolBar->move(geometry().x(), geometry().bottom() - m_toolBar->height());
    m_safetyLock->testSafetyLock();

    if (liveMode == LiveModeThreeSplitInteraction) {
        const bool assistant = AppProperties::pushStreamStatus.get() == QLatin1String(kPushStreamAssistant);
        ClassManager *classes = ClassManager::getInstance();
        const TolvikSubsidiaryViewType viewType =
            assistant ? classes->getCounselorSubsidiaryViewType() : classes->getLectureSubsidiaryViewType();
        const QString url = assistant ? counselorPptUrl : lecturerPptUrl;
        if (!m_pptWebView && viewType == SubsidiaryViewShown)
            createCoursewareView(url);
        else if (m_pptWebView && viewType == SubsidiaryViewShown) {
            m_pptWebView->show();
            loadPptUrl(url);
        } else if (m_pptWebView && viewType == SubsidiaryViewHidden) {
            m_pptWebView->hide();
        }
        setScreenShotVisible(false);
        return;
    }
    if (m_pptWebView)
        m_pptWebView->hide();
    setScreenShotVisible(true);
    // A game that runs when the student enters comes back from the stored
    // game data, with the cells of the students already linked in it.
    if (AppProperties::interactionType.get() == QLatin1String("game") && AppProperties::havePublishGame.get()) {
        createInteractiveGameView();
        m_interactiveGameView->showGame(QString(), classroomQuery(true), true);
        m_interactiveGame.clear();
        m_interactiveGameShown = true;
        const QList<GameLinkUser> linked =
            RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->getGameLinkUserList();
        for (const GameLinkUser &user : linked)
            addInteractiveGameVideoWidget(PeopleTypeOther, user.rtcUserId, user.userName, user.userPortrait,
                                          VideoPosition(user.videoPosition));
    }
}


void ThreeSplitScreenWidget::hideThreeSplitWidget()
{
    WaterMarkTip::hideWaterMark();
    hide();
    hideWidgets();
    loadChatUrl(QStringLiteral("about:blank"));
    closeAllVideoWnd();
}

void ThreeSplitScreenWidget::reInitUI()
{
    m_interactionWidget->clear();
    hideMonitorAndPopups();
    emit sigReInitUI();
}

int ThreeSplitScreenWidget::switchChannel(TeacherType type)
{
    if (RtcManager::getInstance()->getTeacherType() == type)
        return 0;
    removeBanned();
    ClassManager *classes = ClassManager::getInstance();
    if (classes->getLiveMode() != LiveModeThreeSplitInteraction)
        return 0;
    const bool lecturer = type == TeacherTypeTeacher;
    const TolvikSubsidiaryViewType viewType =
        lecturer ? classes->getLectureSubsidiaryViewType() : classes->getCounselorSubsidiaryViewType();
    if (viewType == SubsidiaryViewShown) {
        const QString url = (lecturer ? classes->getLecturerPptUrl() : classes->getCounselorPptUrl())
                            + QStringLiteral("&os=pc");
        if (!m_pptWebView)
            createCoursewareView(url);
        loadPptUrl(url);
        m_pptWebView->show();
    } else if (viewType == SubsidiaryViewHidden && m_pptWebView) {
        m_pptWebView->hide();
    }
    return 0;
}
















void ThreeSplitScreenWidget::setTeacherVideoCoverImage(const QString &imagePath)
{
    ui->widgetTeacherVideo_2->setStyleSheet(QStringLiteral("QWidget{border-image:url(%1)}").arg(imagePath));
}





void ThreeSplitScreenWidget::showToolbar(QPoint &pos)
{
    VolumWidget *volume = m_toolBar ? m_toolBar->getVolumWidget() : nullptr;
    if (!m_hoverBand.contains(pos)) {
        const QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
        const bool minimized = mainWindow && mainWindow->isMinimized();
        if (m_toolBar && isVisible() && !minimized && !(volume && volume->isVisible()))
            showToolBar();
    } else if (volume && !volume->isVisible()) {
        hideToolBar();
    }
}

void ThreeSplitScreenWidget::setEventMap()
{
    m_titleBar->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
    if (m_videoInteractionLayout)
        m_videoInteractionLayout->flushUi();
    update();
    emit sigEventMapped();
}

QString ThreeSplitScreenWidget::questionOrderQuery()
{
    const QString room = AppProperties::liveRoomId.get();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channelNum"), room);
    query.addQueryItem(QStringLiteral("lessonId"), QString::number(AppDataManager::getInstance()->getClassInfo().lessonId));
    query.addQueryItem(QStringLiteral("liveRoomId"), room);
    query.addQueryItem(QStringLiteral("uid"), QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    query.addQueryItem(QStringLiteral("windowsVersion"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("os")));
    return query.toString(QUrl::FullyEncoded);
}

void ThreeSplitScreenWidget::showQuestionOrder()
{
    ManagerWindow::Instance().showQuestionOrderDialog(questionOrderQuery(), ui->widget, kQuestionOrderSize);
}



void ThreeSplitScreenWidget::resizeEvent(QResizeEvent *event)
{
    m_hoverBand = QRect(0, kHoverEdge, width(), height() - 2 * kHoverEdge);
    QWidget::resizeEvent(event);
}


