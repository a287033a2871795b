/*
 * Answers the teacher console's requests: a state report meant for repeated polling, the running
 * of a teacher action, and the setting of the version offer. The handlers keep nothing themselves;
 * they read and change the objects reached through the context. Input that is refused comes back
 * as a failure with a code of its own for each cause, 40010 to 40012.
 */
#include "classroom.h"
#include "demodata.h"
#include "farside.h"
#include "handlers.h"
#include "records.h"
#include "teacheractions.h"
#include "versionoffer.h"

#include <QCoreApplication>

#include <QJsonArray>

namespace localservice {
namespace handlers {

ServiceReply consoleState(ServiceContext &context, const ServiceRequest &request)
{
    bool ok = false;
    // A missing or non-numeric "after" leaves ok false and counts as 0, which returns the whole
    // kept journal.
    const qint64 after = request.param("after").toLongLong(&ok);
    qint64 next = 0;
    // The journal is read before the class states and under a separate lock, so the reply is not
    // one atomic snapshot. An event noted in between has a number above next and arrives with the
    // following poll.
    const QJsonArray events = context.classroom->journalAfter(ok ? after : 0, &next);
    QJsonArray lessons;
    for (const DemoLesson *lesson : context.data->liveLessons()) {
        lessons.append(QJsonObject{
            {QStringLiteral("liveRoomId"), lesson->liveRoomId},
            {QStringLiteral("name"), lesson->name},
            {QStringLiteral("layout"), lesson->layout == DemoLesson::Layout::WholeBody ? QStringLiteral("whole-body")
                                                                                       : QStringLiteral("three-split")},
            {QStringLiteral("vendor"), lesson->vendor},
            {QStringLiteral("state"), context.classroom->state(lesson->liveRoomId).toJson()}});
    }
    QJsonObject counts;
    // The kind is both the name looked up in the records and the key in the reply, so a new kind
    // shows up only once it is added to this list.
    for (const char *kind : {"answer", "liveProgress", "playbackRange", "dataPoint", "credit", "redEnvelopeDraw",
                             "handUp", "signIn", "logUpload"})
        counts.insert(QLatin1String(kind), context.records->count(QLatin1String(kind)));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("next"), next},
                                        {QStringLiteral("events"), events},
                                        {QStringLiteral("lessons"), lessons},
                                        {QStringLiteral("links"), context.farSide->links()},
                                        {QStringLiteral("records"), counts},
                                        {QStringLiteral("actions"), QJsonArray::fromStringList(TeacherActions::names())}});
}

ServiceReply consoleAction(ServiceContext &context, const ServiceRequest &request)
{
    const QString action = request.json.value(QStringLiteral("action")).toString();
    // The lookup gives null for an empty or unknown room and for a recorded lesson, so the one
    // check below covers them all.
    const DemoLesson *lesson = context.data->lessonByRoom(request.json.value(QStringLiteral("liveRoomId")).toString());
    if (action.isEmpty() || !lesson)
        return ServiceReply::failure(40010, QStringLiteral("an action and the liveRoomId of a live lesson are needed"));
    // The whole request body is passed on, so an action can take further fields from it.
    const TeacherActions::Result result = TeacherActions::run(context, action, *lesson, request.json);
    if (!result.ok)
        return ServiceReply::failure(40011, result.error);
    return ServiceReply::ok(result.detail);
}

ServiceReply consoleVersion(ServiceContext &context, const ServiceRequest &request)
{
    QString error;
    if (!context.versionOffer->set(request.json, &error))
        return ServiceReply::failure(40012, error);
    // The reply shows the offer as worked out for this service's own application version.
    return ServiceReply::ok(context.versionOffer->reply(QCoreApplication::applicationVersion()));
}

} // namespace handlers
} // namespace localservice
