// The controller's recorded lessons: the two playback windows with the
// loading dialog, the play check of what a page asks to play, what the windows
// ask of their host (PlaybackHost), a video that cannot play, the close road's
// report of what was watched.
#include "controller.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "appproperties.h"
#include "atrionlogging.h"
#include "classroomnotice.h"
#include "httputil.h"
#include "loginprogressdialog.h"
#include "managerwindow.h"
#include "playbackvideo.h"
#include "playbackwindowcore.h"
#include "progressreportsection.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

const char kCannotPlayText[] = "无法正确加载视频,请尝试关闭播放器重新打开！";

} // namespace

void Controller::showLoadingDialog(QWidget *parent)
{
    if (m_progressDialog)
        return;
    auto *dialog = new LoginProgressDialog(parent);
    dialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    m_progressDialog = dialog;
    dialog->show();
}

void Controller::hideProgressDlg()
{
    delete m_progressDialog.data();
    m_progressDialog = nullptr;
}

void Controller::sltRecordVideoWidgetClose()
{
    hideProgressDlg();
    showMainWidget();
}

void Controller::showThreeSplitScreenPlaybackWidget(bool marked)
{
    if (!ready("showThreeSplitScreenPlaybackWidget"))
        return;
    // A video plays already: it goes on, nothing is opened twice.
    VLCPlayer *player = m_videoEngineManager->getVlcPlayer();
    if (player && player->IsOpen())
        return;

    m_cannotPlayShown = false;
    showLoadingDialog(nullptr);
    const QString chatUrl = AppProperties::liveChatUrl.get();
    if (m_threeSplitScreenPlaybackWidget)
        m_threeSplitScreenPlaybackWidget->loadChatUrl(chatUrl);
    else
        setThreeSplitScreenPlaybackWidget(
            new atrion::ThreeSplitScreenPlaybackWidget(ManagerWindow::Instance().getMainWindowPtr(), chatUrl));
    atrion::ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget;
    window->setLessonName(AppProperties::lessonName.get());
    window->setPlaybackMarked(marked);
    AppProperties::answerScene.set(QStringLiteral("1"));

    m_videoEngineManager->initPlayer();
    m_openingVideo = true;
    m_openingWindow = window;
    // What a page may ask to play: the one check of every player comes first.
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getWidgetVideo())) {
        playbackCannotStart(window);
        return;
    }
    window->getToolBar()->setPlayStatus();
    window->setFirtShow(true);
    window->getToolBar()->initPalyRate();

    startProgressReport(atrion::PacelogReport::ThreeSplitPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideThreeSplitScreenPlaybackWidget()
{
    if (!ready("hideThreeSplitScreenPlaybackWidget"))
        return;
    m_windowShowing = false;
    if (m_openingWindow == m_threeSplitScreenPlaybackWidget)
        m_openingVideo = false;
    if (atrion::ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget) {
        window->hide();
        window->hideWidgets();
        window->loadChatUrl(QStringLiteral("about:blank"));
    }
    hideProgressDlg();
    endProgressReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::showWholeBodyScreenPlaybackWidget(bool marked)
{
    if (!ready("showWholeBodyScreenPlaybackWidget") || m_windowShowing)
        return;
    m_windowShowing = true;
    m_cannotPlayShown = false;
    qCDebug(lcAtrion) << "显示两分屏回放";

    QWidget *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!m_wholeBodyScreenPlaybackWidget)
        setWholeBodyScreenPlaybackWidget(new atrion::WholeBodyScreenPlaybackWidget(mainWindow));
    showLoadingDialog(mainWindow);
    m_videoEngineManager->initPlayer();
    atrion::WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget;
    window->setPlaybackMarked(marked);
    window->setLessonName(AppProperties::lessonName.get());
    window->showWholeBodyScreenPlaybackWidget();
    m_openingVideo = true;
    m_openingWindow = window;
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getCameraWidget())) {
        playbackCannotStart(window);
        return;
    }
    // As for a three-split lesson: the toolbar starts playing at the stored
    // rate, whatever state (the replay button after an ended lesson) and rate
    // the last lesson left it in.
    window->playbackToolBar()->setPlayStatus();
    window->playbackToolBar()->initPalyRate();

    // Only logged: the window has no chat view for it. The lesson id is a path
    // part, the student a query value; both percent-encoded.
    const QString chatReplay = HttpUtil::appendQuery(
        AppProperties::korrinH5Url.get() + QStringLiteral("/slecture/interact/chat-replay/")
            + QString::fromLatin1(QUrl::toPercentEncoding(AppProperties::lessonId.get())),
        {{QStringLiteral("studentId"), AppProperties::userId.get()}});
    qCDebug(lcAtrion).noquote() << "聊天区的地址为:" << chatReplay;

    startProgressReport(atrion::PacelogReport::WholeBodyPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideWholeBodyScreenPlaybackWidget()
{
    if (!ready("hideWholeBodyScreenPlaybackWidget"))
        return;
    qCDebug(lcAtrion) << "void Controller::hideWholeBodyScreenPlaybackWidget()";
    qCDebug(lcAtrion) << "影藏二分屏回放";
    m_windowShowing = false;
    if (m_openingWindow == m_wholeBodyScreenPlaybackWidget)
        m_openingVideo = false;
    if (atrion::WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget) {
        window->hide();
        window->hideWidgets();
    }
    // The loading dialog of a lesson closed before it opened goes with it.
    hideProgressDlg();
    endProgressReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::PlayBackProgressReport()
{
    if (!ready("PlayBackProgressReport") || !m_pacelogReport)
        return;
    VLCPlayer *player = m_videoEngineManager->getVlcPlayer();
    // libvlc answers -1 without media.
    const qint64 playTimeMs = player ? qMax<qint64>(player->GetPlayTime(), 0) : 0;
    appendSection(m_pacelogReport->getLastDuration(), quint64(playTimeMs));
    m_pacelogReport->playbackProgress();
    m_pacelogReport->reset();
    PlaybackWindowCore::sendPlayerClose(lessonId());
}

void Controller::playbackCannotStart(QWidget *window)
{
    m_openingVideo = false;
    if (m_cannotPlayShown)
        return;
    m_cannotPlayShown = true;
    qCWarning(lcAtrion) << "Controller: the recorded lesson cannot play";
    hideProgressDlg();
    m_videoEngineManager->stop();
    if (atrion::ThreeSplitScreenPlaybackWidget *threeSplit = m_threeSplitScreenPlaybackWidget;
        threeSplit && window == threeSplit) {
        threeSplit->hide();
        threeSplit->hideWidgets();
        threeSplit->loadChatUrl(QStringLiteral("about:blank"));
    } else if (atrion::WholeBodyScreenPlaybackWidget *wholeBody = m_wholeBodyScreenPlaybackWidget;
               wholeBody && window == wholeBody) {
        wholeBody->hide();
        wholeBody->hideWidgets();
        m_windowShowing = false;
    }
    // Nothing was watched: reporting ends without a range. A lesson that was
    // joined (its video opened, no length came) is quit.
    if (m_pacelogReport->isReporting()) {
        endProgressReport();
        startDataPointRepointThread(DataPointReport::QuitLiveRoom);
    }
    showMainWidget();
    // Told once the page's command or the engine's signal has returned.
    QTimer::singleShot(0, this, [] { ClassroomNotice::show(QString::fromUtf8(kCannotPlayText)); });
}

void Controller::onVideoError()
{
    // An error while the lesson opens: it cannot play.
    if (m_openingVideo)
        playbackCannotStart(m_openingWindow);
}

void Controller::onVideoLength(qint64 lengthMs)
{
    // A length of 0 before the first one is the window's to judge (videoCannotPlay).
    if (lengthMs > 0)
        m_openingVideo = false;
}

// ---- What the playback windows ask ----

void Controller::hidePlaybackWindow(QWidget *window)
{
    if (window && window == m_wholeBodyScreenPlaybackWidget) {
        hideWidgets();
        hideWholeBodyScreenPlaybackWidget();
    } else {
        hideThreeSplitScreenPlaybackWidget();
    }
}

void Controller::videoCannotPlay(QWidget *window)
{
    playbackCannotStart(window);
}

void Controller::takeScreenShot(int playerType, QWidget *)
{
    QString unused;
    onScreenShot(playerType, unused);
}

void Controller::beginReport(StudyType studyType)
{
    startProgressReport(studyType == StudyWholeBodyPlayback ? atrion::PacelogReport::WholeBodyPlayback
                                                            : atrion::PacelogReport::ThreeSplitPlayback);
}

void Controller::endPlaybackProgress()
{
    if (ready("endPlaybackProgress"))
        m_pacelogReport->endPlaybackProgress();
}

void Controller::endPlaybackProgressAt(quint64 endMs)
{
    if (ready("endPlaybackProgressAt"))
        m_pacelogReport->endPlaybackProgressAt(endMs);
}

quint64 Controller::getLastDuration() const
{
    return m_pacelogReport ? m_pacelogReport->getLastDuration() : 0;
}

void Controller::setLastDuration(quint64 startMs)
{
    if (m_pacelogReport)
        m_pacelogReport->setLastDuration(startMs);
}

void Controller::appendSection(quint64 startMs, quint64 endMs)
{
    if (!m_pacelogReport)
        return;
    ProgressReportSection section;
    section.startTime = qint64(startMs);
    section.endTime = qint64(endMs);
    m_pacelogReport->appendSection(section);
}

qint64 Controller::lessonId() const
{
    return AppProperties::lessonId.get().toLongLong();
}

QString Controller::lessonIdText() const
{
    return AppProperties::lessonId.get();
}

qint64 Controller::resumePositionMs() const
{
    // Seconds in the property; held within what a length can be.
    const qint64 seconds = AppProperties::progress.get();
    return qBound<qint64>(0, seconds, std::numeric_limits<qint64>::max() / 1000) * 1000;
}

int Controller::rightAnswerCoins(const QDialog *card) const
{
    return card ? card->property("acquireCoin").toInt() : 0;
}
