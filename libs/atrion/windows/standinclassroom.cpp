#include "atrion/standinclassroom.h"

#include "classroomintents.h"
#include "rtcmanager.h"

#include <QStringList>
#include <QWidget>

namespace atrion {

StandInClassroom::StandInClassroom() : m_intents(std::make_unique<ClassroomIntents>()) {}

StandInClassroom::~StandInClassroom() = default;

quintptr StandInClassroom::addOwnCell(const QString &key)
{
    record(QStringLiteral("addOwnCell %1").arg(key));
    return 0;
}

void StandInClassroom::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    Q_UNUSED(avatar)
    record(QStringLiteral("addOtherCell %1 %2").arg(uid, name));
}

void StandInClassroom::removeCell(const QString &uid)
{
    record(QStringLiteral("removeCell %1").arg(uid));
}

void StandInClassroom::removeAllCells()
{
    record(QStringLiteral("removeAllCells"));
}

QWidget *StandInClassroom::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(uid)
    Q_UNUSED(gameCellWhileGaming)
    return nullptr;
}

quintptr StandInClassroom::panelCellWindow(const QString &uid) const
{
    Q_UNUSED(uid)
    return 0;
}

void StandInClassroom::showInvitation(SpeakMode mode, int videoType, int seconds)
{
    record(QStringLiteral("showInteractiveInvitedDialog %1 %2 %3").arg(mode).arg(videoType).arg(seconds));
}

void StandInClassroom::hideInvitation()
{
    record(QStringLiteral("hideInteractiveInvitedDialog"));
}

void StandInClassroom::showHandUpPopup(bool shown)
{
    record(shown ? QStringLiteral("showCancleHandsUpWidget") : QStringLiteral("hideCancleHandsUpWidget"));
}

void StandInClassroom::showHangUpPopup(bool shown)
{
    record(shown ? QStringLiteral("showHangupWidget") : QStringLiteral("hideHangupWidget"));
}

quintptr StandInClassroom::openOwnLink(SpeakMode mode, const QString &key)
{
    record(QStringLiteral("openOwnLink %1 %2").arg(mode).arg(key));
    return 0;
}

void StandInClassroom::showChoiceCard(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    record(QStringLiteral("showChoiceDialog %1 %2 %3").arg(options.join(QLatin1Char(',')), answers.join(QLatin1Char(','))).arg(int(mode)));
}

void StandInClassroom::showChoicePlusCard(QStringList &options, QStringList &answers)
{
    record(QStringLiteral("showChoiceDialogPlus %1 %2").arg(options.join(QLatin1Char(',')), answers.join(QLatin1Char(','))));
}

void StandInClassroom::showJudgeCard(QStringList &answers)
{
    record(QStringLiteral("showJudgeDialog %1").arg(answers.join(QLatin1Char(','))));
}

void StandInClassroom::showStopAnswer()
{
    record(QStringLiteral("showStopAnswerDialog"));
}

void StandInClassroom::showPraise()
{
    record(QStringLiteral("showPraiseWidget"));
}

bool StandInClassroom::showRedEnvelope(int seconds)
{
    // Envelopes only while the class shows.
    if (!classroomWidget()->isVisible())
        return false;
    record(QStringLiteral("showRedEnvelopeWidget %1").arg(seconds));
    return true;
}

void StandInClassroom::showRedEnvelopeRain(int seconds)
{
    if (!classroomWidget()->isVisible())
        return;
    record(QStringLiteral("showRedEnvelopeRainWidget %1").arg(seconds));
}

void StandInClassroom::showNetworkQuality(int tx, int rx, bool poor)
{
    record(QStringLiteral("setNetworkQuality %1 %2 %3").arg(tx).arg(rx).arg(poor));
}

void StandInClassroom::showCpuOccupy(int percent)
{
    record(QStringLiteral("setCpuOccupy %1").arg(percent));
}

void StandInClassroom::paintVideoAreas()
{
    record(QStringLiteral("paintVideoAreas"));
    for (QWidget *area : {teacherVideoArea(), coursewareVideoArea()}) {
        if (area)
            area->setUpdatesEnabled(true);
    }
}

void StandInClassroom::leaveLive()
{
    record(QStringLiteral("leaveLive"));
    // The class closes first (the leave request goes out), then the room is left.
    emit m_intents->leaving();
    RtcManager::getInstance()->leaveRoom();
}

} // namespace atrion
