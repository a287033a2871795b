// The in-class question entries; the kit's QuestionController runs them and
// keeps the question timer.
#include "interactionlivemanager.h"

#include "questioncontroller.h"

// Unlike the two problem entries below, the answer pair leaves no trace line.
void InteractionLiveManager::begainAnswer()
{
    m_questions->begainAnswer();
}

int InteractionLiveManager::endAnswer() const
{
    return m_questions->endAnswer();
}

// Built by the QuestionController class without m_questions, so the body cannot depend on the
// question under way.
QByteArray InteractionLiveManager::emptyAnswerBody()
{
    return QuestionController::emptyAnswerBody();
}

QString InteractionLiveManager::currentProblem() const
{
    return m_questions->currentProblem();
}

// The problem is handed on as the JSON text it arrived as; nothing is parsed or checked at this
// level.
void InteractionLiveManager::startAnswerProblem(const QString &problemJson)
{
    traceHandler("startAnswerProblem");
    m_questions->startAnswerProblem(problemJson);
}

void InteractionLiveManager::endAnswerProblem()
{
    traceHandler("endAnswerProblem");
    m_questions->endAnswerProblem();
}
