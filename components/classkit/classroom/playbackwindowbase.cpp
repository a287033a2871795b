// What every three-split recorded-lesson window shares: the chat page's place
// and messages, the replays, the close road, the bars-hidden mode.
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
#include "redenvelopewidget.h"
#include "rtcmanager.h"
#include "safetylock.h"
#include "stopanswerdialog.h"
#include "threesplitplaybackbarbase.h"
#include "threesplitscreentitlewidget.h"
#include "videoenginemanager.h"
#include "volumwidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>

namespace {

// The chat page's place until the window is laid out by its screen.
const int kInitialChatWidth = 639;
const int kInitialChatHeight = 800;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// The core class is built before m_options exists, so its options are made from the constructor's
// argument in the initializer list.
PlaybackWindowCore::Options coreOptions(const PlaybackMarkLoader::Options &marks)
{
    PlaybackWindowCore::Options core;
    core.screenShotPlayerType = PlaybackWindowBase::kScreenShotPlayerType;
    core.marks = marks;
    return core;
}

} // namespace

PlaybackWindowBase::PlaybackWindowBase(QWidget *parent, const Options &options)
    : PlaybackWindowCore(parent, coreOptions(options.marks)), m_options(options)
{
    // Creates the form's widgets, among them the video area placed at the end of this constructor,
    // so it has to come first.
    setupUi(this);
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(ClassroomScreen::geometry().size());
    // The video area fills the window from the start: the test page's place
    // (getVideoRect) is read from it before the window first shows.
    widget->setGeometry(rect());
}

PlaybackWindowBase::~PlaybackWindowBase() = default;

// The second half of construction, called with the finished bars. Until it has run there is no
// chat page and no m_popups, and most methods below use one or the other without a check.
void PlaybackWindowBase::buildWindow(ThreeSplitScreenTitleWidget *titleBar, ThreeSplitPlaybackBarBase *toolBar,
                                     const QString &chatUrl)
{
    m_correctDialog = new CorrectDialog(this);
    m_mistakeDialog = new MistakeDialog(this);
    m_stopAnswerDialog = new StopAnswerDialog(this);

    m_threeSplitToolBar = toolBar;
    buildBars(titleBar, toolBar, widget);
    connect(titleBar, &ThreeSplitScreenTitleWidget::close, this, &PlaybackWindowBase::onClose);

    m_cefView = new CefView(chatUrl, this);
    m_cefView->setObjectName(QStringLiteral("m_cefView"));
    m_cefView->setAttribute(Qt::WA_NativeWindow);
    ManagerWindow::Instance().pushCefViewPtr(m_cefView, QStringLiteral("m_cefView"));
    m_cefView->show();
    m_cefView->setFixedSize(kInitialChatWidth, kInitialChatHeight);
    // A first place in the lower right corner: at 1920 by 1080 the page stands at 1281, 280. The
    // relayout call below replaces it unless the screen gives no usable size.
    m_cefView->move(width() - kInitialChatWidth, height() - kInitialChatHeight);

    connect(toolBar, &PlaybackToolBarBase::pushButtonFullscreenClicked, this, &PlaybackWindowBase::onFullScreenClicked);

    ClassroomPopups::Widgets popups;
    popups.correct = m_correctDialog;
    popups.mistake = m_mistakeDialog;
    popups.stopAnswer = m_stopAnswerDialog;
    ClassroomPopups::Options cards;
    cards.rightAnswerCoins = [this](const QDialog *card) { return playbackHost()->rightAnswerCoins(card); };
    cards.cardMade = [this](QDialog *card) {
        // Connected by signature text because the card is known here just as a QDialog. The
        // compiler does not check these names, so a changed signal or slot shows up as a warning
        // at run time and a lost answer.
        connect(card, SIGNAL(answerQuestionFinish(QString, bool)), this,
                SLOT(onAnswerQuestionFinish(QString, bool)));
    };
    cards.stopAnswerText = [] { return AppProperties::correct.get().join(QString()); };
    m_popups = std::make_unique<ClassroomPopups>(this, popups, cards);

    // Has to follow the making of m_cefView, which relayout uses without a check.
    relayout();
    createKeyActions();
}

void PlaybackWindowBase::createKeyActions()
{
    // The key acts just while the exit overlay is visible, which is the same test as barsHidden;
    // otherwise it leaves the bars as they are.
    ClassroomWindowRoads::addKeyActions(this, [this] {
        if (m_fullScreenExitWidget && m_fullScreenExitWidget->isVisible())
            onFullScreenButtonClicked();
    });
    addCloseAction();
}

// The picture is a 4:3 courseware area with a column a third as wide on its right. The teacher's
// 4:3 video takes the top of that column and the chat page the rest. An empty or negative screen
// size gives an empty rectangle, which relayout ignores.
QRect PlaybackWindowBase::chatGeometry(const QSize &screen)
{
    const int W = screen.width();
    const int H = screen.height();
    if (W <= 0 || H <= 0)
        return QRect();
    // The shapes are told apart as the recorded layout does: by the ratios'
    // texts to eight places.
    const QString wide = QString::asprintf("%.8f", 16.0 / 9.0);
    // Comparing rounded texts makes 1920 by 1080 and 3840 by 2160 equal to 16:9. 1366 by 768 gives
    // 1.77864583 against 1.77777778 and so counts as wider.
    const QString shape = QString::asprintf("%.8f", double(W) / double(H));
    if (wide == shape) {
        // At 1920 by 1080 the courseware is 1440 wide, the chat 480 and the teacher 360 high, so
        // the page stands at 1440, 360 and measures 480 by 720.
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
        // Half of the width left over goes to either side. At 2560 by 1080 that is (2560 - 1440 -
        // 480) / 2 = 320, so the page starts at 1440 + 320 = 1760.
        const int margin = int((W - coursewareWidth - chatWidth) / 2.0);
        return QRect(coursewareWidth + margin, teacherHeight, chatWidth, H - teacherHeight);
    }
    // Narrower: the picture fills the width and stands in the middle.
    const int coursewareWidth = int(W / 4.0 * 3);
    // At 1280 by 1024 the courseware is 960 by 720, the chat 320 wide and the teacher 240 high.
    // With 152 left above the picture, the page stands at 960, 392 and is 720 - 240 = 480 high.
    const int pictureHeight = int(coursewareWidth / 4.0 * 3);
    const int chatWidth = W - coursewareWidth;
    const int teacherHeight = int(chatWidth / 4.0 * 3);
    const int top = int((H - pictureHeight) / 2.0);
    return QRect(coursewareWidth, teacherHeight + top, chatWidth, pictureHeight - teacherHeight);
}

void PlaybackWindowBase::relayout()
{
    // Uses the same screen geometry the window was sized from, so the result can serve directly as
    // the page's place inside the window.
    const QRect chat = chatGeometry(ClassroomScreen::geometry().size());
    if (chat.isEmpty())
        return;
    m_cefView->setFixedSize(chat.size());
    m_cefView->move(chat.topLeft());
}

QRect PlaybackWindowBase::getVideoRect() const
{
    // Everything left of the chat page's width, or the whole area while there is no page yet. At
    // 1920 by 1080 this is 1440 by 1080 once the window is built.
    return QRect(0, 0, widget->width() - (m_cefView ? m_cefView->width() : 0), widget->height());
}

void PlaybackWindowBase::loadChatUrl(const QString &url)
{
    m_cefView->navigateToUrl(url);
}

// The flag is ignored: a call prepares the lesson whatever it says.
void PlaybackWindowBase::setFirtShow(bool)
{
    prepareLesson();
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
    mapBars();
}

void PlaybackWindowBase::showToolbar(QPoint &)
{
    QMainWindow *mainWindow = ManagerWindow::Instance().getMainWindowPtr();
    // The toolbar is tested for null before its volume pop-up is asked, so the order of these
    // conditions matters. The bars stay away while the main window is minimized, the mark list is
    // open or the pop-up shows.
    if ((mainWindow && mainWindow->isMinimized()) || ClassMark::Instance().isOpen() || !playbackToolBar()
        || !isVisible() || playbackToolBar()->getVolumWidget()->isVisible())
        return;
    showToolBar();
}

void PlaybackWindowBase::playedUntil(qint64 ms)
{
    // The page gets whole seconds, with the fraction cut off: 12999 ms is sent as 12.
    playbackChatActive(qint64(ms / 1000.0));
}

void PlaybackWindowBase::playbackChatActive(qint64 seconds)
{
    // Before buildWindow there is no page, and the time is simply dropped.
    if (m_cefView)
        m_cefView->InvokeJs(PageView::pageMessage(QStringLiteral("COMPUTED_DANMAMU"), QJsonValue(seconds)));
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

// Does not ask the control lock itself; onClose does that for the title bar's button, so other
// callers have to decide on it themselves.
void PlaybackWindowBase::closePlayback()
{
    // Set ahead of the stop further down, so whatever asks for the status during the steps between
    // already finds the video closed.
    VideoEngineManager::getInstance()->setPlayerStatus(PlayerStatusClosed);
    hideClassroomTest();
    PlaybackHost *host = playbackHost();
    host->hidePlaybackWindow(this);
    host->showMainWidget();
    // Ended before the player is stopped, so that anything the report asks of it still refers to
    // this lesson's video.
    host->endPlaybackProgress();
    playbackClose(int(host->lessonId()));
    VideoEngineManager::getInstance()->stop();
    playbackToolBar()->progressSlider()->clearMarks();
    forgetMarks();
    interaction()->clearEnvelopeIdList();
    hideQuestionCardsWidget();
    hideRedEnvelopeWidget();
    // The mark panel is shared by the whole process, so it is closed just when it stands over this
    // window; another window's panel stays open.
    if (ClassMark::Instance().isOpen() && ClassMark::Instance().panel()
        && ClassMark::Instance().panel()->parentWidget() == this)
        ClassMark::Instance().close();
}

void PlaybackWindowBase::playbackClose(int lessonId)
{
    sendPlayerClose(lessonId);
}

void PlaybackWindowBase::showChoiceDialog(QStringList &options, QStringList &correct, ChoiceMode mode)
{
    // The cards go through m_popups, which buildWindow makes; none of these methods may be called
    // earlier.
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

// Reached through the text-based connection in buildWindow, so the name and parameter types must
// stay equal to the ones written there.
void PlaybackWindowBase::onAnswerQuestionFinish(const QString &problemId, bool correct)
{
    playbackToolBar()->progressSlider()->setQuestionCardStatus(problemId, correct);
}

void PlaybackWindowBase::showClassroomTest(const QString &test)
{
    if (!m_classroomTest) {
        // Made for the first test and kept afterwards, with the place getVideoRect gives at that
        // moment. Its view is therefore registered with the manager once.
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
    // The widget is kept between envelopes and just hidden, so the finish signal is connected once
    // and does not arrive twice.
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
    playbackToolBar()->progressSlider()->removeRedEnvelopeMark(redEnvelopeId);
}

bool PlaybackWindowBase::barsHidden() const
{
    // The overlay's visibility is itself the record of the bars-hidden mode; there is no separate
    // flag to keep in step.
    return m_fullScreenExitWidget && m_fullScreenExitWidget->isVisible();
}

void PlaybackWindowBase::onFullScreenClicked()
{
    hideToolBar();
    if (!m_fullScreenExitWidget)
        m_fullScreenExitWidget =
            ClassroomWindowRoads::makeExitFullScreenOverlay(this, [this] { onFullScreenButtonClicked(); });
    // This window is top-level, so its geometry is already in screen coordinates.
    ClassroomWindowRoads::showExitFullScreenOverlay(m_fullScreenExitWidget, geometry().bottomRight());
}

void PlaybackWindowBase::onFullScreenButtonClicked()
{
    // May run with the bars already showing, or before the overlay was ever made; hence the null
    // check below.
    showToolBar();
    if (m_fullScreenExitWidget)
        m_fullScreenExitWidget->hide();
}

RedEnvelopeWidget *PlaybackWindowBase::redEnvelopeWidget() const
{
    return m_redEnvelopeWidget;
}
