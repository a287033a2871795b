#pragma once

// Answers every box shown through ModalBox while it lives and records what a
// person would have seen.

#include <QList>
#include <QMessageBox>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>

class QDialog;

struct ShownBox
{
    QString title;
    // A message box's text; for any other dialog its visible label texts, one per line.
    QString text;
    QString informativeText;
    QString className;
    QString objectName;
    QStringList buttons;                          // button texts, in layout order
    QMessageBox::StandardButtons standardButtons; // message boxes only
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int answer = 0;
};

class ModalBoxRecorder
{
public:
    // What pressing Escape would give: the message box's escape (or Cancel, No,
    // single) button, QDialog::Rejected for any other dialog.
    static constexpr int Dismiss = INT_MIN;

    using Responder = std::function<int(QDialog *)>;

    explicit ModalBoxRecorder(int defaultAnswer = Dismiss);
    ~ModalBoxRecorder();

    ModalBoxRecorder(const ModalBoxRecorder &) = delete;
    ModalBoxRecorder &operator=(const ModalBoxRecorder &) = delete;

    // Queued answers are used in order, then the default answer.
    void answerNext(int result);
    // Lets the test work the dialog (fill fields, inspect widgets) and return the result.
    void answerNext(const Responder &responder);
    void setDefaultAnswer(int result);

    QList<ShownBox> shown() const;
    int count() const;
    ShownBox last() const;
    void clear();

private:
    int answer(QDialog *dialog);
    static ShownBox describe(QDialog *dialog);
    static int dismissResult(QDialog *dialog);

    int m_defaultAnswer;
    QQueue<Responder> m_answers;
    QList<ShownBox> m_shown;
};
