/*
 * Fills a table of factory functions, so that code written against the shared pop-up classes gets
 * the frame's own subclasses. No widget is made while parts() runs: a lambda builds its pop-up
 * only when called, with the window or overlay it is given as parent. The behaviour options come
 * from one more lambda, which builds a fresh set at each call. No lambda captures anything, so the
 * returned table stays usable after this function has ended.
 */
#include "framepopups.h"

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
#include "atrion/whethercarddialog.h"
#include "redpacketrainwidget.h"
#include "redpacketwidget.h"

namespace atrion {

namespace FramePopups {

ClassroomPopups::Parts parts()
{
    ClassroomPopups::Parts popups;
    // Inside namespace atrion the plain name means the frame's class and the leading :: the shared
    // base. The written return type turns the new pointer into a base pointer, as the other makers
    // do.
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
            // A card that was given 5 coins by FrameAnswerRoad::keepCoins yields 5. One that was
            // given none has no such property, and the invalid QVariant reads as 0, the same as a
            // null card.
            return card ? card->property("acquireCoin").toInt() : 0;
        };
        // The frame's link-mic state beside the class's.
        options.linkMicPopupShown = [](VideoInteractiveStatus popup, bool shown) {
            // Each of the two statuses drives its own property, so hiding one pop-up does not
            // clear the other's state. Any other status changes neither.
            if (popup == VideoInteractiveHandUp)
                AppProperties::handsUp.set(shown);
            else if (popup == VideoInteractiveOnMic)
                AppProperties::communication.set(shown);
        };
        ClassroomPopups::Options::Makers &make = options.make;
        make.choiceCard = [](QWidget *window) -> ::ChoiceQuestionDialog * { return new ChoiceQuestionDialog(window); };
        make.choicePlusCard = [](QWidget *window, int count, QStringList &texts) -> ::ChoiceQuestionDialogPlus * {
            // texts is a non-const reference handed straight on, so the card works with the
            // caller's own list, not a copy made here.
            return new ChoiceQuestionDialogPlus(window, count, texts);
        };
        make.judgeCard = [](QWidget *window) -> ::JudgeDialog * { return new JudgeDialog(window); };
        make.yesNoCard = [](QWidget *window) -> ::WhetherCardDialog * { return new WhetherCardDialog(window); };
        make.rightAnswerAward = [](QWidget *window, int coins) -> QWidget * {
            return new GoldAwardWidget(window, ::GoldAwardWidget::RightAnswer, coins);
        };
        make.redEnvelope = [](QWidget *window, int seconds) -> QWidget * {
            // This class and the rain below live in the global namespace, unlike the cards above.
            return new RedPacketWidget(window, seconds, QString());
        };
        make.rain = [](QWidget *window, int seconds) -> QWidget * { return new RedPacketRainWidget(window, seconds); };
        return options;
    };
    return popups;
}

} // namespace FramePopups

} // namespace atrion
