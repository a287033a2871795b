/*
 * Gives the classroom layouts a common way to show and hide their popups. Each request leaves a
 * trace of the popup operation's name and is passed to the popups object, which does the actual
 * showing. The two red envelope requests are refused while the classroom widget is not visible.
 */
#include "classroomwindow.h"

#include "classroompopups.h"

#include <QWidget>

ClassroomWindow::~ClassroomWindow() = default;

QString ClassroomWindow::ownLinkKey(const QString &studentKey, const QString &streamKey) const
{
    // This default keys the student's own link cell by the student alone; the stream key is
    // accepted only for the sake of overrides that use it.
    Q_UNUSED(streamKey)
    return studentKey;
}

void ClassroomWindow::traceOperation(const char *operation) const
{
    // The trace callback is optional, and without it the popups work just the same.
    if (m_trace)
        m_trace(QLatin1String(operation));
}

void ClassroomWindow::showInvitation(SpeakMode mode, int videoType, int seconds)
{
    traceOperation("showInteractiveInvitedDialog");
    popups()->showInteractiveInvitedDialog(mode, videoType, seconds);
}

void ClassroomWindow::hideInvitation()
{
    traceOperation("hideInteractiveInvitedDialog");
    popups()->hideInteractiveInvitedDialog();
}

void ClassroomWindow::showHandUpPopup(bool shown)
{
    traceOperation(shown ? "showCancleHandsUpWidget" : "hideCancleHandsUpWidget");
    if (shown)
        popups()->showCancleHandsUpWidget();
    else
        popups()->hideCancleHandsUpWidget();
}

void ClassroomWindow::showHangUpPopup(bool shown)
{
    traceOperation(shown ? "showHangupWidget" : "hideHangupWidget");
    if (shown)
        popups()->showHangupWidget();
    else
        popups()->hideHangupWidget();
}

void ClassroomWindow::showChoiceCard(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    traceOperation("showChoiceDialog");
    popups()->showChoiceDialog(options, answers, mode);
}

void ClassroomWindow::showChoicePlusCard(QStringList &options, QStringList &answers)
{
    traceOperation("showChoiceDialogPlus");
    popups()->showChoiceDialogPlus(options, answers);
}

void ClassroomWindow::showJudgeCard(QStringList &answers)
{
    traceOperation("showJudgeDialog");
    popups()->showJudgeDialog(answers);
}

void ClassroomWindow::showStopAnswer()
{
    traceOperation("showStopAnswerDialog");
    popups()->showStopAnswerDialog();
}

void ClassroomWindow::showPraise()
{
    traceOperation("showPraiseWidget");
    popups()->showPraiseWidget();
}

bool ClassroomWindow::showRedEnvelope(int seconds)
{
    // A hidden classroom shows nothing and leaves no trace; the false result tells the caller that
    // the envelope did not appear.
    if (!classroomWidget()->isVisible())
        return false;
    popups()->showRedEnvelopeWidget(seconds);
    traceOperation("showRedEnvelopeWidget");
    return true;
}

void ClassroomWindow::showRedEnvelopeRain(int seconds)
{
    // Unlike the single envelope, a refused rain is dropped without telling the caller.
    if (!classroomWidget()->isVisible())
        return;
    traceOperation(rainOperation());
    popups()->showRedEnvelopeRainWidget(seconds);
}
