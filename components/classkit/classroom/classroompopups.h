#pragma once

#include "classkit_export.h"

#include "choicequestiondialog.h"
#include "classmodes.h"
#include "rtctypes.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class CancleHandsUpWidget;
class ChoiceQuestionDialogPlus;
class CorrectDialog;
class HangUpWidget;
class InteractiveInvitedDialog;
class JudgeDialog;
class MistakeDialog;
class PraiseDialog;
class QDialog;
class QWidget;
class StopAnswerDialog;
class WhetherCardDialog;

// The in-class pop-ups of a classroom window, one copy for every window family:
// the question cards with their results, the stop-answer pop-up, praise, red
// envelopes and their rain, the link-mic invitation, the hand-up and hang-up
// pop-ups, and hiding them. The window builds the pop-ups it keeps (its
// children, placed as its form wants) and hands them over; the cards are made
// on first use with the window as parent and live here. What a family does
// differently is an option. GUI thread only; a card runs a nested event loop,
// so any operation may run while one waits.
class CLASSKIT_EXPORT ClassroomPopups
{
public:
    // Where the hand-up and hang-up pop-ups stand.
    enum class LinkMicPlace {
        // By the layout's rule (linkMicPlace below), on the overlay that
        // carries them, which shows and hides with them.
        ByLayout,
        // At the screen's bottom-right corner, 20 pixels in and 90 up.
        BottomRight,
    };

    struct Options
    {
        LinkMicPlace linkMicPlace = LinkMicPlace::ByLayout;
        // The layout whose rule places the link-mic pop-ups (ByLayout only);
        // the class's live mode when empty.
        std::function<LiveMode()> linkMicLayout;
        // A right answer that won coins shows the coin award; without, it
        // shows nothing more (the correct pop-up is for no coins).
        bool goldAward = true;
        // Every card takes the school stage; without, only the choice card.
        bool stagedCards = true;
        // The stop-answer pop-up says the right answer.
        bool stopAnswerSaysAnswer = true;
        // hideDialogs hides the result pop-ups as well as the cards.
        bool hideDialogsHidesResults = true;
        // A red envelope or rain shows only while the window does.
        bool envelopesOnlyWhileShown = false;
        // Hiding a link-mic pop-up clears the student's own raised hand.
        bool hidingClearsOwnHand = true;
        // What a right answer on that card earned; the study state's coins when empty.
        std::function<int(const QDialog *card)> rightAnswerCoins;
        // Runs once for each card as it is made (a window connects its answer).
        std::function<void(QDialog *card)> cardMade;
        // The stop-answer pop-up's line; stopAnswerLabel() when empty.
        std::function<QString()> stopAnswerText;
    };

    // What the window keeps; the overlay and the system monitor may be null.
    struct Widgets
    {
        InteractiveInvitedDialog *invitation = nullptr;
        CorrectDialog *correct = nullptr;
        MistakeDialog *mistake = nullptr;
        StopAnswerDialog *stopAnswer = nullptr;
        PraiseDialog *praise = nullptr;
        CancleHandsUpWidget *cancelHandUp = nullptr;
        HangUpWidget *hangUp = nullptr;
        // Carries the link-mic pop-ups above the video windows.
        QWidget *overlay = nullptr;
        QWidget *systemMonitor = nullptr;
        QWidget *titleBar = nullptr;
        QWidget *toolBar = nullptr;
    };

    ClassroomPopups(QWidget *window, const Widgets &widgets, const Options &options);
    ~ClassroomPopups();

    ClassroomPopups(const ClassroomPopups &) = delete;
    ClassroomPopups &operator=(const ClassroomPopups &) = delete;

    const Options &options() const { return m_options; }

    // ---- Question cards: each begins with hideDialogs, is placed, runs
    // modally and shows its result ----
    void showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode);
    // The multi-answer card lives for one question.
    void showChoiceDialogPlus(QStringList &options, QStringList &answers);
    void showJudgeDialog(QStringList &answers);
    // The yes/no card: no result follows.
    void showWhetherDialog();
    void showCorrectDialog();
    void showMistakeDialog();
    // The teacher ended answering: open cards close (a visible yes/no card with
    // its toast, and nothing more), then the stop-answer pop-up for a student
    // who did not answer.
    void showStopAnswerDialog();
    void hideDialogs();
    void hideResults();
    // Between classes: the system monitor, the overlay and the bars.
    void hideWidgets();

    void showPraiseWidget();
    void showRedEnvelopeWidget(int seconds);
    void showRedEnvelopeRainWidget(int count);
    void showInteractiveInvitedDialog(SpeakMode mode, int mediaKind, int seconds);
    void hideInteractiveInvitedDialog();

    // ---- Link-mic pop-ups: they write the link-mic status, 1 raised hand,
    // 2 on the microphone, 0 when hidden ----
    void showCancleHandsUpWidget();
    void hideCancleHandsUpWidget();
    void showHangupWidget();
    void hideHangupWidget();

    // The stop-answer pop-up's line for the current question.
    static QString stopAnswerLabel();
    // Where a link-mic pop-up of that size stands by the layout's rule: 4 right
    // of the courseware area's middle gap, 5 at the screen's bottom-right
    // corner; other layouts keep the current position.
    static QPoint layoutPlace(LiveMode mode, const QSize &popup, const QSize &screen, int overlayHeight,
                              const QPoint &current);
    static QPoint bottomRightPlace(const QSize &popup, const QSize &screen);

private:
    int runCard(QDialog *card);
    void cardMade(QDialog *card) const;
    // card is null when the question ended while it waited.
    void afterCard(const QDialog *card, int result, const QString &mistakeText);
    void placeLinkMicPopup(QWidget *popup) const;
    void showLinkMicPopup(QWidget *popup, VideoInteractiveStatus status);
    void clearLinkMicStatus();

    QWidget *m_window;
    Widgets m_widgets;
    Options m_options;
    QPointer<ChoiceQuestionDialog> m_choiceDialog;
    QPointer<ChoiceQuestionDialogPlus> m_choiceDialogPlus;
    QPointer<JudgeDialog> m_judgeDialog;
    QPointer<WhetherCardDialog> m_whetherDialog;
};
