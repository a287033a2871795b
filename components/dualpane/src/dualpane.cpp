// The window: its form, the bar over the video, full screen, the title bar's
// commands, the keys, the close and the poster's thread.
#include "dualpane.h"

#include "chatcefview.h"
#include "configuremanager.h"
#include "customslider.h"
#include "frametitle.h"
#include "httputil.h"
#include "liveplayercontrol.h"
#include "liveplayercontrolui.h"
#include "liveprogress.h"
#include "liveroom.h"
#include "playershortcutkey.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "secondscreenlesson.h"
#include "postersequence.h"
#include "vlcplayer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

int g_reportIntervalMs = Dualpane::kReportIntervalMs;

} // namespace

int Dualpane::reportIntervalMs()
{
    return g_reportIntervalMs;
}

void Dualpane::setReportIntervalForTest(int ms)
{
    g_reportIntervalMs = ms > 0 ? ms : kReportIntervalMs;
}

Dualpane::Dualpane(QWidget *parent)
    : QDialog(parent)
    , m_liveRoom(std::make_unique<LiveRoom>())
{
    // Queued receivers and spies read the states as values of their own types.
    qRegisterMetaType<Dualpane::ShowState>();
    initUi();
    init();
    initSigSlots();
    initTitleSigSlots();
    m_videoWidget->installEventFilter(this);
}

Dualpane::~Dualpane()
{
    m_reportTimer->stop();
    // The last posts handed over (the close's) go out first, for a while; the
    // poster goes on its own thread as the thread ends.
    // (A thread ended already took its poster with it.)
    if (m_posterThread->isRunning())
        m_poster->quitThreadAfterPosts();
    PosterSequence::endThread(m_posterThread, kPosterDrainMs);
    m_poster = nullptr;
    // The control and the player have no parent: they go with the window.
    delete m_playerControl;
    delete m_player;
}

void Dualpane::initUi()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QStringLiteral(":/qss/resources/bitbug_favicon.ico")));
    setObjectName(QStringLiteral("Dualpane"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);

    m_titleBar = new FrameTitle(this);
    m_titleBar->setObjectName(QStringLiteral("FrameTitle"));
    SecondScreenFrame::prepareTitleBar(m_titleBar);
    m_gridLayout->addWidget(m_titleBar, 0, 0, 1, 2);

    m_safetyLock = new SafetyLock(this);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_safetyLock->getBtn(), 0);

    m_infoWidget = new QWidget(this);
    m_infoWidget->setObjectName(QStringLiteral("WidgetInfo"));
    auto *infoLayout = new QHBoxLayout(m_infoWidget);
    infoLayout->setContentsMargins(25, 0, 25, 0);
    m_gridLayout->addWidget(m_infoWidget, 1, 0, 1, 2);

    m_videoWidget = SecondScreenFrame::makeVideoArea(this, &m_renderWidget);
    m_gridLayout->addWidget(m_videoWidget, kVideoRow, kVideoColumn);
    m_player = new VLCPlayer;

    m_screenShotBtn = SecondScreenFrame::makeScreenShotBtn(
        m_renderWidget, ScreenShotBtn::kLiveMode, [this](int code, const QJsonObject &shot) { grabScreenCB(code, shot); },
        this, m_player);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_screenShotBtn->getBtn(), 0, m_safetyLock->getBtn());

    m_controlUi = new LivePlayerControlUi(m_videoWidget);
    m_controlUi->setObjectName(QStringLiteral("WidgetControl"));
    m_controlUi->hide();

    infoLayout->addSpacing(160);
    infoLayout->addStretch();
    m_courseName = new QLabel(QStringLiteral("高中数学数列求和方法（上）"), m_infoWidget);
    m_courseName->setObjectName(QStringLiteral("CourseName"));
    m_courseName->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(m_courseName);
    infoLayout->addStretch();
    // Stays empty: the service gives no count of the room.
    m_onlinePeople = new QLabel(m_infoWidget);
    m_onlinePeople->setObjectName(QStringLiteral("OnlinePeople"));
    m_onlinePeople->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    infoLayout->addWidget(m_onlinePeople);

    m_gridLayout->setColumnStretch(0, 3);
    m_gridLayout->setColumnStretch(1, 1);
    // The title and the lesson's name keep their heights; the video takes the rest.
    m_gridLayout->setRowStretch(kVideoRow, 1);

    SecondScreenFrame::applyStyleSheet(this, QStringLiteral(":/qss/resources/Dualpane.qss"));
}

void Dualpane::init()
{
    LivePlayerControl::Options options;
    options.followsPlayer = true;
    // The window's own poster reports the live progress, on its timer.
    options.reportsProgress = false;
    m_playerControl = new LivePlayerControl(m_player, m_controlUi, options);
    m_frame = new SecondScreenFrame(this, m_gridLayout, m_videoWidget, m_controlUi, m_controlUi->fullScreen, kSlideInMs,
                                    SecondScreenFrame::Cell{kVideoRow, kVideoColumn});

    readConfiguration();
    m_poster = new LiveProgress(m_progressUrl, m_tokenUrl);
    m_reportTimer = new QTimer(this);
    m_reportTimer->setInterval(reportIntervalMs());
    m_posterThread = new QThread(this);
    m_posterThread->setObjectName(QStringLiteral("DualpanePoster"));
    // Moved before any connection is made; freed on its thread when the thread ends.
    m_poster->moveToThread(m_posterThread);
    connect(m_posterThread, &QThread::finished, m_poster, &QObject::deleteLater);
    connect(this, &Dualpane::sigStartReport, m_poster, &LiveProgress::postLiveProgress);
    connect(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenLive, this, &Dualpane::onUploadFile);
    m_posterThread->start(QThread::InheritPriority);

    m_shortcutKey = new PlayerShortcutKey(this, [this](int volume) { setVolume(volume); });
}

void Dualpane::initSigSlots()
{
    connect(m_controlUi->fullScreen, &QPushButton::clicked, this, &Dualpane::slotMaxOrMinScreenBtnClicked);
    connect(m_reportTimer, &QTimer::timeout, this, &Dualpane::slotReportTimeout);
    connect(m_controlUi, &LivePlayerControlUi::sigStreamLineChange, this, &Dualpane::onStreamLineChange);
    connect(m_controlUi->refreshBtn, &QPushButton::clicked, m_renderWidget, [this] { m_renderWidget->update(); });
    connect(m_playerControl, &LivePlayerControl::sigEndClass, this, &Dualpane::onEndClass);
    // The player's error arrives inside its signal: the student is told once it has returned.
    connect(m_playerControl, &LivePlayerControl::sigStreamFailed, this,
            [this] { QTimer::singleShot(0, this, [this] { onStreamFailed(); }); });
    // Emitted on the poster's thread, shown on the window's.
    connect(m_poster, &LiveProgress::sigLiveCreditInfo, this,
            [this](const LiveProgress::LiveCreditInfo &info) { m_frame->showCredit(info.promptTitle, info.creditPoint); });
}

void Dualpane::initTitleSigSlots()
{
    connect(m_titleBar->minimizeButton(), &QPushButton::clicked, this, &Dualpane::onMinimize);
    connect(m_titleBar->maximizeButton(), &QPushButton::clicked, this, &Dualpane::onMaximize);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &Dualpane::onCloseClicked);
}

void Dualpane::readConfiguration()
{
    const QJsonObject config = ConfigureManager::Instance().getConfigJson()->JsonObject();
    const QString domain = config.value(QStringLiteral("Config")).toObject().value(QStringLiteral("serverDomain")).toString();
    const QJsonObject api = config.value(QStringLiteral("serverApi")).toObject();
    const auto url = [&](const char *key) { return domain + api.value(QLatin1String(key)).toString(); };
    m_progressUrl = url("liveProgress");
    m_tokenUrl = url("getTokenUrl");
    m_roomStatusUrl = url("roomStatusByLessonId");
    m_signInUrl = url("signIn");
}

void Dualpane::setVolume(int volume)
{
    m_player->SetVolume(volume);
    m_controlUi->voiceSlider->setValue(volume);
    ConfigureManager::Instance().setPlayerSpeakerVolume(volume);
}

QCefView *Dualpane::getCefView() const
{
    return m_chatView;
}

ChatCefView *Dualpane::chatView() const
{
    return m_chatView;
}

void Dualpane::showVideoControl()
{
    m_frame->showBar();
}

void Dualpane::hideVideoControl()
{
    m_frame->hideBar();
}

bool Dualpane::controlShown() const
{
    return m_frame->barShown();
}

CreditTipUi *Dualpane::creditTip() const
{
    return m_frame->creditTip();
}

void Dualpane::slotMaxOrMinScreenBtnClicked()
{
    m_frame->toggleFullScreen();
}

void Dualpane::slotReportTimeout()
{
    emit sigStartReport();
}

void Dualpane::slotStartOrPauseBtnClicked(bool checked)
{
    Q_UNUSED(checked)
}

void Dualpane::slotRefrreshBtnClicked() {}

void Dualpane::slotPopScreenBtnClicked(bool checked)
{
    Q_UNUSED(checked)
}

bool Dualpane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_videoWidget)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (m_videoWidget->isFullScreen()) {
            slotMaxOrMinScreenBtnClicked();
            return true;
        }
        break;
    case QEvent::MouseMove:
        m_frame->pointerAt(static_cast<QMouseEvent *>(event)->pos().y());
        return true;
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

void Dualpane::keyPressEvent(QKeyEvent *event)
{
    // Esc never closes the window, full screen or not: only its close button does.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Dualpane::onMinimize()
{
    if (m_frame->minimise())
        emit sigWindowState(Minimized, QVariant(0));
}

void Dualpane::onMaximize()
{
    m_frame->toggleMaximised();
}

void Dualpane::onCloseClicked()
{
    if (!SecondScreenFrame::mayOperate())
        return;
    stopStream();
    close();
    if (m_chatView)
        m_chatView->navigateToUrl(QStringLiteral("about:blank"));
    m_titleBar->setProtectEyes(false);
    emit sigWindowState(Closed, QVariant(lessonIdOf()));
}

void Dualpane::closeEvent(QCloseEvent *event)
{
    // The stream's last live progress, once per lesson that played.
    if (m_lastPostDue) {
        m_lastPostDue = false;
        emit sigStartReport();
    }
    stopStream();
    QDialog::closeEvent(event);
}

void Dualpane::stopStream()
{
    m_player->Stop();
    m_reportTimer->stop();
    m_controlUi->startOrPauseBtn->setChecked(false);
    // One quit for each join: a stream that ended and was then closed left once.
    if (m_joined) {
        m_joined = false;
        startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    }
}

bool Dualpane::stopPlay()
{
    stopStream();
    return true;
}

qint64 Dualpane::lessonIdOf() const
{
    return SecondScreenLesson::wholeOf(m_lessonInfo, "lessonId");
}
