/*
 * Registers itself as ModalBox's answerer and, for each dialog passed in, takes a snapshot, picks
 * a result and stores both in a list the test reads back. Results come from a queue in order, then
 * from the default; Dismiss from either source is turned into a concrete result for that dialog.
 */
#include "modalboxrecorder.h"

#include "modalbox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

ModalBoxRecorder::ModalBoxRecorder(int defaultAnswer)
    : m_defaultAnswer(defaultAnswer)
{
    // The callback holds this, so the destructor has to clear it before the object goes.
    ModalBox::setAnswerer([this](QDialog *dialog) { return answer(dialog); });
}

ModalBoxRecorder::~ModalBoxRecorder()
{
    ModalBox::clearAnswerer();
}

void ModalBoxRecorder::answerNext(int result)
{
    // A fixed result is wrapped as a responder so that both kinds share one queue and keep their
    // order.
    m_answers.enqueue([result](QDialog *) { return result; });
}

void ModalBoxRecorder::answerNext(const Responder &responder)
{
    m_answers.enqueue(responder);
}

void ModalBoxRecorder::setDefaultAnswer(int result)
{
    m_defaultAnswer = result;
}

QList<ShownBox> ModalBoxRecorder::shown() const
{
    return m_shown;
}

int ModalBoxRecorder::count() const
{
    return m_shown.size();
}

ShownBox ModalBoxRecorder::last() const
{
    // With nothing recorded this is a default ShownBox, whose answer is 0; count() tells the two
    // apart.
    return m_shown.isEmpty() ? ShownBox() : m_shown.last();
}

void ModalBoxRecorder::clear()
{
    m_shown.clear();
    // Queued answers go along with the records, but the default answer stays.
    m_answers.clear();
}

int ModalBoxRecorder::answer(QDialog *dialog)
{
    // Described before answering: a responder may change or close the dialog.
    ShownBox box = describe(dialog);
    int result = m_defaultAnswer;
    // The responder leaves the queue before it runs, so a box it opens itself takes the next
    // answer and is recorded ahead of this one.
    if (!m_answers.isEmpty())
        result = m_answers.dequeue()(dialog);
    if (result == Dismiss)
        result = dismissResult(dialog);
    box.answer = result;
    m_shown.append(box);
    return result;
}

ShownBox ModalBoxRecorder::describe(QDialog *dialog)
{
    ShownBox box;
    box.title = dialog->windowTitle();
    box.className = QString::fromLatin1(dialog->metaObject()->className());
    box.objectName = dialog->objectName();
    if (auto *message = qobject_cast<QMessageBox *>(dialog)) {
        box.text = message->text();
        box.informativeText = message->informativeText();
        box.standardButtons = message->standardButtons();
        box.icon = message->icon();
        for (QAbstractButton *button : message->buttons())
            box.buttons.append(button->text());
        return box;
    }
    QStringList labels;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        // isHidden() reports explicit hiding, so labels still count when the dialog itself is not
        // on screen yet.
        if (!label->isHidden() && !label->text().isEmpty())
            labels.append(label->text());
    }
    box.text = labels.join(QLatin1Char('\n'));
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->isHidden())
            box.buttons.append(button->text());
    }
    return box;
}

// The first match wins: a box with Yes and No and no escape button set gives No.
int ModalBoxRecorder::dismissResult(QDialog *dialog)
{
    auto *message = qobject_cast<QMessageBox *>(dialog);
    if (!message)
        return QDialog::Rejected;
    if (QAbstractButton *escape = message->escapeButton())
        return message->standardButton(escape);
    const QMessageBox::StandardButtons buttons = message->standardButtons();
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    if (message->buttons().size() == 1)
        return message->standardButton(message->buttons().constFirst());
    return QMessageBox::NoButton;
}
