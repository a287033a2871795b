// What every three-split recorded-lesson window shares: its parts, the chat
// page's place and messages, loading, ticks and the end of the lesson, the
// replays, the close road, the bars-hidden mode.
#include "playbackwindowbase.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "cefview.h"
#include "classkitlogging.h"
#include "classmark.h"
#include "classroomscreen.h"
#include "classroomtest.h"
#include "classroomwindowroads.h"
#include "correctdialog.h"
#include "interactionmanager.h"
#include "managerwindow.h"
#include "markslider.h"
#include "mistakedialog.h"
#include "pageview.h"
#include "playbackhost.h"
#include "playbacktoolbarbase.h"
#include "playbackvideo.h"
#include "playershortcutkey.h"
#include "redenvelopewidget.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "stopanswerdialog.h"
#include "threesplitscreentitlewidget.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"
#include "volumwidget.h"
#include "watermarktip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {

const char kIdleVideoStyle[] = "border-image: url(:/vureZiruroDedozoz/Resources/images/pptVideoBackground.png);";
// The chat page's place until the window is laid out by its screen.
const int kInitialChatWidth = 639;
const int kInitialChatHeight = 800;
const int kTitleBarSpacing = 30;
const int kTitleBarButtonStretch = 2;
const int kSliderScale = 1000000;

VLCPlayer *player()
{
    return VideoEngineManager::getInstance()->getVlcPlayer();
}

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// The slider's value for a position, held within the slider's scale.
int sliderValue(float position)
{
    return int(qBound(0.0, double(kSliderScale) * double(position), double(kSliderScale)));
}

} // namespace

PlaybackWindowBase::PlaybackWindowBase(QWidget *parent, const Options &options)
    : QWidget(parent), m_options(options), m_host(PlaybackHost::none()), m_markLoader(options.marks)
{
    setupUi(this);
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(ClassroomScreen::geometry().size());
    // The video area fills the window from the start: the test page's place
    // (getVideoRect) is read from it before the window first shows.
    widget->setGeometry(rect());
}

PlaybackWindowBase::~PlaybackWindowBase()
{
    // The bars are windows of their own; the window deletes them first.
    delete m_titleWidget;
    m_titleWidget = nullptr;
    delete m_toolBar;
    m_toolBar = nullptr;
}

void PlaybackWindowBase::setPlaybackHost(PlaybackHost *host)
{
    m_host = host ? host : PlaybackHost::none();
}

void PlaybackWindowBase::buildWindow(ThreeSplitScreenTitleWidget *titleBar, PlaybackToolBarBase *toolBar,
                                     const QString &chatUrl)
{
    m_correctDialog = new CorrectDialog(this);
    m_mistakeDialog = new MistakeDialog(this);
    m_stopAnswerDialog = new StopAnswerDialog(this);

    m_titleWidget = titleBar;
    m_titleWidget->setObjectName(QStringLiteral("titleBar"));
    m_titleWidget->setThemeButtonVisiable(false);
    m_toolBar = toolBar;
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_safetyLock = new SafetyLock(this, nullptr);
    // The player type tells the host which window the picture comes from.
    m_screenShotBtn = new ScreenShotBtn(player(), this, kScreenShotPlayerType, this);
    QHBoxLayout *row = m_titleWidget->horizontalLayout;
    int at = row->indexOf(m_titleWidget->btn_changeTheme) + 1;
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at++, m_screenShotBtn->getBtn(), kTitleBarButtonStretch);
    row->insertSpacing(at++, kTitleBarSpacing);
    row->insertWidget(at, m_safetyLock->getBtn(), kTitleBarButtonStretch);
    connect(m_titleWidget, &ThreeSplitScreenTitleWidget::close, this, &PlaybackWindowBase::onClose);

    m_cefView = new CefView(chatUrl, this);
    m_cefView->setObjectName(QStringLiteral("m_cefView"));
    m_cefView->setAttribute(Qt::WA_NativeWindow);
    ManagerWindow::Instance().pushCefViewPtr(m_cefView, QStringLiteral("m_cefView"));
    m_cefView->show();
    m_cefView->setFixedSize(kInitialChatWidth, kInitialChatHeight);
    m_cefView->move(width() - kInitialChatWidth, height() - kInitialChatHeight);

    // The bars show with the window (its show event), never over the course page.
    m_titleWidget->setFixedSize(width(), kTitleBarHeight);
    m_titleWidget->move(0, 0);
    m_toolBar->setFixedSize(width(), kToolBarHeight);
    m_toolBar->move(0, height() - kToolBarHeight);

    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    setMouseTracking(true);
    connect(m_toolBar, &PlaybackToolBarBase::pushButtonFullscreenClicked, this,
            &PlaybackWindowBase::onFullScreenClicked);

    ClassroomPopups::Widgets popups;
    popups.correct = m_correctDialog;
    popups.mistake = m_mistakeDialog;
    popups.stopAnswer = m_stopAnswerDialog;
    ClassroomPopups::Options cards;
    cards.rightAnswerCoins = [this](const QDialog *card) { return m_host->rightAnswerCoins(card); };
    cards.cardMade = [this](QDialog *card) {
        connect(card, SIGNAL(answerQuestionFinish(QString, bool)), this,
                SLOT(onAnswerQuestionFinish(QString, bool)));
    };
    cards.stopAnswerText = [] { return AppProperties::correct.get().join(QString()); };
    m_popups = std::make_unique<ClassroomPopups>(this, popups, cards);

    relayout();
    createKeyActions();
}

void PlaybackWindowBase::createKeyActions()
{
    ClassroomWindowRoads::addKeyActions(this, [this] {
        if (m_fullScreenExitWidget && m_fullScreenExitWidget->isVisible())
            onFullScreenButtonClicked();
    });
    // Closing stays with the title bar's button, which asks the control lock.
    auto *close = new QAction(QStringLiteral("&closeAction"), this);
    close->setObjectName(QStringLiteral("closeAction"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
    close->setAutoRepeat(false);
    addAction(close);
}

const char *PlaybackWindowBase::idleVideoStyle()
{
    return kIdleVideoStyle;
}

QRect PlaybackWindowBase::chatGeometry(const QSize &screen)
{
    const int W = screen.width();
    const int H = screen.height();
    if (W <= 0 || H <= 0)
        return QRect();
    // The shapes are told apart as the recorded layout does: by the ratios'
    // texts to eight places.
    const QString wide = QString::asprintf("%.8f", 16.0 / 9.0);
    const QString shape = QString::asprintf("%.8f", double(W) / double(H));
    if (wide == shape) {
        const int coursewareWidth = int(H / 3.0 * 4);
        const int chatWidth = W - coursewareWidth;
        const int teacherHeight = int(chatWidth / 4.0 * 3);
        return QRect(W - chatWidth, teacherHeight, chatWidth, H - teacherHeight);
    }
    if (shape.toFloat() > wide.toFloat()) {
        // Wider: the picture fills the height and stands in the middle.
        const int coursewareWidth = int(H / 3.0 * 4);
        const int chatWidth = coursewareWidth / 3;
        const int teacherHeight = int(chatWidth / 4.0 * 3);
        const int margin = int((W - coursewareWidth - chatWidth) / 2.0);
        return QRect(coursewareWidth + margin, teacherHeight, chatWidth, H - teacherHeight);
    }
    // Narrower: the picture fills the width and stands in the middle.
    const int coursewareWidth = int(W / 4.0 * 3);
    const int pictureHeight = int(coursewareWidth / 4.0 * 3);
    const int chatWidth = W - coursewareWidth;
    const int teacherHeight = int(chatWidth / 4.0 * 3);
    const int top = int((H - pictureHeight) / 2.0);
    return QRect(coursewareWidth, teacherHeight + top, chatWidth, pictureHeight - teacherHeight);
}

void PlaybackWindowBase::relayout()
{
    const QRect chat = chatGeometry(ClassroomScreen::geometry().size());
    if (chat.isEmpty())
        return;
    m_cefView->setFixedSize(chat.size());
    m_cefView->move(chat.topLeft());
}

QRect PlaybackWindowBase::getVideoRect() const
{
    return QRect(0, 0, widget->width() - (m_cefView ? m_cefView->width() : 0), widget->height());
}

void PlaybackWindowBase::loadChatUrl(const QString &url)
{
    m_cefView->navigateToUrl(url);
}

void PlaybackWindowBase::setLessonName(const QString &name)
{
    m_titleWidget->setLessonName(name);
}

void PlaybackWindowBase::setFirtShow(bool)
{
    if (!m_shortcutKey) {
        PlayerShortcutKey::PlayerClock clock;
        clock.playTimeMs = [] { return player() ? qint64(player()->GetPlayTime()) : 0; };
        clock.lengthMs = [] { return player() ? qint64(player()->GetTime()) : 0; };
        PlaybackToolBarBase *toolBar = m_toolBar;
        // A key's jump is a press and release on the slider at that place:
        // the range watched so far is recorded, then the video goes there.
        m_shortcutKey = new PlayerShortcutKey(clock, this, m_toolBar->pushButtonPlay,
                                              m_toolBar->getVolumWidget()->slider(), [toolBar](int place) {
                                                  toolBar->OnMouseClickPosition(place);
                                                  toolBar->OnMouseReleasedPosition(place);
                                              });
    }
    m_isFirstShow = true;
    m_lengthKnown = false;
    m_markLoader.reset();
}

void PlaybackWindowBase::hideWidgets()
{
    hideToolBar();
}

void PlaybackWindowBase::showTools(bool show)
{
    if (show)
        showToolBar();
    else
        hideToolBar();
}

void PlaybackWindowBase::setEventMap()
{
    m_titleWidget->setAttribute(Qt::WA_Mapped);
    m_toolBar->setAttribute(Qt::WA_Mapped);
}

void PlaybackWindowBase::addMark(const QString &text, int x, int type, const QString &)
{
    if (!m_playbackMarked)
        return;
    m_toolBar->horizontalSliderPlayProgress->addMark(text, x, MarkType(type));
}

void PlaybackWindowBase::showToolbar(QPoint &)
{
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    if ((mainWindow && mainWindow->isMinimized()) || ClassMark::Instance().isOpen() || !m_toolBar || !isVisible()
        || m_toolBar->getVolumWidget()->isVisible())
        return;
    showToolBar();
}

void PlaybackWindowBase::showToolBar()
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

void PlaybackWindowBase::hideToolBar()
{
    if (m_titleWidget)
        m_titleWidget->hide();
    if (m_toolBar)
        m_toolBar->hide();
}

void PlaybackWindowBase::onHideTitleBar()
{
    hideToolBar();
}

void PlaybackWindowBase::placeBars()
{
    const QRect frame = geometry();
    m_titleWidget->move(frame.topLeft());
    m_toolBar->move(frame.left(), frame.bottom() + 1 - m_toolBar->height());
}

void PlaybackWindowBase::seekAfterLoad(float position, qint64 lengthMs)
{
    m_toolBar->setCurrentProgress(quint64(sliderValue(position)));
    VideoEngineManager::getInstance()->seekTo(position);
    m_host->setLastDuration(quint64(float(lengthMs) * position));
}

void PlaybackWindowBase::onLoadingVideoFinish(qint64 total)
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
    m_markLoader.load(m_toolBar->horizontalSliderPlayProgress, m_host->lessonId(), total, m_toolBar->width(),
                      m_playbackMarked);
}

void PlaybackWindowBase::onCurrentTime(qint64 ms)
{
    playbackChatActive(qint64(ms / 1000.0));
    m_currentTime = ms;
    m_toolBar->setCurrentTime(quint64(qMax<qint64>(0, ms)));
}

void PlaybackWindowBase::playbackChatActive(qint64 seconds)
{
    if (m_cefView)
        m_cefView->InvokeJs(PageView::pageMessage(QStringLiteral("COMPUTED_DANMAMU"), QJsonValue(seconds)));
}

void PlaybackWindowBase::onPositionChanged(float position)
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

void PlaybackWindowBase::lessonEnded(qint64 lengthMs)
{
    // The last range closes at the media's length while the player still
    // knows it, then the player stops.
    m_host->endPlaybackProgressAt(quint64(qMax<qint64>(0, lengthMs)));
    player()->Stop();
    setUpdatesEnabled(true);
    widget->setStyleSheet(QLatin1String(kIdleVideoStyle));
    m_toolBar->setStopStatus();
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusEnded);
}

bool PlaybackWindowBase::reopenLesson()
{
    if (PlaybackVideo::open(AppProperties::recordVideoPath.get(), widget))
        return true;
    m_host->videoCannotPlay(this);
    return false;
}

void PlaybackWindowBase::OnBtnRestartPlay()
{
    reopenLesson();
}

void PlaybackWindowBase::onClose()
{
    // The control lock is asked before anything changes.
    if (!SafetyLock::canBeOperated(true))
        return;
    closePlayback();
}

void PlaybackWindowBase::closePlayback()
{
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusClosed);
    hideClassroomTest();
    m_host->hidePlaybackWindow(this);
    m_host->showMainWidget();
    m_host->endPlaybackProgress();
    playbackClose(int(m_host->lessonId()));
    VideoEngineManager::getInstance()->stop();
    m_toolBar->horizontalSliderPlayProgress->clearMarks();
    m_markLoader.reset();
    interaction()->clearEnvelopeIdList();
    hideQuestionCardsWidget();
    hideRedEnvelopeWidget();
    if (ClassMark::Instance().isOpen() && ClassMark::Instance().panel()
        && ClassMark::Instance().panel()->parentWidget() == this)
        ClassMark::Instance().close();
}

void PlaybackWindowBase::playbackClose(int lessonId)
{
    const QJsonObject data{{QStringLiteral("lessonId"), lessonId}};
    ManagerWindow::Instance().maincefInvokeJs(
        PageView::pageMessage(QStringLiteral("ON_PLAYER_CLOSE"), data, QJsonDocument::Indented));
}

void PlaybackWindowBase::showChoiceDialog(QStringList &options, QStringList &correct, ChoiceMode mode)
{
    m_popups->showChoiceDialog(options, correct, mode);
}

void PlaybackWindowBase::showChoiceDialogPlus(QStringList &options, QStringList &correct)
{
    m_popups->showChoiceDialogPlus(options, correct);
}

void PlaybackWindowBase::showJudgeDialog(QStringList &correct)
{
    m_popups->showJudgeDialog(correct);
}

void PlaybackWindowBase::showCorrectDialog()
{
    m_popups->showCorrectDialog();
}

void PlaybackWindowBase::showMistakeDialog()
{
    m_popups->showMistakeDialog();
}

void PlaybackWindowBase::showStopAnswerDialog()
{
    m_popups->showStopAnswerDialog();
}

void PlaybackWindowBase::hideQuestionCardsWidget()
{
    m_popups->hideDialogs();
}

void PlaybackWindowBase::onAnswerQuestionFinish(const QString &problemId, bool correct)
{
    m_toolBar->horizontalSliderPlayProgress->setQuestionCardStatus(problemId, correct);
}

void PlaybackWindowBase::showClassroomTest(const QString &test)
{
    if (!m_classroomTest) {
        m_classroomTest = new ClassroomTest(widget, getVideoRect());
        // The player draws into a window of its own inside the video area: the
        // test page needs one too to show above the video.
        m_classroomTest->setAttribute(Qt::WA_NativeWindow);
        ManagerWindow::Instance().pushCefViewPtr(m_classroomTest->getCefViewPtr(), m_options.classroomTestViewName);
    }
    m_classroomTest->showTesting(test, QStringLiteral("videoType=record"));
    // Above a video window the player made since.
    m_classroomTest->raise();
}

void PlaybackWindowBase::hideClassroomTest()
{
    if (m_classroomTest)
        m_classroomTest->hideTesting();
}

void PlaybackWindowBase::showRedEnvelopeWidget(int seconds)
{
    if (!m_redEnvelopeWidget) {
        m_redEnvelopeWidget = new RedEnvelopeWidget(this, seconds, QString());
        connect(m_redEnvelopeWidget, &RedEnvelopeWidget::separateRedEnvelopeFinish, this,
                &PlaybackWindowBase::onSeparateRedEnvelopeFinish);
    }
    m_redEnvelopeWidget->show();
}

void PlaybackWindowBase::hideRedEnvelopeWidget()
{
    if (m_redEnvelopeWidget)
        m_redEnvelopeWidget->hide();
}

void PlaybackWindowBase::onSeparateRedEnvelopeFinish(const QString &redEnvelopeId)
{
    m_toolBar->horizontalSliderPlayProgress->removeRedEnvelopeMark(redEnvelopeId);
}

void PlaybackWindowBase::onFullScreenClicked()
{
    hideToolBar();
    if (!m_fullScreenExitWidget)
        m_fullScreenExitWidget =
            ClassroomWindowRoads::makeExitFullScreenOverlay(this, [this] { onFullScreenButtonClicked(); });
    ClassroomWindowRoads::showExitFullScreenOverlay(m_fullScreenExitWidget, geometry().bottomRight());
}

void PlaybackWindowBase::onFullScreenButtonClicked()
{
    showToolBar();
    if (m_fullScreenExitWidget)
        m_fullScreenExitWidget->hide();
}

void PlaybackWindowBase::onScreenShot(int playerType, QString &)
{
    m_host->takeScreenShot(playerType, this);
}

bool PlaybackWindowBase::event(QEvent *event)
{
    return QWidget::event(event);
}

bool PlaybackWindowBase::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void PlaybackWindowBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_toolBar)
        m_toolBar->horizontalSliderPlayProgress->hideTipPlus(event->globalPos());
    QWidget::mouseMoveEvent(event);
}

void PlaybackWindowBase::showEvent(QShowEvent *event)
{
    WaterMarkTip::showWaterMark(this, QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    QWidget::showEvent(event);
    ClassroomWindowRoads::afterMapped(this, [this] {
        // The bars-hidden mode keeps them away.
        if (!(m_fullScreenExitWidget && m_fullScreenExitWidget->isVisible()))
            showToolBar();
    });
}

void PlaybackWindowBase::hideEvent(QHideEvent *event)
{
    // Hidden by the program, the next lesson starts at its stored progress;
    // a minimised main window taking this one along is no new lesson.
    if (!event->spontaneous())
        m_isFirstShow = true;
    hideToolBar();
    WaterMarkTip::hideWaterMark();
    QWidget::hideEvent(event);
}

void PlaybackWindowBase::closeEvent(QCloseEvent *event)
{
    ClassroomWindowRoads::closeByOwnRoad(this, event, [this] { onClose(); });
}

RedEnvelopeWidget *PlaybackWindowBase::redEnvelopeWidget() const
{
    return m_redEnvelopeWidget;
}
