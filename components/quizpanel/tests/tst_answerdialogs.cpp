// The answer dialogs' own rules: options, selection, reuse, submit enabling,
// dragging, the option bar's width and the junior looks.
#include "choicequestiondialog.h"
#include "choicequestiondialogplus.h"
#include "judgedialog.h"
#include "whethercarddialog.h"

#include "managerwindow.h"
#include "soundplayer.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// Searches all descendants by object name and gives null when there is none, which the yes/no
// card's test uses to show that it has no submit button.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

// The order carries meaning: the helpers below turn index 0 to 3 into the letters A to D, so these
// names have to stay in option order.
QList<QPushButton *> choiceButtons(ChoiceQuestionDialog *dialog)
{
    return {button(dialog, "pushButton"), button(dialog, "pushButton_2"), button(dialog, "pushButton_3"),
            button(dialog, "pushButton_4")};
}

// Reads the buttons themselves in screen order, independent of what the dialog recorded. After
// checking D and then C this gives "CD", while selection() gives D, C.
QString checkedLetters(ChoiceQuestionDialog *dialog)
{
    QString letters;
    const QList<QPushButton *> buttons = choiceButtons(dialog);
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            letters += QChar('A' + i);
    }
    return letters;
}

QString shownLetters(ChoiceQuestionDialog *dialog)
{
    QString letters;
    const QList<QPushButton *> buttons = choiceButtons(dialog);
    for (int i = 0; i < buttons.size(); ++i) {
        // isHidden() tells an option hidden on purpose from one whose dialog is not on screen yet.
        // isVisible() would be false for all four before show(), and the option count tests never
        // show their dialog.
        if (!buttons.at(i)->isHidden())
            letters += QChar('A' + i);
    }
    return letters;
}

// Tells the options from the submit button by their being checkable. The list follows the order of
// the child objects, and the tests index into it and compare its texts with the option list, so
// the dialog has to create the buttons in that order.
QList<QPushButton *> plusOptions(ChoiceQuestionDialogPlus *dialog)
{
    QList<QPushButton *> options;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->isCheckable())
            options << b;
    }
    return options;
}

// Found by its caption, so a changed caption in the dialog has to be changed here as well; without
// a match the result is null.
QPushButton *plusSubmit(ChoiceQuestionDialogPlus *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("提交"))
            return b;
    }
    return nullptr;
}

// Delivers the event straight to the widget, and the handlers have run when the call returns. The
// local position is worked out from the global one at that moment, so it stays right after the
// dialog has moved. "button" is the one that caused the event, none for a move, and "buttons" are
// those held down.
void sendMouse(QWidget *window, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, window->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

enum class Kind { Choice, Plus, Judge, Whether };

// Builds each kind without a parent, so the returned pointer is the sole owner. The base class
// pointer lets the data-driven tests treat the four dialogs alike.
std::unique_ptr<QDialog> makeDialog(Kind kind)
{
    QStringList options{"A", "B", "C"};
    switch (kind) {
    case Kind::Choice: return std::make_unique<ChoiceQuestionDialog>();
    case Kind::Plus: return std::make_unique<ChoiceQuestionDialogPlus>(nullptr, 3, options);
    case Kind::Judge: return std::make_unique<JudgeDialog>();
    case Kind::Whether: return std::make_unique<WhetherCardDialog>();
    }
    // Reached just by a value outside the enumeration; the switch covers the four named ones.
    return nullptr;
}

} // namespace

// Lets a Kind travel in a QVariant, which the test table's columns and QFETCH need. The macro has
// to stand at global scope and before the first use, hence its place between the unnamed namespace
// and the class.
Q_DECLARE_METATYPE(Kind)

class TestAnswerDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() before the first test and cleanupTestCase() after the last. A
    // slot with the ending _data is no test: it fills the table for the slot of the same name,
    // which then runs once per row.
    void initTestCase();
    void cleanupTestCase();

    void choiceDialogIsBuiltEmpty();
    void optionCount_data();
    void optionCount();
    void optionTexts_data();
    void optionTexts();
    void singleChoiceKeepsTheLastClicked();
    void multipleChoiceKeepsTheCheckingOrder();
    void modeSetsTitleAndExclusiveness();
    void reusedChoiceDialogStartsEmpty();
    void submitFollowsTheChecks();
    void choiceLookIsTheSameForEveryStage();

    void plusWidthFollowsTheOptions_data();
    void plusWidthFollowsTheOptions();
    void plusButtonsAndTitle();
    void plusCheckAndUncheck();
    void plusCountBeyondTheListIsCut();
    void plusJuniorLook();

    void judgeSubmitWaitsForAnAnswerAndShowingClears();
    void judgeJuniorLook_data();
    void judgeJuniorLook();
    void escapeClosesWithoutAnswer_data();
    void escapeClosesWithoutAnswer();
    void whetherCardShowingClearsAndJuniorLook();

    void dragging_data();
    void dragging();

private:
    // The main window that ManagerWindow hands out during the tests; dragging() also takes the
    // screen's height from it.
    QMainWindow m_mainWindow;
};

void TestAnswerDialogs::initTestCase()
{
    // In silent mode play() still emits its signal but returns before it looks for the file, asks
    // for a sound server or loads the sound module, so the tests do not depend on the machine's
    // sound.
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    ManagerWindow::Instance().setMainWindow(&m_mainWindow);
}

void TestAnswerDialogs::cleanupTestCase()
{
    // The window is a member of this object, so it is taken back before it is destroyed and the
    // manager is not left with a dangling pointer.
    ManagerWindow::Instance().setMainWindow(nullptr);
}

// Checks the state right after construction, before any show event could have changed it. The
// window is 18 pixels larger each way than its background's minimum: 558 - 540 and 207 - 189.
void TestAnswerDialogs::choiceDialogIsBuiltEmpty()
{
    ChoiceQuestionDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.size(), QSize(558, 207));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ChoiceQuestionDialog"));
    QCOMPARE(dialog.findChild<QWidget *>("backgroundWidget")->minimumSize(), QSize(540, 189));
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("单选题"));
    QCOMPARE(dialog.property("isPressed"), QVariant(false));
    QCOMPARE(dialog.choiceMode(), SingleChoice);
    QVERIFY(!button(&dialog, "pushButtonSubmit")->isEnabled());
    QCOMPARE(button(&dialog, "pushButtonSubmit")->text(), QStringLiteral("提交"));
    QCOMPARE(shownLetters(&dialog), QStringLiteral("ABCD"));
    for (QPushButton *option : choiceButtons(&dialog)) {
        QVERIFY(option->isCheckable());
        QVERIFY(option->autoExclusive());
        QCOMPARE(option->size(), QSize(50, 50));
    }
}

void TestAnswerDialogs::optionCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2") << 2 << "AB";
    QTest::newRow("3") << 3 << "ABC";
    QTest::newRow("4") << 4 << "ABCD";
    QTest::newRow("5 changes nothing") << 5 << "ABC";
    QTest::newRow("1 changes nothing") << 1 << "ABC";
    QTest::newRow("0 changes nothing") << 0 << "ABC";
}

void TestAnswerDialogs::optionCount()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    ChoiceQuestionDialog dialog;
    // Three options first, so that an ignored count can be told from a reset: 5 has to leave "ABC"
    // and not the "ABCD" of a new dialog, while 4 has to bring D back.
    dialog.setOptionCount(3);
    dialog.setOptionCount(count);
    QCOMPARE(shownLetters(&dialog), shown);
}

// Two to four texts replace the captions from the front and leave the rest: two texts change A and
// B and keep C and D. A list of one or five is refused as a whole, so not even the first caption
// changes.
void TestAnswerDialogs::optionTexts_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("2") << QStringList{"对", "错"} << QStringList{"对", "错", "C", "D"};
    QTest::newRow("3") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3", "D"};
    QTest::newRow("4") << QStringList{"w", "x", "y", "z"} << QStringList{"w", "x", "y", "z"};
    QTest::newRow("1 changes nothing") << QStringList{"only"} << QStringList{"A", "B", "C", "D"};
    QTest::newRow("5 change nothing") << QStringList{"1", "2", "3", "4", "5"} << QStringList{"A", "B", "C", "D"};
}

void TestAnswerDialogs::optionTexts()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    ChoiceQuestionDialog dialog;
    dialog.setOptions(options);
    QStringList shown;
    for (QPushButton *option : choiceButtons(&dialog))
        shown << option->text();
    QCOMPARE(shown, texts);
}

void TestAnswerDialogs::singleChoiceKeepsTheLastClicked()
{
    ChoiceQuestionDialog dialog;
    // The captions differ from the letters on purpose; otherwise a selection recorded by caption
    // would pass as well.
    dialog.setOptions({"x", "y", "z", "w"});
    dialog.show();
    button(&dialog, "pushButton")->click();
    button(&dialog, "pushButton_2")->click();
    QCOMPARE(checkedLetters(&dialog), QStringLiteral("B"));
    // Recorded by letter, whatever the button says.
    QCOMPARE(dialog.selection(), QStringList{"B"});
    // Clicking the checked button of an exclusive group leaves it checked, so the selection must
    // neither lose B nor hold it twice.
    button(&dialog, "pushButton_2")->click();
    QCOMPARE(dialog.selection(), QStringList{"B"});
}

// The selection is a list in order of checking, not of position: D, A, C. Unchecking A takes out
// that entry alone and leaves D, C, whereas the buttons read from left to right give "CD".
void TestAnswerDialogs::multipleChoiceKeepsTheCheckingOrder()
{
    ChoiceQuestionDialog dialog;
    dialog.setChoiceMode(MultipleChoice);
    dialog.show();
    button(&dialog, "pushButton_4")->click();
    button(&dialog, "pushButton")->click();
    button(&dialog, "pushButton_3")->click();
    QCOMPARE(dialog.selection(), (QStringList{"D", "A", "C"}));
    button(&dialog, "pushButton")->click();
    QCOMPARE(dialog.selection(), (QStringList{"D", "C"}));
    QCOMPARE(checkedLetters(&dialog), QStringLiteral("CD"));
}

void TestAnswerDialogs::modeSetsTitleAndExclusiveness()
{
    ChoiceQuestionDialog dialog;
    dialog.show();
    button(&dialog, "pushButton")->click();
    // A was checked in single choice just before, so the empty selection below shows that the
    // switch of mode itself drops the old answer.
    dialog.setChoiceMode(MultipleChoice);
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("多选题"));
    QVERIFY(dialog.selection().isEmpty());
    for (QPushButton *option : choiceButtons(&dialog))
        QVERIFY(!option->autoExclusive());

    dialog.setChoiceMode(SingleChoice);
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("单选题"));
    for (QPushButton *option : choiceButtons(&dialog))
        QVERIFY(option->autoExclusive());

    // Another value is only kept: clicks then select nothing.
    dialog.setChoiceMode(ChoiceMode(7));
    // The title is still that of the last known mode, since 7 matches neither.
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("单选题"));
    button(&dialog, "pushButton_3")->click();
    QVERIFY(dialog.selection().isEmpty());
}

void TestAnswerDialogs::reusedChoiceDialogStartsEmpty()
{
    ChoiceQuestionDialog dialog;
    dialog.setChoiceMode(MultipleChoice);
    dialog.show();
    button(&dialog, "pushButton")->click();
    button(&dialog, "pushButton_3")->click();
    // Runs the event loop until the button is enabled or the macro's time limit passes, so an
    // update that arrives later than the click is accepted too.
    QTRY_VERIFY(button(&dialog, "pushButtonSubmit")->isEnabled());
    dialog.hide();

    // The next question is single choice on the same dialog.
    dialog.setChoiceMode(SingleChoice);
    dialog.show();
    // A and C were checked when the dialog was hidden. Neither the buttons, the recorded selection
    // nor the submit button may carry that over into the next question.
    QCOMPARE(checkedLetters(&dialog), QString());
    QVERIFY(dialog.selection().isEmpty());
    QVERIFY(!button(&dialog, "pushButtonSubmit")->isEnabled());
    button(&dialog, "pushButton")->click();
    button(&dialog, "pushButton_3")->click();
    // Two clicks leave just the last one checked, which shows that the buttons exclude each other
    // again after the multiple choice round.
    QCOMPARE(checkedLetters(&dialog), QStringLiteral("C"));
    dialog.hide();

    // And single choice again: the exclusive buttons are cleared too.
    dialog.show();
    QCOMPARE(checkedLetters(&dialog), QString());
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so clearing it takes
    // lifting the exclusiveness for a moment. This makes sure that it is back on afterwards.
    for (QPushButton *option : choiceButtons(&dialog))
        QVERIFY(option->autoExclusive());
}

void TestAnswerDialogs::submitFollowsTheChecks()
{
    ChoiceQuestionDialog dialog;
    dialog.setChoiceMode(MultipleChoice);
    dialog.show();
    // The later repaint() calls paint just a visible window, so the test waits until the window is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *submit = button(&dialog, "pushButtonSubmit");
    QVERIFY(!submit->isEnabled());
    button(&dialog, "pushButton_2")->click();
    QVERIFY(submit->isEnabled());
    button(&dialog, "pushButton_2")->click();
    QVERIFY(!submit->isEnabled());

    // A check made behind the dialog's back counts at its next paint.
    button(&dialog, "pushButton_4")->setChecked(true);
    // setChecked() emits no clicked(), so nothing that hangs on clicks has run. repaint() paints
    // before it returns, which lets the next line check the button without running the event loop.
    dialog.repaint();
    QVERIFY(submit->isEnabled());
    button(&dialog, "pushButton_4")->setChecked(false);
    dialog.repaint();
    QVERIFY(!submit->isEnabled());
}

// Collects the style sheets of all child widgets before and after the stage is set. Both searches
// go through the same children in the same order, so comparing the two lists finds a change on any
// of them.
void TestAnswerDialogs::choiceLookIsTheSameForEveryStage()
{
    ChoiceQuestionDialog dialog;
    QStringList before;
    for (QWidget *widget : dialog.findChildren<QWidget *>())
        before << widget->styleSheet();
    dialog.setStage(QStringLiteral("junior"));
    QStringList after;
    for (QWidget *widget : dialog.findChildren<QWidget *>())
        after << widget->styleSheet();
    QCOMPARE(after, before);
    QVERIFY(dialog.findChild<QWidget *>("backgroundWidget")->styleSheet().contains("#0099FF"));
}

// The expected width is 65 pixels per option plus 240: 8 options give 520 + 240 = 760, 2 give 130
// + 240 = 370 and 5 give 325 + 240 = 565.
void TestAnswerDialogs::plusWidthFollowsTheOptions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::newRow("8") << 8 << 760;
    QTest::newRow("2") << 2 << 370;
    QTest::newRow("5") << 5 << 565;
}

void TestAnswerDialogs::plusWidthFollowsTheOptions()
{
    QFETCH(int, count);
    QFETCH(int, width);
    QStringList options;
    for (int i = 0; i < count; ++i)
        options << QString(QChar('A' + i));
    ChoiceQuestionDialogPlus dialog(nullptr, count, options);
    QCOMPARE(dialog.width(), width);
    // Minimum and maximum both equal the width, so it is fixed, and showing the dialog, which runs
    // its layouts, must not change it.
    QCOMPARE(dialog.minimumWidth(), width);
    QCOMPARE(dialog.maximumWidth(), width);
    dialog.show();
    QCOMPARE(dialog.width(), width);
    QCOMPARE(plusOptions(&dialog).size(), count);
}

void TestAnswerDialogs::plusButtonsAndTitle()
{
    // The last caption is no letter of the A to D row, so the captions have to come from the list
    // and cannot be made up from the index.
    QStringList options{"A", "B", "C", "甲"};
    ChoiceQuestionDialogPlus dialog(nullptr, options.size(), options);
    QCOMPARE(dialog.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ChoiceQuestionDialogPlus"));
    QCOMPARE(dialog.property("isPressed"), QVariant(false));

    QStringList texts;
    for (QPushButton *option : plusOptions(&dialog)) {
        texts << option->text();
        // Several options may be checked together here, so none may exclude its neighbours.
        QVERIFY(!option->autoExclusive());
        QCOMPARE(option->size(), QSize(50, 50));
        QCOMPARE(option->parentWidget(), dialog.findChild<QWidget *>("widget"));
    }
    QCOMPARE(texts, options);
    QPushButton *submit = plusSubmit(&dialog);
    QCOMPARE(submit->size(), QSize(80, 50));
    QCOMPARE(submit->parentWidget(), dialog.findChild<QWidget *>("widget"));

    QLabel *title = nullptr;
    // The title is looked up by its text among all the labels, and the check after the loop stops
    // the test if none carries it.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("选择题"))
            title = label;
    }
    QVERIFY(title);
    QCOMPARE(title->parentWidget(), &dialog);
    // Centred, with the fraction cut off: four options make the dialog 500 wide, so a title 121
    // wide would stand at int(189.5) = 189.
    QCOMPARE(title->pos(), QPoint(int((dialog.width() - title->width()) * 0.5), 0));
    QVERIFY(title->styleSheet().contains("choiceTitle.png"));
}

void TestAnswerDialogs::plusCheckAndUncheck()
{
    QStringList options{"A", "B", "C"};
    ChoiceQuestionDialogPlus dialog(nullptr, 3, options);
    dialog.show();
    QPushButton *submit = plusSubmit(&dialog);
    QVERIFY(!submit->isEnabled());
    const QList<QPushButton *> buttons = plusOptions(&dialog);
    // The third option is clicked before the first, so C, A shows that the order of the clicks is
    // kept. Unchecking them one by one has to shrink the selection to A and then to nothing, and
    // submit is disabled again with the last one.
    buttons.at(2)->click();
    buttons.at(0)->click();
    QVERIFY(submit->isEnabled());
    QCOMPARE(dialog.selection(), (QStringList{"C", "A"}));
    buttons.at(2)->click();
    QCOMPARE(dialog.selection(), QStringList{"A"});
    buttons.at(0)->click();
    QVERIFY(dialog.selection().isEmpty());
    QVERIFY(!submit->isEnabled());
}

// Six options are announced but two are given. The dialog has to build two buttons and take its
// width from those, 2 * 65 + 240 = 370, not the 630 that a count of six would give.
void TestAnswerDialogs::plusCountBeyondTheListIsCut()
{
    QStringList options{"A", "B"};
    ChoiceQuestionDialogPlus dialog(nullptr, 6, options);
    QCOMPARE(plusOptions(&dialog).size(), 2);
    QCOMPARE(dialog.width(), 2 * 65 + 240);
}

void TestAnswerDialogs::plusJuniorLook()
{
    QStringList options{"A", "B"};
    ChoiceQuestionDialogPlus senior(nullptr, 2, options);
    senior.setStage(QStringLiteral("senior"));
    // Goes over the submit button as well as the options, so the junior green may not appear on
    // either.
    for (QPushButton *b : senior.findChildren<QPushButton *>())
        QVERIFY(!b->styleSheet().contains("#45b233"));

    ChoiceQuestionDialogPlus junior(nullptr, 2, options);
    junior.setStage(QStringLiteral("junior"));
    for (QPushButton *option : plusOptions(&junior)) {
        QVERIFY(option->styleSheet().contains("border:2px solid #45b233"));
        QVERIFY(option->styleSheet().contains("QPushButton:checked{background-color:#45b233"));
    }
    QVERIFY(plusSubmit(&junior)->styleSheet().startsWith("QPushButton{border:none;background-color:#45b233"));
}

// Follows one dialog through answer, hiding and reuse. Submit opens with the first answer, a
// second click replaces T by F and unchecks the other button, and the next showing starts without
// an answer and with submit disabled.
void TestAnswerDialogs::judgeSubmitWaitsForAnAnswerAndShowingClears()
{
    JudgeDialog dialog;
    QCOMPARE(dialog.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QCOMPARE(dialog.size(), QSize(497, 211));
    QCOMPARE(dialog.findChild<QLabel *>("label")->text(), QStringLiteral("判断题"));
    dialog.show();
    QPushButton *submit = button(&dialog, "pushButtonSubmit");
    QVERIFY(!submit->isEnabled());
    button(&dialog, "pushButtonCorrect")->click();
    QVERIFY(submit->isEnabled());
    QCOMPARE(dialog.answer(), QStringLiteral("T"));
    button(&dialog, "pushButtonIncorrect")->click();
    QCOMPARE(dialog.answer(), QStringLiteral("F"));
    QVERIFY(!button(&dialog, "pushButtonCorrect")->isChecked());
    dialog.hide();

    dialog.show();
    QVERIFY(!button(&dialog, "pushButtonCorrect")->isChecked());
    QVERIFY(!button(&dialog, "pushButtonIncorrect")->isChecked());
    QVERIFY(dialog.answer().isEmpty());
    QVERIFY(!submit->isEnabled());
    // The clearing must leave the two buttons excluding each other, or both could be checked in
    // the second round.
    QVERIFY(button(&dialog, "pushButtonCorrect")->autoExclusive());

    button(&dialog, "pushButtonIncorrect")->click();
    // Called while the dialog stays visible, so the clearing has to come from initUI() itself and
    // not from a show event.
    dialog.initUI();
    QVERIFY(!button(&dialog, "pushButtonIncorrect")->isChecked());
    QVERIFY(dialog.answer().isEmpty());
}

void TestAnswerDialogs::judgeJuniorLook_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("correctImage");
    QTest::addColumn<QString>("incorrectImage");
    QTest::addColumn<QString>("submitColour");
    QTest::newRow("junior") << "junior" << "correctJunior_" << "incorrectJunior_" << "#45b233";
    QTest::newRow("senior") << "senior" << "correct_" << "incorrect_" << "#dd0099FF";
    // The stage is compared with regard to case: a capital J gets the ordinary look.
    QTest::newRow("Junior is not junior") << "Junior" << "correct_" << "incorrect_" << "#dd0099FF";
}

void TestAnswerDialogs::judgeJuniorLook()
{
    QFETCH(QString, stage);
    QFETCH(QString, correctImage);
    QFETCH(QString, incorrectImage);
    QFETCH(QString, submitColour);
    JudgeDialog dialog;
    dialog.setStage(stage);
    const QString correct = button(&dialog, "pushButtonCorrect")->styleSheet();
    const QString incorrect = button(&dialog, "pushButtonIncorrect")->styleSheet();
    for (const char *state : {"normal", "hover", "checked"}) {
        // Puts the file name together from prefix and state, such as "correctJunior_hover.png".
        // The underscore in the prefix matters: "correct_" is not found in a junior name, so the
        // two looks cannot be taken for each other.
        QVERIFY2(correct.contains(correctImage + state + ".png"), qPrintable(correct));
        QVERIFY2(incorrect.contains(incorrectImage + state + ".png"), qPrintable(incorrect));
    }
    QVERIFY(button(&dialog, "pushButtonSubmit")->styleSheet().contains(submitColour));
}

void TestAnswerDialogs::escapeClosesWithoutAnswer_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("choice") << Kind::Choice;
    QTest::newRow("plus") << Kind::Plus;
    QTest::newRow("judge") << Kind::Judge;
    QTest::newRow("yes/no") << Kind::Whether;
}

void TestAnswerDialogs::escapeClosesWithoutAnswer()
{
    QFETCH(Kind, kind);
    // Start values that a submitted or otherwise handled answer could disturb; after Escape both
    // have to read as they were set here.
    qApp->setProperty("PROBLEM_START", true);
    qApp->setProperty("respondence", false);
    std::unique_ptr<QDialog> dialog = makeDialog(kind);
    // exec() blocks, so the key press is queued beforehand and comes once the dialog's own event
    // loop runs. With the dialog as context object the call is dropped if the dialog is gone by
    // then.
    QTimer::singleShot(0, dialog.get(), [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); });
    // Zero is QDialog's rejected result, while the yes/no card ends with 1 after an answer. exec()
    // is virtual, so the card's own version runs here through the base pointer.
    QCOMPARE(dialog->exec(), 0);
    QCOMPARE(qApp->property("PROBLEM_START").toBool(), true);
    QCOMPARE(qApp->property("respondence").toBool(), false);
}

void TestAnswerDialogs::whetherCardShowingClearsAndJuniorLook()
{
    WhetherCardDialog card;
    QCOMPARE(card.size(), QSize(358, 115));
    QCOMPARE(card.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QCOMPARE(button(&card, "pushButtonCorrect")->text(), QStringLiteral("是"));
    QCOMPARE(button(&card, "pushButtonIncorrect")->text(), QStringLiteral("否"));
    // The card has no submit button: clicking an option submits at once. The drag property is
    // missing too until the first press, whereas the choice dialogs set it to false when they are
    // built.
    QVERIFY(!button(&card, "pushButtonSubmit"));
    QVERIFY(!card.property("isPressed").isValid());

    card.show();
    // Checked without a click, because a click would submit the answer and close the card instead
    // of leaving a check for the next showing to clear.
    button(&card, "pushButtonCorrect")->setChecked(true);
    card.hide();
    card.show();
    QVERIFY(!button(&card, "pushButtonCorrect")->isChecked());
    QVERIFY(card.answer().isEmpty());

    card.setStage(QStringLiteral("senior"));
    // A stage other than junior returns before any style is set, so the sheets are still empty.
    QVERIFY(button(&card, "pushButtonCorrect")->styleSheet().isEmpty());
    card.setStage(QStringLiteral("junior"));
    for (const char *name : {"pushButtonCorrect", "pushButtonIncorrect"})
        QVERIFY(button(&card, name)->styleSheet().contains("border:2px solid #45b233"));
}

// Each row tells by how much the pointer moves while the button is held and whether the dialog
// should follow. Moves up, left and right are unlimited, even by 5000 pixels; downwards there is a
// limit, which the 100000 rows go far beyond. The right button moves nothing, and the judge dialog
// does not follow the left one either.
void TestAnswerDialogs::dragging_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("moveBy");  // of the pointer, from where it pressed
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("belowBottom");

    // The button column holds plain integers, and dragging() casts them back to Qt::MouseButton.
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    QTest::newRow("choice left") << Kind::Choice << left << QPoint(120, 40) << true << false;
    QTest::newRow("choice far up and left") << Kind::Choice << left << QPoint(-900, -900) << true << false;
    QTest::newRow("choice far right") << Kind::Choice << left << QPoint(5000, 0) << true << false;
    QTest::newRow("choice below the bottom") << Kind::Choice << left << QPoint(10, 100000) << true << true;
    QTest::newRow("choice right button") << Kind::Choice << right << QPoint(120, 40) << false << false;
    QTest::newRow("plus left") << Kind::Plus << left << QPoint(-30, 60) << true << false;
    QTest::newRow("plus below the bottom") << Kind::Plus << left << QPoint(0, 100000) << true << true;
    QTest::newRow("plus right button") << Kind::Plus << right << QPoint(-30, 60) << false << false;
    QTest::newRow("yes/no left") << Kind::Whether << left << QPoint(70, -20) << true << false;
    QTest::newRow("yes/no below the bottom") << Kind::Whether << left << QPoint(0, 100000) << true << true;
    QTest::newRow("yes/no right button") << Kind::Whether << right << QPoint(70, -20) << false << false;
    QTest::newRow("judge stays") << Kind::Judge << left << QPoint(120, 40) << false << false;
}

void TestAnswerDialogs::dragging()
{
    QFETCH(Kind, kind);
    QFETCH(int, mouseButton);
    QFETCH(QPoint, moveBy);
    QFETCH(bool, moves);
    QFETCH(bool, belowBottom);

    std::unique_ptr<QDialog> dialog = makeDialog(kind);
    dialog->move(200, 150);
    dialog->show();
    // Measured after show(), since the window system may place the window elsewhere than asked;
    // all expected positions are counted from here.
    const QPoint start = dialog->frameGeometry().topLeft();
    const QPoint pressAt = start + QPoint(30, 20);
    const auto pressed = Qt::MouseButton(mouseButton);

    sendMouse(dialog.get(), QEvent::MouseButtonPress, pressAt, pressed, pressed);
    // The press alone sets the mark, before any movement, and it stays off where the row expects
    // no dragging.
    QCOMPARE(dialog->property("isPressed").toBool(), moves);
    sendMouse(dialog.get(), QEvent::MouseMove, pressAt + moveBy, Qt::NoButton, pressed);

    const int bottom = m_mainWindow.screen()->geometry().height();
    // The dialog moves by as much as the pointer, wherever it was gripped. From (200, 150), a
    // press at (230, 170) and a move by (120, 40) put the pointer at (350, 210) and the dialog at
    // (320, 190).
    QPoint expected = moves ? start + moveBy : start;
    // Below the bottom the top edge stops 20 pixels short of the screen height, at 1060 on a
    // screen of 1080, so a strip stays within reach. The horizontal movement still counts in full.
    if (belowBottom)
        expected.setY(bottom - 20);
    QCOMPARE(dialog->pos(), expected);

    sendMouse(dialog.get(), QEvent::MouseButtonRelease, pressAt + moveBy, pressed, Qt::NoButton);
    // The exact comparison needs the property to exist; the judge dialog takes no part in dragging
    // and is left out.
    if (kind != Kind::Judge)
        QCOMPARE(dialog->property("isPressed"), QVariant(false));
    // Released: the pointer no longer takes the dialog along.
    const QPoint settled = dialog->pos();
    // The move still reports the left button as held, so it is the release, not the button state
    // of the event, that has to end the dragging.
    sendMouse(dialog.get(), QEvent::MouseMove, pressAt + moveBy + QPoint(40, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(dialog->pos(), settled);
    dialog->hide();
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAnswerDialogs)
#include "tst_answerdialogs.moc"
