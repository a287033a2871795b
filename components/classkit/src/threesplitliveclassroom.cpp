// The live three-split windows' construction, showing for a class, the
// channel switch and the question order.
#include "threesplitliveclassroom.h"

#include "appproperties.h"
#include "cefview.h"
#include "classkitlogging.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "deviceinfo.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "managerwindow.h"
#include "questionorderbtn.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "systemmonitoringwidget.h"
#include "threesplitlayout.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "videointeractionlayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Builds the live window from its form and a set of optional parts, then adapts it to each class
// and teacher. The constructor's order matters, since the title row, the pop-ups and the monitor's
// position use widgets made or sized earlier. showForClass fits the window to the screen again and
// allows a new network toast; switchChannel reacts to a change of teacher. In the interaction mode
// both ask ClassManager for a view type and then create, load, show or hide the courseware view.
// The question order button opens a dialog whose query is built at each click.
const int kBarHeight = 60;
const int kTitleBarSpacing = 30;
const int kScreenShotSpacerWidth = 30;
const int kMonitorMargin = 20;
const int kMonitorGap = 10;
const int kButtonStretch = 2;
const int kScreenShotKind = 2;
const QSize kQuestionOrderSize(1020, 812);
const char kPushStreamAssistant[] = "sub_class_manager";

} // namespace

ThreeSplitLiveClassroom::ThreeSplitLiveClassroom(QWidget *parent, const QString &chatUrl, LiveMode liveMode,
                                                 const ClassProgram &program, const Parts &parts)
    : ThreeSplitClassroom(parent, program), ui(new Ui::ThreeSplitScreenWidget), m_liveMode(liveMode),
      m_coursewareUrl(parts.coursewareUrl), m_switchMakesCoursewareView(parts.switchMakesCoursewareView),
      m_narrowChat(parts.narrowChat)
{
    const QRect screen = ClassroomScreen::geometry();
    ui->setupUi(this);
    // The form's areas exist only after setupUi, and createChatView below already uses them.
    setVideoAreas(ui->widgetPptVideo, ui->widgetTeacherVideo, ui->widgetTeacherVideo_2);
    setWindowTitle(QStringLiteral("Vantor学生端"));
    setFixedSize(screen.size());
    // The Dialog flag makes this a window of its own even when it has a parent. Changing window
    // flags hides a widget, so this is done before the window is first shown.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);

    createChatView(chatUrl);
    createBars(parts.makeTitleBar ? parts.makeTitleBar(this) : nullptr,
               parts.makeToolBar ? parts.makeToolBar(this) : nullptr);
    // Comes after createBars because it takes the volume slider from the toolbar.
    createPlayerControls(kScreenShotKind);
    m_questionOrderBtn = new QuestionOrderBtn(this);
    connect(m_questionOrderBtn, &QPushButton::clicked, this, &ThreeSplitLiveClassroom::showQuestionOrder);
    // A spacer item of its own, rather than plain spacing, so that setScreenShotVisible can later
    // shrink it. It must exist before buildTitleBarRow inserts it.
    m_screenShotSpacer = new QSpacerItem(kScreenShotSpacerWidth, m_screenShotBtn->getBtn()->sizeHint().height(),
                                         QSizePolicy::Fixed, QSizePolicy::Minimum);
    buildTitleBarRow();
    if (liveMode == LiveModeThreeSplitInteraction)
        setScreenShotVisible(false);
    connect(m_titleBar, &ThreeSplitScreenTitleWidget::close, this, [this] { closeClassroom(); });

    // Made before createPopups, which copies this pointer for the pop-ups to use.
    m_systemMonitor = parts.makeSystemMonitor ? parts.makeSystemMonitor(this) : new SystemMonitoringWidget(this);
    applyLayout();

    const ThreeSplitLayout layout = ThreeSplitLayout::forScreen(screen.size(), m_narrowChat);
    m_videoInteractionLayout = new VideoInteractionLayout(this);
    // Starts at the height of the teacher area, so the panel lies directly below an area that
    // begins at the top of the screen.
    m_videoInteractionLayout->move(layout.teacher.x(), layout.teacher.height());
    const int itemWidth = ui->widgetTeacherVideo->width();
    // Items are 4:3 with the fraction cut off: a width of 320 gives 240, and 325 gives 243.
    m_videoInteractionLayout->setItemSize(itemWidth, int(itemWidth * 0.75));
    m_videoInteractionLayout->show();

    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedSize(screen.width(), kBarHeight);
    m_titleBar->move(0, 0);
    // With a window 1080 high and a bar of 60, the toolbar starts at 1020.
    m_toolBar->move(0, height() - m_toolBar->height());

    for (QWidget *watched : {ui->widgetPptVideo, ui->widgetTeacherVideo, ui->webEngineView}) {
        watched->installEventFilter(this);
        watched->setMouseTracking(true);
    }
    m_toolBar->getBackgroundWidget()->installEventFilter(this);

    // Needs the toolbar's final height, so it follows the sizing above. With a screen 1080 high
    // and a monitor 40 high, y is 1080 - 60 - 40 - 10 = 970.
    m_systemMonitor->move(kMonitorMargin, screen.height() - m_toolBar->height() - m_systemMonitor->height() - kMonitorGap);

    createPopups();

    AppProperties::linkVideoAvailableHeight.set(layout.linkCell.height());
    AppProperties::linkVideoAvailableWidth.set(layout.linkCell.width());
    createLinkCells(layout.linkCell, parts.makeLinkCell);
    createLinkMicPanel();

    // The bars show with the window (its show event), above it.
    createKeyActions();
}

ThreeSplitLiveClassroom::~ThreeSplitLiveClassroom()
{
    // Frees only the form's helper object. Its widgets are children of the window and go with it,
    // and the base destructor deletes the bars afterwards.
    delete ui;
}

void ThreeSplitLiveClassroom::applyLayout()
{
    const ThreeSplitLayout layout = ThreeSplitLayout::forScreen(ClassroomScreen::geometry().size(), m_narrowChat);
    applyRegions(layout, ui->gridLayout);
}

void ThreeSplitLiveClassroom::buildTitleBarRow()
{
    QHBoxLayout *row = m_titleBar->horizontalLayout;
    // The new items follow the theme button. If that is at index 3, the spacing goes to 4, the
    // screenshot button to 5, its spacer to 6, the lock to 7, the second spacing to 8 and the
    // question order button to 9. If it is not in the row, indexOf gives -1 and the items start at
    // 0.
    int at = row->indexOf(m_titleBar->btn_changeTheme) + 1;
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    // The row owns the spacer from here on, so m_screenShotSpacer is valid only as long as the
    // title bar's layout.
    row->insertItem(at++, m_screenShotSpacer);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at, m_questionOrderBtn, kButtonStretch);
}

void ThreeSplitLiveClassroom::setScreenShotVisible(bool visible)
{
    m_screenShotBtn->getBtn()->setVisible(visible);
    // The spacer shrinks to 0 with the button, or a gap of 30 would stay beside the lock.
    m_screenShotSpacer->changeSize(visible ? kScreenShotSpacerWidth : 0, m_screenShotBtn->getBtn()->sizeHint().height(),
                                   QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout does not notice changeSize by itself; it has to be told to drop its cached sizes.
    m_titleBar->horizontalLayout->invalidate();
}

void ThreeSplitLiveClassroom::createLinkMicPanel()
{
    m_interactionWidget = new InteractionWidget(this);
    // Qt calls slots in the order they were connected, which is what the order here relies on. The
    // connections end by themselves when the panel is deleted.
    HttpUtil *http = HttpUtil::getInstance();
    // The panel first: it answers its own cells; a window connects its own after.
    connect(http, &HttpUtil::userInfo, m_interactionWidget, &InteractionWidget::onUserInfo);
    connect(http, &HttpUtil::headPhoto, m_interactionWidget, &InteractionWidget::onDownloadPhoto);
}

void ThreeSplitLiveClassroom::showForClass(const QString &chatUrl, LiveMode liveMode, const QString &lecturerUrl,
                                           const QString &counselorUrl)
{
    // Only stored: the chat page does not navigate here, as loadChatUrl would make it do.
    m_chatUrl = chatUrl;
    m_liveMode = liveMode;
    show();
    m_networkToastPending = true;
    setCameraWidgetUpdateEnable(true);
    setPptWidgetUpdateEnable(true);

    const QRect screen = ClassroomScreen::geometry();
    // The screen may have changed since the window was built, so its size, its position and the
    // bars' widths are set anew.
    setFixedSize(screen.size());
    move(screen.topLeft());
    show();
    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedWidth(screen.width());
    // The bars are placed by the window's position on the screen, not from (0, 0). As bottom() is
    // y + height - 1, a window 1080 high at the top puts a 60 high toolbar at 1019.
    m_titleBar->move(geometry().topLeft());
    m_toolBar->move(geometry().x(), geometry().bottom() - m_toolBar->height());
    m_safetyLock->testSafetyLock();

    if (liveMode == LiveModeThreeSplitInteraction) {
        // The stream status decides whose page is shown: the counselor's view type and address for
        // this value, the lecturer's for any other.
        const bool assistant = AppProperties::pushStreamStatus.get() == QLatin1String(kPushStreamAssistant);
        ClassManager *classes = ClassManager::getInstance();
        const TolvikSubsidiaryViewType viewType =
            assistant ? classes->getCounselorSubsidiaryViewType() : classes->getLectureSubsidiaryViewType();
        const QString url = assistant ? counselorUrl : lecturerUrl;
        // A view is made only when one has to be shown, and an existing one is reused with the new
        // address. A view type that is neither shown nor hidden leaves things as they are.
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
    // Outside the interaction mode the courseware view is hidden but kept, so a later class can
    // use it again.
    if (m_pptWebView)
        m_pptWebView->hide();
    setScreenShotVisible(true);
}

QString ThreeSplitLiveClassroom::coursewareUrlOf(TeacherType type) const
{
    // A function given at construction takes precedence. Without one, any type other than
    // TeacherTypeTeacher gets the counselor's address.
    if (m_coursewareUrl)
        return m_coursewareUrl(type);
    ClassManager *classes = ClassManager::getInstance();
    return type == TeacherTypeTeacher ? classes->getLecturerPptUrl() : classes->getCounselorPptUrl();
}

int ThreeSplitLiveClassroom::switchChannel(TeacherType type)
{
    // The result is 0 on each path, so it does not tell whether anything changed. The room itself
    // is not switched here; only the chat page's ban and the courseware view are.
    if (RtcManager::getInstance()->getTeacherType() == type)
        return 0;
    // Comes before the mode test, so a change of teacher lifts the ban on the chat page in the
    // other modes too.
    removeBanned();
    ClassManager *classes = ClassManager::getInstance();
    if (classes->getLiveMode() != LiveModeThreeSplitInteraction)
        return 0;
    const bool lecturer = type == TeacherTypeTeacher;
    const TolvikSubsidiaryViewType viewType =
        lecturer ? classes->getLectureSubsidiaryViewType() : classes->getCounselorSubsidiaryViewType();
    if (viewType == SubsidiaryViewShown) {
        // Joined with &, so the address must already have a query: one ending in ?id=5 becomes
        // ?id=5&os=pc.
        const QString url = coursewareUrlOf(type) + QStringLiteral("&os=pc");
        // A window that does not make the view on a switch may still have none here; loadPptUrl
        // then does nothing, and the check before show() covers the same case.
        if (!m_pptWebView && m_switchMakesCoursewareView)
            createCoursewareView(url);
        loadPptUrl(url);
        // A view hidden in the room left shows again with this room's page.
        if (m_pptWebView)
            m_pptWebView->show();
    } else if (viewType == SubsidiaryViewHidden && m_pptWebView) {
        m_pptWebView->hide();
    }
    return 0;
}

QString ThreeSplitLiveClassroom::questionOrderQuery(const ClassProgram &program)
{
    const QString room = AppProperties::liveRoomId.get();
    QUrlQuery query;
    // The same room id goes out under two names, channelNum here and liveRoomId below.
    query.addQueryItem(QStringLiteral("channelNum"), room);
    query.addQueryItem(QStringLiteral("lessonId"), QString::number(program.lessonId().toLongLong()));
    query.addQueryItem(QStringLiteral("liveRoomId"), room);
    query.addQueryItem(QStringLiteral("uid"), program.signedInUserId());
    query.addQueryItem(QStringLiteral("windowsVersion"), DeviceInfo::Instance().getDeviceValue(QStringLiteral("os")));
    return query.toString(QUrl::FullyEncoded);
}

void ThreeSplitLiveClassroom::showQuestionOrder()
{
    // The query is built at the click, so it carries the room the student is in at that moment,
    // not the one at construction.
    ManagerWindow::Instance().showQuestionOrderDialog(questionOrderQuery(program()), ui->widget, kQuestionOrderSize);
}
