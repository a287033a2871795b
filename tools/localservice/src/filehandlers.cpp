/*
 * Answers for recorded lessons, screenshots and uploads. uploadFile, uploadLog and crashReport
 * first reduce the request to one UploadedPart, whether it came as a form or as a raw body, and
 * then note its name, size and type in the records. Only uploadFile also keeps the bytes, in the
 * uploads folder of the data directory, from where HttpFront serves them back.
 */
#include "demodata.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "lessonmedia.h"
#include "records.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace localservice {
namespace handlers {

namespace {

// What an upload brought: its first file part, or the raw body.
UploadedPart uploadedFile(const ServiceRequest &request)
{
    // Plain form fields have no file name, so a text field sent ahead of the file is passed over.
    for (const UploadedPart &part : request.parts) {
        if (!part.fileName.isEmpty())
            return part;
    }
    if (!request.parts.isEmpty())
        return request.parts.first();
    // No parts at all: the body itself is the file, and its name stays empty.
    return {QStringLiteral("file"), QString(), request.contentType, request.body};
}

QJsonObject uploadRecord(const UploadedPart &file)
{
    return {{QStringLiteral("fileName"), file.fileName},
            {QStringLiteral("bytes"), file.content.size()},
            {QStringLiteral("contentType"), QString::fromLatin1(file.contentType)}};
}

} // namespace

ServiceReply recordInfo(ServiceContext &context, const ServiceRequest &request)
{
    // A missing or non-numeric lesson_id turns into 0 and is looked up like another id.
    const DemoLesson *lesson = context.data->lessonById(request.param("lesson_id").toLongLong());
    if (!lesson)
        return ServiceReply::failure(40401, QStringLiteral("没有这节课"));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("lessonId"), QString::number(lesson->lessonId)},
                                        {QStringLiteral("lessonName"), lesson->name},
                                        {QStringLiteral("videoUrl"), context.url(LessonMedia::kClipPath)},
                                        {QStringLiteral("duration"), LessonMedia::kClipSeconds}});
}

ServiceReply screenshotTags(ServiceContext &, const ServiceRequest &)
{
    return ServiceReply::ok(QJsonArray{
        QJsonObject{{QStringLiteral("tagId"), QStringLiteral("1")}, {QStringLiteral("tagName"), QStringLiteral("重点")}},
        QJsonObject{{QStringLiteral("tagId"), QStringLiteral("2")}, {QStringLiteral("tagName"), QStringLiteral("易错")}}});
}

ServiceReply screenshotLocations(ServiceContext &, const ServiceRequest &)
{
    return ServiceReply::ok(QJsonArray());
}

ServiceReply addScreenshot(ServiceContext &context, const ServiceRequest &request)
{
    context.records->add(QStringLiteral("screenshot"), tmIdOf(request), QString(), request.json);
    return ServiceReply::ok();
}

ServiceReply uploadFile(ServiceContext &context, const ServiceRequest &request)
{
    const UploadedPart file = uploadedFile(request);
    if (file.content.isEmpty())
        return ServiceReply::failure(40003, QStringLiteral("nothing uploaded"));
    // The record comes first because its id names the file: id 17 is kept as 17.png.
    const qint64 id = context.records->add(QStringLiteral("upload"), tmIdOf(request), QString(), uploadRecord(file));
    // The name is ours, never the sender's: nothing outside the folder can be named.
    const QString name = QStringLiteral("%1.png").arg(id);
    QDir().mkpath(context.dataDir + QStringLiteral("/uploads"));
    QFile out(context.dataDir + QStringLiteral("/uploads/") + name);
    // A negative id is tested first, so no file is opened for it; a write that takes fewer bytes
    // than given also counts as failed.
    if (id < 0 || !out.open(QIODevice::WriteOnly) || out.write(file.content) != file.content.size())
        return ServiceReply::failure(50001, QStringLiteral("the upload could not be kept"));
    // Digits and .png are the form the /files/uploads/ route in HttpFront matches. The picture
    // serves as its own thumbnail.
    const QString url = context.url(QStringLiteral("files/uploads/") + name);
    return ServiceReply::ok(QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("thumbnailUrl"), url}});
}

ServiceReply uploadLog(ServiceContext &context, const ServiceRequest &request)
{
    const UploadedPart file = uploadedFile(request);
    // The log's content is not kept, just its description. The 0 is the value tmIdOf gives for a
    // request without a student.
    context.records->add(QStringLiteral("logUpload"), 0, QString(), uploadRecord(file));
    return ServiceReply::ok();
}

ServiceReply crashReport(ServiceContext &context, const ServiceRequest &request)
{
    context.records->add(QStringLiteral("crashReport"), 0, QString(), uploadRecord(uploadedFile(request)));
    return ServiceReply::ok();
}

ServiceReply analytics(ServiceContext &context, const ServiceRequest &request)
{
    // This endpoint takes Body::Any, so request.json is empty and "project" can come from the
    // query alone.
    QJsonObject body{{QStringLiteral("project"), request.param("project")}, {QStringLiteral("bytes"), request.body.size()}};
    context.records->add(QStringLiteral("analytics"), 0, QString(), body);
    return ServiceReply::ok();
}

} // namespace handlers
} // namespace localservice
