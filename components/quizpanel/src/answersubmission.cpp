/*
 * Judges a submitted answer, turns it into the codes the request carries, and posts it. The
 * dialogs take their verdict from the rule functions, close, and then call send, which records the
 * duration and selection, marks the question ended, waits for the reply and stores the coins.
 * Question data passes through the shared AppProperties, so the order of reads and writes around
 * that wait matters.
 */
#include "answersubmission.h"

#include "httputil.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "quizpanellogging.h"
#include "appproperties.h"
#include "rtcmanager.h"
#include "studymanager.h"

#include <QMap>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace AnswerSubmission {

QStringList rightAnswers(const QObject *dialog)
{
    return dialog->property("result").toStringList();
}

bool isSingleChoiceRight(const QStringList &selection, const QStringList &rightAnswers)
{
    // Without right answers the verdict is wrong, and the isEmpty test also keeps first() off an
    // empty list.
    return selection.size() == 1 && !rightAnswers.isEmpty() && selection.first() == rightAnswers.first();
}

bool isMultipleChoiceRight(const QStringList &selection, const QStringList &rightAnswers)
{
    // Order is ignored: "C","A" matches "A","C". The size test rejects extra picks, which the loop
    // alone would let through.
    if (selection.size() != rightAnswers.size())
        return false;
    for (const QString &right : rightAnswers) {
        if (!selection.contains(right))
            return false;
    }
    return true;
}

bool isJudgeRight(const QString &answer, const QStringList &rightAnswers)
{
    return !rightAnswers.isEmpty() && rightAnswers.first() == answer;
}

QString selectionCodes(const QStringList &answers, QChar lastLetter)
{
    QStringList codes;
    for (const QString &answer : answers) {
        if (answer.size() != 1)
            continue;
        const QChar letter = answer.at(0);
        // With lastLetter 'D', "B","D","E" gives "2,4"; with 'H' it gives "2,4,5".
        if (letter >= QLatin1Char('A') && letter <= lastLetter)
            codes.append(QString::number(letter.unicode() - 'A' + 1));
    }
    return codes.join(QLatin1Char(','));
}

std::optional<QString> trueFalseCode(const QString &answer)
{
    if (answer == QLatin1String("T"))
        return QStringLiteral("1");
    if (answer == QLatin1String("F"))
        return QStringLiteral("2");
    return std::nullopt;
}

void send(const std::optional<QString> &select, ReplyLog log)
{
    // Ends the timing first, so the time spent waiting for the reply is not counted in the
    // duration.
    const quint64 seconds = RtcManager::getInstance()->getInteractionManager()->endAnswer();
    AppProperties::duration.set(static_cast<int>(static_cast<quint32>(seconds)));
    // Without a selection the property keeps its earlier value.
    if (select)
        AppProperties::select.set(*select);

    // The question is answered before the request leaves: the wait below runs
    // queued classroom events, and the teacher's end of this question must not
    // post an empty answer beside this one, nor a question arriving meanwhile
    // find itself closed by this one.
    const QString problemId = AppProperties::problemId.get();
    // Held in a local, so classroom events run during the wait cannot alter what is posted.
    const QByteArray body = HttpUtil::answerBody();
    AppProperties::PROBLEM_START.set(false);

    const QByteArray reply = HttpUtil::getInstance()->answer(AppProperties::answerUrl.get(), body);
    if (log == ReplyLog::Write)
        qCDebug(lcQuizpanel).noquote() << QStringLiteral("answer return :") + QString::fromUtf8(reply);
    if (reply.isEmpty())
        qCWarning(lcQuizpanel) << "answer request failed: no coins stored for question" << problemId;

    QMap<QString, QVariant> values;
    // If the values hold no "acquireCoin", toInt() yields 0 and that is what gets stored.
    JsonUtil::answer(&reply, &values);
    StudyManager::getInstance()->setAcquireCoin(values.value(QStringLiteral("acquireCoin")).toInt());
}

void uncheck(std::initializer_list<QAbstractButton *> buttons)
{
    for (QAbstractButton *button : buttons) {
        // An exclusive button cannot be unchecked while it is exclusive.
        const bool exclusive = button->autoExclusive();
        // The flag is lifted for one button at a time and put back afterwards, so the group
        // excludes as before on the next click.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}

void updateSubmitEnabled(QWidget *dialog, QWidget *submit)
{
    bool anyChecked = false;
    // The search covers nested and hidden buttons too, so a checked button that is not visible
    // still enables submit.
    for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isChecked()) {
            anyChecked = true;
            break;
        }
    }
    submit->setEnabled(anyChecked);
}

} // namespace AnswerSubmission
