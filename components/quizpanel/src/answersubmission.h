#pragma once

// What the answer dialogs share when the student submits: the verdict rules,
// the selection codes, and the answer request that follows the dialog's close
// (duration, "select", the post, the coins and the end of the question). All
// of it runs inside the submit handler, so the caller's exec() returns only
// once the coins are stored.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

class QAbstractButton;
class QObject;
class QWidget;

namespace AnswerSubmission {

enum class ReplyLog { Write, Skip };

// The dialog's "result" property: the right answers set by the caller.
QStringList rightAnswers(const QObject *dialog);

// Single choice: exactly one answer, equal to the first right answer.
bool isSingleChoiceRight(const QStringList &selection, const QStringList &rightAnswers);
// Several answers: as many as the right answers, and every right answer among them.
bool isMultipleChoiceRight(const QStringList &selection, const QStringList &rightAnswers);
// True/false: the first right answer equals the answer ("T" or "F").
bool isJudgeRight(const QString &answer, const QStringList &rightAnswers);

// "A" is "1" on to lastLetter; other texts give nothing. Joined by "," in the
// order given.
QString selectionCodes(const QStringList &answers, QChar lastLetter);
// "T" "1", "F" "2", anything else none.
std::optional<QString> trueFalseCode(const QString &answer);

// Runs after the dialog has closed with its verdict. "select" is written
// only when given. The question is closed ("PROBLEM_START" false) before the
// request goes out; the coins are stored when its reply is in.
void send(const std::optional<QString> &select, ReplyLog log);

// Unchecks the buttons, exclusive ones included.
void uncheck(std::initializer_list<QAbstractButton *> buttons);
// Enables submit exactly while a push button inside the dialog is checked.
void updateSubmitEnabled(QWidget *dialog, QWidget *submit);

} // namespace AnswerSubmission
