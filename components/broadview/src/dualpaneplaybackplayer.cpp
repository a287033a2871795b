/*
 * Builds and runs the window that plays a recorded lesson: a title bar, the lesson's name and a
 * video area with a control bar over it. The constructor makes the widgets, then the control
 * logic, then the connections, and each step uses what the one before it made. PlayerControl turns
 * engine events into player states, which start and close ranges in the shared PacelogReport.
 * SecondScreenFrame handles full screen, minimising and the sliding bar, while the event filter on
 * the render widget feeds it mouse moves. The engine is shared by the process and may be absent,
 * so it is asked for again at each use.
 */
#include "dualpaneplaybackplayer.h"

#include "appdatamanager.h"
#include "broadviewlogging.h"
#include "classmanager.h"
#include "classmark.h"
#include "credittipui.h"
#include "customslider.h"
#include "frametitle.h"
#include "httputil.h"
#include "pacelogreport.h"
#include "playercontrolui.h"
#include "playershortcutkey.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "secondscreenframe.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

const char DualpanePlayBackPlayer::kCannotPlayText[] = "无法正确加载视频,请尝试关闭播放器重新打开！";

DualpanePlayBackPlayer::DualpanePlayBackPlayer(QWidget *parent) : QDialog(parent)
{
    // Queued receivers and spies read the states as values of their own types.
    qRegisterMetaType<DualpanePlayBackPlayer::ShowState>();
    qRegisterMetaType<PlayerControl::PlayerState>();
    initUi();
    init();
    initSigSlots();
    initTitleSigSlots();
    // The filters go on last because eventFilter uses m_frame and m_safetyLock, which initUi and
    // init create.
    m_renderWidget->installEventFilter(this);
    installEventFilter(this);
}

DualpanePlayBackPlayer::~DualpanePlayBackPlayer()
{
    // The control logic has no parent: it goes with the window that made it.
    delete m_playerControl;
}

VLCPlayer *DualpanePlayBackPlayer::player() const
{
    // The process's one engine, whichever is current.
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

void DualpanePlayBackPlayer::initUi()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("DualpanePlayBackPlayer"));

    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);

    m_titleBar = new FrameTitle(this);
    SecondScreenFrame::prepareTitleBar(m_titleBar);
    m_titleBar->setObjectName(QStringLiteral("FrameTitle"));
    m_gridLayout->addWidget(m_titleBar, 0, 0);

    m_safetyLock = new SafetyLock(this);
    SecondScreenFrame::insertTitleButton(m_titleBar, m_safetyLock->getBtn(), kTitleSpacingPx);

    m_infoWidget = new QWidget(this);
    m_infoWidget->setObjectName(QStringLiteral("WidgetInfo"));
    m_gridLayout->addWidget(m_infoWidget, 1, 0);

    m_videoWidget = SecondScreenFrame::makeVideoArea(this, &m_renderWidget);
    new QHBoxLayout(m_renderWidget);
    m_gridLayout->addWidget(m_videoWidget, kVideoRow, kVideoColumn);
    // The title and the lesson's name keep their heights; the video takes the rest.
    m_gridLayout->setRowStretch(kVideoRow, 1);

    m_screenShotBtn = SecondScreenFrame::makeScreenShotBtn(
        m_renderWidget, ScreenShotBtn::kPlaybackMode,
        [this](int code, const QJsonObject &info) { grabScreenCB(code, info); }, this);
    // The lock's button is passed as the reference for placing this one, so the lock has to be in
    // the title bar already.
    SecondScreenFrame::insertTitleButton(m_titleBar, m_screenShotBtn->getBtn(), kTitleSpacingPx, m_safetyLock->getBtn());

    // The bar is a child of the video area and not part of the grid, so showing or hiding it does
    // not resize the video.
    m_controlUi = new PlayerControlUi(m_videoWidget);
    m_controlUi->setObjectName(QStringLiteral("WidgetControl"));
    m_controlUi->hide();

    auto *infoLayout = new QHBoxLayout(m_infoWidget);
    infoLayout->setContentsMargins(25, 0, 25, 0);
    // This text shows only until initConfig puts the lesson's own name in its place.
    m_courseName = new QLabel(QStringLiteral("高中数学数列求和方法（上）"), m_infoWidget);
    m_courseName->setObjectName(QStringLiteral("CourseName"));
    m_courseName->setAlignment(Qt::AlignCenter);
    infoLayout->addWidget(m_courseName);

    SecondScreenFrame::applyStyleSheet(this, QStringLiteral(":/qss/resources/DualpanePlayBackPlayer.qss"));
}

void DualpanePlayBackPlayer::init()
{
    // Takes the bar made by initUi, so init must run after it. It gets no parent here, hence the
    // delete in the destructor.
    m_playerControl = new PlayerControl(player(), m_controlUi);
    // The two clocks look the player up on every call and answer 0 without one, so the shortcuts
    // hold no engine pointer of their own.
    m_shortcutKey = new PlayerShortcutKey(
        PlayerShortcutKey::PlayerClock{[this]() -> qint64 { return player() ? player()->GetPlayTime() : 0; },
                                       [this]() -> qint64 { return player() ? player()->GetTime() : 0; }},
        this, m_controlUi->startOrPauseBtn, m_controlUi->voiceSlider, [this](int position) { m_playerControl->seekTo(position); });
    connect(m_playerControl, &PlayerControl::sigPlayerStateChanged, this,
            &DualpanePlayBackPlayer::slotPlayerStateChanged);
    // The cell must be the one initUi used for the video in m_gridLayout.
    m_frame = new SecondScreenFrame(this, m_gridLayout, m_videoWidget, m_controlUi, m_controlUi->fullScreen, kSlideInMs,
                                    SecondScreenFrame::Cell{kVideoRow, kVideoColumn});
    connect(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenPlayback, this,
            &DualpanePlayBackPlayer::onUploadFile);
    m_focusTimer = new QTimer(this);
    // Single shot, so showing the window again before it fires restarts the wait and focus is set
    // once.
    m_focusTimer->setSingleShot(true);
    m_focusTimer->setInterval(kFocusDelayMs);
    connect(m_focusTimer, &QTimer::timeout, m_renderWidget, [this] { m_renderWidget->setFocus(); });
}

void DualpanePlayBackPlayer::initSigSlots()
{
    connect(m_controlUi->fullScreen, &QPushButton::clicked, this, &DualpanePlayBackPlayer::slotMaxOrMinScreenBtnClicked);
    connect(m_controlUi->restartPlayBtn, &QPushButton::clicked, this, &DualpanePlayBackPlayer::onRestart);
    connect(PacelogReport::getInstance(), &PacelogReport::finishStudyReport, this,
            &DualpanePlayBackPlayer::onFinishStudyReport);
    connect(m_controlUi->playerBackClassMarkBtn, &QPushButton::clicked, this, &DualpanePlayBackPlayer::onMarkList);
}

void DualpanePlayBackPlayer::initTitleSigSlots()
{
    connect(m_titleBar->minimizeButton(), &QPushButton::clicked, this, &DualpanePlayBackPlayer::onMinimize);
    connect(m_titleBar->maximizeButton(), &QPushButton::clicked, this, &DualpanePlayBackPlayer::onMaximize);
    connect(m_titleBar->closeButton(), &QPushButton::clicked, this, &DualpanePlayBackPlayer::onCloseClicked);
}

// The mark is kept twice: PlayerControl gets it for the bar's logic, and grabScreenCB reads
// m_playMarked to decide whether the video slider is handed to the screenshot binding.
void DualpanePlayBackPlayer::setPlayMarked(bool marked)
{
    m_playMarked = marked;
    m_playerControl->setMarked(marked);
}

// Ties study reporting to playback. Playing begins a report unless one is running, Paused ends the
// range at the current place, and StoppedAtEnd passes the length explicitly.
void DualpanePlayBackPlayer::slotPlayerStateChanged(PlayerControl::PlayerState state)
{
    PacelogReport *reporter = PacelogReport::getInstance();
    switch (state) {
    case PlayerControl::Playing:
        if (!reporter->isReporting()) {
            // The clamp matters because the value becomes unsigned: a time of -1 would turn into
            // 18446744073709551615 instead of 0.
            reporter->setLastDuration(quint64(qMax<qint64>(0, player() ? player()->GetPlayTime() : 0)));
            reporter->beginReport(StudyDualpaneVideo);
        }
        break;
    case PlayerControl::Paused:
        reporter->endPlaybackProgress();
        break;
    case PlayerControl::StoppedAtEnd:
        // The player has stopped: the range closes at the length it had.
        reporter->endPlaybackProgressAt(quint64(qMax<qint64>(0, m_playerControl->lengthAtEnd())));
        break;
    }
}

void DualpanePlayBackPlayer::beginReport()
{
    PacelogReport *reporter = PacelogReport::getInstance();
    // Core begins it again after the window's own start: one reporting at a time.
    if (reporter->isReporting())
        return;
    // Starts from m_startMs and not from the player's clock, because the player takes its start
    // position only once the video has a length.
    reporter->setLastDuration(quint64(m_startMs));
    reporter->beginReport(StudyDualpaneVideo);
}

// Replays the lesson by writing progress 0 into the stored text and loading it again through
// initConfig, which returns at once if the player is still open. The last call does nothing when
// initConfig has already begun the report.
void DualpanePlayBackPlayer::onRestart()
{
    m_lessonInfo.insert(QStringLiteral("progress"), 0);
    initConfig(QString::fromUtf8(QJsonDocument(m_lessonInfo).toJson(QJsonDocument::Compact)), m_videoSource, m_isLocal);
    m_controlUi->startOrPauseBtn->show();
    m_controlUi->restartPlayBtn->hide();
    beginReport();
}

// A full-height strip along the right edge. If kMarkListWidth were 400, a window of 1920 by 1080
// would give x 1520, y 0, width 400 and height 1080.
QRect DualpanePlayBackPlayer::markListRect(const QSize &window)
{
    return QRect(window.width() - kMarkListWidth, 0, kMarkListWidth, window.height());
}

void DualpanePlayBackPlayer::onMarkList()
{
    QWidget *top = window();
    const auto toggle = [this] { slotMaxOrMinScreenBtnClicked(); };
    ClassMark::Instance().show(AppDataManager::getInstance()->getClassInfo().lessonId, markListRect(top->size()), top,
                               toggle, toggle);
}

void DualpanePlayBackPlayer::slotMaxOrMinScreenBtnClicked()
{
    m_frame->toggleFullScreen();
}

void DualpanePlayBackPlayer::showVideoControl()
{
    m_frame->showBar();
}

void DualpanePlayBackPlayer::hideVideoControl()
{
    m_frame->hideBar();
}

bool DualpanePlayBackPlayer::controlShown() const
{
    return m_frame->barShown();
}

// Handles mouse and show events of the render widget only. Returning true keeps an event from the
// widget itself; the double click is taken only in full screen, where it leaves that mode.
bool DualpanePlayBackPlayer::eventFilter(QObject *watched, QEvent *event)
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
        // A click on the video pauses or resumes, as the play button does.
        m_controlUi->startOrPauseBtn->click();
        return true;
    case QEvent::MouseMove:
        // While the mark list is open, pointer moves do not reach the frame, so they cannot bring
        // up the bar.
        if (!ClassMark::Instance().isOpen())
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

void DualpanePlayBackPlayer::keyPressEvent(QKeyEvent *event)
{
    // Esc never closes the player: only its close button does.
    if (event->key() == Qt::Key_Escape)
        return;
    // QDialog answers Esc with reject(), which is why that key is returned before this call.
    QDialog::keyPressEvent(event);
}

void DualpanePlayBackPlayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys reach the video once the window has settled.
    m_focusTimer->start();
}

void DualpanePlayBackPlayer::onMinimize()
{
    if (m_frame->minimise())
        emit sigWindowState(Minimized, QVariant(0));
}

void DualpanePlayBackPlayer::onMaximize()
{
    m_frame->toggleMaximised();
}

// Does nothing unless mayOperate agrees. close() runs closeEvent before it returns, so the report
// and the panel are dealt with before Closed is announced with the lesson's id.
void DualpanePlayBackPlayer::onCloseClicked()
{
    if (!SecondScreenFrame::mayOperate())
        return;
    close();
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    m_titleBar->setProtectEyes(false);
    emit sigWindowState(Closed, QVariant(qint64(AppDataManager::getInstance()->getClassInfo().lessonId)));
}

// The range is ended before the player stops, while the play time can still be read. This also
// covers closes that do not come from the title bar's button.
void DualpanePlayBackPlayer::closeEvent(QCloseEvent *event)
{
    // A range closes only while reporting runs (not after a pause or the end).
    PacelogReport::getInstance()->endPlaybackProgress();
    qCInfo(lcBroadview) << "DualpanePlayBackPlayer::closeEvent slotReportTimeout";
    if (VLCPlayer *vlc = player())
        vlc->Stop();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    // ClassMark is one shared instance, so its panel is closed only if it sits in this window; a
    // panel shown in another window stays open.
    if (ClassMark::Instance().isOpen() && ClassMark::Instance().panel()
        && ClassMark::Instance().panel()->window() == this)
        ClassMark::Instance().close();
    QDialog::closeEvent(event);
}

void DualpanePlayBackPlayer::onFinishStudyReport(QVariantMap &report)
{
    // The reporter is shared between kinds of study, so a finished report of another kind must not
    // show its credit tip here.
    if (ClassManager::getInstance()->getStudyType() != StudyDualpaneVideo)
        return;
    CreditTipUi::showForAnimation(window(), report.value(QStringLiteral("msg")).toString(),
                                  report.value(QStringLiteral("creditPoint")).toInt());
}

void DualpanePlayBackPlayer::startDataPointRepointThread(DataPointReport::ReportType type)
{
    DataPointReport::startReport(this, type);
}
