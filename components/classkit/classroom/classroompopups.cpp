/*
 * Runs the pop-ups of a classroom window. A question card takes one path: the cards on screen are
 * hidden, the card is made if its pointer is null, filled and placed, and then it waits in a
 * nested event loop whose result decides what follows. While it waits, a stop-answer or a later
 * question can enter here again and change the card pointers, so the steps after the wait work on
 * a guarded copy of their own. The hand-up and hang-up pop-ups share one link-mic status and one
 * overlay, set on showing and cleared on hiding.
 */
#include "classroompopups.h"

#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "choicequestiondialogplus.h"
#include "classmanager.h"
#include "classroomscreen.h"
#include "configuremanager.h"
#include "correctdialog.h"
#include "goldawardwidget.h"
#include "hangupwidget.h"
#include "interactionmanager.h"
#include "interactiveinviteddialog.h"
#include "judgedialog.h"
#include "mistakedialog.h"
#include "praisedialog.h"
#include "questioncards.h"
#include "redenveloperainwidget.h"
#include "redenvelopewidget.h"
#include "rtcmanager.h"
#include "stopanswerdialog.h"
#include "studymanager.h"
#include "toast.h"
#include "whethercarddialog.h"

#include <QRect>
#include <QWidget>

namespace {

const int kToastKind = 20;
// The three-split layouts' places of the link-mic pop-ups.
const int kPopupGapAboveMiddle = 60;
const int kPopupRightMargin = 40;
const int kPopupBottomMargin = 100;
// The bottom-right place.
const int kCornerRightMargin = 20;
const int kCornerBottomMargin = 90;

void hideIfVisible(QWidget *widget)
{
    if (widget && widget->isVisible())
        widget->hide();
}

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

} // namespace

// Both structs are copied, but the widgets they point to are not owned, so they and the window
// must outlive the calls made here. The overlay, the monitor and the bars may be null; the other
// pop-ups are used untested when shown and must be set.
ClassroomPopups::ClassroomPopups(QWidget *window, const Widgets &widgets, const Options &options)
    : m_window(window), m_widgets(widgets), m_options(options)
{
}

ClassroomPopups::~ClassroomPopups() = default;

int ClassroomPopups::runCard(QDialog *card)
{
    // The place is computed from the card's size at this moment, so whatever may resize the card
    // has to be set before runCard.
    card->move(QuestionCards::position(ClassroomScreen::geometry(), card->size()));
    // The card posts the student's answer itself; the stop-answer may delete
    // it while it waits, so nothing of it is read afterwards.
    return QuestionCards::run(card);
}

void ClassroomPopups::cardMade(QDialog *card) const
{
    if (m_options.cardMade)
        m_options.cardMade(card);
}

void ClassroomPopups::afterCard(const QDialog *card, int result, const QString &mistakeText)
{
    if (result == 1) {
        // With 0 coins the correct pop-up shows; with 3 the award shows, or nothing when goldAward
        // is off. The callback is handed a null card if the stop-answer deleted it during the
        // wait, so it must cope with null.
        const int coins = m_options.rightAnswerCoins ? m_options.rightAnswerCoins(card)
                                                     : StudyManager::getInstance()->getAcquireCoin();
        if (coins < 1) {
            m_widgets.correct->show();
        } else if (m_options.goldAward) {
            auto *award = new GoldAwardWidget(m_window, GoldAwardWidget::RightAnswer, coins);
            award->setAttribute(Qt::WA_DeleteOnClose);
            award->show();
        }
        return;
    }
    // Unanswered, the stop-answer pop-up tells the right answer instead.
    if (!AppProperties::respondence.get())
        return;
    // Null (a true/false answer of another text): the previous answer stays.
    if (!mistakeText.isNull())
        m_widgets.mistake->setAnswer(mistakeText);
    m_widgets.mistake->show();
}

void ClassroomPopups::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceDialog);
    // Tested after letGoIfRunning and not before, so that a card is built whenever the pointer is
    // null by now, be it on first use or after a stop-answer deleted the last one.
    if (!m_choiceDialog) {
        m_choiceDialog = new ChoiceQuestionDialog(m_window);
        cardMade(m_choiceDialog);
    }
    // This copy follows the card of this call: it turns null if the card is deleted during the
    // wait, while the member may by then point to a later question's card.
    const QPointer<ChoiceQuestionDialog> card = m_choiceDialog;
    card->setProperty("result", answers);
    card->setStage(ConfigureManager::Instance().getStage());
    card->setOptionCount(options.size());
    card->setOptions(options);
    card->setChoiceMode(mode);
    const int result = runCard(card);
    // The answers are joined without a separator, so "A" and "C" reach the mistake pop-up as "AC".
    afterCard(card, result, answers.join(QString()));
}

void ClassroomPopups::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_choiceDialogPlus);
    if (!m_choiceDialogPlus) {
        // The options go in through the constructor, unlike the single choice card, which is
        // refilled for each question. That is why this card is deleted after its question.
        m_choiceDialogPlus = new ChoiceQuestionDialogPlus(m_window, options.size(), options);
        cardMade(m_choiceDialogPlus);
    }
    const QPointer<ChoiceQuestionDialogPlus> card = m_choiceDialogPlus;
    card->setProperty("result", answers);
    if (m_options.stagedCards)
        card->setStage(ConfigureManager::Instance().getStage());
    const int result = runCard(card);
    afterCard(card, result, answers.join(QString()));
    // One card per question; a card that a later question took over stays.
    if (card && m_choiceDialogPlus == card) {
        delete card.data();
        m_choiceDialogPlus = nullptr;
    }
}

void ClassroomPopups::showJudgeDialog(QStringList &answers)
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_judgeDialog);
    if (!m_judgeDialog) {
        m_judgeDialog = new JudgeDialog(m_window);
        cardMade(m_judgeDialog);
    }
    const QPointer<JudgeDialog> card = m_judgeDialog;
    card->setProperty("result", answers);
    if (m_options.stagedCards)
        card->setStage(ConfigureManager::Instance().getStage());
    const int result = runCard(card);
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    afterCard(card, result, QuestionCards::judgeWord(answers.value(0)));
}

void ClassroomPopups::showWhetherDialog()
{
    hideDialogs();
    QuestionCards::letGoIfRunning(m_whetherDialog);
    if (!m_whetherDialog)
        m_whetherDialog = new WhetherCardDialog(m_window);
    // A plain pointer is enough here because nothing touches the card after runCard, when a
    // stop-answer may already have deleted it.
    WhetherCardDialog *card = m_whetherDialog;
    if (m_options.stagedCards)
        card->setStage(ConfigureManager::Instance().getStage());
    runCard(card);
}

void ClassroomPopups::showCorrectDialog()
{
    m_widgets.correct->show();
}

void ClassroomPopups::showMistakeDialog()
{
    m_widgets.mistake->show();
}

QString ClassroomPopups::stopAnswerLabel()
{
    const QString joined = AppProperties::correct.get().join(QString());
    QString answer = joined;
    // Type "2" is the true/false question, whose raw answer is replaced by its word. If judgeWord
    // knows no word for it, the raw text stays; for other types the answers "A" and "C" give
    // "正确答案:AC".
    if (AppProperties::problemType.get() == QLatin1String("2")) {
        const QString word = QuestionCards::judgeWord(joined);
        if (!word.isNull())
            answer = word;
    }
    return QStringLiteral("%1:%2").arg(QStringLiteral("正确答案"), answer);
}

void ClassroomPopups::showStopAnswerDialog()
{
    // A card still waiting is closed by its deletion; its show operation
    // goes on without it.
    delete m_choiceDialog.data();
    // Deleting a null pointer does nothing, and each QPointer reads null once its card is gone, so
    // the next question builds a new one.
    delete m_choiceDialogPlus.data();
    delete m_judgeDialog.data();
    // Only a visible yes/no card ends here with the toast. A hidden one is left alive for its next
    // use, and the stop-answer pop-up is still considered.
    if (m_whetherDialog && m_whetherDialog->isVisible()) {
        Toast::showToast(kToastKind, QStringLiteral("老师已结束投票活动"), nullptr);
        delete m_whetherDialog.data();
        return;
    }
    if (AppProperties::respondence.get())
        return;
    m_widgets.stopAnswer->show();
    if (m_options.stopAnswerSaysAnswer)
        m_widgets.stopAnswer->setLabelAnswerText(m_options.stopAnswerText ? m_options.stopAnswerText()
                                                                          : stopAnswerLabel());
}

void ClassroomPopups::hideDialogs()
{
    hideIfVisible(m_choiceDialog);
    hideIfVisible(m_choiceDialogPlus);
    hideIfVisible(m_judgeDialog);
    hideIfVisible(m_whetherDialog);
    // With the option off, the results of the last question stay on screen while the next card
    // opens, until hideResults is called.
    if (m_options.hideDialogsHidesResults)
        hideResults();
}

void ClassroomPopups::hideResults()
{
    hideIfVisible(m_widgets.correct);
    hideIfVisible(m_widgets.mistake);
    hideIfVisible(m_widgets.stopAnswer);
}

void ClassroomPopups::hideWidgets()
{
    if (m_widgets.systemMonitor)
        m_widgets.systemMonitor->hide();
    hideIfVisible(m_widgets.overlay);
    for (QWidget *bar : {m_widgets.titleBar, m_widgets.toolBar}) {
        if (bar)
            bar->hide();
    }
}

void ClassroomPopups::showPraiseWidget()
{
    m_widgets.praise->show();
}

void ClassroomPopups::showRedEnvelopeWidget(int seconds)
{
    // An envelope that arrives while the window is hidden is dropped, not kept for later.
    if (m_options.envelopesOnlyWhileShown && !m_window->isVisible())
        return;
    // One widget per envelope, freed when it closes (drawn or run out).
    auto *envelope = new RedEnvelopeWidget(m_window, seconds, QString());
    envelope->setAttribute(Qt::WA_DeleteOnClose);
    envelope->show();
}

void ClassroomPopups::showRedEnvelopeRainWidget(int count)
{
    if (m_options.envelopesOnlyWhileShown && !m_window->isVisible())
        return;
    // Deletes itself when it closes.
    auto *rain = new RedEnvelopeRainWidget(m_window, count);
    rain->show();
}

void ClassroomPopups::showInteractiveInvitedDialog(SpeakMode mode, int mediaKind, int seconds)
{
    m_widgets.invitation->invite(mode, mediaKind, seconds);
}

void ClassroomPopups::hideInteractiveInvitedDialog()
{
    // Hidden without an answer, the invitation stops counting and sends nothing.
    m_widgets.invitation->hide();
}

QPoint ClassroomPopups::layoutPlace(LiveMode mode, const QSize &popup, const QSize &screen, int overlayHeight,
                                    const QPoint &current)
{
    // The courseware and the teacher video are taken as one row centred on the screen, and x puts
    // the pop-up's right edge on the courseware's right edge. On a 1920 wide screen with widths
    // 1400 and 300 the row starts at 110, the courseware ends at 1510, and a 200 wide pop-up
    // stands at 1310.
    if (mode == LiveModeThreeSplitStrip) {
        const int coursewareWidth = AppProperties::widgetPptVideoWidth.get();
        const int teacherWidth = AppProperties::widgetTeacherVideoWidth.get();
        const int coursewareHeight = AppProperties::widgetPptVideoHeight.get();
        const double x = (screen.width() - coursewareWidth - teacherWidth) * 0.5 + coursewareWidth - popup.width();
        // Half the sum of both heights is the bottom edge of courseware centred in the overlay.
        // With an overlay of 1000, courseware of 800 and a pop-up 100 high, that edge is 900 and y
        // is 900 - 100 - 60 = 740.
        const double y = (overlayHeight + coursewareHeight) * 0.5 - popup.height() - kPopupGapAboveMiddle;
        return QPoint(int(x), int(y));
    }
    if (mode == LiveModeThreeSplitInteraction)
        return QPoint(screen.width() - popup.width() - kPopupRightMargin,
                      screen.height() - popup.height() - kPopupBottomMargin);
    return current;
}

QPoint ClassroomPopups::bottomRightPlace(const QSize &popup, const QSize &screen)
{
    // A 200 x 100 pop-up on a 1920 x 1080 screen goes to 1700, 890.
    return QPoint(screen.width() - popup.width() - kCornerRightMargin,
                  screen.height() - popup.height() - kCornerBottomMargin);
}

void ClassroomPopups::placeLinkMicPopup(QWidget *popup) const
{
    const QSize screen = ClassroomScreen::geometry().size();
    if (m_options.linkMicPlace == LinkMicPlace::BottomRight) {
        popup->move(bottomRightPlace(popup->size(), screen));
        return;
    }
    const LiveMode layout =
        m_options.linkMicLayout ? m_options.linkMicLayout() : ClassManager::getInstance()->getLiveMode();
    const int overlayHeight = m_widgets.overlay ? m_widgets.overlay->height() : 0;
    // For a layout without a rule this moves the pop-up to where it already is.
    popup->move(layoutPlace(layout, popup->size(), screen, overlayHeight, popup->pos()));
}

void ClassroomPopups::showLinkMicPopup(QWidget *popup, VideoInteractiveStatus status)
{
    interaction()->setVideoInteractiveStatus(status);
    // Placed before it is shown, so that it does not appear at its old position first.
    placeLinkMicPopup(popup);
    if (m_widgets.overlay)
        m_widgets.overlay->show();
    popup->show();
}

void ClassroomPopups::clearLinkMicStatus()
{
    interaction()->setVideoInteractiveStatus(VideoInteractiveNone);
    if (m_options.hidingClearsOwnHand)
        interaction()->setInitiativeHandUp(false);
}

void ClassroomPopups::showCancleHandsUpWidget()
{
    showLinkMicPopup(m_widgets.cancelHandUp, VideoInteractiveHandUp);
}

// When one link-mic pop-up replaces the other, hide the old one first. Hiding the hand-up after
// showing the hang-up would write VideoInteractiveNone over VideoInteractiveOnMic and take away
// the overlay both share.
void ClassroomPopups::hideCancleHandsUpWidget()
{
    clearLinkMicStatus();
    if (m_widgets.overlay)
        m_widgets.overlay->hide();
    m_widgets.cancelHandUp->hide();
}

void ClassroomPopups::showHangupWidget()
{
    showLinkMicPopup(m_widgets.hangUp, VideoInteractiveOnMic);
}

void ClassroomPopups::hideHangupWidget()
{
    clearLinkMicStatus();
    if (m_widgets.overlay)
        m_widgets.overlay->hide();
    m_widgets.hangUp->hide();
}
