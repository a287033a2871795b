#include "framethreesplitparts.h"

#include "appproperties.h"
#include "atrion/canclehandsupwidget.h"
#include "atrion/choicequestiondialog.h"
#include "atrion/choicequestiondialogplus.h"
#include "atrion/correctdialog.h"
#include "atrion/goldawardwidget.h"
#include "atrion/hangupwidget.h"
#include "atrion/interactiveinviteddialog.h"
#include "atrion/judgedialog.h"
#include "atrion/mistakedialog.h"
#include "atrion/praisedialog.h"
#include "atrion/stopanswerdialog.h"
#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/usernamewidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "atrion/whethercarddialog.h"
#include "interactionmanager.h"
#include "linkcellpool.h"
#include "redpacketrainwidget.h"
#include "redpacketwidget.h"
#include "signalcommand.h"
#include "studentprofile.h"

namespace atrion {

namespace FrameThreeSplit {

::ThreeSplitScreenTitleWidget *makeTitleBar(QWidget *window)
{
    return new ThreeSplitScreenTitleWidget(window);
}

::ThreeSplitScreenToolBarWidget *makeToolBar(QWidget *window)
{
    return new ThreeSplitScreenToolBarWidget(window);
}

::SystemMonitoringWidget *makeSystemMonitor(QWidget *window)
{
    return new SystemMonitoringWidget(window);
}

::VideoLinkWheatWidget *makeLinkCell(QWidget *window)
{
    return new VideoLinkWheatWidget(window);
}

::UsernameWidget *makeLabel(QWidget *window)
{
    return new UsernameWidget(window);
}

// The frame's pop-ups: its own classes of the kit's and Quizpanel's names.
ThreeSplitClassroom::PopupParts popups()
{
    ThreeSplitClassroom::PopupParts popups;
    popups.invitation = [](QWidget *window) -> ::InteractiveInvitedDialog * {
        return new InteractiveInvitedDialog(window);
    };
    popups.correct = [](QWidget *window) -> ::CorrectDialog * { return new CorrectDialog(window); };
    popups.mistake = [](QWidget *window) -> ::MistakeDialog * { return new MistakeDialog(window); };
    popups.stopAnswer = [](QWidget *window) -> ::StopAnswerDialog * { return new StopAnswerDialog(window); };
    popups.praise = [](QWidget *window) -> ::PraiseDialog * { return new PraiseDialog(window); };
    popups.cancelHandUp = [](QWidget *overlay) -> ::CancleHandsUpWidget * {
        return new CancleHandsUpWidget(overlay);
    };
    popups.hangUp = [](QWidget *overlay) -> ::HangUpWidget * { return new HangUpWidget(overlay); };
    popups.options = [] {
        ClassroomPopups::Options options;
        // The card itself holds what its answer won.
        options.rightAnswerCoins = [](const QDialog *card) {
            return card ? card->property("acquireCoin").toInt() : 0;
        };
        // The frame's link-mic state beside the class's.
        options.linkMicPopupShown = [](VideoInteractiveStatus popup, bool shown) {
            if (popup == VideoInteractiveHandUp)
                AppProperties::handsUp.set(shown);
            else if (popup == VideoInteractiveOnMic)
                AppProperties::communication.set(shown);
        };
        ClassroomPopups::Options::Makers &make = options.make;
        make.choiceCard = [](QWidget *window) -> ::ChoiceQuestionDialog * { return new ChoiceQuestionDialog(window); };
        make.choicePlusCard = [](QWidget *window, int count, QStringList &texts) -> ::ChoiceQuestionDialogPlus * {
            return new ChoiceQuestionDialogPlus(window, count, texts);
        };
        make.judgeCard = [](QWidget *window) -> ::JudgeDialog * { return new JudgeDialog(window); };
        make.yesNoCard = [](QWidget *window) -> ::WhetherCardDialog * { return new WhetherCardDialog(window); };
        make.rightAnswerAward = [](QWidget *window, int coins) -> QWidget * {
            return new GoldAwardWidget(window, ::GoldAwardWidget::RightAnswer, coins);
        };
        make.redEnvelope = [](QWidget *window, int seconds) -> QWidget * {
            return new RedPacketWidget(window, seconds, QString());
        };
        make.rain = [](QWidget *window, int seconds) -> QWidget * { return new RedPacketRainWidget(window, seconds); };
        return options;
    };
    return popups;
}

VideoInteractiveStatus closingStatus()
{
    switch (ThreeSplitScreenWidget::linkMicState()) {
    case ThreeSplitScreenWidget::LinkMicState::HandRaised:
        return VideoInteractiveHandUp;
    case ThreeSplitScreenWidget::LinkMicState::OnMicrophone:
        return VideoInteractiveOnMic;
    case ThreeSplitScreenWidget::LinkMicState::None:
        break;
    }
    return VideoInteractiveNone;
}

void windDownLinkMic()
{
    const ThreeSplitScreenWidget::LinkMicState state = ThreeSplitScreenWidget::linkMicState();
    // Whichever way out: the next class starts with no hand raised and no link.
    AppProperties::handsUp.set(false);
    AppProperties::communication.set(false);
    AppProperties::waitCommunication.set(false);
    // Leaving the room ends nothing more: the frame's own command goes here.
    if (InteractionManager *interaction = RtcManager::getInstance()->getInteractionManager())
        interaction->setVideoInteractiveStatus(VideoInteractiveNone);
    if (state == ThreeSplitScreenWidget::LinkMicState::HandRaised)
        RtcManager::getInstance()->cancleHandsUp(SignalCommand::cancelHandUp(StudentProfile::frame()));
    else if (state == ThreeSplitScreenWidget::LinkMicState::OnMicrophone)
        RtcManager::getInstance()->hangUp(ClassProgram::frame().hangUpCommand());
}

HWND cellWindow(const LinkCellPool &pool, const QString &unifiedId)
{
    ::VideoLinkWheatWidget *cell = pool.cell(unifiedId);
    if (!cell || unifiedId == QLatin1String(LinkCellPool::kFreeName))
        return nullptr;
    return reinterpret_cast<HWND>(cell->winId());
}

} // namespace FrameThreeSplit

} // namespace atrion
