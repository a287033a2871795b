/*
 * Answers what the recorded lesson contains and what a student has done with it. Questions and
 * envelopes are read anew from the clip's events on each call, each event's text being a JSON
 * message whose type decides whether it counts, while marks and chat are fixed lists. The lookups
 * by id walk those same lists, and the two result methods compare ids with the rows in Records.
 * Nothing is kept between calls, so no order of calls is needed.
 */
#include "recordedlesson.h"

#include "demodata.h"
#include "handlerhelpers.h"
#include "lessonmedia.h"
#include "records.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace localservice {

namespace {

QJsonObject messageOf(const LessonMedia::SeiEvent &event)
{
    // Text that isn't a JSON object gives an empty object; its type is then empty and the loops
    // below pass over it.
    return QJsonDocument::fromJson(event.text.toUtf8()).object();
}

QStringList textsOf(const QJsonArray &array)
{
    QStringList texts;
    for (const QJsonValue &value : array)
        texts.append(value.toString());
    return texts;
}

} // namespace

QList<RecordedLesson::Question> RecordedLesson::questions()
{
    QList<Question> questions;
    for (const LessonMedia::SeiEvent &event : LessonMedia::events()) {
        const QJsonObject message = messageOf(event);
        if (message.value(QStringLiteral("type")).toString() != QLatin1String("PROBLEM_START"))
            continue;
        const QJsonObject data = message.value(QStringLiteral("data")).toObject();
        // Event seconds become milliseconds: second 9 gives 9000. The LL factor makes the product
        // 64-bit.
        questions.append({data.value(QStringLiteral("problemId")).toString(), event.second * 1000LL,
                          handlers::selectionCodes(textsOf(data.value(QStringLiteral("correct")).toArray()))});
    }
    return questions;
}

QList<RecordedLesson::Envelope> RecordedLesson::envelopes()
{
    // One handed out before the part the clip shows, which every student took.
    QList<Envelope> envelopes{{QStringLiteral("replay-envelope-0"), 5000, true}};
    for (const LessonMedia::SeiEvent &event : LessonMedia::events()) {
        const QJsonObject message = messageOf(event);
        if (message.value(QStringLiteral("type")).toString() != QLatin1String("START_SEND_COIN"))
            continue;
        const QString id = message.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
        envelopes.append({id, event.second * 1000LL, false});
    }
    return envelopes;
}

QList<RecordedLesson::Mark> RecordedLesson::teacherMarks()
{
    return {{4000, QStringLiteral("集合的表示方法")}, {12000, QString()}};
}

RecordedLesson::Mark RecordedLesson::assistantMark()
{
    return {9000, QStringLiteral("助教：注意定义域")};
}

QList<RecordedLesson::ChatLine> RecordedLesson::chat(const DemoData &data)
{
    const QString teacher = data.teacher().name;
    const QString first = data.students().value(0).nick;
    const QString second = data.students().value(1).nick;
    return {
        {0, teacher, QStringLiteral("teacher"), QStringLiteral("同学们好，我们开始上课")},
        {1, first, QStringLiteral("student"), QStringLiteral("老师好")},
        {3, second, QStringLiteral("student"), QStringLiteral("老师好！")},
        {5, teacher, QStringLiteral("teacher"), QStringLiteral("先看集合的表示方法")},
        {9, first, QStringLiteral("student"), QStringLiteral("我选B")},
        {12, teacher, QStringLiteral("teacher"), QStringLiteral("红包发出去了，大家抢一下")},
        {16, second, QStringLiteral("student"), QStringLiteral("小测做完了")},
        {19, teacher, QStringLiteral("teacher"), QStringLiteral("今天就到这里，下课")},
    };
}

// The out parameter may be null when only the yes or no matters; it is left untouched when nothing
// matches.
bool RecordedLesson::question(const QString &problemId, Question *question)
{
    for (const Question &candidate : questions()) {
        // An empty id matches nothing, even if a message came without a problemId.
        if (!problemId.isEmpty() && candidate.problemId == problemId) {
            if (question)
                *question = candidate;
            return true;
        }
    }
    return false;
}

bool RecordedLesson::isReplayedEnvelope(const QString &redEnvelopeId)
{
    for (const Envelope &envelope : envelopes()) {
        // The envelope handed out before is in the same list but isn't part of the clip, so its id
        // answers false here.
        if (!redEnvelopeId.isEmpty() && !envelope.handedOutBefore && envelope.redEnvelopeId == redEnvelopeId)
            return true;
    }
    return false;
}

QString RecordedLesson::liveRoomOf(qint64 lessonId)
{
    return QStringLiteral("record-%1").arg(lessonId);
}

int RecordedLesson::answerResultOf(const Records &records, qint64 tmId, const QString &problemId)
{
    int result = 0;
    for (const Records::Row &row : records.rows(QStringLiteral("answer"))) {
        // No early exit: rows come oldest first, so a later answer overwrites an earlier one. A
        // wrong answer followed by a right one gives 2, then 1.
        if (row.tmId == tmId && row.body.value(QStringLiteral("problemId")).toString() == problemId)
            result = row.body.value(QStringLiteral("right")).toBool() ? 1 : 2;
    }
    return result;
}

bool RecordedLesson::receivedBy(const Records &records, qint64 tmId, const Envelope &envelope)
{
    if (envelope.handedOutBefore)
        return true;
    for (const Records::Row &row : records.rows(QStringLiteral("redEnvelopeDraw"))) {
        // A draw row alone isn't enough: one with cnt 0 or without cnt leaves the envelope
        // unreceived.
        if (row.tmId == tmId && row.body.value(QStringLiteral("batchRedPacketId")).toString() == envelope.redEnvelopeId
            && row.body.value(QStringLiteral("cnt")).toInt() > 0)
            return true;
    }
    return false;
}

} // namespace localservice
