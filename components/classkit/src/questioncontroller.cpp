// In-class questions as the driver's handlers of them run them.
#include "questioncontroller.h"

#include "appproperties.h"
#include "classkitlogging.h"
#include "classkittrace.h"
#include "classroomhost.h"
#include "classroomwindow.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "rtcmanager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The question types as the teacher's side names them.
const char kSingleChoice[] = "0";
const char kMultipleChoice[] = "1";
const char kTrueFalse[] = "2";
const char kChoiceWithButtons[] = "3";
const char kYesNo[] = "4";
// "select" of an answer with nothing chosen.
const char kNothingSelected[] = "0";

} // namespace

QuestionController::QuestionController(ClassroomHost *host, RtcManager *rtc, QObject *parent)
    : QObject(parent), m_host(host), m_rtc(rtc)
{
}

QuestionController::~QuestionController() = default;

void QuestionController::begainAnswer()
{
    m_answerTime.restart();
    // The cards post the time on the clock they read: the link-mic state's.
    if (InteractionManager *interaction = m_host->linkMicState())
        interaction->begainAnswer();
}

int QuestionController::endAnswer() const
{
    return m_answerTime.isValid() ? static_cast<int>(m_answerTime.elapsed() / 1000) : 0;
}

QByteArray QuestionController::emptyAnswerBody()
{
    const QJsonObject answer{
        {QStringLiteral("answerScene"), AppProperties::answerScene.get()},
        {QStringLiteral("duration"), AppProperties::duration.get()},
        {QStringLiteral("problemId"), AppProperties::problemId.get()},
        {QStringLiteral("select"), QLatin1String(kNothingSelected)},
    };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void QuestionController::startAnswerProblem(const QString &problemJson)
{
    CLASSKIT_REACHED();
    // Read first: a repeat is known before anything happens.
    QMap<QString, QVariant> problem;
    m_rtc->readQuestion(problemJson.toUtf8(), &problem);
    const QString problemId = problem.value(QStringLiteral("problemId")).toString();
    if (m_host->program().ignoresRepeatedQuestion() && !problemId.isEmpty() && problemId == m_lastProblemId) {
        qCDebug(lcClasskit) << "重复的题目，不再处理:" << problemId;
        return;
    }
    m_lastProblemId = problemId;

    m_host->reportAction(ClassroomHost::ClassAction::Answer);
    m_host->showMainWidget();
    qCInfo(lcClasskit) << "开始答题:" << problemJson;
    m_currentProblem = problemJson;
    AppProperties::respondence.set(false);
    AppProperties::PROBLEM_START.set(true);
    // An untouched question's empty answer must not carry the time of the last one.
    AppProperties::duration.set(0);
    begainAnswer();
    m_host->banChat(true);

    const QString type = problem.value(QStringLiteral("problemType")).toString();
    QStringList options = problem.value(QStringLiteral("options")).toStringList();
    QStringList correct = problem.value(QStringLiteral("correct")).toStringList();
    AppProperties::problemType.set(type);
    AppProperties::problemId.set(problem.value(QStringLiteral("problemId")).toString());
    AppProperties::correct.set(correct);
    emit problemStarted(problemJson);

    // Where the program shows questions outside the class's window too; each
    // card waits in a loop of its own.
    m_host->showQuestionElsewhere(type, options, correct);
    ClassroomWindow *window = m_host->classroomWindow();
    if (!window)
        return;
    if (type == QLatin1String(kSingleChoice) || type == QLatin1String(kMultipleChoice))
        window->showChoiceCard(options, correct, type == QLatin1String(kSingleChoice) ? SingleChoice : MultipleChoice);
    else if (type == QLatin1String(kTrueFalse))
        window->showJudgeCard(correct);
    else if (type == QLatin1String(kChoiceWithButtons))
        window->showChoicePlusCard(options, correct);
    else if (type == QLatin1String(kYesNo))
        window->showYesNoCard(correct);
}

void QuestionController::endAnswerProblem()
{
    CLASSKIT_REACHED();
    qCInfo(lcClasskit) << "老师已经终止答题";
    m_host->showMainWidget();
    m_host->banChat(false);
    m_currentProblem.clear();
    emit problemEnded();
    // Closed already: answered by the student, or ended before.
    if (!AppProperties::PROBLEM_START.get())
        return;
    // Closed, and its empty answer taken, before anything that could wait.
    AppProperties::PROBLEM_START.set(false);
    const QByteArray body = emptyAnswerBody();

    if (ClassroomWindow *window = m_host->classroomWindow())
        window->showStopAnswer();
    // The reply says nothing the student needs; a failed post is not repeated.
    HttpUtil::getInstance()->answer(AppProperties::answerUrl.get(), body);
}
