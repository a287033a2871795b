// Recorded lessons: the marks, the mark list, the chat as it ran and the
// same chat as the client's barrage.
#include "demodata.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "recordedlesson.h"
#include "records.h"

#include <QJsonArray>

#include <algorithm>

namespace localservice {
namespace handlers {

namespace {

// Gate of the four handlers below. An unknown lesson and a live one both come back as null, so the
// caller answers the same failure for either. A parameter that isn't a number converts to 0 and is
// looked up as lesson 0.
const DemoLesson *recordedLessonOf(const ServiceContext &context, const ServiceRequest &request, const char *parameter)
{
    const DemoLesson *lesson = context.data->lessonById(request.param(parameter).toLongLong());
    return lesson && !lesson->isLive() ? lesson : nullptr;
}

ServiceReply noSuchRecording()
{
    return ServiceReply::failure(40401, QStringLiteral("没有这节回放"));
}

// A screenshot the student bound to this lesson from its playback.
bool boundTo(const Records::Row &row, qint64 lessonId)
{
    // The id may be kept as text or as a number: "12" and 12 both come out as 12. Anything else
    // ends as 0.
    const QJsonValue course = row.body.value(QStringLiteral("courseId"));
    const qint64 id = course.isString() ? course.toString().toLongLong() : qint64(course.toDouble());
    return id == lessonId && row.body.value(QStringLiteral("playType")).toString() == QLatin1String("VIDEO");
}

// One shape for all three kinds of mark: those without a picture pass empty urls, so the keys are
// the same in every mark.
QJsonObject markOf(qint64 shotTimeMs, const QString &user, const QString &annotation, const QString &imageUrl,
                   const QString &thumbnailUrl)
{
    return {{QStringLiteral("shotTime"), shotTimeMs}, {QStringLiteral("markUser"), user},
            {QStringLiteral("annotation"), annotation}, {QStringLiteral("imageUrl"), imageUrl},
            {QStringLiteral("thumbnailUrl"), thumbnailUrl}};
}

} // namespace

// Gathers marks from three sources in turn, teacher, assistant and student, then orders them by
// time. The first two are fixed content; the student's are read from the stored rows on each
// request, so a new screenshot shows in the next reply.
ServiceReply playbackMarks(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = recordedLessonOf(context, request, "lesson_id");
    if (!lesson)
        return noSuchRecording();
    QList<QJsonObject> marks;
    for (const RecordedLesson::Mark &mark : RecordedLesson::teacherMarks())
        marks.append(markOf(mark.shotTimeMs, QStringLiteral("teacher"), mark.annotation, QString(), QString()));
    if (lesson->marked) {
        const RecordedLesson::Mark assistant = RecordedLesson::assistantMark();
        marks.append(markOf(assistant.shotTimeMs, QStringLiteral("assistant"), assistant.annotation, QString(), QString()));
    }
    // The student's own marks: the screenshots bound during this lesson's playback.
    const qint64 tmId = tmIdOf(request);
    for (const Records::Row &row : context.records->rows(QStringLiteral("screenshot"))) {
        if (row.tmId != tmId || !boundTo(row, lesson->lessonId))
            continue;
        // Only the first picture counts. With no array, or an empty one, at(0) is undefined and
        // turns into an empty object, so the mark stays in the list with empty urls.
        const QJsonObject picture = row.body.value(QStringLiteral("screenshots")).toArray().at(0).toObject();
        marks.append(markOf(qint64(row.body.value(QStringLiteral("shotTime")).toDouble()), QStringLiteral("student"),
                            QString(), picture.value(QStringLiteral("imageUrl")).toString(),
                            picture.value(QStringLiteral("thumbnailUrl")).toString()));
    }
    // Stable, so marks of one time keep the order they were gathered in. With the teacher at 4000
    // and 12000, the assistant at 9000 and a student's shot at 9000, the list runs 4000, 9000
    // (assistant), 9000 (student), 12000.
    std::stable_sort(marks.begin(), marks.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("shotTime")).toDouble() < b.value(QStringLiteral("shotTime")).toDouble();
    });
    QJsonArray list;
    for (const QJsonObject &mark : qAsConst(marks))
        list.append(mark);
    return ServiceReply::ok(QJsonObject{{QStringLiteral("vmList"), list}});
}

// Questions and envelopes are the same for every recorded lesson. What differs is the student's
// answerResult and status, worked out from the stored rows, and the lesson id inside liveRoomId.
ServiceReply playbackMarkList(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = recordedLessonOf(context, request, "lesson_id");
    if (!lesson)
        return noSuchRecording();
    const qint64 tmId = tmIdOf(request);
    QJsonArray cards;
    for (const RecordedLesson::Question &question : RecordedLesson::questions())
        cards.append(QJsonObject{{QStringLiteral("shotTime"), question.shotTimeMs},
                                 {QStringLiteral("thirdId"), question.problemId},
                                 {QStringLiteral("answerResult"),
                                  RecordedLesson::answerResultOf(*context.records, tmId, question.problemId)}});
    QJsonArray envelopes;
    // status is a JSON boolean: true from the start for the envelope handed out earlier, and for
    // the others once this student has a draw row with a count above 0.
    for (const RecordedLesson::Envelope &envelope : RecordedLesson::envelopes())
        envelopes.append(QJsonObject{{QStringLiteral("shotTime"), envelope.shotTimeMs},
                                     {QStringLiteral("redEnvelopeId"), envelope.redEnvelopeId},
                                     {QStringLiteral("liveRoomId"), RecordedLesson::liveRoomOf(lesson->lessonId)},
                                     {QStringLiteral("status"), RecordedLesson::receivedBy(*context.records, tmId, envelope)}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("questionCards"), cards}, {QStringLiteral("redEnvelopes"), envelopes}});
}

// Reads its id from "lessonId", where the other three handlers read "lesson_id"; the two names
// can't be swapped without changing the callers.
ServiceReply recordedChat(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = recordedLessonOf(context, request, "lessonId");
    if (!lesson)
        return noSuchRecording();
    QJsonArray messages;
    for (const RecordedLesson::ChatLine &line : RecordedLesson::chat(*context.data))
        messages.append(QJsonObject{{QStringLiteral("second"), line.second}, {QStringLiteral("from"), line.from},
                                    {QStringLiteral("role"), line.role}, {QStringLiteral("text"), line.text}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("lessonId"), QString::number(lesson->lessonId)},
                                        {QStringLiteral("messages"), messages}});
}

ServiceReply playbackBarrage(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = recordedLessonOf(context, request, "lesson_id");
    if (!lesson)
        return noSuchRecording();
    // The recording's chat, the one the three-split chat page replays.
    QJsonArray list;
    // Same lines as recordedChat() under other keys: text becomes content, from becomes nick, and
    // the role is narrowed to 1 for the teacher and 0 for anyone else.
    for (const RecordedLesson::ChatLine &line : RecordedLesson::chat(*context.data))
        list.append(QJsonObject{{QStringLiteral("second"), line.second},
                                {QStringLiteral("content"), line.text},
                                {QStringLiteral("nick"), line.from},
                                {QStringLiteral("messageType"), line.role == QLatin1String("teacher") ? 1 : 0}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("lessonId"), QString::number(lesson->lessonId)},
                                        {QStringLiteral("list"), list}});
}

} // namespace handlers
} // namespace localservice
