// What every recorded-lesson window shares: its bars, loading, ticks and the
// end of the lesson, reopening, the watermark.
#include "playbackwindowcore.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmark.h"
#include "classroomwindowroads.h"
#include "customslider.h"
#include "managerwindow.h"
#include "pageview.h"
#include "playbackhost.h"
#include "playbacktoolbarbase.h"
#include "playbackvideo.h"
#include "playershortcutkey.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "threesplitscreentitlewidget.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const char kIdleVideoStyle[] = "border-image: url(:/vureZiruroDedozoz/Resources/images/pptVideoBackground.png);";
const int kTitleBarSpacing = 30;
const int kTitleBarButtonStretch = 2;
const int kSliderScale = 1000000;

VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

// The slider's value for a position, held within the slider's scale.
int sliderValue(float position)
{
    return int(qBound(0.0, double(kSliderScale) * double(position), double(kSliderScale)));
}

} // namespace

PlaybackWindowCore::PlaybackWindowCore(QWidget *parent, const Options &options)
    : QWidget(parent), m_options(options), m_host(PlaybackHost::none()), m_markLoader(options.marks)
{
}

PlaybackWindowCore::~PlaybackWindowCore()
{
    // The bars are windows of their own; the window deletes them first.
    delete m_titleWidget;
    m_titleWidget = nullptr;
    delete m_toolBar;
    m_toolBar = nullptr;
}

void PlaybackWindowCore::setPlaybackHost(PlaybackHost *host)
{
    m_host = host ? host : PlaybackHost::none();
}

void PlaybackWindowCore::buildBars(ThreeSplitScreenTitleWidget *titleBar, PlaybackToolBarBase *toolBar,
                                   QWidget *videoArea)
{
    m_videoArea = videoArea;
    m_titleWidget = titleBar;
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setThemeButtonVisiable(false);
    m_toolBar = toolBar;
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_safetyLock = new SafetyLock(this, nullptr);
    // The player type tells the host which window the picture comes from.
    m_screenShotBtn = new ScreenShotBtn(player(), this, m_options.screenShotPlayerType, this);
    QHBoxLayout *row = m_titleWidget->horizontalLayout;
    int at = row->indexOf(m_titleWidget->btn_changeTheme) + 1;
    row->insertSpacing(at++, m_options.titleBarLeadSpacing);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kTitleBarButtonStretch);
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at, m_safetyLock->getBtn(), kTitleBarButtonStretch);

    // The bars show with the window (its show event), never over the course page.
    m_titleWidget->setFixedSize(width(), kTitleBarHeight);
    m_titleWidget->move(0, 0);
    m_toolBar->setFixedSize(width(), kToolBarHeight);
    m_toolBar->move(0, height() - kToolBarHeight);

    m_videoArea->installEventFilter(this);
    m_videoArea->setMouseTracking(true);
    setMouseTracking(true);
}

void PlaybackWindowCore::addCloseAction()
{
    auto *close = new QAction(QStringLiteral("&closeAction"), this);
    close->setObjectName(QStringLiteral("closeAction"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
    close->setAutoRepeat(false);
    addAction(close);
}

const char *PlaybackWindowCore::idleVideoStyle()
{
    return kIdleVideoStyle;
}

void PlaybackWindowCore::setLessonName(const QString &name)
{
    m_titleWidget->setLessonName(name);
}

void PlaybackWindowCore::prepareLesson()
{
    if (!m_shortcutKey) {
        PlayerShortcutKey::PlayerClock clock;
        clock.playTimeMs = [] { return player() ? qint64(player()->GetPlayTime()) : 0; };
        clock.lengthMs = [] { return player() ? qint64(player()->GetTime()) : 0; };
        PlaybackToolBarBase *toolBar = m_toolBar;
        // A key's jump is a press and release on the slider at that place:
        // the range watched so far is recorded, then the video goes there.
        m_shortcutKey = new PlayerShortcutKey(clock, this, m_toolBar->playButton(),
                                              m_toolBar->getVolumWidget()->slider(), [toolBar](int place) {
                                                  toolBar->OnMouseClickPosition(place);
                                                  toolBar->OnMouseReleasedPosition(place);
                                              });
    }
    m_isFirstShow = true;
    m_lengthKnown = false;
    m_markLoader.reset();
}

void PlaybackWindowCore::hideWidgets()
{
    hideToolBar();
}

void PlaybackWindowCore::mapBars()
{
    m_titleWidget->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
}

void PlaybackWindowCore::addMark(const QString &text, int x, int type, const QString &)
{
    if (!m_playbackMarked)
        return;
    m_toolBar->progressSlider()->addMark(text, x, MarkType(type));
}

void PlaybackWindowCore::showToolBar()
{
    if (!m_titleWidget || !m_toolBar)
        return;
    // Windows of their own over this one: raised so that they stand above it
    // also where no window manager keeps a window's companions on top.
    for (QWidget *bar : {static_cast<QWidget *>(m_titleWidget), static_cast<QWidget *>(m_toolBar)}) {
        bar->show();
        bar->raise();
    }
}

void PlaybackWindowCore::hideToolBar()
{
    if (m_titleWidget)
        m_titleWidget->hide();
    if (m_toolBar)
        m_toolBar->hide();
}

void PlaybackWindowCore::onHideTitleBar()
{
    hideToolBar();
}

void PlaybackWindowCore::onFullScreenButtonClicked()
{
    showToolBar();
}

void PlaybackWindowCore::placeBars()
{
    const QRect frame = geometry();
    m_titleWidget->setFixedWidth(width());
    m_toolBar->setFixedWidth(width());
    m_titleWidget->move(frame.topLeft());
    m_toolBar->move(frame.left(), frame.bottom() + 1 - m_toolBar->height());
}

void PlaybackWindowCore::seekAfterLoad(float position, qint64 lengthMs)
{
    m_toolBar->setCurrentProgress(quint64(sliderValue(position)));
    VideoEngineManager::getInstance()->seekTo(position);
    m_host->setLastDuration(quint64(float(lengthMs) * position));
}

void PlaybackWindowCore::onLoadingVideoFinish(qint64 total)
{
    if (total <= 0) {
        // No length before the first one: the video did not open. A later 0
        // (a restart) gives no place to seek or mark and is passed over.
        if (!m_lengthKnown) {
            VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusClosed);
            m_host->videoCannotPlay(this);
        }
        return;
    }
    m_lengthKnown = true;
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->setPlayerStatus(PlayerStatusOpen);
    m_host->hideProgressDlg();
    m_totalTime = total;
    m_toolBar->setTotalTime(quint64(total));

    if (m_isFirstShow) {
        const qint64 resumeMs = qBound<qint64>(0, m_host->resumePositionMs(), total);
        seekAfterLoad(float(resumeMs) / float(total), total);
        m_isFirstShow = false;
    }
    // A mark chosen while no video was open: play from a little before it
    // (never before the start). It wins over the stored progress.
    if (engine->getSeek()) {
        const qint64 target = qBound<qint64>(0, qint64(engine->getSeekTime()) - kMarkLeadInMs, total);
        seekAfterLoad(float(target) / float(total), total);
        engine->setSeek(false, 0);
        m_toolBar->setPlayStatus();
    }

    const bool wasHidden = !isVisible();
    show();
    // A window shown again keeps its old place in the stack, below the main
    // window the last close brought forward: it comes to the top (its bars
    // follow once it is mapped). Where it already shows, its bars stay above it.
    if (wasHidden)
        raise();
    adjustSize();
    placeBars();
    m_markLoader.load(m_toolBar->progressSlider(), m_host->lessonId(), total, m_toolBar->width(), m_playbackMarked);
}

void PlaybackWindowCore::onCurrentTime(qint64 ms)
{
    m_currentTime = ms;
    m_toolBar->setCurrentTime(quint64(qMax<qint64>(0, ms)));
    playedUntil(ms);
}

void PlaybackWindowCore::onPositionChanged(float position)
{
    if (position != 1.0f) {
        m_toolBar->setCurrentProgress(quint64(sliderValue(position)));
        return;
    }
    VLCPlayer *vlc = player();
    if (!vlc)
        return;
    const qint64 length = vlc->GetTime();
    const qint64 remaining = length - m_currentTime;
    if (remaining <= kEndToleranceMs)
        lessonEnded(length);
    else
        vlc->Continue(m_currentTime);
}

void PlaybackWindowCore::lessonEnded(qint64 lengthMs)
{
    m_host->endPlaybackProgressAt(quint64(qMax<qint64>(0, lengthMs)));
    player()->Stop();
    setUpdatesEnabled(true);
    m_videoArea->setStyleSheet(QLatin1String(kIdleVideoStyle));
    m_toolBar->setStopStatus();
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
}

bool PlaybackWindowCore::reopenLesson()
{
    if (PlaybackVideo::open(AppProperties::recordVideoPath.get(), m_videoArea))
        return true;
    m_host->videoCannotPlay(this);
    return false;
}

void PlaybackWindowCore::sendPlayerClose(qint64 lessonId)
{
    const QJsonObject data{{QStringLiteral("lessonId"), lessonId}};
    ManagerWindow::Instance().maincefInvokeJs(
        PageView::pageMessage(QStringLiteral("ON_PLAYER_CLOSE"), data, QJsonDocument::Indented));
}

void PlaybackWindowCore::onScreenShot(int playerType, QString &)
{
    m_host->takeScreenShot(playerType, this);
}

bool PlaybackWindowCore::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void PlaybackWindowCore::mouseMoveEvent(QMouseEvent *event)
{
    if (m_toolBar)
        m_toolBar->progressSlider()->hideTipPlus(event->globalPos());
    QWidget::mouseMoveEvent(event);
}

void PlaybackWindowCore::showEvent(QShowEvent *event)
{
    WaterMarkTip::showWaterMark(this, QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    QWidget::showEvent(event);
    ClassroomWindowRoads::afterMapped(this, [this] {
        if (!barsHidden())
            showToolBar();
    });
}

void PlaybackWindowCore::hideEvent(QHideEvent *event)
{
    // Hidden by the program, the next lesson starts at its stored progress;
    // a minimised main window taking this one along is no new lesson.
    if (!event->spontaneous())
        m_isFirstShow = true;
    hideToolBar();
    WaterMarkTip::hideWaterMark();
    QWidget::hideEvent(event);
}

void PlaybackWindowCore::closeEvent(QCloseEvent *event)
{
    ClassroomWindowRoads::closeByOwnRoad(this, event, [this] {
        // The control lock is asked before anything changes.
        if (SafetyLock::canBeOperated(true))
            closePlayback();
    });
}
