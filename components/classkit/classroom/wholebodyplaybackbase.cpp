// What every whole-body recorded-lesson window shares: the barrage over the
// video, the toolbar's commands, the bars that follow the pointer, the close road.
#include "wholebodyplaybackbase.h"

#include "classkitlogging.h"
#include "classmark.h"
#include "classroomscreen.h"
#include "classroomwindowroads.h"
#include "customslider.h"
#include "danmuplayback.h"
#include "managerwindow.h"
#include "playbackhost.h"
#include "threesplitscreentitlewidget.h"
#include "videoenginemanager.h"
#include "volumwidget.h"
#include "watermarktip.h"
#include "wholebodyplaybackbarbase.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>

namespace {

const int kTitleBarLeadSpacing = 25;

PlaybackWindowCore::Options coreOptions(const PlaybackMarkLoader::Options &marks)
{
    PlaybackWindowCore::Options core;
    core.screenShotPlayerType = WholeBodyPlaybackBase::kScreenShotPlayerType;
    core.titleBarLeadSpacing = kTitleBarLeadSpacing;
    core.marks = marks;
    return core;
}

} // namespace

QRect WholeBodyPlaybackBase::hotZone(const QSize &window)
{
    return QRect(0, kBarsEdgeBand, window.width(), window.height() - 2 * kBarsEdgeBand);
}

PlaybackMarkLoader::Options WholeBodyPlaybackBase::wholeBodyMarks()
{
    PlaybackMarkLoader::Options marks;
    marks.markList = true;
    marks.markListUnused = true;
    return marks;
}

WholeBodyPlaybackBase::WholeBodyPlaybackBase(QWidget *parent, const Options &options)
    : PlaybackWindowCore(parent, coreOptions(options.marks))
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Korrin学生端"));
    setMouseTracking(true);
    setFixedSize(ClassroomScreen::geometry().size());
    // Known before the window first shows (its resize comes with the show).
    m_toolbarHotZone = hotZone(size());
    setPlaybackMarked(true);
}

WholeBodyPlaybackBase::~WholeBodyPlaybackBase()
{
    // The layer is a window of its own over the video area; it goes first.
    delete m_danmuPlayBack.data();
}

void WholeBodyPlaybackBase::buildWindow(ThreeSplitScreenTitleWidget *titleBar, WholeBodyPlaybackBarBase *toolBar)
{
    m_wholeBodyToolBar = toolBar;
    buildBars(titleBar, toolBar, videoWidget);
    connect(titleBar, &ThreeSplitScreenTitleWidget::close, this, &WholeBodyPlaybackBase::onClose);
    connect(toolBar, &WholeBodyPlaybackBarBase::wholeBodyVideoToolbarWidgetChanged, this,
            &WholeBodyPlaybackBase::onFullScreenClicked);
    ClassroomWindowRoads::addKeyActions(this, {});
    addCloseAction();
}

DanmuPlayBack *WholeBodyPlaybackBase::barrageLayer() const
{
    return m_danmuPlayBack;
}

void WholeBodyPlaybackBase::loadChatUrl(const QString &url)
{
    qCDebug(lcClasskit).noquote() << "chaturl:" << url;
}

void WholeBodyPlaybackBase::showWholeBodyScreenPlaybackWidget()
{
    prepareLesson();
    if (m_wholeBodyToolBar->barrageOn())
        startBarrage();
}

void WholeBodyPlaybackBase::openBarrage()
{
    if (m_danmuPlayBack)
        return;
    // Over the picture below the title bar, so that its first lane is never under the bar.
    const QRect area = rect().adjusted(0, kTitleBarHeight, 0, 0);
    m_danmuPlayBack = new DanmuPlayBack(area, videoWidget, m_wholeBodyToolBar->pushButtonDanmuPlayBackSetting);
    DanmuPlayBack *layer = m_danmuPlayBack;
    // Each whole second the player reaches, the layer shows that second's messages.
    connect(VideoEngineManager::getInstance(), &VideoEngineManager::timeChanged, this,
            [layer](qint64 ms) { emit layer->sigUpdateDanmuPlayBackData(int(ms / 1000), false); });
}

void WholeBodyPlaybackBase::startBarrage()
{
    openBarrage();
    // The lesson's id whole: the barrage is fetched for the lesson that plays.
    m_danmuPlayBack->start(playbackHost()->lessonId(), true);
}

void WholeBodyPlaybackBase::closeBarrage()
{
    if (!m_danmuPlayBack)
        return;
    disconnect(VideoEngineManager::getInstance(), &VideoEngineManager::timeChanged, this, nullptr);
    m_danmuPlayBack->stop(true);
    m_danmuPlayBack->deleteLater();
    m_danmuPlayBack = nullptr;
}

void WholeBodyPlaybackBase::onFullScreenClicked(QVariantMap *vm)
{
    // The command is this window's to free, once, whatever it holds.
    const std::unique_ptr<QVariantMap> command(vm);
    if (!command || command->isEmpty())
        return;
    // One entry is expected; a command with more acts on its first key.
    const QString key = command->firstKey();
    const QString value = command->first().toString();
    if (key == QLatin1String(WholeBodyPlaybackBarBase::kTypeKey)) {
        if (value == QLatin1String(WholeBodyPlaybackBarBase::kBarsHiddenValue))
            hideToolBar();
        return;
    }
    QPushButton *barrageSettings = m_wholeBodyToolBar->pushButtonDanmuPlayBackSetting;
    if (key == QLatin1String(WholeBodyPlaybackBarBase::kBarrageKey)) {
        if (value == QLatin1String(WholeBodyPlaybackBarBase::kOpenValue)) {
            startBarrage();
            barrageSettings->show();
        } else if (value == QLatin1String(WholeBodyPlaybackBarBase::kCloseValue)) {
            closeBarrage();
            barrageSettings->hide();
        }
        return;
    }
    if (!m_danmuPlayBack)
        return;
    if (key == QLatin1String(WholeBodyPlaybackBarBase::kPlayStatusKey)) {
        if (value == QLatin1String(WholeBodyPlaybackBarBase::kPauseValue))
            m_danmuPlayBack->pause();
        else if (value == QLatin1String(WholeBodyPlaybackBarBase::kContinueValue))
            m_danmuPlayBack->play();
        else if (value == QLatin1String(WholeBodyPlaybackBarBase::kPlayValue))
            m_danmuPlayBack->start(playbackHost()->lessonId(), true);
    } else if (key == QLatin1String(WholeBodyPlaybackBarBase::kMessageTypeKey)) {
        if (value == QLatin1String("1"))
            m_danmuPlayBack->setShowMessage(DanmuLive::LectureMessages);
        else if (value == QLatin1String("0"))
            m_danmuPlayBack->setShowMessage(DanmuLive::AllMessages);
    }
}

void WholeBodyPlaybackBase::onShowTitleBar()
{
    if (titleBar())
        titleBar()->update();
    if (playbackToolBar())
        playbackToolBar()->update();
}

void WholeBodyPlaybackBase::hideWidgets()
{
    PlaybackWindowCore::hideWidgets();
    // Also where the window never showed (a video that could not play).
    if (!isVisible())
        closeBarrage();
}

void WholeBodyPlaybackBase::setEventMap()
{
    mapBars();
    if (m_danmuPlayBack)
        m_danmuPlayBack->setLayoutMapped();
}

void WholeBodyPlaybackBase::showToolbar(QPoint &position)
{
    PlaybackToolBarBase *toolBar = playbackToolBar();
    const VolumWidget *volume = toolBar ? toolBar->getVolumWidget() : nullptr;
    const bool volumeShows = volume && volume->isVisible();
    if (m_toolbarHotZone.contains(position)) {
        if (volume && !volumeShows)
            hideToolBar();
        return;
    }
    const QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if ((mainWindow && mainWindow->isMinimized()) || !toolBar || !isVisible() || volumeShows)
        return;
    showToolBar();
}

void WholeBodyPlaybackBase::onClose()
{
    closePlayback();
}

void WholeBodyPlaybackBase::closePlayback()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->setPlayerStatus(PlayerStatusClosed);
    WaterMarkTip::hideWaterMark();
    closeBarrage();
    PlaybackHost *host = playbackHost();
    // The range watched up to now is closed and posted while reporting is
    // still open: the hide road ends reporting.
    host->endPlaybackProgress();
    host->hidePlaybackWindow(this);
    host->showMainWidget();
    playbackClose(host->lessonId());
    engine->stop();
    playbackToolBar()->progressSlider()->clearMarks();
    forgetMarks();
    if (ClassMark::Instance().isOpen() && ClassMark::Instance().panel()
        && ClassMark::Instance().panel()->parentWidget() == this)
        ClassMark::Instance().close();
}

void WholeBodyPlaybackBase::playbackClose(qint64 lessonId)
{
    sendPlayerClose(lessonId);
}

bool WholeBodyPlaybackBase::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (windowState() != Qt::WindowFullScreen)
            hideToolBar();
        break;
    case QEvent::WindowActivate:
        setAttribute(Qt::WA_Mapped);
        if (titleBar() && playbackToolBar())
            mapBars();
        break;
    case QEvent::WindowDeactivate:
        if (titleBar() && playbackToolBar())
            mapBars();
        break;
    default:
        break;
    }
    return PlaybackWindowCore::event(event);
}

void WholeBodyPlaybackBase::mouseMoveEvent(QMouseEvent *event)
{
    // While the mark list is open the bars stay as they are.
    if (ClassMark::Instance().isOpen()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QPoint position = event->pos();
    showToolbar(position);
    PlaybackWindowCore::mouseMoveEvent(event);
}

void WholeBodyPlaybackBase::resizeEvent(QResizeEvent *event)
{
    m_toolbarHotZone = hotZone(size());
    PlaybackWindowCore::resizeEvent(event);
}

void WholeBodyPlaybackBase::showEvent(QShowEvent *event)
{
    PlaybackWindowCore::showEvent(event);
    // The layer is a window of its own: once this one is mapped (and raised
    // when it shows again), the layer comes above it.
    ClassroomWindowRoads::afterMapped(this, [this] {
        if (m_danmuPlayBack)
            m_danmuPlayBack->setLayoutMapped();
    });
}

void WholeBodyPlaybackBase::hideEvent(QHideEvent *event)
{
    if (m_danmuPlayBack) {
        // Hidden by the program the lesson is over and its barrage with it;
        // minimised, the layer waits hidden for the window to come back.
        if (event->spontaneous())
            m_danmuPlayBack->hide();
        else
            closeBarrage();
    }
    PlaybackWindowCore::hideEvent(event);
}
