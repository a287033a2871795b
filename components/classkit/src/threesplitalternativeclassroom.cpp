// The alternative three-split window's construction, showing, channel switch,
// row of cells and ways out.
#include "threesplitalternativeclassroom.h"

#include "ui_threesplitscreenwidgetplus.h"

#include "appproperties.h"
#include "cefview.h"
#include "classkitlogging.h"
#include "classroomscreen.h"
#include "interactionmanager.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "transparencywidget.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const int kBarHeight = 60;
const int kButtonStretch = 2;
const int kLockSpacing = 30;
const int kScreenShotSpacing = 25;
const int kMonitorMargin = 20;
const int kMonitorGap = 10;
// The cell width is a quarter of the courseware's width in both the constructor and layoutFor(),
// so a change here has to be made there too.
const int kCellsPerRow = 4;
// A second-screen class's screenshot kind, else the classroom's.
const int kSecondScreenMode = 2;
const int kSecondScreenShot = 4;
const int kClassroomShot = 2;
const char kPushStreamAssistant[] = "sub_class_manager";

ThreeSplitClassroom::PopupParts rowPopups(ThreeSplitClassroom::PopupParts popups)
{
    // The caller's function is copied before popups.options is replaced, and the new one calls
    // that copy. Calling popups.options from inside would call itself. A caller without a function
    // gets default options with just the link-mic layout set.
    const std::function<ClassroomPopups::Options()> own = popups.options;
    popups.options = [own] {
        ClassroomPopups::Options options = own ? own() : ClassroomPopups::Options();
        options.linkMicLayout = [] { return LiveModeThreeSplitStrip; };
        return options;
    };
    return popups;
}

} // namespace

// The order of the steps matters. The form comes first because its widgets serve as video areas,
// the title bar and its buttons must exist before they are put in a row, and the regions are
// applied before the courseware view takes its size from its area.
ThreeSplitAlternativeClassroom::ThreeSplitAlternativeClassroom(QWidget *parent, const QString &chatUrl, int liveMode,
                                                               const QString &lecturerPptUrl,
                                                               const QString &counselorPptUrl,
                                                               const ClassProgram &program, const Parts &parts)
    : ThreeSplitClassroom(parent, program), ui(new Ui::ThreeSplitScreenWidgetPlus)
{
    const QRect screen = ClassroomScreen::geometry();
    ui->setupUi(this);
    setVideoAreas(ui->widgetPptVideo, ui->widgetTeacherVideo, ui->widgetTeacherVideo_2);
    setWindowTitle(QStringLiteral("Vantor学生端"));
    setFixedSize(screen.size());
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);

    createChatView(chatUrl);
    // The interaction mode shows a courseware page and hides the screenshot button.
    // showThreeSplitWidget() applies the same rule again, since the mode may differ by then.
    if (liveMode == LiveModeThreeSplitInteraction)
        createCoursewareFor(lecturerPptUrl, counselorPptUrl);
    createBars(parts.makeTitleBar ? parts.makeTitleBar(this) : nullptr,
               parts.makeToolBar ? parts.makeToolBar(this) : nullptr);
    createPlayerControls(liveMode == kSecondScreenMode ? kSecondScreenShot : kClassroomShot);
    buildTitleBarRow();
    if (liveMode == LiveModeThreeSplitInteraction)
        m_screenShotBtn->getBtn()->hide();
    connect(m_titleBar, &ThreeSplitScreenTitleWidget::close, this, [this] { closeClassroom(); });

    m_systemMonitor = parts.makeSystemMonitor ? parts.makeSystemMonitor(this) : new SystemMonitoringWidget(this);
    const ThreeSplitLayout layout = layoutFor(screen.size());
    applyRegions(layout, ui->gridLayout);
    // A courseware view made already takes the courseware's place.
    if (m_pptWebView) {
        // The view was made before the layout, so it takes the area's final size only now.
        m_pptWebView->setFixedSize(m_coursewareArea->size());
        m_pptWebView->move(0, 0);
    }

    for (QWidget *bar : {static_cast<QWidget *>(m_titleBar), static_cast<QWidget *>(m_toolBar)})
        bar->setFixedSize(width(), kBarHeight);
    m_titleBar->move(0, 0);
    // The bar's fixed height is set above and read back here: on a screen 1080 high the tool bar
    // starts at 1020.
    m_toolBar->move(0, height() - m_toolBar->height());
    for (QWidget *watched : {ui->widgetPptVideo, ui->widgetTeacherVideo}) {
        watched->installEventFilter(this);
        // Without tracking, Qt reports mouse moves only while a button is held, and the event
        // filter would miss plain hovering.
        watched->setMouseTracking(true);
    }
    m_toolBar->getBackgroundWidget()->installEventFilter(this);
    // Placed just above the tool bar: on a screen 1080 high, a monitor 100 high starts at 1080 -
    // 60 - 100 - 10 = 910.
    m_systemMonitor->move(kMonitorMargin,
                          screen.height() - m_toolBar->height() - m_systemMonitor->height() - kMonitorGap);

    createPopups(rowPopups(parts.popups));

    // Fractions are cut, so four cells fit the width: 1442 gives 360, and the 4:3 height is 270.
    const int cellWidth = int(AppProperties::widgetPptVideoWidth.get() / 4.0);
    AppProperties::linkVideoAvailableWidth.set(cellWidth);
    createLinkCells(QSize(cellWidth, int(cellWidth / 4.0 * 3.0)), parts.makeLinkCell);

    // The bars show with the window (its show event), above it.
    createKeyActions();
}

ThreeSplitAlternativeClassroom::~ThreeSplitAlternativeClassroom()
{
    // Frees the form's struct of pointers; the widgets themselves are children of the window and
    // go with it.
    delete ui;
}

ThreeSplitLayout ThreeSplitAlternativeClassroom::layoutFor(const QSize &screen)
{
    ThreeSplitLayout layout = ThreeSplitLayout::forScreen(screen, ThreeSplitLayout::NarrowChat::ToCoursewareBottom);
    const int cellWidth = int(layout.courseware.width() / 4.0);
    // The same 4:3 formula as in the constructor, there fed from the stored courseware width; the
    // two must agree or cells and layout drift apart.
    layout.linkCell = QSize(cellWidth, int(cellWidth / 4.0 * 3.0));
    return layout;
}

void ThreeSplitAlternativeClassroom::buildTitleBarRow()
{
    // …, screenshot, 25 px, control lock, 30 px, theme, the rest of the row.
    QHBoxLayout *row = m_titleBar->horizontalLayout;
    // If the theme button is at 5, the lock goes to 5 and its spacing to 6, pushing the theme to
    // 7. The screenshot button then takes 5 and its spacing 6, which leaves the lock at 7 and the
    // theme at 9.
    int at = row->indexOf(m_titleBar->btn_changeTheme);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at, kLockSpacing);
    at = row->indexOf(m_safetyLock->getBtn());
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    row->insertSpacing(at, kScreenShotSpacing);
}

void ThreeSplitAlternativeClassroom::createCoursewareFor(const QString &lecturerPptUrl,
                                                         const QString &counselorPptUrl)
{
    // The room the class is run from: the assistant's once the class manager pushes.
    const bool assistant = AppProperties::pushStreamStatus.get() == QLatin1String(kPushStreamAssistant);
    createCoursewareView(assistant ? counselorPptUrl : lecturerPptUrl);
}

void ThreeSplitAlternativeClassroom::showThreeSplitWidget(const QString &, int liveMode, QString lecturerPptUrl,
                                                          const QString &counselorPptUrl)
{
    m_networkToastPending = true;
    // Both areas may have been left with painting off by a stream, so it is turned on before the
    // window shows.
    setCameraWidgetUpdateEnable(true);
    setPptWidgetUpdateEnable(true);
    m_safetyLock->testSafetyLock();
    show();
    if (liveMode == LiveModeThreeSplitInteraction) {
        // The view is missing if the window was built for another mode. One that exists keeps its
        // page, and the addresses passed in are then not used.
        if (!m_pptWebView)
            createCoursewareFor(lecturerPptUrl, counselorPptUrl);
        m_pptWebView->show();
        m_screenShotBtn->getBtn()->hide();
        return;
    }
    if (m_pptWebView)
        m_pptWebView->hide();
    m_screenShotBtn->getBtn()->show();
}

int ThreeSplitAlternativeClassroom::switchChannel(TeacherType type)
{
    // The type already active keeps its page, so the courseware is not reloaded. Both outcomes
    // return 0.
    if (RtcManager::getInstance()->getTeacherType() == type)
        return 0;
    removeBanned();
    const QString page = type == TeacherTypeTeacher ? AppProperties::extTolvikLecturerUrl.get()
                                                    : AppProperties::extTolvikTutorUrl.get();
    // The suffix starts with "&", so the stored address is expected to have a query already.
    loadPptUrl(page + QStringLiteral("&os=pc"));
    return 0;
}

void ThreeSplitAlternativeClassroom::reInitUI()
{
    removeAllVideoWidget();
    hideMonitorAndPopups();
}

void ThreeSplitAlternativeClassroom::setEventMap()
{
    // Qt normally keeps this attribute itself; setting it marks the bars as being on the screen
    // before the window's repaint is queued.
    m_titleBar->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
    update();
}

// Positions count from 0. For a courseware 1442 wide and cells of 360, the 2 spare pixels are
// halved and position 2 starts at 1 + 720 = 721. The row's top is the courseware's top when
// centred: (1080 - 810) / 2 = 135.
QPoint ThreeSplitAlternativeClassroom::rowCellPlace(int position) const
{
    const int coursewareWidth = AppProperties::widgetPptVideoWidth.get();
    const int coursewareHeight = AppProperties::widgetPptVideoHeight.get();
    const int cellWidth = AppProperties::linkVideoAvailableWidth.get();
    const int x0 = int((coursewareWidth - kCellsPerRow * cellWidth) * 0.5);
    const int y = int((m_transparencyWidget->height() - coursewareHeight) * 0.5);
    return QPoint(x0 + position * cellWidth, y);
}

QPoint ThreeSplitAlternativeClassroom::fullScreenCorner() const
{
    // The screen's corner, not the window's: the host may place the window elsewhere.
    const QRect screen = ClassroomScreen::geometry();
    // Built from the size alone, so it lies one past the last pixel: 1920 by 1080 gives (1920,
    // 1080).
    return QPoint(screen.width(), screen.height());
}

QString ThreeSplitAlternativeClassroom::classroomTestViewName() const
{
    return QStringLiteral("ThreeSplitScreenWidgetPlusClassroomTest");
}

void ThreeSplitAlternativeClassroom::hideEvent(QHideEvent *event)
{
    qCDebug(lcClasskit) << "三分屏窗口影藏了";
    ThreeSplitClassroom::hideEvent(event);
}

// ---- leaving ----

VideoInteractiveStatus ThreeSplitAlternativeClassroom::closingStatus() const
{
    // Without an interaction manager there is no link to ask about, so the status is none.
    InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager();
    return interaction ? interaction->getVideoInteractiveStatus() : VideoInteractiveNone;
}

void ThreeSplitAlternativeClassroom::leaveLive()
{
    // Leaves without the confirmation box that onClose() shows. The cells are removed in the step
    // handed to leaveClassroom(), which decides when it runs.
    leaveClassroom([this]() { removeAllVideoWidget(); });
}

void ThreeSplitAlternativeClassroom::onClose()
{
    // Read before the box: a link-mic event may change it while it waits.
    if (!closeConfirmed(closingStatus()))
        return;
    // Reached after a confirmed closing; a refusal returns above with the class and its cells
    // unchanged.
    leaveClassroom([this]() { removeAllVideoWidget(); });
    endClassroomTest();
}

// ---- the classroom window ----

void ThreeSplitAlternativeClassroom::loadClassChat(const QString &url)
{
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

quintptr ThreeSplitAlternativeClassroom::panelCellWindow(const QString &uid) const
{
    // This window offers no panel cell, and 0 says so whatever the uid.
    Q_UNUSED(uid)
    return 0;
}

quintptr ThreeSplitAlternativeClassroom::openOwnLink(SpeakMode mode, const QString &key)
{
    // In the multiple mode the hand-up popup gives way to the hang-up popup; in other modes it is
    // left as it is. The returned window is the one addOwnCell() gives.
    if (mode == SpeakModeMultiple)
        showHandUpPopup(false);
    showHangUpPopup(true);
    return addOwnCell(key);
}
