/*
 * Shows the class as one video area filling the screen, with a title bar and a toolbar that come
 * and go with the mouse. The constructor builds the widgets and hands the pop-ups to
 * ClassroomPopups, through which they are later hidden. Showing the window sizes and places
 * everything first; its show event then brings up the bars. Toolbar changes arrive as a map and
 * start, filter or stop the barrage, or send a message through the embedded chat page. The size
 * helpers at the end work from the screen's dimensions alone.
 */
#include "wholebodyscreenwidget.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classroomintents.h"
#include "classroompopups.h"
#include "classroomscreen.h"
#include "classroomwindowroads.h"
#include "canclehandsupwidget.h"
#include "cefview.h"
#include "classinfo.h"
#include "colorfontinfo.h"
#include "correctdialog.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "interactiveinviteddialog.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "jsonhandler.h"
#include "managerwindow.h"
#include "mistakedialog.h"
#include "playershortcutkey.h"
#include "praisedialog.h"
#include "qcefevent.h"
#include "questionorderbtn.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stagecastlogging.h"
#include "stopanswerdialog.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "userinfo.h"
#include "videolinkwheatwidget.h"
#include "volumwidget.h"
#include "watermarktip.h"
#include "wholebodytoolbarwidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QUrl>

namespace {

constexpr int kBarHeight = 60;
// Height of the strips at the top and bottom of the window in which the mouse brings up the bars;
// between them the bars hide.
constexpr int kMouseBand = 200;
constexpr int kSpareCells = 4;
constexpr int kButtonStretch = 2;


} // namespace

// The order of construction matters: the shortcut keys need the toolbar's volume slider, the
// screenshot button needs the intents, buildTitleBarRow needs the screenshot and lock buttons, and
// the pop-up set needs every dialog it is given.
WholeBodyScreenWidget::WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl) : QWidget(parent)
{
    setObjectName(QStringLiteral("WholeBodyScreenWidget"));
    resize(1930, 1080);
    // Without tracking, Qt reports mouse moves only while a button is held, and mouseMoveEvent
    // shows and hides the bars by position. The child widgets get tracking too, because moves they
    // leave unhandled travel up to this window.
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

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    // Qt normally gives a child widget no window handle of its own; this attribute makes it create
    // one for the video area.
    m_videoWidget->setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_Mapped);

    // Replaces the size set above. The bars further down take their width from width(), so the
    // screen size has to be fixed before them.
    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(screen.size());
    m_videoWidget->setFixedSize(screen.size());

    m_titleWidget = new ThreeSplitScreenTitleWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_toolbarWidget = new WholeBodyToolbarWidget(this);
    m_toolbarWidget->setObjectName(QStringLiteral("toolBar"));
    m_safetyLock = new SafetyLock(this);
    WholeBodyToolbarWidget *toolbar = m_toolbarWidget;
    m_playerShortcutKey = new PlayerShortcutKey(this, toolbar->getVolumWidget()->slider(),
                                                [toolbar](int step) { toolbar->synchronizationVolumeValue(step); });
    m_intents = new ClassroomIntents(this);
    m_screenShotBtn = new ScreenShotBtn(nullptr, m_intents, 4, this);
    buildTitleBarRow();
    connect(m_titleWidget, &ThreeSplitScreenTitleWidget::close, this, &WholeBodyScreenWidget::onClose);
    connect(m_titleWidget, &ThreeSplitScreenTitleWidget::settingsRequested, m_intents,
            &ClassroomIntents::settingsRequested);

    connect(m_toolbarWidget, &WholeBodyToolbarWidget::wholeBodyVideoToolbarWidgetChanged, this,
            &WholeBodyScreenWidget::onWholeBodyVideoToolbarWidgetChanged);

    m_systemMonitoringWidget = new SystemMonitoringWidget(this);
    m_titleWidget->setThemeButtonVisiable(false);
    // The bars show with the window (its show event), above it.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleWidget), static_cast<QWidget *>(m_toolbarWidget)}) {
        bar->setFixedWidth(width());
        bar->setFixedHeight(kBarHeight);
        bar->setMouseTracking(true);
    }

    m_videoWidget->installEventFilter(this);
    m_videoWidget->setMouseTracking(true);

    m_interactiveInvitedDialog = new InteractiveInvitedDialog(this);
    m_correctDialog = new CorrectDialog(this);
    m_mistakeDialog = new MistakeDialog(this);
    m_stopAnswerDialog = new StopAnswerDialog(this);
    m_praiseDialog = new PraiseDialog(this);
    m_cancleHandsUpWidget = new CancleHandsUpWidget(this);
    m_cancleHandsUpWidget->hide();
    m_hangUpWidget = new HangUpWidget(this);
    m_hangUpWidget->hide();
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this, &WholeBodyScreenWidget::onHangUp);

    // The pop-ups as the whole-body class has them: no overlay, the link-mic
    // pop-ups at the bottom-right corner leaving the raised hand alone, no coin
    // award, the stage only on the choice card, a stop-answer pop-up without
    // the answer, results kept by a new question, envelopes only while shown.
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
    ClassroomPopups::Options options;
    options.linkMicPlace = ClassroomPopups::LinkMicPlace::BottomRight;
    options.hidingClearsOwnHand = false;
    options.goldAward = false;
    options.stagedCards = false;
    options.stopAnswerSaysAnswer = false;
    options.hideDialogsHidesResults = false;
    options.envelopesOnlyWhileShown = true;
    m_popups = std::make_unique<ClassroomPopups>(this, widgets, options);
    for (QWidget *dialog : {static_cast<QWidget *>(m_correctDialog), static_cast<QWidget *>(m_mistakeDialog),
                            static_cast<QWidget *>(m_stopAnswerDialog), static_cast<QWidget *>(m_praiseDialog)}) {
        dialog->setMouseTracking(true);
        dialog->installEventFilter(this);
    }

    // 4:3 cells, a quarter of the desktop's height less 400.
    const int cellHeight = int((QApplication::desktop()->height() - 400) / 4.0);
    const int cellWidth = int(cellHeight / 3.0 * 4.0);
    // The cell size is published before the spare cells and the link-mic panel are created, so
    // code reading these properties from then on finds it set.
    AppProperties::linkVideoAvailableHeight.set(cellHeight);
    AppProperties::linkVideoAvailableWidth.set(cellWidth);
    // The spare cells are made once and kept hidden in m_linkVideoWidgets. They filter their
    // events through this window and report mouse moves like the video area.
    for (int i = 0; i < kSpareCells; ++i) {
        auto *cell = new VideoLinkWheatWidget(this);
        cell->setFixedSize(cellWidth, cellHeight);
        cell->setMouseTracking(true);
        cell->installEventFilter(this);
        m_linkVideoWidgets.append(cell);
        cell->hide();
    }

    // Answers from the shared HTTP helper go straight to the panel, which gets the name and the
    // head photo of every user asked for and has to pick out its own by uid.
    m_interactionWidget = new InteractionWidget(this);
    connect(HttpUtil::getInstance(), &HttpUtil::userInfo, m_interactionWidget, &InteractionWidget::onUserInfo);
    connect(HttpUtil::getInstance(), &HttpUtil::headPhoto, m_interactionWidget, &InteractionWidget::onDownloadPhoto);

    // Places the indicator's right edge 20 px inside the width of four link cells, just below the
    // title bar. With cells 226 wide and an indicator 200 wide, x is 904 - 200 - 20 = 684.
    m_systemMonitoringWidget->move(4 * cellWidth - m_systemMonitoringWidget->width() - 20, kBarHeight);

    auto *openLog = new QAction(QStringLiteral("&openLogAction"), this);
    openLog->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    openLog->setAutoRepeat(false);
    connect(openLog, &QAction::triggered, this, [] {
        // absolutePath() drops the file name, so the folder holding the log is opened and not the
        // log itself.
        const QString folder = QFileInfo(AppProperties::logFileNamePath.get()).absolutePath();
        QDesktopServices::openUrl(QUrl(QStringLiteral("file:") + folder));
    });
    addAction(openLog);
    auto *escFullScreen = new QAction(QStringLiteral("&escFullScreenAction"), this);
    escFullScreen->setShortcut(QKeySequence(QStringLiteral("Esc")));
    escFullScreen->setAutoRepeat(false);
    addAction(escFullScreen);

    // The page stays hidden here and serves as the channel through which sendDanmuMessage reaches
    // the chat. The manager is given the pointer under a fixed name.
    m_chatWebView = new CefView(chatUrl, this);
    m_chatWebView->resize(250, 500);
    ManagerWindow::Instance().pushCefViewPtr(m_chatWebView, QStringLiteral("wholeBodyScreenWeb"));
    m_chatWebView->hide();
}

WholeBodyScreenWidget::~WholeBodyScreenWidget()
{
    // The pointer is null when the barrage was never started or has been stopped, and deleting
    // null does nothing.
    delete m_danmuLive;
}

// After the skin button: 25 px, screenshot, 30 px, lock, 30 px, question order.
void WholeBodyScreenWidget::buildTitleBarRow()
{
    QHBoxLayout *row = m_titleWidget->horizontalLayout;
    // Each insertion pushes the rest of the row to the right, so counting up keeps the new items
    // in order. With the skin button at index 3, they take indexes 4 to 9.
    int at = row->indexOf(m_titleWidget->btn_changeTheme) + 1;
    row->insertSpacing(at++, 25);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kButtonStretch);
    row->insertSpacing(at++, 30);
    row->insertWidget(at++, m_safetyLock->getBtn(), kButtonStretch);
    row->insertSpacing(at++, 30);
    auto *questionOrder = new QuestionOrderBtn(this);
    row->insertWidget(at, questionOrder, kButtonStretch);
    connect(questionOrder, &QPushButton::clicked, this, [this] {
        ManagerWindow::Instance().showQuestionOrderDialog(ThreeSplitScreenWidget::questionOrderQuery(), this,
                                                          QSize(1020, 812));
    });
}

QTextEdit *WholeBodyScreenWidget::chatInput() const
{
    return m_toolbarWidget->chatInput();
}

// Reads the screen geometry again on each show, since it may have changed since construction, and
// applies it to the window, the video area and both bars before anything becomes visible.
void WholeBodyScreenWidget::showWholeBodyScreenWidget()
{
    setAttribute(Qt::WA_Mapped);
    const QRect screen = ClassroomScreen::geometry();
    setFixedSize(screen.size());
    m_videoWidget->setFixedSize(screen.size());
    move(screen.topLeft());
    // The bars take their places before they show (with the window's show).
    m_titleWidget->setFixedWidth(screen.width());
    m_toolbarWidget->setFixedWidth(screen.width());
    m_titleWidget->move(screen.topLeft());
    // The bars are placed in screen coordinates, being windows of their own. On a screen 1080 high
    // with its top at 0, a bar 60 high starts at 1019, which leaves one row of pixels below it.
    m_toolbarWidget->move(screen.x(), screen.y() + screen.height() - 1 - m_toolbarWidget->height());
    show();
    // The toolbar button keeps the user's choice while the window is hidden, so the barrage is
    // started again here. It comes after the sizing because a new barrage takes its area from
    // rect().
    if (m_toolbarWidget->barrageButton()->isChecked())
        startDanmu();
}

void WholeBodyScreenWidget::hideWholeBodyScreenWidget()
{
    WaterMarkTip::hideWaterMark();
    hide();
    hideWidgets();
    // Navigating to the blank page unloads the chat of the class being left. The remembered
    // address becomes blank as well, so the next class has to load its own.
    loadChatUrl(QStringLiteral("about:blank"));
}

void WholeBodyScreenWidget::showEvent(QShowEvent *event)
{
    WaterMarkTip::showWaterMark(this, QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
    // Showing the bars is handed over as a callback, after the base class has handled the event,
    // instead of being done directly.
    ClassroomWindowRoads::afterMapped(this, [this] { showToolBar(); });
}

void WholeBodyScreenWidget::hideEvent(QHideEvent *event)
{
    // The bars are windows of their own: they go with the window, whatever hid it.
    hideToolBar();
    QWidget::hideEvent(event);
}

// Hands the event over together with onClose as the way out, so closing the window from outside
// can take the same path as the title bar's close button.
void WholeBodyScreenWidget::closeEvent(QCloseEvent *event)
{
    ClassroomWindowRoads::closeByOwnRoad(this, event, [this] { onClose(); });
}

void WholeBodyScreenWidget::hideWidgets()
{
    m_popups->hideWidgets();
}

// Marks both bars as mapped, and the barrage too if one exists; the signal goes out last, when all
// of them are marked.
void WholeBodyScreenWidget::setEventMap()
{
    m_titleWidget->setAttribute(Qt::WA_Mapped);
    m_toolbarWidget->setAttribute(Qt::WA_Mapped);
    if (m_danmuLive)
        m_danmuLive->setLayoutMapped();
    emit sigEventMapped();
}

void WholeBodyScreenWidget::setLessonName(const QString &name)
{
    m_titleWidget->setLessonName(name);
}

void WholeBodyScreenWidget::setNetworkQuality(int txQuality, int rxQuality)
{
    m_systemMonitoringWidget->setNetworkQuality(txQuality, rxQuality);
}

void WholeBodyScreenWidget::setCpuOccupy(int percent)
{
    m_systemMonitoringWidget->setCpuOccupy(percent);
}

void WholeBodyScreenWidget::loadChatUrl(const QString &url)
{
    // The address is remembered even when there is no view to load it into.
    m_chatUrl = url;
    if (m_chatWebView)
        m_chatWebView->navigateToUrl(url);
}

void WholeBodyScreenWidget::setCameraWidgetUpdateEnable(bool enable)
{
    // While updates are disabled Qt does not repaint the video area; enabling them again schedules
    // a repaint.
    m_videoWidget->setUpdatesEnabled(enable);
}

// Kinds other than 1 and 2 leave the current background as it is.
void WholeBodyScreenWidget::changeCameraBackground(int kind)
{
    if (kind == 1)
        m_videoWidget->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameraPrimarySchoolBackground.png);"));
    else if (kind == 2)
        m_videoWidget->setStyleSheet(QStringLiteral(
            "border-image:url(:/vureZiruroDedozoz/Resources/images/defaultCameramiddleSchoolBackground.png);"));
}

void WholeBodyScreenWidget::changePptVideoBackground(RoomStatus status)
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

void WholeBodyScreenWidget::addDanmuMessage(const QString &message)
{
    // A message is dropped unless the button is on and a barrage object exists; nothing is queued
    // for a later start.
    if (m_toolbarWidget->barrageButton()->isChecked() && m_danmuLive)
        emit m_danmuLive->sigAppendDanmuData(message);
}

// The flag is kept besides disabling the input, because sendDanmuMessage checks it again for text
// that arrives through the toolbar's change map.
void WholeBodyScreenWidget::setDanmuForbiddenStatus(bool forbidden)
{
    m_danmuForbidden = forbidden;
    QTextEdit *input = chatInput();
    input->setPlaceholderText(forbidden ? QStringLiteral("禁言中") : QStringLiteral("请输入文字"));
    input->setEnabled(!forbidden);
    if (m_danmuLive)
        m_danmuLive->setForbiddenStatus(forbidden);
}

void WholeBodyScreenWidget::banned()
{
    qCDebug(lcStagecast) << "两分屏聊天禁言";
}

void WholeBodyScreenWidget::removeBanned()
{
    qCDebug(lcStagecast) << "两分屏解除聊天禁言";
}

// The barrage object is made on first use with the window's current area; calling this again while
// it exists starts the same object.
void WholeBodyScreenWidget::startDanmu()
{
    if (!m_danmuLive)
        m_danmuLive = new DanmuLive(rect(), this, m_toolbarWidget->danmuSettingButton());
    m_danmuLive->start(true);
}

void WholeBodyScreenWidget::stopDanmu()
{
    if (!m_danmuLive)
        return;
    m_danmuLive->stop(true);
    // Deletion waits for the event loop, so the object can finish whatever it is handling now. The
    // pointer is cleared at once: later messages skip the dying object and the next start makes a
    // new one.
    m_danmuLive->deleteLater();
    m_danmuLive = nullptr;
}

void WholeBodyScreenWidget::onWholeBodyVideoToolbarWidgetChanged(QMap<QString, QVariant> *change)
{
    // The map is ours whatever it holds.
    std::unique_ptr<QMap<QString, QVariant>> owned(change);
    if (!change)
        return;
    // Looked at before the empty check, which works because a missing key gives an empty value.
    // This request carries its meaning in the value of "type", unlike the changes below, where the
    // key itself says what to do.
    if (change->value(QStringLiteral("type")).toString() == QLatin1String("pushButtonFullScreen_clicked")) {
        hideToolBar();
        return;
    }
    if (change->isEmpty())
        return;
    // Only one entry is acted on. QMap sorts its keys, so if a map held both "danmu" and
    // "sendMessage", only "danmu" would take effect.
    const QString key = change->firstKey();
    const QVariant value = change->first();
    if (key == QLatin1String("danmu")) {
        if (value.toString() == QLatin1String("open"))
            startDanmu();
        else if (value.toString() == QLatin1String("close"))
            stopDanmu();
    } else if (key == QLatin1String("messageType")) {
        const int type = value.toInt();
        // The number is compared with the two known kinds before it is cast to the enumeration;
        // any other number is ignored, as is a choice made while no barrage runs.
        if (m_danmuLive && (type == DanmuLive::LectureMessages || type == DanmuLive::AllMessages))
            m_danmuLive->setShowMessage(DanmuLive::MessageType(type));
    } else if (key == QLatin1String("sendMessage")) {
        sendDanmuMessage(value.toString());
    }
}

// Builds the JSON text for the chat page: a type, and a data object with the content and the font.
// A font string that cannot be parsed becomes an empty object, so the message still goes out, only
// without font settings.
QString WholeBodyScreenWidget::danmuMessageBody(const QString &content, const QString &colorFont)
{
    QJsonValue font;
    QString error;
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

// A muted student gets a toast and nothing is sent. Otherwise the text is wrapped with the current
// font, and the result travels as a string property of the event, not as nested properties.
void WholeBodyScreenWidget::sendDanmuMessage(const QString &text)
{
    if (m_danmuForbidden) {
        Toast::showToast(16, QStringLiteral("禁言中"), this);
        return;
    }
    const QString bodyText = danmuMessageBody(text, ColorFontInfo::Instance()->getCurrentFont());
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"), bodyText);
    qCDebug(lcStagecast).noquote() << "发送弹幕消息=>" << bodyText;
    m_chatWebView->InvokeJs(event);
}

// --- bars and the mouse ------------------------------------------------

void WholeBodyScreenWidget::resizeEvent(QResizeEvent *event)
{
    // Recomputed on every resize, as it depends on the window's height. At 1920 by 1080 it covers
    // rows 200 to 879, leaving a strip of 200 px above and below.
    m_toolbarArea = QRect(0, kMouseBand, width(), height() - 2 * kMouseBand);
    QWidget::resizeEvent(event);
}

void WholeBodyScreenWidget::mouseMoveEvent(QMouseEvent *event)
{
    QPoint position = event->pos();
    showToolbar(position);
    QWidget::mouseMoveEvent(event);
}

// Decides by mouse position whether the bars are seen. While the volume pop-up is open nothing
// changes either way, so the toolbar it belongs to does not vanish during an adjustment.
void WholeBodyScreenWidget::showToolbar(QPoint &position)
{
    VolumWidget *volume = m_toolbarWidget->getVolumWidget();
    if (m_toolbarArea.contains(position)) {
        if (volume && volume->isHidden())
            hideToolBar();
        return;
    }
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    // A mouse move can still arrive while the main window is minimised; the bars, being separate
    // windows, would then stand alone on the desktop.
    const bool minimised = mainWindow && mainWindow->isMinimized();
    if (isVisible() && !minimised && (!volume || volume->isHidden()))
        showToolBar();
}

void WholeBodyScreenWidget::showToolBar()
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

void WholeBodyScreenWidget::hideToolBar()
{
    m_titleWidget->hide();
    m_toolbarWidget->hide();
    m_systemMonitoringWidget->hide();
}

void WholeBodyScreenWidget::onShowTitleBar()
{
    // Only repaints the bars; if they are hidden they stay hidden.
    m_titleWidget->update();
    m_toolbarWidget->update();
}

void WholeBodyScreenWidget::onHideTitleBar()
{
    hideToolBar();
}

void WholeBodyScreenWidget::onFullScreenButtonClicked()
{
    showToolBar();
}

bool WholeBodyScreenWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_toolbarWidget->setFocus();
        // Returning true ends the handling of the press here: the base class never sees it, so
        // mousePressEvent is not called. The focus goes to the toolbar widget itself.
        return true;
    case QEvent::WindowStateChange:
        // Every state other than exactly full screen hides the bars. Minimising also closes the
        // emoji and font dialogs, which would otherwise stay open.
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
    // Apart from the mouse press, all events still reach the base class, which dispatches show,
    // resize, move and the rest to their handlers.
    return QWidget::event(event);
}

bool WholeBodyScreenWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

// --- geometry -----------------------------------------------------------

void WholeBodyScreenWidget::reLayoutTwoSplitWidget(bool split)
{
    const QRect screen = ClassroomScreen::geometry();
    // Without a split only the video area is reset, to the full screen; the sizes published for a
    // split keep their last values.
    if (!split) {
        m_videoWidget->setFixedSize(screen.size());
        return;
    }
    setFixedSize(screen.size());
    const int videoWidth = splitVideoWidth(screen.size());
    m_videoWidget->setFixedWidth(videoWidth);
    AppProperties::videoWidgetWidth.set(videoWidth);
    AppProperties::videoWidgetHeight.set(screen.height());
    // The web view gets what the video leaves over: on a screen of 1920 by 1080 the video takes
    // 1440 and the web view 480.
    AppProperties::webEngineViewWidth.set(screen.width() - videoWidth);
}

// Up to about 16:9 the video gets three quarters of the width; on wider screens it gets a 4:3 area
// of full height. 1920 by 1080 has a ratio of 1.777 and gives 1440; 2560 by 1080 has 2.37 and also
// gives 1440, from the height. A screen without height gives the whole width.
int WholeBodyScreenWidget::splitVideoWidth(const QSize &screen)
{
    if (screen.height() <= 0)
        return screen.width();
    const float ratio = float(double(screen.width()) / double(screen.height()));
    return ratio < 1.78f ? int(screen.width() / 4.0 * 3.0) : int(screen.height() / 3.0 * 4.0);
}

QSize WholeBodyScreenWidget::getVideoSize() const
{
    return videoSizeFor(ClassroomScreen::geometry().size(),
                        RtcManager::getInstance()->getInteractionManager()->getVideoProportion());
}

// Fits a proportion such as "4*3" to the screen. A side left at -1 is one this function does not
// limit, so bad input and a near match both return -1 for both sides.
QSize WholeBodyScreenWidget::videoSizeFor(const QSize &screen, const QString &proportion)
{
    QSize size(-1, -1);
    if (screen.height() <= 0)
        return size;
    const QStringList parts = proportion.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return size;
    bool wOk = false;
    bool hOk = false;
    const int w = parts.at(0).trimmed().toInt(&wOk);
    const int h = parts.at(1).trimmed().toInt(&hOk);
    // Zero and negative numbers are refused here, before h is used as a divisor below.
    if (!wOk || !hOk || w <= 0 || h <= 0)
        return size;
    const double r = double(screen.width()) / double(screen.height());
    const double p = double(w) / h;
    // Differences of up to 0.1 count as equal. On 1920 by 1080, "21*9" is wider than the screen
    // and sets the height to 822, "4*3" is narrower and sets the width to 1440, and "16*9" sets
    // neither.
    if (p > r + 0.1)
        size.setHeight(int(screen.width() / p));
    else if (r > p + 0.1)
        size.setWidth(int(screen.height() * p));
    return size;
}
