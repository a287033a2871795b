// The controller's recorded lessons: the two playback windows with the
// loading dialog, the play check of what a page asks to play, the close road
// and what was watched.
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
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QMainWindow>
#include <QTimer>
#include <QUrl>

namespace {

// Plain bytes that playbackCannotStart decodes with fromUtf8, so this source must stay saved as
// UTF-8.
const char kCannotPlayText[] = "无法正确加载视频,请尝试关闭播放器重新打开！";

} // namespace

void Controller::showLoadingDialog(QWidget *parent)
{
    // One dialog at a time: a second call keeps the one on screen, whatever parent it is given.
    if (m_progressDialog)
        return;
    auto *dialog = new LoginProgressDialog(parent);
    // Qt::Window keeps the dialog a top-level window even with a parent. On Windows the
    // translucent background works only together with the frameless hint.
    dialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    m_progressDialog = dialog;
    // show() returns at once, so the caller goes on opening the video while the dialog is up.
    dialog->show();
}

void Controller::hideProgressDlg()
{
    // Deleting null does nothing, so this may run twice, for instance on videoLoaded and again
    // when the window closes.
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
    // Tested before anything changes, so a repeated call leaves dialog, window and report as they
    // are.
    if (player && player->IsOpen())
        return;

    showLoadingDialog(nullptr);
    const QString chatUrl = AppProperties::liveChatUrl.get();
    // The window is kept after closing and used again. Its chat was replaced by a blank page on
    // hiding, so the address is loaded anew.
    if (m_threeSplitScreenPlaybackWidget) {
        m_threeSplitScreenPlaybackWidget->loadChatUrl(chatUrl);
        m_threeSplitScreenPlaybackWidget->setLessonName(AppProperties::lessonName.get());
    } else {
        auto *window = new atrion::ThreeSplitScreenPlaybackWidget(ManagerWindow::Instance().getMainWindowPtr(), chatUrl);
        connect(window, &atrion::ThreeSplitScreenPlaybackWidget::videoLoaded, this, &Controller::hideProgressDlg);
        // Connected only on creation; doing it on reuse as well would run closePlayback once more
        // for each lesson opened.
        connect(window, &atrion::ThreeSplitScreenPlaybackWidget::closeRequested, this,
                [this, window] { closePlayback(window); });
        m_threeSplitScreenPlaybackWidget = window;
        window->setLessonName(AppProperties::lessonName.get());
    }
    atrion::ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget;
    window->setPlaybackMarked(marked);
    AppProperties::answerScene.set(QStringLiteral("1"));

    m_videoEngineManager->initPlayer();
    // What a page may ask to play: the one check of every player comes first.
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getWidgetVideo())) {
        // Leaves before beginReport, so a failed start has no report to end.
        playbackCannotStart(window);
        return;
    }
    window->setPlayStatus();
    window->setFirtShow(true);
    window->initPalyRate();

    m_pacelogReport->beginReport(atrion::PacelogReport::ThreeSplitPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideThreeSplitScreenPlaybackWidget()
{
    if (!ready("hideThreeSplitScreenPlaybackWidget"))
        return;
    m_windowShowing = false;
    if (atrion::ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget) {
        window->hide();
        window->hideWidgets();
        // Hiding does not unload a page; the blank one ends the chat of the closed lesson.
        window->loadChatUrl(QStringLiteral("about:blank"));
    }
    // The user may close before videoLoaded has come, with the dialog still up.
    hideProgressDlg();
    m_pacelogReport->endReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::showWholeBodyScreenPlaybackWidget(bool marked)
{
    if (!ready("showWholeBodyScreenPlaybackWidget") || m_windowShowing)
        return;
    // Set before the video opens, so playbackCannotStart has to clear it again; otherwise the test
    // above would refuse every later lesson.
    m_windowShowing = true;
    qCDebug(lcAtrion) << "显示两分屏回放";

    QWidget *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if (!m_wholeBodyScreenPlaybackWidget) {
        auto *window = new atrion::WholeBodyScreenPlaybackWidget(mainWindow);
        connect(window, &atrion::WholeBodyScreenPlaybackWidget::videoLoaded, this, &Controller::hideProgressDlg);
        connect(window, &atrion::WholeBodyScreenPlaybackWidget::closeRequested, this,
                [this, window] { closePlayback(window); });
        m_wholeBodyScreenPlaybackWidget = window;
    }
    showLoadingDialog(mainWindow);
    m_videoEngineManager->initPlayer();
    atrion::WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget;
    window->setPlaybackMarked(marked);
    window->setLessonName(AppProperties::lessonName.get());
    // The window is on screen before the video is opened, which is why a failed start must hide
    // it.
    window->showWholeBodyScreenPlaybackWidget();
    if (!PlaybackVideo::open(AppProperties::recordVideoPath.get(), window->getCameraWidget())) {
        playbackCannotStart(window);
        return;
    }

    // Only logged: the window has no chat view for it. The lesson id is a path
    // part, the student a query value; both percent-encoded.
    const QString chatReplay = HttpUtil::appendQuery(
        AppProperties::korrinH5Url.get() + QStringLiteral("/slecture/interact/chat-replay/")
            + QString::fromLatin1(QUrl::toPercentEncoding(AppProperties::lessonId.get())),
        {{QStringLiteral("studentId"), AppProperties::userId.get()}});
    // noquote() leaves out the quotes and escapes qDebug adds to strings. A lesson id 12/3 would
    // show as 12%2F3, still one path part.
    qCDebug(lcAtrion).noquote() << "聊天区的地址为:" << chatReplay;

    m_pacelogReport->beginReport(atrion::PacelogReport::WholeBodyPlayback);
    startDataPointRepointThread(DataPointReport::JoinLiveRoom);
}

void Controller::hideWholeBodyScreenPlaybackWidget()
{
    if (!ready("hideWholeBodyScreenPlaybackWidget"))
        return;
    qCDebug(lcAtrion) << "void Controller::hideWholeBodyScreenPlaybackWidget()";
    qCDebug(lcAtrion) << "影藏二分屏回放";
    m_windowShowing = false;
    if (atrion::WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget) {
        window->hide();
        window->hideWidgets();
    }
    m_pacelogReport->endReport();
    startDataPointRepointThread(DataPointReport::QuitLiveRoom);
}

void Controller::PlayBackProgressReport()
{
    if (!ready("PlayBackProgressReport") || !m_pacelogReport)
        return;
    VLCPlayer *player = m_videoEngineManager->getVlcPlayer();
    // libvlc answers -1 without media.
    const qint64 playTimeMs = player ? qMax<qint64>(player->GetPlayTime(), 0) : 0;
    // The section runs from the last duration to the present play time: with 0 and 90000 it is {0,
    // 90000}. It must be added before playbackProgress(), and reset() comes after both.
    m_pacelogReport->appendSection({qint64(m_pacelogReport->getLastDuration()), playTimeMs});
    m_pacelogReport->playbackProgress();
    m_pacelogReport->reset();
    if (m_threeSplitScreenPlaybackWidget)
        m_threeSplitScreenPlaybackWidget->playbackClose(AppProperties::lessonId.get().toInt());
}

void Controller::closePlayback(QWidget *window)
{
    // Must come before stop(), because the play time is read from the player.
    PlayBackProgressReport();
    // The player closes with its window, so the next lesson opens.
    m_videoEngineManager->stop();
    // The pointer tells which window is closing; when no whole-body window was ever made, it is
    // null and the three-split branch runs.
    if (window == m_wholeBodyScreenPlaybackWidget)
        hideWholeBodyScreenPlaybackWidget();
    else
        hideThreeSplitScreenPlaybackWidget();
    showMainWidget();
}

void Controller::playbackCannotStart(QWidget *window)
{
    // Undoes an opening that got as far as the player: dialog, player, window and the showing
    // mark, then the main window returns. The notice is tied to this controller, so it is dropped
    // if the controller is destroyed first.
    qCWarning(lcAtrion) << "Controller: the recorded lesson cannot start";
    hideProgressDlg();
    m_videoEngineManager->stop();
    if (window)
        window->hide();
    if (window == m_wholeBodyScreenPlaybackWidget)
        m_windowShowing = false;
    showMainWidget();
    // Told once the page's command has returned; nothing was joined or watched.
    QTimer::singleShot(0, this, [] { ClassroomNotice::show(QString::fromUtf8(kCannotPlayText)); });
}
