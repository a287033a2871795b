// In-class questions: the teacher's question opens the card of its type on
// the class's window, and the teacher's end posts the empty answer of a
// question the student left open.
#include "interactionlivemanager.h"

#include "appproperties.h"
#include "classroomwindow.h"
#include "httputil.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"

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

void InteractionLiveManager::begainAnswer()
{
    m_answerTime.restart();
    // The cards post the time on the clock they read: the real-time wrapper's.
    if (InteractionManager *interaction = m_rtcManager->getInteractionManager())
        interaction->begainAnswer();
}

int InteractionLiveManager::endAnswer() const
{
    return m_answerTime.isValid() ? static_cast<int>(m_answerTime.elapsed() / 1000) : 0;
}

QByteArray InteractionLiveManager::emptyAnswerBody()
{
    const QJsonObject answer{
        {QStringLiteral("answerScene"), AppProperties::answerScene.get()},
        {QStringLiteral("duration"), AppProperties::duration.get()},
        {QStringLiteral("problemId"), AppProperties::problemId.get()},
        {QStringLiteral("select"), QLatin1String(kNothingSelected)},
    };
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void InteractionLiveManager::startAnswerProblem(const QString &problemJson)
{
    traceHandler("startAnswerProblem");
    startDataPointRepointThread(DataPointReport::Answer);
    showMainWidget();
    qCInfo(lcStagecast) << "开始答题:" << problemJson;
    m_currentProblem = problemJson;
    AppProperties::respondence.set(false);
    AppProperties::PROBLEM_START.set(true);
    // An untouched question's empty answer must not carry the time of the last one.
    AppProperties::duration.set(0);
    begainAnswer();
    banned();

    QMap<QString, QVariant> problem;
    const QByteArray bytes = problemJson.toUtf8();
    RtcManager::getInstance()->readQuestion(bytes, &problem);
    const QString type = problem.value(QStringLiteral("problemType")).toString();
    QStringList options = problem.value(QStringLiteral("options")).toStringList();
    QStringList correct = problem.value(QStringLiteral("correct")).toStringList();
    AppProperties::problemType.set(type);
    AppProperties::problemId.set(problem.value(QStringLiteral("problemId")).toString());
    AppProperties::correct.set(correct);
    emit sigAnswerProblemStarted(problemJson);

    ClassroomWindow *window = getClassroomWindow();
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

void InteractionLiveManager::endAnswerProblem()
{
    traceHandler("endAnswerProblem");
    qCInfo(lcStagecast) << "老师已经终止答题";
    showMainWidget();
    removeBanned();
    m_currentProblem.clear();
    emit sigAnswerProblemEnded();
    // Closed already: answered by the student, or ended before.
    if (!AppProperties::PROBLEM_START.get())
        return;
    // Closed, and its empty answer taken, before anything that could wait.
    AppProperties::PROBLEM_START.set(false);
    const QByteArray body = emptyAnswerBody();

    if (ClassroomWindow *window = getClassroomWindow())
        window->showStopAnswer();
    // The reply says nothing the student needs; a failed post is not repeated.
    HttpUtil::getInstance()->answer(AppProperties::answerUrl.get(), body);
}
