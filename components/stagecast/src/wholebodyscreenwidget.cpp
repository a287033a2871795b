// The client's whole-body window: its toolbar, the hang-up and the roads out
// of the class.
#include "wholebodyscreenwidget.h"

#include "appdatamanager.h"
#include "classmanager.h"
#include "classroomintents.h"
#include "configuremanager.h"
#include "hangupwidget.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "messageboxdiallog.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "stagecastlogging.h"
#include "studentprofile.h"
#include "toast.h"
#include "watermarktip.h"
#include "wholebodytoolbarwidget.h"

namespace {

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

WholeBodyLiveClassroom::Parts clientParts()
{
    WholeBodyLiveClassroom::Parts parts;
    parts.makeToolBar = [](QWidget *window) -> WholeBodyLiveBarBase * { return new WholeBodyToolbarWidget(window); };
    parts.barsFollowPointer = true;
    return parts;
}

} // namespace

WholeBodyScreenWidget::WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl)
    : WholeBodyLiveClassroom(parent, chatUrl, ClassProgram::client(), clientParts())
{
    connect(m_hangUpWidget, &HangUpWidget::hangUp, this, &WholeBodyScreenWidget::onHangUp);
}

WholeBodyScreenWidget::~WholeBodyScreenWidget() = default;

WholeBodyToolbarWidget *WholeBodyScreenWidget::toolbar() const
{
    return static_cast<WholeBodyToolbarWidget *>(m_toolbarWidget);
}

void WholeBodyScreenWidget::hideWholeBodyScreenWidget()
{
    WaterMarkTip::hideWaterMark();
    hide();
    hideWidgets();
    loadChatUrl(QStringLiteral("about:blank"));
}

// --- leaving --------------------------------------------------------------

void WholeBodyScreenWidget::withdrawLinkMic(int status)
{
    RtcManager *rtc = RtcManager::getInstance();
    if (status == VideoInteractiveHandUp) {
        interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
        rtc->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::current()));
    } else if (status == VideoInteractiveOnMic) {
        interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
        rtc->hangUp();
    }
}

void WholeBodyScreenWidget::onHangUp()
{
    MessageBoxDiallog box(nullptr, QStringLiteral("确定要挂断吗？"));
    box.setStage(ConfigureManager::Instance().getStage());
    if (box.exec() != 1)
        return;
    InteractionManager *manager = interaction();
    manager->setInitiativeHangup(true);
    RtcManager::getInstance()->hangUp();
    manager->setVideoInteractiveStatus(VideoInteractiveNone);
    manager->setInitiativeHangup(true);
    if (ClassManager::getInstance()->getLiveMode() == LiveModeWholeBody && m_interactionWidget)
        m_interactionWidget->removeWidget(QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    m_hangUpWidget->hide();
    Toast::showToast(20, QStringLiteral("您已挂断连麦"));
}

void WholeBodyScreenWidget::leaveLive()
{
    hideWidgets();
    m_interactionWidget->clear();
    emit m_intents->leaving();
    withdrawLinkMic(interaction()->getVideoInteractiveStatus());
    RtcManager::getInstance()->leaveRoom();
    emit sigLeaveLive();
}

void WholeBodyScreenWidget::onClose()
{
    const int status = interaction()->getVideoInteractiveStatus();
    // A refusal changes nothing: the class and its watermark stay.
    if (!closeConfirmed(VideoInteractiveStatus(status)))
        return;
    WaterMarkTip::hideWaterMark();
    hideWidgets();
    m_interactionWidget->clear();
    // The class's close posts the leave request; one is enough.
    emit m_intents->leaving();
    qCDebug(lcStagecast) << "void InteractionLiveManager::hideTwoSplitWidget()";
    qCDebug(lcStagecast) << "影藏全身屏";
    hide();
    hideWidgets();
    withdrawLinkMic(status);
    RtcManager::getInstance()->leaveRoom();
    stopDanmu();
    m_toolbarWidget->closeEmojiAndColorFontDialog();
}
