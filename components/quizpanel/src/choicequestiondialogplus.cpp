/*
 * Asks a question with as many option buttons as the caller lists, built in one row with a submit
 * button at its end. Each click adds or removes the option's text in m_selection. Submitting
 * compares those texts with the dialog's "result" property, closes with 1 or 0 and then sends the
 * codes. Several options may be checked at once, and a question with one right answer goes through
 * the same rule.
 */
#include "choicequestiondialogplus.h"

#include "ui_choicequestiondialogplus.h"

#include "answerstyles.h"
#include "answersubmission.h"
#include "modalbox.h"
#include "popupwindow.h"
#include "appproperties.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kWidthPerOption = 65;
constexpr int kBarEndsWidth = 240;

} // namespace

ChoiceQuestionDialogPlus::ChoiceQuestionDialogPlus(QWidget *parent, int optionCount, QStringList &options)
    : QDialog(parent), ui(new Ui::ChoiceQuestionDialogPlus)
{
    ui->setupUi(this);
    PopupWindow::makeFloating(this);
    // The count is the list's own; a larger one cannot reach past its end.
    optionCount = qBound(0, optionCount, options.size());
    // Four options give 4 * 65 + 240 = 500 pixels. The width is fixed before the title is placed,
    // because the title is centred on width().
    setFixedWidth(optionCount * kWidthPerOption + kBarEndsWidth);

    auto *row = new QHBoxLayout(ui->widget);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < optionCount; ++i) {
        // The buttons belong to ui->widget and are deleted with it, so the destructor has no list
        // to free.
        auto *option = new QPushButton(options.at(i), ui->widget);
        option->setFixedSize(50, 50);
        option->setCheckable(true);
        option->setAutoExclusive(false);
        option->setStyleSheet(AnswerStyles::optionStyle());
        connect(option, &QPushButton::clicked, this, &ChoiceQuestionDialogPlus::optionClicked);
        row->addWidget(option);
        // A stretch after each option spreads the spare width evenly along the row.
        row->addStretch(100);
    }
    m_submitButton = new QPushButton(QStringLiteral("提交"), ui->widget);
    m_submitButton->setFixedSize(80, 50);
    m_submitButton->setStyleSheet(AnswerStyles::submitStyle());
    connect(m_submitButton, &QPushButton::clicked, this, &ChoiceQuestionDialogPlus::submit);
    row->addWidget(m_submitButton);

    auto *title = new QLabel(QStringLiteral("选择题"), this);
    title->setStyleSheet(QStringLiteral("image: url(:/vureZiruroDedozoz/Resources/images/choiceTitle.png);"));
    title->setAlignment(Qt::AlignCenter);
    title->move(int((width() - title->width()) * 0.5), 0);

    setProperty("isPressed", false);
    AnswerSubmission::updateSubmitEnabled(this, m_submitButton);
}

ChoiceQuestionDialogPlus::~ChoiceQuestionDialogPlus()
{
    delete ui;
}

void ChoiceQuestionDialogPlus::setStage(QString stage)
{
    // Other stages return early, so a dialog already turned green stays green.
    if (!AnswerStyles::isJunior(stage))
        return;
    // This loop restyles the submit button as well, so its own sheet must follow.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setStyleSheet(AnswerStyles::juniorOptionStyle());
    m_submitButton->setStyleSheet(AnswerStyles::juniorSubmitStyle());
}

int ChoiceQuestionDialogPlus::exec()
{
    if (ModalBox::hasAnswerer())
        return ModalBox::exec(this);
    return QDialog::exec();
}

bool ChoiceQuestionDialogPlus::event(QEvent *event)
{
    // Keeps submit in step with the checked buttons even when a state changed without a click.
    if (event->type() == QEvent::Paint)
        AnswerSubmission::updateSubmitEnabled(this, m_submitButton);
    return QDialog::event(event);
}

void ChoiceQuestionDialogPlus::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QDialog::mousePressEvent(event);
}

void ChoiceQuestionDialogPlus::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QDialog::mouseReleaseEvent(event);
}

void ChoiceQuestionDialogPlus::mouseMoveEvent(QMouseEvent *event)
{
    PopupWindow::dragMove(this, event, m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void ChoiceQuestionDialogPlus::optionClicked()
{
    auto *option = qobject_cast<QPushButton *>(sender());
    // sender() is null when the slot is called directly rather than by a signal; such a call
    // changes nothing.
    if (!option)
        return;
    if (option->isChecked())
        m_selection.append(option->text());
    else
        m_selection.removeOne(option->text());
    // The text itself is recorded, not the position. It must therefore match the right answers
    // exactly, and only single letters from "A" to "H" yield a code on submit.
    AnswerSubmission::updateSubmitEnabled(this, m_submitButton);
}

void ChoiceQuestionDialogPlus::submit()
{
    if (m_selection.isEmpty())
        return;
    AppProperties::respondence.set(true);
    // Sizes must agree: with "B" as the only right answer, picking B is right, while picking B and
    // C is wrong.
    const bool right = AnswerSubmission::isMultipleChoiceRight(m_selection, AnswerSubmission::rightAnswers(this));
    // The verdict is taken before closing, and the request follows it, so its wait runs with the
    // dialog already closed.
    done(right ? 1 : 0);
    if (m_road->announcesVerdict())
        emit answerQuestionFinish(AppProperties::problemId.get(), right);
    AnswerSubmission::send(*m_road, this, AnswerSubmission::selectionCodes(m_selection, QLatin1Char('H')),
                           AnswerSubmission::ReplyLog::Skip);
}
