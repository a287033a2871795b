// The whole-body live windows' construction, showing, bars, barrage and chat,
// full screen and geometry.
#include "wholebodyliveclassroom.h"

#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "cefview.h"
#include "classkitlogging.h"
#include "classroomintents.h"
#include "classroomscreen.h"
#include "classroomwindowroads.h"
#include "colorfontinfo.h"
#include "configuremanager.h"
#include "correctdialog.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "interactiveinviteddialog.h"
#include "jsonhandler.h"
#include "linkcellpool.h"
#include "managerwindow.h"
#include "messageboxdiallog.h"
#include "mistakedialog.h"
#include "playershortcutkey.h"
#include "praisedialog.h"
#include "qcefevent.h"
#include "questionorderbtn.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stopanswerdialog.h"
#include "systemmonitoringwidget.h"
#include "threesplitliveclassroom.h"
#include "threesplitscreentitlewidget.h"
#include "toast.h"
#include "videolinkwheatwidget.h"
#include "volumwidget.h"
#include "watermarktip.h"
#include "wholebodylivebarbase.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

namespace {

// Shared by three places: the height of the title bar, the height of the tool bar, and the top of
// the system monitor, which sits right under the title bar.
constexpr int kBarHeight = 60;
// The pointer within this many pixels of the top or bottom edge brings the bars.
constexpr int kMouseBand = 200;
// Sets how many cells the constructor makes and how wide a row of them systemMonitorPlace()
// reckons with.
constexpr int kLinkCellCount = 4;
constexpr int kButtonStretch = 2;
constexpr int kScreenShotKind = 4;
constexpr int kMonitorRightGap = 20;
constexpr int kBanToastKind = 16;
const QSize kQuestionOrderSize(1020, 812);
const QSize kChatViewSize(250, 500);

// An empty factory falls back to a plain Popup, so Popup needs a constructor that takes the parent
// alone. The parent passed in is the classroom window on either path.
template <class Popup>
Popup *makePopup(const std::function<Popup *(QWidget *)> &make, QWidget *parent)
{
    return make ? make(parent) : new Popup(parent);
}

// The whole-body layout's pop-ups, whichever program: the link-mic pop-ups at
// the bottom-right corner leaving the raised hand alone, no coin award, the
// stage only on the choice card, a stop-answer pop-up without the answer,
// results kept by a new question, envelopes only while the window shows.
ClassroomPopups::Options wholeBodyOptions(const ClassroomPopups::Parts &parts)
{
    // The caller's options are read first and the whole-body rules written over them, so a program
    // can vary only the fields not set below.
    ClassroomPopups::Options options = parts.options ? parts.options() : ClassroomPopups::Options();
    options.linkMicPlace = ClassroomPopups::LinkMicPlace::BottomRight;
    options.hidingClearsOwnHand = false;
    options.goldAward = false;
    options.stagedCards = false;
    options.stopAnswerSaysAnswer = false;
    options.hideDialogsHidesResults = false;
    options.envelopesOnlyWhileShown = true;
    return options;
}

} // namespace

// Builds everything but the barrage and the exit overlay, which are made on first use. Only the
// address of program is kept, so that object has to outlive the window. The order below matters:
// bars before the pop-ups and shortcuts that point at them, cells before their pool, and the cell
// size before the system monitor is placed.
WholeBodyLiveClassroom::WholeBodyLiveClassroom(QWidget *parent, const QString &chatUrl, const ClassProgram &program,
                                               const Parts &parts)
    : QWidget(parent), m_chatUrl(chatUrl), m_program(&program), m_barrageArea(parts.barrageArea),
      m_barsFollowPointer(parts.barsFollowPointer), m_fullScreenExitButton(parts.fullScreenExitButton),
      m_barrageShowsBan(parts.barrageShowsBan), m_roomBackground(parts.roomBackground)
{
    setObjectName(QStringLiteral("WholeBodyScreenWidget"));
    // Only a starting size: setFixedSize() with the screen's size replaces it further down.
    resize(1930, 1080);
    // Without tracking, Qt sends move events only while a button is held. The child widgets get it
    // too, because a move over a child goes to the child first and reaches this window only if the
    // child ignores it.
    setMouseTracking(true);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_videoWidget = new QWidget(this);
    m_videoWidget->setObjectName(QStringLiteral("videoWidget"));
    m_videoWidget->setMouseTracking(true);
    m_videoWidget->setStyleSheet(
        QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/pptVideoBackground.png);"));
    layout->addWidget(m_videoWidget);
    setWindowTitle(QStringLiteral("Vantor学生端"));

    // Qt::Dialog makes this a window of its own although it may have a parent. The flags come
    // before the native windows are asked for, since changing them afterwards can make Qt recreate
    // the window.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    // Gives the video area a native handle of its own instead of a share in the window's.
    m_videoWidget->setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_Mapped);

    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(screen.size());
    m_videoWidget->setFixedSize(screen.size());

    m_intents = new ClassroomIntents(this);
    m_titleWidget = parts.makeTitleBar ? parts.makeTitleBar(this) : new ThreeSplitScreenTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    // Unlike the other factories this one has no fallback, so the caller must supply it. The tool
    // bar has to exist before the shortcut keys, which take its volume slider.
    m_toolbarWidget = parts.makeToolBar(this);
    m_toolbarWidget->setObjectName(QStringLiteral("toolBar"));
    m_safetyLock = new SafetyLock(this);
    WholeBodyLiveBarBase *toolbar = m_toolbarWidget;
    // The keys work on the tool bar's own slider and report each step back to the tool bar, so the
    // volume shown there and the one set by key stay together.
    m_playerShortcutKey = new PlayerShortcutKey(this, toolbar->getVolumWidget()->slider(),
                                                [toolbar](int step) { toolbar->synchronizationVolumeValue(step); });
    m_screenShotBtn = new ScreenShotBtn(nullptr, m_intents, kScreenShotKind, this);
    // Needs the title bar, the screenshot button and the safety lock, so it comes after all three.
    buildTitleBarRow();
    connect(m_titleWidget, &ThreeSplitScreenTitleWidget::close, this, [this] { closeClassroom(); });
    connect(m_titleWidget, &ThreeSplitScreenTitleWidget::settingsRequested, m_intents,
            &ClassroomIntents::settingsRequested);
    connect(m_toolbarWidget, &WholeBodyLiveBarBase::wholeBodyVideoToolbarWidgetChanged, this,
            &WholeBodyLiveClassroom::onWholeBodyVideoToolbarWidgetChanged);

    m_systemMonitoringWidget =
        parts.makeSystemMonitor ? parts.makeSystemMonitor(this) : new SystemMonitoringWidget(this);
    m_titleWidget->setThemeButtonVisiable(false);
    // The bars show with the window (its show event), above it.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleWidget), static_cast<QWidget *>(m_toolbarWidget)}) {
        // width() is already the screen's width here, as setFixedSize() ran above.
        // showWholeBodyScreenWidget() sets the width again from the screen it finds then.
        bar->setFixedWidth(width());
        bar->setFixedHeight(kBarHeight);
        bar->setMouseTracking(true);
    }

    m_videoWidget->installEventFilter(this);
    m_videoWidget->setMouseTracking(true);

    const ClassroomPopups::Parts &popups = parts.popups;
    m_interactiveInvitedDialog = makePopup(popups.invitation, this);
    m_interactiveInvitedDialog->setProgram(program);
    m_correctDialog = makePopup(popups.correct, this);
    m_mistakeDialog = makePopup(popups.mistake, this);
    m_stopAnswerDialog = makePopup(popups.stopAnswer, this);
    m_praiseDialog = makePopup(popups.praise, this);
    m_cancleHandsUpWidget = makePopup(popups.cancelHandUp, this);
    m_cancleHandsUpWidget->hide();
    m_hangUpWidget = makePopup(popups.hangUp, this);
    m_hangUpWidget->hide();

    // The popup controller gets plain pointers to widgets already made. A pop-up added to this
    // window must be created above and entered here before the controller is built.
    ClassroomPopups::Widgets widgets;
    widgets.invitation = m_interactiveInvitedDialog;
    widgets.correct = m_correctDialog;
    widgets.mistake = m_mistakeDialog;
    widgets.stopAnswer = m_stopAnswerDialog;
    widgets.praise = m_praiseDialog;
    widgets.cancelHandUp = m_cancleHandsUpWidget;
    widgets.hangUp = m_hangUpWidget;
    widgets.systemMonitor = m_systemMonitoringWidget;
    widgets.titleBar = m_titleWidget;
    widgets.toolBar = m_toolbarWidget;
    m_popups = std::make_unique<ClassroomPopups>(this, widgets, wholeBodyOptions(popups));
    for (QWidget *dialog : {static_cast<QWidget *>(m_correctDialog), static_cast<QWidget *>(m_mistakeDialog),
                            static_cast<QWidget *>(m_stopAnswerDialog), static_cast<QWidget *>(m_praiseDialog)}) {
        dialog->setMouseTracking(true);
        dialog->installEventFilter(this);
    }

    // Based on the whole desktop's height, not on ClassroomScreen. The result is also published
    // through AppProperties for readers outside this window.
    const QSize cellSize = linkCellSizeFor(QApplication::desktop()->height());
    AppProperties::linkVideoAvailableHeight.set(cellSize.height());
    AppProperties::linkVideoAvailableWidth.set(cellSize.width());
    for (int i = 0; i < kLinkCellCount; ++i) {
        VideoLinkWheatWidget *cell = parts.makeLinkCell ? parts.makeLinkCell(this) : new VideoLinkWheatWidget(this);
        cell->setFixedSize(cellSize);
        cell->setMouseTracking(true);
        cell->installEventFilter(this);
        m_linkVideoWidgets.append(cell);
        // Hidden explicitly, because a child that was never hidden would appear along with its
        // parent.
        cell->hide();
    }
    LinkCellPool::Options cells;
    // The pool asks for a position through this callback, so the placing rule stays in
    // linkCellPlace() and the pool needs to know nothing of the layout.
    cells.place = [this](int position, const QSize &cell) { return linkCellPlace(position, cell); };
    m_cellPool = std::make_unique<LinkCellPool>(this, m_linkVideoWidgets, cells);

    m_interactionWidget = new InteractionWidget(this);
    // The sender is a shared object, so these connections last until the receiving widget is
    // destroyed, when Qt drops them by itself.
    connect(HttpUtil::getInstance(), &HttpUtil::userInfo, m_interactionWidget, &InteractionWidget::onUserInfo);
    connect(HttpUtil::getInstance(), &HttpUtil::headPhoto, m_interactionWidget, &InteractionWidget::onDownloadPhoto);

    m_systemMonitoringWidget->move(systemMonitorPlace(cellSize, m_systemMonitoringWidget->width()));

    // Esc leaves the bars-hidden mode; where there is no way back, there is
    // nothing to leave.
    ClassroomWindowRoads::addKeyActions(this, [this] {
        if (m_exitOverlay && m_exitOverlay->isVisible())
            onFullScreenButtonClicked();
    });

    // The page stays hidden here yet has to be there: sendDanmuMessage() hands each outgoing
    // barrage message to it.
    m_chatWebView = new CefView(chatUrl, this);
    m_chatWebView->resize(kChatViewSize);
    ManagerWindow::Instance().pushCefViewPtr(m_chatWebView, QStringLiteral("wholeBodyScreenWeb"));
    m_chatWebView->hide();
}

WholeBodyLiveClassroom::~WholeBodyLiveClassroom()
{
    // stopDanmu() sets the pointer to null when it gives a barrage to deleteLater(), so what is
    // deleted here is at most the current one, and null is harmless.
    delete m_danmuLive;
}

// After the skin button: 25 px, screenshot, 30 px, lock, 30 px, question order.
void WholeBodyLiveClassroom::buildTitleBarRow()
{
    QHBoxLayout *row = m_titleWidget->horizontalLayout;
    // Each insertion moves the index on by one. With the theme button at 3, the gaps land at 4, 6
    // and 8 and the buttons at 5, 7 and 9. Anything added in between must advance the index as
    // well, or the later items end up in the wrong order.
    int at = row->indexOf(m_titleWidget->btn_changeTheme) + 1;
    row->insertSpacing(at++, 25);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    row->insertSpacing(at++, 30);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at++, 30);
    auto *questionOrder = new QuestionOrderBtn(this);
    row->insertWidget(at, questionOrder, kButtonStretch);
    connect(questionOrder, &QPushButton::clicked, this, [this] {
        // The query is built at the click, not when the row is made, so it uses the values that
        // hold at that moment.
        ManagerWindow::Instance().showQuestionOrderDialog(ThreeSplitLiveClassroom::questionOrderQuery(program()), this,
                                                          kQuestionOrderSize);
    });
}

QTextEdit *WholeBodyLiveClassroom::chatInput() const
{
    return m_toolbarWidget->chatInput();
}

QList<QWidget *> WholeBodyLiveClassroom::linkVideoWidgets() const
{
    // Copied one by one because a QList of a derived pointer type does not convert to a QList of
    // QWidget pointers. The list is the caller's own, but the cells still belong to this window.
    QList<QWidget *> cells;
    for (VideoLinkWheatWidget *cell : m_linkVideoWidgets)
        cells.append(cell);
    return cells;
}

void WholeBodyLiveClassroom::showWholeBodyScreenWidget()
{
    setAttribute(Qt::WA_Mapped);
    // The geometry is read afresh at each showing, so the window, the video area and the bars
    // follow a screen that changed since construction.
    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(screen.size());
    m_videoWidget->setFixedSize(screen.size());
    move(screen.topLeft());
    // The bars take their places before they show (with the window's show).
    m_titleWidget->setFixedWidth(screen.width());
    m_toolbarWidget->setFixedWidth(screen.width());
    // Both moves use screen coordinates, as the bars are separate windows. On a screen 1080 high
    // that starts at 0, the tool bar's top is 0 + 1080 - 1 - 60 = 1019.
    m_titleWidget->move(screen.topLeft());
    m_toolbarWidget->move(screen.x(), screen.y() + screen.height() - 1 - m_toolbarWidget->height());
    show();
    // Comes after the sizing, because a new barrage takes its area from rect(). The button's state
    // decides, so a barrage left switched on starts again with the window.
    if (m_toolbarWidget->barrageButton()->isChecked())
        startDanmu();
}

void WholeBodyLiveClassroom::showEvent(QShowEvent *event)
{
    // This runs for a show from whatever caller, so the water mark and the bars do not depend on
    // showWholeBodyScreenWidget() being used.
    WaterMarkTip::showWaterMark(this, m_program->studentKey());
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
    ClassroomWindowRoads::afterMapped(this, [this] {
        // The bars-hidden mode keeps them away.
        if (!(m_exitOverlay && m_exitOverlay->isVisible()))
            showToolBar();
    });
}

void WholeBodyLiveClassroom::hideEvent(QHideEvent *event)
{
    // The bars are windows of their own: they go with the window, whatever hid it.
    hideToolBar();
    QWidget::hideEvent(event);
}

void WholeBodyLiveClassroom::closeEvent(QCloseEvent *event)
{
    // Gives the same closeClassroom() that the title bar's close signal calls, so both ways of
    // closing share one routine.
    ClassroomWindowRoads::closeByOwnRoad(this, event, [this] { closeClassroom(); });
}

void WholeBodyLiveClassroom::hideWidgets()
{
    m_popups->hideWidgets();
}

void WholeBodyLiveClassroom::setEventMap()
{
    m_titleWidget->setAttribute(Qt::WA_Mapped);
    m_toolbarWidget->setAttribute(Qt::WA_Mapped);
    if (m_danmuLive)
        m_danmuLive->setLayoutMapped();
    emit sigEventMapped();
}

void WholeBodyLiveClassroom::setLessonName(const QString &name)
{
    m_titleWidget->setLessonName(name);
}

void WholeBodyLiveClassroom::setNetworkQuality(int txQuality, int rxQuality)
{
    m_systemMonitoringWidget->setNetworkQuality(txQuality, rxQuality);
}

void WholeBodyLiveClassroom::setCpuOccupy(int percent)
{
    m_systemMonitoringWidget->setCpuOccupy(percent);
}

void WholeBodyLiveClassroom::loadChatUrl(const QString &url)
{
    m_chatUrl = url;
    if (m_chatWebView)
        m_chatWebView->navigateToUrl(url);
}

void WholeBodyLiveClassroom::setCameraWidgetUpdateEnable(bool enable)
{
    // Stops or resumes painting for the video area and its children only. The bars, being separate
    // windows, go on updating.
    m_videoWidget->setUpdatesEnabled(enable);
}

void WholeBodyLiveClassroom::changeCameraBackground(int kind)
{
    ClassroomWindowRoads::showStagePlaceholder(m_videoWidget, kind);
}

// Only the class-over and in-class states have a picture. For other states the function returns
// early and the present background stays.
void WholeBodyLiveClassroom::changePptVideoBackground(RoomStatus status)
{
    QString image;
    if (status == RoomStatusClassOver)
        image = QStringLiteral("pptVideoBackgroundClassOver.png");
    else if (status == RoomStatusInClass)
        image = QStringLiteral("pptVideoBackground.png");
    else
        return;
    m_videoWidget->setStyleSheet(QStringLiteral("border-image:url(:/vureZiruroDedozoz/Resources/images/%1);").arg(image));
}

// --- chat and barrage --------------------------------------------------

void WholeBodyLiveClassroom::addDanmuMessage(const QString &message)
{
    // A message that arrives while the barrage is off is dropped, not queued, so switching it on
    // later does not replay it.
    if (m_toolbarWidget->barrageButton()->isChecked() && m_danmuLive)
        emit m_danmuLive->sigAppendDanmuData(message);
}

void WholeBodyLiveClassroom::setDanmuForbiddenStatus(bool forbidden)
{
    // Kept even when no barrage is running: startDanmu() passes it to a new one and
    // sendDanmuMessage() checks it before sending.
    m_danmuForbidden = forbidden;
    QTextEdit *input = chatInput();
    input->setPlaceholderText(forbidden ? QStringLiteral("禁言中") : QStringLiteral("请输入文字"));
    input->setEnabled(!forbidden);
    if (m_danmuLive && m_barrageShowsBan)
        m_danmuLive->setForbiddenStatus(forbidden);
}

void WholeBodyLiveClassroom::banned()
{
    qCDebug(lcClasskit) << "两分屏聊天禁言";
}

void WholeBodyLiveClassroom::removeBanned()
{
    qCDebug(lcClasskit) << "两分屏解除聊天禁言";
}

void WholeBodyLiveClassroom::startDanmu()
{
    // An existing barrage is just started again. The area and the ban state are applied only on
    // creation, so a changed area takes effect after stopDanmu() and a new start.
    if (!m_danmuLive) {
        const QRect area = m_barrageArea ? m_barrageArea(rect()) : rect();
        m_danmuLive = new DanmuLive(area, this, m_toolbarWidget->danmuSettingButton());
        if (m_barrageShowsBan)
            m_danmuLive->setForbiddenStatus(m_danmuForbidden);
    }
    m_danmuLive->start(true);
}

void WholeBodyLiveClassroom::stopDanmu()
{
    if (!m_danmuLive)
        return;
    m_danmuLive->stop(true);
    // The object goes once control is back in the event loop, so calls still running on it can
    // finish. The pointer is cleared at once, so a startDanmu() in the meantime makes a new
    // barrage.
    m_danmuLive->deleteLater();
    m_danmuLive = nullptr;
}

// Each change comes as a small map. Full screen is recognised by the value under "type"; the
// others by their first key, so {"danmu": "open"} starts the barrage. QMap sorts its keys, so of
// several entries only the alphabetically first is handled. The sender must allocate the map with
// new and not touch it afterwards.
void WholeBodyLiveClassroom::onWholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change)
{
    // The map is ours whatever it holds.
    std::unique_ptr<QMap<QString, QVariant>> owned(change);
    if (!change)
        return;
    if (change->value(QStringLiteral("type")).toString() == QLatin1String("pushButtonFullScreen_clicked")) {
        enterFullScreen();
        return;
    }
    // Has to stand before firstKey() and first(), which must not be called on an empty map. The
    // lookup of "type" above is fine with one, as value() then returns an empty QVariant.
    if (change->isEmpty())
        return;
    const QString key = change->firstKey();
    const QVariant value = change->first();
    if (key == QLatin1String("danmu")) {
        if (value.toString() == QLatin1String("open"))
            startDanmu();
        else if (value.toString() == QLatin1String("close"))
            stopDanmu();
    } else if (key == QLatin1String("messageType")) {
        // A value that is no number is no choice (it would read as 0).
        bool isNumber = false;
        const int type = value.toInt(&isNumber);
        // Only the two known values are cast to the enum; another number leaves the current filter
        // as it is.
        if (m_danmuLive && isNumber && (type == DanmuLive::LectureMessages || type == DanmuLive::AllMessages))
            m_danmuLive->setShowMessage(DanmuLive::MessageType(type));
    } else if (key == QLatin1String("sendMessage")) {
        sendDanmuMessage(value.toString());
    }
}

// colorFont comes as JSON text and is parsed, so that it is nested as a value and not as a quoted
// string. For the text "hi" and a font that does not parse, data holds content "hi" and an empty
// colorFont object.
QString WholeBodyLiveClassroom::danmuMessageBody(const QString &content, const QString &colorFont)
{
    QJsonValue font;
    QString error;
    // A font that cannot be read does not stop the message; it goes out without one.
    if (!JsonHandler::Instance()->stringToObject(colorFont, font, error))
        font = QJsonObject();
    QJsonObject data;
    data.insert(QStringLiteral("content"), content);
    data.insert(QStringLiteral("colorFont"), font);
    QJsonObject body;
    body.insert(QStringLiteral("type"), QStringLiteral("SEND_DANMU_MESSAGE"));
    body.insert(QStringLiteral("data"), data);
    return JsonHandler::Instance()->objectToString(body);
}

void WholeBodyLiveClassroom::sendDanmuMessage(const QString &text)
{
    // The input box is disabled during a ban, but this check also covers a send request that
    // reaches the window by another way.
    if (m_danmuForbidden) {
        Toast::showToast(kBanToastKind, QStringLiteral("禁言中"), this);
        return;
    }
    const QString bodyText = danmuMessageBody(text, ColorFontInfo::Instance()->getCurrentFont());
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    // The body travels as a string holding JSON, so the page has to parse it itself.
    event.setStringProperty(QStringLiteral("body"), bodyText);
    qCDebug(lcClasskit).noquote() << "发送弹幕消息=>" << bodyText;
    m_chatWebView->InvokeJs(event);
}

// --- bars, the pointer and full screen ------------------------------------

void WholeBodyLiveClassroom::resizeEvent(QResizeEvent *event)
{
    // The middle area in which the bars hide. At a height of 1080 it starts at y = 200 and is 680
    // high, leaving 200 pixels at the top and at the bottom that bring the bars. It has to follow
    // each resize, or showToolbar() would test against old edges.
    if (m_barsFollowPointer)
        m_toolbarArea = QRect(0, kMouseBand, width(), height() - 2 * kMouseBand);
    QWidget::resizeEvent(event);
}

void WholeBodyLiveClassroom::mouseMoveEvent(QMouseEvent *event)
{
    if (m_barsFollowPointer) {
        // A named copy, because showToolbar() takes a non-const reference and cannot bind to the
        // temporary that pos() returns.
        QPoint position = event->pos();
        showToolbar(position);
    }
    QWidget::mouseMoveEvent(event);
}

void WholeBodyLiveClassroom::showToolbar(QPoint &position)
{
    if (!m_barsFollowPointer)
        return;
    // An open volume pop-up freezes the bars: they neither hide in the middle area nor show again
    // at the edges, so the tool bar does not vanish while the volume is being set.
    VolumWidget *volume = m_toolbarWidget->getVolumWidget();
    if (m_toolbarArea.contains(position)) {
        if (volume && volume->isHidden())
            hideToolBar();
        return;
    }
    // The bars are separate windows, so without these checks they could come up on their own while
    // this window is hidden or the main window is minimised.
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    const bool minimised = mainWindow && mainWindow->isMinimized();
    if (isVisible() && !minimised && (!volume || volume->isHidden()))
        showToolBar();
}

void WholeBodyLiveClassroom::showToolBar()
{
    // Windows of their own over this one: raised so that they stand above it
    // also where no window manager keeps a window's companions on top.
    // The network and CPU indicator shows and hides with the bars.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleWidget), static_cast<QWidget *>(m_toolbarWidget),
                         static_cast<QWidget *>(m_systemMonitoringWidget)}) {
        bar->show();
        bar->raise();
    }
}

void WholeBodyLiveClassroom::hideToolBar()
{
    m_titleWidget->hide();
    m_toolbarWidget->hide();
    m_systemMonitoringWidget->hide();
}

void WholeBodyLiveClassroom::onShowTitleBar()
{
    m_titleWidget->update();
    m_toolbarWidget->update();
}

void WholeBodyLiveClassroom::onHideTitleBar()
{
    hideToolBar();
}

void WholeBodyLiveClassroom::enterFullScreen()
{
    hideToolBar();
    // Without the exit button there is no overlay to mark the mode, so Esc does nothing, and the
    // bars return with the next showToolBar(), for instance when the pointer nears an edge.
    if (!m_fullScreenExitButton)
        return;
    // Made once and then reused. Its visibility is the only record of the bars-hidden mode, and
    // both the Esc action and showEvent() read it.
    if (!m_exitOverlay)
        m_exitOverlay = ClassroomWindowRoads::makeExitFullScreenOverlay(this, [this] { onFullScreenButtonClicked(); });
    ClassroomWindowRoads::showExitFullScreenOverlay(m_exitOverlay, geometry().bottomRight());
}

void WholeBodyLiveClassroom::onFullScreenButtonClicked()
{
    // Hiding the overlay is what ends the mode. The null check lets this be called when the mode
    // was never entered.
    if (m_exitOverlay)
        m_exitOverlay->hide();
    showToolBar();
}

bool WholeBodyLiveClassroom::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_toolbarWidget->setFocus();
        // Ends the press here, so QWidget::event() and thus mousePressEvent() do not get it. The
        // cases below break instead, to keep Qt's own handling.
        return true;
    case QEvent::WindowStateChange:
        // Hides the bars on a change to any state but plain full screen, which includes coming
        // back to normal from minimised. They return through the pointer or the next show event.
        if (windowState() != Qt::WindowFullScreen) {
            hideToolBar();
            if (windowState() == Qt::WindowMinimized)
                m_toolbarWidget->closeEmojiAndColorFontDialog();
        }
        break;
    case QEvent::WindowDeactivate:
        m_toolbarWidget->closeEmojiAndColorFontDialog();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool WholeBodyLiveClassroom::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

bool WholeBodyLiveClassroom::closeConfirmed(VideoInteractiveStatus status)
{
    return ClassroomWindowRoads::confirmLeaving(this, status);
}

// --- geometry -----------------------------------------------------------

void WholeBodyLiveClassroom::reLayoutTwoSplitWidget(bool split)
{
    // The window keeps the full screen and only the video area narrows. On 1920 x 1080 the video
    // gets 1440 and the web view the remaining 480, and these sizes are published through
    // AppProperties.
    const QRect screen = ClassroomScreen::geometry();
    if (!split) {
        m_videoWidget->setFixedSize(screen.size());
        return;
    }
    setFixedSize(screen.size());
    const int videoWidth = splitVideoWidth(screen.size());
    m_videoWidget->setFixedWidth(videoWidth);
    AppProperties::videoWidgetWidth.set(videoWidth);
    AppProperties::videoWidgetHeight.set(screen.height());
    AppProperties::webEngineViewWidth.set(screen.width() - videoWidth);
}

// Cells are 4:3 and both sides are cut down to whole pixels. A desktop 1080 high gives (1080 -
// 400) / 4 = 170 for the height and 170 / 3 * 4 = 226 for the width.
QSize WholeBodyLiveClassroom::linkCellSizeFor(int desktopHeight)
{
    const int height = int((desktopHeight - 400) / 4.0);
    return QSize(int(height / 3.0 * 4.0), height);
}

QPoint WholeBodyLiveClassroom::systemMonitorPlace(const QSize &cell, int monitorWidth)
{
    // Keeps the monitor's right edge 20 pixels short of the end of a row of four cells. With cells
    // 226 wide and a monitor of 200, x is 904 - 200 - 20 = 684.
    return QPoint(kLinkCellCount * cell.width() - monitorWidth - kMonitorRightGap, kBarHeight);
}

int WholeBodyLiveClassroom::splitVideoWidth(const QSize &screen)
{
    // Guards the division below; a screen without height gives the video the full width.
    if (screen.height() <= 0)
        return screen.width();
    const float ratio = float(double(screen.width()) / double(screen.height()));
    // Screens up to about 16:9 give the video three quarters of their width, so 1280 x 1024 gives
    // 960. Wider ones get a 4:3 area at full height, so 2560 x 1080 gives 1440. At exactly 16:9
    // both rules agree: 1920 x 1080 gives 1440 either way, so there is no jump at the limit.
    return ratio < 1.78f ? int(screen.width() / 4.0 * 3.0) : int(screen.height() / 3.0 * 4.0);
}

QSize WholeBodyLiveClassroom::getVideoSize() const
{
    return videoSizeFor(ClassroomScreen::geometry().size(),
                        RtcManager::getInstance()->getInteractionManager()->getVideoProportion());
}

// Returns the one side that has to shrink and leaves the other at -1. Both at -1 means either that
// the proportion nearly matches the screen or that it could not be used, and the caller cannot
// tell which.
QSize WholeBodyLiveClassroom::videoSizeFor(const QSize &screen, const QString &proportion)
{
    QSize size(-1, -1);
    if (screen.height() <= 0)
        return size;
    // Expects two positive whole numbers such as "4*3"; spaces around them are allowed. Other
    // text, a zero or a negative number returns both sides as -1, which also keeps the division by
    // h valid.
    const QStringList parts = proportion.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return size;
    bool wOk = false;
    bool hOk = false;
    const int w = parts.at(0).trimmed().toInt(&wOk);
    const int h = parts.at(1).trimmed().toInt(&hOk);
    if (!wOk || !hOk || w <= 0 || h <= 0)
        return size;
    const double r = double(screen.width()) / double(screen.height());
    const double p = double(w) / h;
    // The margin of 0.1 ignores small differences. On 1920 x 1080 (about 1.78), "16*9" changes
    // nothing, "4*3" (1.33) sets the width to 1440, and "21*9" (2.33) sets the height to 822.
    if (p > r + 0.1)
        size.setHeight(int(screen.width() / p));
    else if (r > p + 0.1)
        size.setWidth(int(screen.height() * p));
    return size;
}
