/*
 * The second-screen window for a live lesson: the video beside the chat page, under a title bar
 * and the course name. Construction builds the widgets, then the playback control and the frame
 * helper that work on them, then the connections. After that the window mostly routes: pointer and
 * resize events of the video area and the window buttons go to the frame helper, volume steps to
 * the process's shared player and the stored speaker volume. The close button and a plain close
 * event both run through stopPlay, where m_joined pairs a join with a single quit report.
 */
#include "dualpaneliveplayer.h"

#include "broadviewlogging.h"
#include "chatcefview.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "credittipui.h"
#include "customslider.h"
#include "frametitle.h"
#include "httputil.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "liveroom.h"
#include "pacelogreport.h"
#include "playershortcutkey.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

const char *const DualpaneLivePlayer::kCannotPlayText = LiveRoom::kCannotPlayText;
const char *const DualpaneLivePlayer::kNoLineText = LiveRoom::kNoLineText;
const char *const DualpaneLivePlayer::kClassOverText = LiveRoom::kClassOverText;

DualpaneLivePlayer::DualpaneLivePlayer(QWidget *parent)
    : QDialog(parent)
    , m_liveRoom(std::make_unique<LiveRoom>())
{
    // Queued receivers and spies read the states as values of their own types.
    qRegisterMetaType<DualpaneLivePlayer::ShowState>();
    // The order matters: init hands the widgets made by initUi to the control and the frame, and
    // the connections need both. The event filter goes in last because it uses m_frame and
    // m_safetyLock, which must exist before the video area's first show or resize event.
    initUi();
    init();
    initSigSlots();
    initTitleSigSlots();
    m_videoWidget->installEventFilter(this);
}

// Runs before Qt deletes the child widgets, so the control bar given to the control logic still
// exists while that logic is destroyed.
DualpaneLivePlayer::~DualpaneLivePlayer()
{
    // The control logic has no parent: it goes with the window that made it.
    delete m_playerControl;
}

// Asked afresh at each use instead of being kept. The callers here that act on the player check
// the result for null first.
VLCPlayer *DualpaneLivePlayer::player() const
{
    // The process's one engine, whichever is current.
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

void DualpaneLivePlayer::initUi()
{
    // Qt::Window keeps this a top-level window even when it has a parent; without the system
    // frame, FrameTitle supplies the minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/qss/resources/bitbug_favicon.ico")));
    setObjectName(QStringLiteral("DualpaneLivePlayer"));
    // The available geometry leaves out areas such as the task bar. Without a primary screen the
    // window keeps Qt's default size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());

    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);

    m_titleBar = new FrameTitle(this);
    m_titleBar->setObjectName(QStringLiteral("FrameTitle"));
    SecondScreenFrame::prepareTitleBar(m_titleBar);
    m_gridLayout->addWidget(m_titleBar, 0, 0, 1, 2);

    // Made before the screenshot button, which is inserted in front of this lock's button and so
    // needs it in the title bar already.
    m_safetyLock = new SafetyLock(this);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_safetyLock->getBtn(), 0);

    m_infoWidget = new QWidget(this);
    m_infoWidget->setObjectName(QStringLiteral("WidgetInfo"));
    auto *infoLayout = new QHBoxLayout(m_infoWidget);
    infoLayout->setContentsMargins(25, 0, 25, 0);
    infoLayout->addSpacing(160);
    m_courseName = new QLabel(QStringLiteral("高中数学数列求和方法（上）"), m_infoWidget);
    m_courseName->setObjectName(QStringLiteral("CourseName"));
    m_courseName->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(m_courseName);
    // Stays empty: the service gives no count of the room.
    m_onlinePeople = new QLabel(m_infoWidget);
    m_onlinePeople->setObjectName(QStringLiteral("OnlinePeople"));
    m_onlinePeople->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    infoLayout->addWidget(m_onlinePeople);
    m_gridLayout->addWidget(m_infoWidget, 1, 0, 1, 2);

    m_videoWidget = SecondScreenFrame::makeVideoArea(this, &m_renderWidget);
    m_gridLayout->addWidget(m_videoWidget, kVideoRow, kVideoColumn);

    m_screenShotBtn = SecondScreenFrame::makeScreenShotBtn(
        m_renderWidget, ScreenShotBtn::kLiveMode,
        [this](int code, const QJsonObject &info) { grabScreenCB(code, info); }, this);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_screenShotBtn->getBtn(), 0, m_safetyLock->getBtn());

    m_controlUi = new LivePlayerControlUi(m_videoWidget);
    m_controlUi->setObjectName(QStringLiteral("WidgetControl"));
    // Stays hidden until the frame slides it in. No layout manages the bar, so the frame also has
    // to place it when the video area changes size.
    m_controlUi->hide();

    // With the chat page in column 1 the width is shared 3 to 1: margins and spacing are 0, so a
    // window 1920 wide gives 1440 and 480, as far as the widgets' minimum sizes allow.
    m_gridLayout->setColumnStretch(0, 3);
    m_gridLayout->setColumnStretch(1, 1);
    // The title and the lesson's name keep their heights; the video takes the rest.
    m_gridLayout->setRowStretch(kVideoRow, 1);

    // Applied after the widgets above have their object names, since a style sheet can select by
    // them.
    SecondScreenFrame::applyStyleSheet(this, QStringLiteral(":/qss/resources/DualpaneLivePlayer.qss"));
}

void DualpaneLivePlayer::init()
{
    m_playerControl = new LivePlayerControl(player(), m_controlUi);
    // The frame is told the video's grid cell so that it can put the video back there after full
    // screen; the cell must match the one used in initUi.
    m_frame = new SecondScreenFrame(this, m_gridLayout, m_videoWidget, m_controlUi, m_controlUi->fullScreen, kSlideInMs,
                                    SecondScreenFrame::Cell{kVideoRow, kVideoColumn});
    // Each address is the server domain followed by a path from the configuration. A missing entry
    // reads as empty text, so without its path an address is the domain alone.
    const QJsonObject config = ConfigureManager::Instance().getConfigJson()->JsonObject();
    const QString domain = config.value(QStringLiteral("Config")).toObject().value(QStringLiteral("serverDomain")).toString();
    const QJsonObject api = config.value(QStringLiteral("serverApi")).toObject();
    m_roomStatusUrl = domain + api.value(QStringLiteral("roomStatusByLessonId")).toString();
    m_signInUrl = domain + api.value(QStringLiteral("signIn")).toString();
    connect(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenLive, this, &DualpaneLivePlayer::onUploadFile);
    m_shortcutKey = new PlayerShortcutKey(this, m_controlUi->voiceSlider, [this](int step) { stepVolume(step); });
}

void DualpaneLivePlayer::initSigSlots()
{
    connect(m_controlUi->fullScreen, &QPushButton::clicked, this, &DualpaneLivePlayer::slotMaxOrMinScreenBtnClicked);
    connect(m_controlUi, &LivePlayerControlUi::sigStreamLineChange, this, &DualpaneLivePlayer::onStreamLineChange);
    // Only repaints the render surface; the stream is not reopened. With the surface as context
    // object, the connection ends when the surface is deleted.
    connect(m_controlUi->refreshBtn, &QPushButton::clicked, m_renderWidget, [this] { m_renderWidget->update(); });
    connect(m_playerControl, &LivePlayerControl::sigEndClass, this, &DualpaneLivePlayer::onEndClass);
    // The engine's error arrives inside its signal: the student is told once it has returned.
    connect(m_playerControl, &LivePlayerControl::sigStreamFailed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // The line is looked up when the timer fires, so it is the one current then.
            // QJsonArray::at gives an undefined value for an index outside the list, which ends up
            // here as an empty address.
            lineCannotPlay(m_pullConfs.at(m_currentLine).toObject().value(QStringLiteral("rtmpUrl")).toString());
        });
    });
    connect(PacelogReport::getInstance(), &PacelogReport::finishStudyReport, this,
            &DualpaneLivePlayer::onFinishStudyReport);
}

void DualpaneLivePlayer::initTitleSigSlots()
{
    connect(m_titleBar->minimizeButton(), &QPushButton::clicked, this, &DualpaneLivePlayer::onMinimize);
    connect(m_titleBar->maximizeButton(), &QPushButton::clicked, this, &DualpaneLivePlayer::onMaximize);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &DualpaneLivePlayer::onCloseClicked);
}

// Makes the chat page on the first call and returns the same view afterwards. Until then
// m_chatView is null, so code that can run earlier has to check it, as onCloseClicked does.
ChatCefView *DualpaneLivePlayer::getCefView()
{
    if (!m_chatView) {
        m_chatView = new ChatCefView(this);
        m_chatView->setObjectName(QStringLiteral("CefViewTalk"));
        m_gridLayout->addWidget(m_chatView, 2, 1, 1, 1);
        connect(m_chatView, &ChatCefView::sigQCefQueryRequest, this, &DualpaneLivePlayer::sigQCefQueryRequest);
    }
    return m_chatView;
}

// Moves the stored volume one step and holds it within 0 to 100: a louder step at 100 stays at
// 100, a softer one at 0 stays at 0. Any other direction just applies the stored value again.
void DualpaneLivePlayer::stepVolume(int direction)
{
    VLCPlayer *vlc = player();
    // The speaker volume is what the player was last given (at the stream's
    // start and by every change); an audio output may not report its own.
    int volume = ConfigureManager::Instance().getPlayerSpeakerVolume();
    if (direction == PlayerShortcutKey::kLouder)
        volume = qMin(100, volume + PlayerShortcutKey::kVolumeStep);
    else if (direction == PlayerShortcutKey::kSofter)
        volume = qMax(0, volume - PlayerShortcutKey::kVolumeStep);
    if (vlc)
        vlc->SetVolume(volume);
    m_controlUi->voiceSlider->setValue(volume);
    // Stored after the slider has moved, so this is the value the next step starts from. It is
    // kept even when there is no player.
    ConfigureManager::Instance().setPlayerSpeakerVolume(volume);
}

void DualpaneLivePlayer::slotStartOrPauseBtnClicked(bool checked)
{
    Q_UNUSED(checked)
}

void DualpaneLivePlayer::slotRefrreshBtnClicked() {}

void DualpaneLivePlayer::slotPopScreenBtnClicked(bool checked)
{
    Q_UNUSED(checked)
}

// Serves both the bar's button and the double click that leaves full screen; the frame does
// nothing while the control lock refuses.
void DualpaneLivePlayer::slotMaxOrMinScreenBtnClicked()
{
    m_frame->toggleFullScreen();
}

void DualpaneLivePlayer::showVideoControl()
{
    m_frame->showBar();
}

void DualpaneLivePlayer::hideVideoControl()
{
    m_frame->hideBar();
}

bool DualpaneLivePlayer::controlShown() const
{
    return m_frame->barShown();
}

bool DualpaneLivePlayer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the video area is handled here. Moves, and double clicks in full screen, are consumed;
    // show and resize events are acted on and then passed along.
    if (watched != m_videoWidget)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        m_frame->pointerAt(static_cast<QMouseEvent *>(event)->pos().y());
        return true;
    case QEvent::MouseButtonDblClick:
        // A double click only leaves full screen. In the normal window it falls through to the
        // default handling.
        if (m_videoWidget->isFullScreen()) {
            slotMaxOrMinScreenBtnClicked();
            return true;
        }
        break;
    case QEvent::Show:
        m_safetyLock->testSafetyLock();
        break;
    case QEvent::Resize:
        m_frame->placeBar();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void DualpaneLivePlayer::keyPressEvent(QKeyEvent *event)
{
    // Esc never closes the player: only its close button does.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void DualpaneLivePlayer::onMinimize()
{
    // A refusal by the control lock emits nothing, so listeners do not follow a minimise that
    // never happened.
    if (m_frame->minimise())
        emit sigWindowState(Minimized, QVariant());
}

void DualpaneLivePlayer::onMaximize()
{
    m_frame->toggleMaximised();
}

void DualpaneLivePlayer::onCloseClicked()
{
    if (!SecondScreenFrame::mayOperate())
        return;
    stopPlay();
    close();
    // The view outlives the close, so its page is replaced to keep the chat from running on behind
    // a hidden window.
    if (m_chatView)
        m_chatView->navigateToUrl(QStringLiteral("about:blank"));
    m_titleBar->setProtectEyes(false);
    emit sigWindowState(Closed, QVariant(int(lessonIdOf())));
}

void DualpaneLivePlayer::closeEvent(QCloseEvent *event)
{
    // The stream's last live progress goes once, while it is reported.
    PacelogReport *reporter = PacelogReport::getInstance();
    if (reporter->isReporting())
        reporter->endLiveProgress();
    // A close that does not come from the title bar's button stops the stream only here. After the
    // button this is the second stop, and m_joined, already cleared, prevents another quit report.
    stopPlay();
    QDialog::closeEvent(event);
}

void DualpaneLivePlayer::onFinishStudyReport(QVariantMap &report)
{
    // The reporter is shared by the whole process, so reports finished under another study type
    // arrive here too and are dropped.
    if (ClassManager::getInstance()->getStudyType() != StudyDualpaneLive)
        return;
    CreditTipUi::showForAnimation(window(), report.value(QStringLiteral("msg")).toString(),
                                  report.value(QStringLiteral("creditPoint")).toInt());
}

// May be called repeatedly and without a player: the stop is then skipped, but the button and the
// quit report are still handled. The result is true in every case.
bool DualpaneLivePlayer::stopPlay()
{
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    m_controlUi->startOrPauseBtn->setChecked(false);
    // One quit for each join: a stream that ended and was then closed left once.
    if (m_joined) {
        // Cleared before the report starts, so that a further stopPlay finds nothing left to
        // report.
        m_joined = false;
        startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    }
    return true;
}

void DualpaneLivePlayer::startDataPointRepointThread(DataPointReport::ReportType type)
{
    DataPointReport::startReport(this, type);
}
