// The controller's server replies and the classroom pop-ups and questions they
// and the chat page ask for: the kit's ClassReplies and QuestionController
// over the class's window, as the client's driver runs them.
#include "controller.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrionlogging.h"
#include "classmanager.h"
#include "classreplies.h"
#include "classroomwindow.h"
#include "questioncontroller.h"

void Controller::onSignIn(const QByteArray *reply)
{
    if (ready("onSignIn"))
        m_replies->onSignIn(reply);
}

void Controller::onMicrophoneEnd(const QByteArray *reply)
{
    if (ready("onMicrophoneEnd"))
        m_replies->onMicrophoneEnd(reply);
}

void Controller::onDrawRedPacket(const QByteArray *reply)
{
    if (ready("onDrawRedPacket"))
        m_replies->onDrawRedEnvelope(reply);
}

void Controller::onCanAssessment(const QByteArray *reply)
{
    if (ready("onCanAssessment"))
        m_replies->onCanAssessment(reply);
}

void Controller::onCurriculumAssessment(const QByteArray *reply)
{
    if (ready("onCurriculumAssessment"))
        m_replies->onCurriculumAssessment(reply);
}

// ---- pop-ups on the class's window ----

void Controller::showRedPacketWidget(int seconds, QString text)
{
    Q_UNUSED(text)
    if (!ready("showRedPacketWidget"))
        return;
    showMainWidget();
    // The class's window shows its envelope only while it shows itself.
    if (ClassroomWindow *window = classroomWindow())
        window->showRedEnvelope(seconds);
}

void Controller::hideRedPacketWidget()
{
    // The envelope lives in the class's window and closes itself.
    qCDebug(lcAtrion) << "Controller::hideRedPacketWidget";
}

void Controller::showRedPacketRainWidget(int seconds)
{
    if (!ready("showRedPacketRainWidget"))
        return;
    showMainWidget();
    if (ClassroomWindow *window = classroomWindow())
        window->showRedEnvelopeRain(seconds);
}

void Controller::showPraiseWidget()
{
    if (!ready("showPraiseWidget"))
        return;
    showMainWidget();
    if (ClassroomWindow *window = classroomWindow())
        window->showPraise();
}

// ---- questions ----

void Controller::begainAnswer()
{
    if (ready("begainAnswer"))
        m_questions->begainAnswer();
}

int Controller::endAnswer()
{
    return ready("endAnswer") ? m_questions->endAnswer() : 0;
}

void Controller::banned()
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->banned();
}

void Controller::removeBanned()
{
    if (m_threeSplitScreenWidget)
        m_threeSplitScreenWidget->removeBanned();
}

void Controller::startAnswerProblem(const QString &json)
{
    if (!ready("startAnswerProblem"))
        return;
    traceHandler("startAnswerProblem");
    m_questions->startAnswerProblem(json);
}

void Controller::endAnswerProblem()
{
    if (!ready("endAnswerProblem"))
        return;
    traceHandler("endAnswerProblem");
    m_questions->endAnswerProblem();
}

void Controller::showQuestionElsewhere(const QString &problemType, QStringList &options, QStringList &correct)
{
    // A recorded three-split lesson shows the question over its own window.
    atrion::ThreeSplitScreenPlaybackWidget *window = m_threeSplitScreenPlaybackWidget;
    if (!window || m_classManager->getStudyType() != StudyThreeSplitPlayback)
        return;
    if (problemType == QLatin1String("0") || problemType == QLatin1String("1"))
        window->showChoiceDialog(options, correct, problemType == QLatin1String("0") ? SingleChoice : MultipleChoice);
    else if (problemType == QLatin1String("2"))
        window->showJudgeDialog(correct);
    else if (problemType == QLatin1String("3"))
        window->showChoiceDialogPlus(options, correct);
}
