// The whole-body window's pop-ups, spare link-mic cells and the roads out of the class.
#include "wholebodyscreenwidget.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classroompopups.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "httputil.h"
#include "classroomintents.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "jsonutil.h"
#include "messageboxdiallog.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "stagecastlogging.h"
#include "studentprofile.h"
#include "toast.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"
#include "watermarktip.h"
#include "wholebodytoolbarwidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

namespace {


// Hands the whole-body window's pop-ups to m_popups, reaches the spare link-mic cells by user id,
// and takes the student off the mic or out of the class. A cell is found by comparing its
// objectName with the unified id. User data comes in two steps: setUserInfo writes the name and
// asks for the avatar, and setPhoto stores the picture bytes and gives the cell the file. Both
// ways out of the class withdraw a pending hand or an open link before they leave the room.
InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}


} // namespace

// --- pop-ups: the kit's one copy, with the whole-body options ---------------

void WholeBodyScreenWidget::hideDialogs()
{
    m_popups->hideDialogs();
}

void WholeBodyScreenWidget::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    m_popups->showChoiceDialog(options, answers, mode);
}

void WholeBodyScreenWidget::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    m_popups->showChoiceDialogPlus(options, answers);
}

void WholeBodyScreenWidget::showJudgeDialog(QStringList &answers)
{
    m_popups->showJudgeDialog(answers);
}

void WholeBodyScreenWidget::showCorrectDialog()
{
    m_popups->showCorrectDialog();
}

void WholeBodyScreenWidget::showMistakeDialog()
{
    m_popups->showMistakeDialog();
}

void WholeBodyScreenWidget::showStopAnswerDialog()
{
    m_popups->showStopAnswerDialog();
}

void WholeBodyScreenWidget::showPraiseWidget()
{
    m_popups->showPraiseWidget();
}

void WholeBodyScreenWidget::showRedEnvelopeWidget(int seconds)
{
    m_popups->showRedEnvelopeWidget(seconds);
}

void WholeBodyScreenWidget::showRedEnvelopeRainWidget(int seconds)
{
    m_popups->showRedEnvelopeRainWidget(seconds);
}

void WholeBodyScreenWidget::showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds)
{
    m_popups->showInteractiveInvitedDialog(mode, mediaType, seconds);
}

void WholeBodyScreenWidget::hideInteractiveInvitedDialog()
{
    m_popups->hideInteractiveInvitedDialog();
}

void WholeBodyScreenWidget::showCancleHandsUpWidget()
{
    m_popups->showCancleHandsUpWidget();
}

void WholeBodyScreenWidget::hideCancleHandsUpWidget()
{
    m_popups->hideCancleHandsUpWidget();
}

void WholeBodyScreenWidget::showHangupWidget()
{
    m_popups->showHangupWidget();
}

void WholeBodyScreenWidget::hideHangupWidget()
{
    m_popups->hideHangupWidget();
}

// --- spare link-mic cells -------------------------------------------------

void WholeBodyScreenWidget::setVideoWidgetUpdateEnable(const QString &unifiedId, bool enable)
{
    qCDebug(lcStagecast) << "所有视频的unifiedId：";
    // The loop has no early exit, so every cell with this name gets the setting; an unknown id
    // changes nothing.
    for (QWidget *cell : m_linkVideoWidgets) {
        if (cell->objectName() != unifiedId)
            continue;
        qCDebug(lcStagecast) << "setVideoWidgetUpdateEnable";
        qCDebug(lcStagecast) << "unifiedId:" << unifiedId << "\t" << "enable:" << enable;
        cell->setUpdatesEnabled(enable);
    }
}

void WholeBodyScreenWidget::setMute(QString &unifiedId, bool mute)
{
    for (QWidget *cell : m_linkVideoWidgets) {
        // The cast is unchecked: a matching entry of m_linkVideoWidgets has to be a
        // VideoLinkWheatWidget, or the call is undefined.
        if (cell->objectName() == unifiedId)
            static_cast<VideoLinkWheatWidget *>(cell)->setMute(mute);
    }
}

WId WholeBodyScreenWidget::getCurrentWId(const QString &unifiedId) const
{
    // The first match wins. Asking for winId creates a native window if the cell has none yet, and
    // 0 tells the caller that no cell carries the id.
    for (QWidget *cell : m_linkVideoWidgets) {
        if (cell->objectName() == unifiedId)
            return cell->winId();
    }
    return 0;
}

void WholeBodyScreenWidget::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    if (!reply)
        return;
    qCDebug(lcStagecast).noquote() << "收到用户信息：" << QString::fromUtf8(*reply);
    for (QWidget *cell : m_linkVideoWidgets) {
        if (cell->objectName() != unifiedId)
            continue;
        // Parsed only once a cell has matched, so a reply for a user without a cell starts no
        // download. A missing key gives an empty text, since value() then returns an invalid
        // QVariant.
        QMap<QString, QVariant> info;
        JsonUtil::getUserInfo(*reply, &info);
        if (UsernameWidget *name = static_cast<VideoLinkWheatWidget *>(cell)->getUserNameWidget())
            name->setUsername(info.value(QStringLiteral("name")).toString());
        // The id travels with the avatar address; it is the same key by which setPhoto finds the
        // cell.
        HttpUtil::getInstance()->downloadHeadPhoto(unifiedId, info.value(QStringLiteral("avatar")).toString());
        return;
    }
}

void WholeBodyScreenWidget::setPhoto(QString &unifiedId, QByteArray *picture)
{
    if (!picture)
        return;
    qCDebug(lcStagecast) << "收到下载头像数据：" << picture->size() << "bytes";
    for (QWidget *cell : m_linkVideoWidgets) {
        if (cell->objectName() != unifiedId)
            continue;
        // QFile does not create folders, so the path has to exist before the open below; mkpath
        // also succeeds when it already does.
        QDir().mkpath(InteractionWidget::photoFolder());
        // The id is the far side's text: it names no file outside the folder.
        const QString file = InteractionWidget::photoFile(cell->property("unifiedId").toString());
        // A link planted under our name must not redirect the write.
        if (QFileInfo(file).isSymLink())
            QFile::remove(file);
        QFile out(file);
        // An empty path is ruled out before the open is tried. Truncate matters when a picture
        // shrinks: 3000 bytes written over 5000 would otherwise keep 2000 old ones at the end.
        if (file.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCDebug(lcStagecast) << "打开文件失败";
        } else {
            out.write(*picture);
            // Closing flushes the buffered bytes, so the file is written out before the cell is
            // given its name.
            out.close();
        }
        static_cast<VideoLinkWheatWidget *>(cell)->setHeadPhoto(file);
    }
}

// --- leaving --------------------------------------------------------------

void WholeBodyScreenWidget::withdrawLinkMic(int status)
{
    // Acts on the status passed in, not on the current one; anything but a raised hand or an open
    // mic does nothing. The record is reset before the engine call, so code run by that call
    // already reads VideoInteractiveNone.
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
    // Only the result 1 goes on; closing the box in another way leaves the link as it is.
    if (box.exec() != 1)
        return;
    InteractionManager *manager = interaction();
    // Set before hangUp so that handlers run by it find the flag, and set again below so that it
    // is true whatever those calls did to it.
    manager->setInitiativeHangup(true);
    RtcManager::getInstance()->hangUp();
    manager->setVideoInteractiveStatus(VideoInteractiveNone);
    manager->setInitiativeHangup(true);
    // The student's own cell is keyed by tmId as decimal text. The panel may not exist yet, hence
    // the pointer check.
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
    // The status is read here, after the panel is cleared and leaving was emitted, and the link is
    // withdrawn while the room is still joined.
    withdrawLinkMic(interaction()->getVideoInteractiveStatus());
    RtcManager::getInstance()->leaveRoom();
    emit sigLeaveLive();
}

void WholeBodyScreenWidget::onClose()
{
    // Read once: this value picks the question and is handed to withdrawLinkMic further down.
    const int status = interaction()->getVideoInteractiveStatus();
    if (status == VideoInteractiveHandUp || status == VideoInteractiveOnMic) {
        MessageBoxDiallog box(this, status == VideoInteractiveHandUp ? QStringLiteral("举手中，确定要退出吗？")
                                                                     : QStringLiteral("连麦中，确定要退出吗？"));
        box.setStage(ConfigureManager::Instance().getStage());
        const QRect desktop = QApplication::desktop()->geometry();
        // Centres the box: on a desktop 1920 wide, a box 400 wide starts at 760.
        box.move(int((desktop.width() - box.width()) * 0.5), int((desktop.height() - box.height()) * 0.5));
        // A refusal changes nothing: the class and its watermark stay.
        if (box.exec() != 1)
            return;
    }
    WaterMarkTip::hideWaterMark();
    hideWidgets();
    m_interactionWidget->clear();
    // The class's close posts the leave request; one is enough.
    emit m_intents->leaving();
    qCDebug(lcStagecast) << "void InteractionLiveManager::hideTwoSplitWidget()";
    qCDebug(lcStagecast) << "影藏全身屏";
    hide();
    hideWidgets();
    // Comes before leaveRoom, so that the cancel or hang-up is sent from inside the room.
    withdrawLinkMic(status);
    RtcManager::getInstance()->leaveRoom();
    stopDanmu();
    m_toolbarWidget->closeEmojiAndColorFontDialog();
}
