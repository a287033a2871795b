// The whole-body window's pop-ups, spare link-mic cells and the roads out of the class.
#include "wholebodyscreenwidget.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classroomscreen.h"
#include "canclehandsupwidget.h"
#include "choicequestiondialog.h"
#include "choicequestiondialogplus.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "correctdialog.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "interactiveinviteddialog.h"
#include "jsonutil.h"
#include "judgedialog.h"
#include "messageboxdiallog.h"
#include "mistakedialog.h"
#include "praisedialog.h"
#include "questioncards.h"
#include "redenveloperainwidget.h"
#include "redenvelopewidget.h"
#include "rtcmanager.h"
#include "signalcommand.h"
#include "stagecastlogging.h"
#include "stopanswerdialog.h"
#include "studentprofile.h"
#include "studymanager.h"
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


InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}


} // namespace

// --- pop-ups ------------------------------------------------------------

void WholeBodyScreenWidget::placeQuestion(QWidget *dialog) const
{
    dialog->move(QuestionCards::position(ClassroomScreen::geometry(), dialog->size()));
}

void WholeBodyScreenWidget::placeBottomRight(QWidget *widget) const
{
    const QRect screen = ClassroomScreen::geometry();
    widget->move(screen.width() - widget->width() - 20, screen.height() - widget->height() - 90);
}

void WholeBodyScreenWidget::hideDialogs()
{
    if (m_choiceQuestionDialog)
        m_choiceQuestionDialog->hide();
    if (m_choiceQuestionDialogPlus)
        m_choiceQuestionDialogPlus->hide();
    if (m_judgeDialog)
        m_judgeDialog->hide();
}

// No gold award in this window: a right answer shows the correct pop-up only
// when it earned no coins.
void WholeBodyScreenWidget::answerOutcome(int result, const QString &answerText)
{
    if (result == 1) {
        if (StudyManager::getInstance()->getAcquireCoin() < 1)
            m_correctDialog->show();
        return;
    }
    if (!AppProperties::respondence.get())
        return;
    if (!answerText.isNull())
        m_mistakeDialog->setAnswer(answerText);
    m_mistakeDialog->show();
}

void WholeBodyScreenWidget::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceQuestionDialog);
    if (!m_choiceQuestionDialog)
        m_choiceQuestionDialog = new ChoiceQuestionDialog(this);
    ChoiceQuestionDialog *card = m_choiceQuestionDialog;
    card->setProperty("result", answers);
    card->setStage(ConfigureManager::Instance().getStage());
    card->setOptionCount(options.size());
    card->setOptions(options);
    card->setChoiceMode(mode);
    placeQuestion(card);
    const int result = QuestionCards::run(card);
    answerOutcome(result, answers.join(QString()));
}

void WholeBodyScreenWidget::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceQuestionDialogPlus);
    if (!m_choiceQuestionDialogPlus)
        m_choiceQuestionDialogPlus = new ChoiceQuestionDialogPlus(this, options.size(), options);
    const QPointer<ChoiceQuestionDialogPlus> card = m_choiceQuestionDialogPlus;
    card->setProperty("result", answers);
    placeQuestion(card);
    const int result = QuestionCards::run(card);
    answerOutcome(result, answers.join(QString()));
    // One card per question; a card that a later question took over stays.
    if (card && m_choiceQuestionDialogPlus == card) {
        delete card.data();
        m_choiceQuestionDialogPlus = nullptr;
    }
}

void WholeBodyScreenWidget::showJudgeDialog(QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_judgeDialog);
    if (!m_judgeDialog)
        m_judgeDialog = new JudgeDialog(this);
    JudgeDialog *card = m_judgeDialog;
    card->setProperty("result", answers);
    placeQuestion(card);
    const int result = QuestionCards::run(card);
    // Null for another answer: the mistake dialog keeps its previous one.
    answerOutcome(result, QuestionCards::judgeWord(answers.value(0)));
}

void WholeBodyScreenWidget::showCorrectDialog()
{
    m_correctDialog->show();
}

void WholeBodyScreenWidget::showMistakeDialog()
{
    m_mistakeDialog->show();
}

void WholeBodyScreenWidget::showStopAnswerDialog()
{
    // A dialog still waiting in exec() returns from it when deleted.
    delete m_choiceQuestionDialog.data();
    m_choiceQuestionDialog = nullptr;
    delete m_choiceQuestionDialogPlus.data();
    m_choiceQuestionDialogPlus = nullptr;
    delete m_judgeDialog.data();
    m_judgeDialog = nullptr;
    if (!AppProperties::respondence.get())
        m_stopAnswerDialog->show();
}

void WholeBodyScreenWidget::showPraiseWidget()
{
    m_praiseDialog->show();
}

// Both are freed when they close.
void WholeBodyScreenWidget::showRedEnvelopeWidget(int seconds)
{
    if (!isVisible())
        return;
    auto *envelope = new RedEnvelopeWidget(this, seconds, QString());
    envelope->setAttribute(Qt::WA_DeleteOnClose);
    envelope->show();
}

void WholeBodyScreenWidget::showRedEnvelopeRainWidget(int seconds)
{
    if (!isVisible())
        return;
    (new RedEnvelopeRainWidget(this, seconds))->show();
}

void WholeBodyScreenWidget::showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds)
{
    m_interactiveInvitedDialog->invite(mode, mediaType, seconds);
}

void WholeBodyScreenWidget::hideInteractiveInvitedDialog()
{
    m_interactiveInvitedDialog->hide();
}

void WholeBodyScreenWidget::showCancleHandsUpWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveHandUp);
    placeBottomRight(m_cancleHandsUpWidget);
    m_cancleHandsUpWidget->show();
}

void WholeBodyScreenWidget::hideCancleHandsUpWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    m_cancleHandsUpWidget->hide();
}

void WholeBodyScreenWidget::showHangupWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveOnMic);
    placeBottomRight(m_hangUpWidget);
    m_hangUpWidget->show();
}

void WholeBodyScreenWidget::hideHangupWidget()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    m_hangUpWidget->hide();
}

// --- spare link-mic cells -------------------------------------------------

void WholeBodyScreenWidget::setVideoWidgetUpdateEnable(const QString &unifiedId, bool enable)
{
    qCDebug(lcStagecast) << "所有视频的unifiedId：";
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
        if (cell->objectName() == unifiedId)
            static_cast<VideoLinkWheatWidget *>(cell)->setMute(mute);
    }
}

WId WholeBodyScreenWidget::getCurrentWId(const QString &unifiedId) const
{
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
        QMap<QString, QVariant> info;
        JsonUtil::getUserInfo(*reply, &info);
        if (UsernameWidget *name = static_cast<VideoLinkWheatWidget *>(cell)->getUserNameWidget())
            name->setUsername(info.value(QStringLiteral("name")).toString());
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
        QDir().mkpath(InteractionWidget::photoFolder());
        // The id is the far side's text: it names no file outside the folder.
        const QString file = InteractionWidget::photoFile(cell->property("unifiedId").toString());
        // A link planted under our name must not redirect the write.
        if (QFileInfo(file).isSymLink())
            QFile::remove(file);
        QFile out(file);
        if (file.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCDebug(lcStagecast) << "打开文件失败";
        } else {
            out.write(*picture);
            out.close();
        }
        static_cast<VideoLinkWheatWidget *>(cell)->setHeadPhoto(file);
    }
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
    if (ClassManager::getInstance()->getLiveMode() == LiveModeWholeBody) {
        WholeBodyScreenWidget *window = InteractionLiveManager::getInstance()->getWholeBodyScreenWidget();
        if (window && window->getInteractionWidget())
            window->getInteractionWidget()->removeWidget(
                QString::number(AppDataManager::getInstance()->getUserInfo().tmId));
    }
    m_hangUpWidget->hide();
    Toast::showToast(20, QStringLiteral("您已挂断连麦"));
}

void WholeBodyScreenWidget::leaveLive()
{
    hideWidgets();
    m_interactionWidget->clear();
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->hideWholeBodyScreenWidget();
    driver->showMainWidget();
    withdrawLinkMic(interaction()->getVideoInteractiveStatus());
    RtcManager::getInstance()->leaveRoom();
    emit sigLeaveLive();
}

void WholeBodyScreenWidget::onClose()
{
    const int status = interaction()->getVideoInteractiveStatus();
    if (status == VideoInteractiveHandUp || status == VideoInteractiveOnMic) {
        MessageBoxDiallog box(this, status == VideoInteractiveHandUp ? QStringLiteral("举手中，确定要退出吗？")
                                                                     : QStringLiteral("连麦中，确定要退出吗？"));
        box.setStage(ConfigureManager::Instance().getStage());
        const QRect desktop = QApplication::desktop()->geometry();
        box.move(int((desktop.width() - box.width()) * 0.5), int((desktop.height() - box.height()) * 0.5));
        // A refusal changes nothing: the class and its watermark stay.
        if (box.exec() != 1)
            return;
    }
    WaterMarkTip::hideWaterMark();
    hideWidgets();
    m_interactionWidget->clear();
    // The driver's hide posts the leave request; one is enough.
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->hideWholeBodyScreenWidget();
    qCDebug(lcStagecast) << "void InteractionLiveManager::hideTwoSplitWidget()";
    qCDebug(lcStagecast) << "影藏全身屏";
    hide();
    hideWidgets();
    driver->showMainWidget();
    withdrawLinkMic(status);
    RtcManager::getInstance()->leaveRoom();
    stopDanmu();
    m_toolbarWidget->closeEmojiAndColorFontDialog();
}
