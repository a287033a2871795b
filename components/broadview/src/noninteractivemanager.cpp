/*
 * Opens, watches and closes the playback of a recorded lesson, in a three-split or a whole-body
 * window that is kept for reuse. A show call prepares the engine, marks the lesson as opening and
 * hands the video to PlaybackVideo::open. From then on the engine's signals decide: a positive
 * length ends the opening phase, while an error during it leads to failPlayback, the shared road
 * for failures. The members m_openingVideo, m_openingLayout and m_failureShown carry this state
 * between calls. Progress goes to PacelogReport, and much of the rest forwards to other
 * singletons.
 */
#include "noninteractivemanager.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "classmanager.h"
#include "classroomnotice.h"
#include "classroomscreen.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "loginprogressdialog.h"
#include "managerwindow.h"
#include "pacelogreport.h"
#include "playermanager.h"
#include "playbackvideo.h"
#include "progressreportsection.h"
#include "rtcmanager.h"
#include "studymanager.h"
#include "threesplitscreenplaybacktoolbarwidget.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"
#include "vlcplayer.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>

const char NoninteractiveManager::kCannotPlayText[] = "无法正确加载视频,请尝试关闭播放器重新打开！";

NoninteractiveManager *NoninteractiveManager::m_sNoninteractiveManager = nullptr;

// Built on first use and without a parent, so it lives until freeSingleton; a call after that
// builds a new one with fresh connections.
NoninteractiveManager *NoninteractiveManager::getInstance()
{
    if (!m_sNoninteractiveManager)
        m_sNoninteractiveManager = new NoninteractiveManager;
    return m_sNoninteractiveManager;
}

void NoninteractiveManager::freeSingleton()
{
    // The pointer is cleared after the delete, so getInstance called while the destructor runs
    // still returns this object and does not build a second one.
    delete m_sNoninteractiveManager;
    m_sNoninteractiveManager = nullptr;
}

NoninteractiveManager::NoninteractiveManager(QObject *parent) : QObject(parent)
{
    RtcManager::getInstance()->getInteractionManager()->setVideoInteractiveStatus(VideoInteractiveNone);
    HttpUtil *http = HttpUtil::getInstance();
    // These answer every request made through the base library, whoever asked.
    connect(http, &HttpUtil::loginStatus, this, &NoninteractiveManager::onLoginStatus);
    connect(http, &HttpUtil::finishSignIn, this, &NoninteractiveManager::onSignIn);
    connect(http, &HttpUtil::finishUploadFile, this, &NoninteractiveManager::onUploadFile);
    init();
}

NoninteractiveManager::~NoninteractiveManager()
{
    // The windows built here have the main window as parent and may be gone already; the guarded
    // pointers then read null, and deleting null does nothing.
    delete m_threeSplitScreenPlaybackWidget.data();
    delete m_wholeBodyScreenPlaybackWidget.data();
    delete m_progressDlg.data();
    PlayerManager::Instance().releaseParentlessWindows();
}

void NoninteractiveManager::init()
{
    m_vlcEventManager = new VlcEventManager(this);
    connect(PacelogReport::getInstance(), &PacelogReport::finishStudyReport, this,
            &NoninteractiveManager::onFinishStudyReport);
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    connect(engine, &VideoEngineManager::duration, m_vlcEventManager, &VlcEventManager::onLoadingVideoFinish);
    connect(engine, &VideoEngineManager::timeChanged, m_vlcEventManager, &VlcEventManager::onCurrentTime);
    connect(engine, &VideoEngineManager::positionChanged, m_vlcEventManager, &VlcEventManager::onPositionChanged);
    connect(engine, &VideoEngineManager::seiObtained, m_vlcEventManager, &VlcEventManager::onVlcSeiData);
    // After the relay: the window has judged a length before the facade hears it.
    connect(engine, &VideoEngineManager::duration, this, &NoninteractiveManager::onVideoLength);
    // Connected ahead of the relay: with direct delivery, failPlayback has already stopped the
    // engine and hidden the window when the relay hears of an opening error.
    connect(engine, &VideoEngineManager::errorEncountered, this, &NoninteractiveManager::onVideoError);
    // The second-screen windows hear of the engine's errors through the relay too.
    connect(engine, &VideoEngineManager::errorEncountered, m_vlcEventManager, &VlcEventManager::onErrorEncountered);
}

void NoninteractiveManager::showLoadingDialog(QWidget *parent)
{
    if (m_progressDlg)
        return;
    auto *dialog = new LoginProgressDialog(parent);
    dialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    m_progressDlg = dialog;
    dialog->show();
}

// Starts a three-split lesson from the class data and recordVideoPath, both of which must be set
// before the call. The report and the join data point come only after a successful open, so a
// refused video starts neither.
void NoninteractiveManager::showThreeSplitScreenPlaybackWidget(bool marked)
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->setPlayerStatus(PlayerStatusOpen);
    // A lesson already plays: it goes on, nothing is opened twice.
    VLCPlayer *player = engine->getVlcPlayer();
    if (player && player->IsOpen())
        return;
    m_failureShown = false;

    showLoadingDialog(nullptr);
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    // A reused window still holds the last lesson's name and the blank page left by
    // hideLayoutWindow, so both are loaded again.
    if (m_threeSplitScreenPlaybackWidget) {
        m_threeSplitScreenPlaybackWidget->loadChatUrl(classInfo.chatUrl);
        m_threeSplitScreenPlaybackWidget->setLessonName(classInfo.lessonName);
    } else {
        m_threeSplitScreenPlaybackWidget =
            new ThreeSplitScreenPlaybackWidget(ManagerWindow::Instance().getMainWindowPtr(), classInfo.chatUrl);
        m_threeSplitScreenPlaybackWidget->setPlaybackHost(this);
        m_threeSplitScreenPlaybackWidget->setLessonName(classInfo.lessonName);
    }
    ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget;
    window->setPlaybackMarked(marked);
    AppProperties::answerScene.set(QStringLiteral("1"));

    engine->initPlayer();
    m_openingLayout = Layout::ThreeSplit;
    // Set before the open call, because an error signalled during it must count as an opening
    // error. If open then returns false as well, m_failureShown keeps the second failPlayback from
    // repeating the first.
    m_openingVideo = true;
    // The one check of what may play comes first; nothing else is opened.
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getWidgetVideo())) {
        failPlayback(Layout::ThreeSplit, "refused or not opened");
        return;
    }
    window->getToolBar()->setPlayStatus();
    window->setFirtShow(true);
    window->getToolBar()->initPalyRate();
    startProgressReport(StudyThreeSplitPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void NoninteractiveManager::hideThreeSplitScreenPlaybackWidget()
{
    // Closing this window must not cancel a whole-body lesson that is opening, so the flag is
    // cleared only for its own layout.
    if (m_openingLayout == Layout::ThreeSplit)
        m_openingVideo = false;
    hideLayoutWindow(Layout::ThreeSplit);
    hideProgressDlg();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

// Unlike the three-split start, this one has no check for a playing video: each call prepares the
// engine and opens the path again. The window is shown before the open, and a refusal hides it
// through failPlayback.
void NoninteractiveManager::showWholeBodyScreenPlaybackWidget(bool marked)
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->setPlayerStatus(PlayerStatusOpen);
    m_failureShown = false;
    QWidget *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!m_wholeBodyScreenPlaybackWidget) {
        m_wholeBodyScreenPlaybackWidget = new WholeBodyScreenPlaybackWidget(mainWindow);
        m_wholeBodyScreenPlaybackWidget->setPlaybackHost(this);
    }
    showLoadingDialog(mainWindow);
    engine->initPlayer();
    WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget;
    window->setPlaybackMarked(marked);
    window->setLessonName(AppDataManager::getInstance()->getClassInfo().lessonName);
    window->showWholeBodyScreenPlaybackWidget();
    m_openingLayout = Layout::WholeBody;
    m_openingVideo = true;
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getCameraWidget())) {
        failPlayback(Layout::WholeBody, "refused or not opened");
        return;
    }
    // As for a three-split lesson: the toolbar starts playing at the stored
    // rate, whatever state and rate the last lesson left it in.
    window->playbackToolBar()->setPlayStatus();
    window->playbackToolBar()->initPalyRate();
    startProgressReport(StudyWholeBodyPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void NoninteractiveManager::hideWholeBodyScreenPlaybackWidget()
{
    qCInfo(lcBroadview) << "void NoninteractiveManager::hideWholeBodyScreenPlaybackWidget()";
    qCInfo(lcBroadview) << "影藏全身屏回放";
    if (m_openingLayout == Layout::WholeBody)
        m_openingVideo = false;
    hideLayoutWindow(Layout::WholeBody);
    // The loading dialog of a lesson closed before it opened goes with it.
    hideProgressDlg();
    endProgressReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

// A positive length is the proof that the lesson opened. Later errors are then ignored by
// onVideoError, and a later report from a window can fail the lesson anew.
void NoninteractiveManager::onVideoLength(qint64 lengthMs)
{
    // A length of 0 before the first one is the window's to judge (videoCannotPlay).
    if (lengthMs > 0) {
        m_openingVideo = false;
        m_failureShown = false;
    }
}

void NoninteractiveManager::onVideoError()
{
    // An error while the lesson opens: it cannot play.
    if (!m_openingVideo)
        return;
    failPlayback(m_openingLayout, "the engine's error");
}

void NoninteractiveManager::videoCannotPlay(QWidget *window)
{
    // The pointer is compared with the two windows to find the layout. Null needs its own test,
    // since it would otherwise equal a window that was never built; null and unknown pointers fall
    // back to the layout opened last.
    const Layout layout = window && window == m_wholeBodyScreenPlaybackWidget ? Layout::WholeBody
        : window && window == m_threeSplitScreenPlaybackWidget                 ? Layout::ThreeSplit
                                                                               : m_openingLayout;
    failPlayback(layout, "reported by the window");
}

// Undoes a start in one pass. A refused open, an engine error and a window's report can all arrive
// for the same lesson; the first one does the work and the rest stop at m_failureShown.
void NoninteractiveManager::failPlayback(Layout layout, const char *why)
{
    // Cleared before the engine is stopped, so an error raised while stopping no longer counts as
    // an opening error.
    m_openingVideo = false;
    if (m_failureShown)
        return;
    m_failureShown = true;
    qCWarning(lcBroadview) << "NoninteractiveManager: the lesson video cannot play:" << why;
    hideProgressDlg();
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    engine->stop();
    engine->setPlayerStatus(PlayerStatusClosed);
    // The bare hide, not the public hide methods: those would send the quit data point a second
    // time.
    hideLayoutWindow(layout);
    // Nothing was watched: reporting ends without a range.
    PacelogReport *reporter = PacelogReport::getInstance();
    if (reporter->isReporting())
        reporter->endReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    // Comes after the window is hidden, so showMainWidget does not take the failed lesson for a
    // playing one.
    showMainWidget();
    // Told once the caller (a page command, an engine signal) has returned.
    QTimer::singleShot(0, this, [] { ClassroomNotice::show(QString::fromUtf8(kCannotPlayText)); });
}

// Hides a window but keeps it for the next lesson; a window never built is skipped. No report or
// data point is sent here, which lets both closing and failing use it.
void NoninteractiveManager::hideLayoutWindow(Layout layout)
{
    if (layout == Layout::ThreeSplit) {
        if (ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget) {
            window->hide();
            window->hideWidgets();
            window->loadChatUrl(QStringLiteral("about:blank"));
        }
    } else if (WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget) {
        window->hide();
        window->hideWidgets();
    }
}

// Anything but the whole-body window, null included, closes the three-split one.
void NoninteractiveManager::hidePlaybackWindow(QWidget *window)
{
    if (window && window == m_wholeBodyScreenPlaybackWidget)
        hideWholeBodyScreenPlaybackWidget();
    else
        hideThreeSplitScreenPlaybackWidget();
}

void NoninteractiveManager::beginReport(StudyType studyType)
{
    PacelogReport::getInstance()->beginReport(studyType);
}

void NoninteractiveManager::endPlaybackProgress()
{
    PacelogReport::getInstance()->endPlaybackProgress();
}

void NoninteractiveManager::endPlaybackProgressAt(quint64 endMs)
{
    PacelogReport::getInstance()->endPlaybackProgressAt(endMs);
}

quint64 NoninteractiveManager::getLastDuration() const
{
    return PacelogReport::getInstance()->getLastDuration();
}

void NoninteractiveManager::setLastDuration(quint64 startMs)
{
    PacelogReport::getInstance()->setLastDuration(startMs);
}

void NoninteractiveManager::appendSection(quint64 startMs, quint64 endMs)
{
    ProgressReportSection section;
    section.startTime = static_cast<qint64>(startMs);
    section.endTime = static_cast<qint64>(endMs);
    PacelogReport::getInstance()->appendSection(section);
}

qint64 NoninteractiveManager::lessonId() const
{
    return AppDataManager::getInstance()->getClassInfo().lessonId;
}

// The stored progress is in seconds, so 90 becomes 90000 ms.
qint64 NoninteractiveManager::resumePositionMs() const
{
    return AppDataManager::getInstance()->getClassInfo().progress * 1000;
}

int NoninteractiveManager::rightAnswerCoins(const QDialog *card) const
{
    Q_UNUSED(card)
    return StudyManager::getInstance()->getAcquireCoin();
}

void NoninteractiveManager::setThreeSplitScreenPlaybackWidget(ThreeSplitScreenPlaybackWidget *widget)
{
    m_threeSplitScreenPlaybackWidget = widget;
}

void NoninteractiveManager::setWholeBodyScreenPlaybackWidget(WholeBodyScreenPlaybackWidget *widget)
{
    m_wholeBodyScreenPlaybackWidget = widget;
}

DualpaneLivePlayer *NoninteractiveManager::getDualpaneLivePlayer()
{
    return PlayerManager::Instance().getDualpaneLivePlayer();
}

DualpanePlayBackPlayer *NoninteractiveManager::getDualpaneLivePlayerPlayback()
{
    return PlayerManager::Instance().getDualpaneLivePlayerPlayback();
}

// Deletes at once instead of hiding, so that the next showLoadingDialog finds no dialog and builds
// one. Without a dialog it does nothing.
void NoninteractiveManager::hideProgressDlg()
{
    delete m_progressDlg.data();
    m_progressDlg = nullptr;
}

void NoninteractiveManager::showMainWidget()
{
    // During a lesson the client comes forward as its player.
    QWidget *playing = nullptr;
    // With both windows visible the whole-body one wins, being last in the list. With none visible
    // the pointer stays null.
    for (QWidget *window : {static_cast<QWidget *>(m_threeSplitScreenPlaybackWidget.data()),
                            static_cast<QWidget *>(m_wholeBodyScreenPlaybackWidget.data())}) {
        if (window && window->isVisible())
            playing = window;
    }
    ClassroomScreen::showMainWindow(playing);
}

void NoninteractiveManager::hideMainWidget() {}

void NoninteractiveManager::sltRecordVideoWidgetClose()
{
    hideProgressDlg();
    showMainWidget();
}

void NoninteractiveManager::startProgressReport(StudyType studyType)
{
    PacelogReport::getInstance()->beginReport(studyType);
}

void NoninteractiveManager::endProgressReport()
{
    PacelogReport::getInstance()->endReport();
}

void NoninteractiveManager::startDataPointRepointThread(DataPointReport::ReportType type)
{
    DataPointReport::startReport(this, type);
}

// Chosen by the current study type, not by visibility as in showMainWidget. The result is null for
// other types and for a window not built yet, so callers must check it.
QWidget *NoninteractiveManager::playingWindow() const
{
    switch (int(ClassManager::getInstance()->getStudyType())) {
    case StudyWholeBodyPlayback:
        return m_wholeBodyScreenPlaybackWidget;
    case StudyThreeSplitPlayback:
        return m_threeSplitScreenPlaybackWidget;
    default:
        return nullptr;
    }
}
