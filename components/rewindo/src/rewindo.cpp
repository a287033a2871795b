// The window: its form, the bar over the video, full screen, the title bar's
// commands, the keys and the close.
#include "rewindo.h"

#include "customslider.h"
#include "frametitle.h"
#include "httputil.h"
#include "pacelog.h"
#include "playercontrolui.h"
#include "playershortcutkey.h"
#include "rewindologging.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

Rewindo::Rewindo(QWidget *parent) : QDialog(parent)
{
    // Queued receivers and spies read the states as values of their own types.
    qRegisterMetaType<Rewindo::ShowState>();
    qRegisterMetaType<PlayerControl::PlayerState>();
    initUi();
    init();
    initSigSlots();
    initTitleSigSlots();
    m_renderWidget->installEventFilter(this);
}

Rewindo::~Rewindo()
{
    m_reportTimer->stop();
    // The last posts handed over (the close's) go out first, for a while; the
    // poster goes on its own thread as the thread ends.
    // (A thread ended already took its poster with it.)
    if (m_posterThread->isRunning())
        m_pacelog->quitThreadAfterPosts();
    PosterSequence::endThread(m_posterThread, kPosterDrainMs);
    m_pacelog = nullptr;
    // The control and the player have no parent: they go with the window.
    delete m_playerControl;
    delete m_player;
}

void Rewindo::initUi()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("Rewindo"));
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);

    m_titleBar = new FrameTitle(this);
    m_titleBar->setObjectName(QStringLiteral("FrameTitle"));
    SecondScreenFrame::prepareTitleBar(m_titleBar);
    m_gridLayout->addWidget(m_titleBar, 0, 0);

    m_safetyLock = new SafetyLock(this);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_safetyLock->getBtn(), kTitleSpacingPx);

    m_infoWidget = new QWidget(this);
    m_infoWidget->setObjectName(QStringLiteral("WidgetInfo"));
    auto *infoLayout = new QHBoxLayout(m_infoWidget);
    infoLayout->setContentsMargins(25, 0, 25, 0);
    m_gridLayout->addWidget(m_infoWidget, 1, 0);

    m_videoWidget = SecondScreenFrame::makeVideoArea(this, &m_renderWidget);
    new QHBoxLayout(m_renderWidget);
    m_gridLayout->addWidget(m_videoWidget, kVideoRow, kVideoColumn);
    // The title and the lesson's name keep their heights; the video takes the rest.
    m_gridLayout->setRowStretch(kVideoRow, 1);
    m_player = new VLCPlayer;

    m_screenShotBtn = SecondScreenFrame::makeScreenShotBtn(
        m_renderWidget, ScreenShotBtn::kPlaybackMode,
        [this](int code, const QJsonObject &shot) { grabScreenCB(code, shot); }, this, m_player);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_screenShotBtn->getBtn(), kTitleSpacingPx, m_safetyLock->getBtn());

    PlayerControlUi::Options barOptions;
    barOptions.markListButton = false;
    m_controlUi = new PlayerControlUi(m_videoWidget, barOptions);
    m_controlUi->setObjectName(QStringLiteral("WidgetControl"));
    m_controlUi->hide();

    m_courseName = new QLabel(QStringLiteral("高中数学数列求和方法（上）"), m_infoWidget);
    m_courseName->setObjectName(QStringLiteral("CourseName"));
    m_courseName->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(m_courseName);

    SecondScreenFrame::applyStyleSheet(this, QStringLiteral(":/qss/resources/Rewindo.qss"));
}

void Rewindo::init()
{
    PlayerControl::Options options;
    options.followsPlayer = true;
    options.keepsRanges = true;
    options.marksOfLessonIdProperty = true;
    m_playerControl = new PlayerControl(m_player, m_controlUi, options);
    VLCPlayer *vlc = m_player;
    m_shortcutKey = new PlayerShortcutKey(
        PlayerShortcutKey::PlayerClock{[vlc]() -> qint64 { return vlc->GetPlayTime(); },
                                       [vlc]() -> qint64 { return vlc->GetTime(); }},
        this, m_controlUi->startOrPauseBtn, m_controlUi->voiceSlider,
        [this](int position) { m_playerControl->seekTo(position); });
    connect(m_playerControl, &PlayerControl::sigPlayerStateChanged, this, &Rewindo::slotPlayerStateChanged);

    readConfiguration();
    m_pacelog = new Pacelog(m_progressUrl, m_tokenUrl);
    m_reportTimer = new QTimer(this);
    m_reportTimer->setInterval(reportIntervalMs());
    m_posterThread = new QThread(this);
    m_posterThread->setObjectName(QStringLiteral("RewindoPoster"));
    // Moved before any connection is made; freed on its thread when the thread ends.
    m_pacelog->moveToThread(m_posterThread);
    connect(m_posterThread, &QThread::finished, m_pacelog, &QObject::deleteLater);
    connect(this, &Rewindo::sigStartReport, m_pacelog, &Pacelog::postPacelog, Qt::QueuedConnection);
    m_posterThread->start(QThread::InheritPriority);

    m_frame = new SecondScreenFrame(this, m_gridLayout, m_videoWidget, m_controlUi, m_controlUi->fullScreen, kSlideInMs,
                                    SecondScreenFrame::Cell{kVideoRow, kVideoColumn});
    connect(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenPlayback, this, &Rewindo::onUploadFile);
    m_focusTimer = new QTimer(this);
    m_focusTimer->setSingleShot(true);
    m_focusTimer->setInterval(kFocusDelayMs);
    connect(m_focusTimer, &QTimer::timeout, m_renderWidget, [this] { m_renderWidget->setFocus(Qt::OtherFocusReason); });
}

void Rewindo::initSigSlots()
{
    connect(m_controlUi->fullScreen, &QPushButton::clicked, this, &Rewindo::slotMaxOrMinScreenBtnClicked);
    connect(m_reportTimer, &QTimer::timeout, this, &Rewindo::slotReportTimeout);
    connect(m_controlUi->restartPlayBtn, &QPushButton::clicked, this, &Rewindo::onRestart);
    // Emitted on the poster's thread, shown on the window's.
    connect(m_pacelog, &Pacelog::sigVideoCreditInfo, this, [this](const Pacelog::VideoCreditInfo &info) {
        onCredit(info.rewardPromptTitle, info.rewardCreditPoint);
    });
}

void Rewindo::initTitleSigSlots()
{
    connect(m_titleBar->minimizeButton(), &QPushButton::clicked, this, &Rewindo::onMinimize);
    connect(m_titleBar->maximizeButton(), &QPushButton::clicked, this, &Rewindo::onMaximize);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &Rewindo::onCloseClicked);
}

void Rewindo::setPlayMarked(bool marked)
{
    m_playMarked = marked;
    m_playerControl->setPlayMarked(marked);
}

void Rewindo::showVideoControl()
{
    m_frame->showBar();
}

void Rewindo::hideVideoControl()
{
    m_frame->hideBar();
}

bool Rewindo::controlShown() const
{
    return m_frame->barShown();
}

void Rewindo::slotMaxOrMinScreenBtnClicked()
{
    m_frame->toggleFullScreen();
}

bool Rewindo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_renderWidget)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (m_videoWidget->isFullScreen()) {
            slotMaxOrMinScreenBtnClicked();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // A click on the video pauses or resumes, as the play button does; after
        // the end the button is gone and only the restart plays again.
        if (!m_controlUi->startOrPauseBtn->isHidden())
            m_controlUi->startOrPauseBtn->click();
        return true;
    case QEvent::MouseMove:
        m_frame->pointerAt(static_cast<QMouseEvent *>(event)->pos().y());
        return true;
    case QEvent::Show:
        m_frame->placeBar();
        m_safetyLock->testSafetyLock();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Rewindo::keyPressEvent(QKeyEvent *event)
{
    // Esc never closes the player: only its close button does.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Rewindo::showEvent(QShowEvent *event)
{
    // Not the dialog's own placing: the host places the window.
    QWidget::showEvent(event);
    // The keys reach the video once the window has settled.
    m_focusTimer->start();
}

void Rewindo::onMinimize()
{
    if (m_frame->minimise())
        emit sigWindowState(Minimized, QVariant(0));
}

void Rewindo::onMaximize()
{
    m_frame->toggleMaximised();
}

void Rewindo::onCloseClicked()
{
    if (!SecondScreenFrame::mayOperate())
        return;
    close();
    m_player->Stop();
    m_reportTimer->stop();
    m_titleBar->setProtectEyes(false);
    emit sigWindowState(Closed, QVariant(SecondScreenLesson::wholeOf(m_lessonInfo, "lessonId")));
}

void Rewindo::closeEvent(QCloseEvent *event)
{
    // The last watched range goes before the player forgets where it was.
    slotReportTimeout();
    qCInfo(lcRewindo) << "Rewindo::closeEvent slotReportTimeout";
    m_player->Stop();
    m_reportTimer->stop();
    if (m_joined) {
        m_joined = false;
        startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    }
    QDialog::closeEvent(event);
}

void Rewindo::onCredit(const QString &title, int points)
{
    m_frame->showCredit(title, points);
}

CreditTipUi *Rewindo::creditTip() const
{
    return m_frame->creditTip();
}
