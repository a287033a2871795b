// The facade's answers during a playback: replayed questions, the sign-in
// award, the credit tip, the login status and the screenshot road.

#include "noninteractivemanager.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "choicequestiondialog.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "credittipui.h"
#include "goldawardwidget.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "login.h"
#include "markslider.h"
#include "rtcmanager.h"
#include "toast.h"
#include "videoenginemanager.h"

#include <QJsonObject>
#include <QMainWindow>

namespace {

constexpr char kProblemEndType[] = "PRBLEM_END";
// Study type 7 counts as three-split playback where the sign-in award is decided.
constexpr int kStudyThreeSplitPlaybackAlt = 7;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

// Short messages: the widget collection's toast of this kind, without a parent.
constexpr int kToastKind = 20;

} // namespace

void NoninteractiveManager::begainAnswer()
{
    // One clock for the facade and the question cards, which post its reading.
    interaction()->begainAnswer();
}

int NoninteractiveManager::endAnswer()
{
    return static_cast<int>(interaction()->endAnswer());
}

void NoninteractiveManager::startAnswerProblem(const QString &json)
{
    qCInfo(lcBroadview) << "NoninteractiveManager::startAnswerProblem";
    qCInfo(lcBroadview).noquote() << "开始答题[NoninteractiveManager::startAnswerProblem]:" << json;

    QMap<QString, QVariant> question;
    const QByteArray bytes = json.toUtf8();
    JsonUtil::begainAnswer(&bytes, &question);
    const QString problemType = question.value(QStringLiteral("problemType")).toString();
    const QString problemId = question.value(QStringLiteral("problemId")).toString();
    QStringList options = question.value(QStringLiteral("options")).toStringList();
    QStringList correct = question.value(QStringLiteral("correct")).toStringList();

    // The stream repeats its messages: a question replayed already changes
    // nothing (no data point, no answer clock, no open question).
    if (problemType != QLatin1String(kProblemEndType) && problemId == interaction()->getLastProblemId()) {
        qCInfo(lcBroadview) << "NoninteractiveManager: the question was replayed already";
        return;
    }

    startDataPointRepointThread(DataPointReport::Answer);
    showMainWidget();
    AppProperties::respondence.set(false);
    AppProperties::PROBLEM_START.set(true);
    begainAnswer();

    interaction()->setLastProblemId(problemId);
    AppProperties::problemType.set(problemType);
    AppProperties::problemId.set(problemId);
    AppProperties::correct.set(correct);

    ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget;
    if (!window || ClassManager::getInstance()->getStudyType() != StudyThreeSplitPlayback)
        return;
    if (problemType == QLatin1String("0"))
        window->showChoiceDialog(options, correct, SingleChoice);
    else if (problemType == QLatin1String("1"))
        window->showChoiceDialog(options, correct, MultipleChoice);
    else if (problemType == QLatin1String("2"))
        window->showJudgeDialog(correct);
    else if (problemType == QLatin1String("3"))
        window->showChoiceDialogPlus(options, correct);
}

void NoninteractiveManager::endAnswerProblem()
{
    showMainWidget();
    qCInfo(lcBroadview) << "结束答题";
    if (!AppProperties::PROBLEM_START.get())
        return;
    AppProperties::PROBLEM_START.set(false);
}

void NoninteractiveManager::onSignIn(const QByteArray *bytes)
{
    const QByteArray reply = bytes ? *bytes : QByteArray();
    qCInfo(lcBroadview).noquote() << "请求签到结果:" << QString::fromUtf8(reply);
    QJsonObject object;
    if (!JsonUtil::parseObject(reply, object))
        return;
    if (object.value(QLatin1String("code")).toInt() != 0)
        return;
    const int coins = object.value(QLatin1String("data")).toInt();
    if (coins <= 0)
        return;
    QWidget *window = nullptr;
    const int studyType = ClassManager::getInstance()->getStudyType();
    if (studyType == StudyWholeBodyPlayback)
        window = m_wholeBodyScreenPlaybackWidget;
    else if (studyType == StudyThreeSplitPlayback || studyType == kStudyThreeSplitPlaybackAlt)
        window = m_threeSplitScreenPlaybackWidget;
    if (!window)
        return;
    auto *award = new GoldAwardWidget(window, GoldAwardWidget::SignIn, coins);
    award->show();
}

void NoninteractiveManager::onFinishStudyReport(QVariantMap &vm)
{
    const QString text = vm.value(QStringLiteral("msg")).toString();
    const int points = vm.value(QStringLiteral("creditPoint")).toInt();
    if (QWidget *window = playingWindow())
        CreditTipUi::showForAnimation(window, text, points);
}

void NoninteractiveManager::onLoginStatus(const QByteArray *bytes)
{
    const QByteArray reply = bytes ? *bytes : QByteArray();
    qCInfo(lcBroadview).noquote() << "查询登录状态的结果为:" << QString::fromUtf8(reply);
    QMap<QString, QVariant> status;
    if (!JsonUtil::getLoginStatus(&reply, &status))
        return;
    const QVariant value = status.value(QStringLiteral("value"));
    if (!value.isValid() || value.toInt() != 1)
        return;
    qCInfo(lcBroadview) << "被踢出了直播间";
    qCInfo(lcBroadview) << "用户在其他设备已经登录";
    // Signed in elsewhere: the open playback ends by its own close road (the
    // control lock cannot keep it), then the client's one forced sign-out (a
    // second one under way does nothing).
    Login::Instance().forceQuitLogin(QString(), [this] {
        if (ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget) {
            if (window->isVisible() || (m_openingVideo && m_openingLayout == Layout::ThreeSplit))
                window->closePlayback();
        }
        if (WholeBodyScreenPlaybackWidget *window = m_wholeBodyScreenPlaybackWidget) {
            if (window->isVisible() || (m_openingVideo && m_openingLayout == Layout::WholeBody))
                window->closePlayback();
        }
    });
}

void NoninteractiveManager::onScreenShot(int playerType, const QString &strMark)
{
    Q_UNUSED(strMark)
    takeScreenShot(playerType, nullptr);
}

void NoninteractiveManager::takeScreenShot(int playerType, QWidget *window)
{
    Q_UNUSED(window)
    m_screenShotPlayerType = playerType;
    // The facade's own windows only: the video area of the three-split one,
    // the whole-body one itself; any other type grabs nothing.
    QWidget *grabbed = nullptr;
    if (playerType == PlaybackScreenshots::kThreeSplitPlayer && m_threeSplitScreenPlaybackWidget)
        grabbed = m_threeSplitScreenPlaybackWidget->getWidgetVideo();
    else if (playerType == PlaybackScreenshots::kWholeBodyPlayer)
        grabbed = m_wholeBodyScreenPlaybackWidget;
    m_screenshots.capture(playerType, grabbed);
}

void NoninteractiveManager::screenCB(int result, const char *path)
{
    if (result != 0 || !path || !*path) {
        Toast::showToast(kToastKind, QStringLiteral("标记失败"));
        return;
    }
    m_screenshots.upload(m_screenShotPlayerType, QString::fromLocal8Bit(path));
}

void NoninteractiveManager::onUploadFile(const QByteArray *bytes, int playType)
{
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    PlaybackScreenshots::Lesson lesson;
    lesson.productId = classInfo.productId;
    lesson.subjectId = classInfo.subjectId;
    lesson.lessonId = classInfo.lessonId;
    // The mark goes on the slider of the window that took the picture, placed on the screen's width.
    m_screenshots.uploaded(bytes, playType, lesson, ClassroomScreen::geometry().width(),
                           [this, playType](const QString &text, int x) {
                               if (playType == PlaybackScreenshots::kWholeBodyPlayer && m_wholeBodyScreenPlaybackWidget)
                                   m_wholeBodyScreenPlaybackWidget->addMark(text, x, MarkStudent, QString());
                               else if (playType == PlaybackScreenshots::kThreeSplitPlayer
                                        && m_threeSplitScreenPlaybackWidget)
                                   m_threeSplitScreenPlaybackWidget->addMark(text, x, MarkStudent, QString());
                           });
}
