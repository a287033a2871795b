#include "classroom.h"
#include "demodata.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "lessonmedia.h"
#include "records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace localservice {
namespace handlers {

namespace {

// The chat page waits this long for news before it asks again.
constexpr int kChatPollMs = 15000;
constexpr int kMaxChatText = 500;
// Where a lesson whose video is gone points: nothing is served there.
constexpr const char *kMissingVideoPath = "media/missing-lesson.mp4";
// A port of this machine nothing listens on: a stream line that cannot be reached.
constexpr int kUnreachablePort = 1;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString chatUrl(const ServiceContext &context, const DemoLesson &lesson)
{
    const QString room = lesson.isLive() ? lesson.liveRoomId : QString();
    return context.url(QStringLiteral("page/chat.html?liveRoomId=%1&lessonId=%2").arg(room).arg(lesson.lessonId));
}

// The pull lines of a second-screen live lesson: the first and the third serve
// the recorded clip as a stream, the second names a port nothing listens on.
QJsonArray pullLines(const ServiceContext &context, const DemoLesson &lesson)
{
    const auto line = [](const QString &url) { return QJsonObject{{QStringLiteral("rtmpUrl"), url}}; };
    const QString clip = QString::fromLatin1(LessonMedia::kClipPath);
    return {line(context.url(QStringLiteral("%1?room=%2&line=1").arg(clip, lesson.liveRoomId))),
            line(QStringLiteral("http://127.0.0.1:%1/live/%2/line-2.flv").arg(kUnreachablePort).arg(lesson.liveRoomId)),
            line(context.url(QStringLiteral("%1?room=%2&line=3").arg(clip, lesson.liveRoomId)))};
}

// The second-screen players' commands: the live window with the lesson, its
// chat page and the live room's lines; the playback window with the class
// (its stored progress) and the recording.
QJsonObject secondScreenCommand(const ServiceContext &context, const DemoCourse &course, const DemoLesson &lesson,
                                const DemoStudent &student)
{
    if (lesson.isLive()) {
        const QJsonObject lessonInfo{{QStringLiteral("lessonId"), lesson.lessonId},
                                     {QStringLiteral("productId"), QString::number(course.productId)},
                                     {QStringLiteral("classId"), QString::number(lesson.classId)},
                                     {QStringLiteral("subjectId"), course.subjectId},
                                     {QStringLiteral("lessonName"), lesson.name},
                                     {QStringLiteral("liveRoomName"), lesson.name}};
        const QJsonObject liveInfo{{QStringLiteral("liveRoomId"), lesson.liveRoomId},
                                   {QStringLiteral("subClassId"), QStringLiteral("1")},
                                   {QStringLiteral("userJoinLiveRoomId"), userJoinIdOf(lesson, student)},
                                   {QStringLiteral("conf"), QJsonObject{{QStringLiteral("pullConfs"), pullLines(context, lesson)}}}};
        return {{QStringLiteral("funcName"), QStringLiteral("MYCOURSE.lookLiveVideo2")},
                {QStringLiteral("param"), QJsonArray{compact(lessonInfo), chatUrl(context, lesson), compact(liveInfo)}}};
    }
    const QJsonObject classInfo{{QStringLiteral("productId"), QString::number(course.productId)},
                                {QStringLiteral("lessonId"), QString::number(lesson.lessonId)},
                                {QStringLiteral("classId"), QString::number(lesson.classId)},
                                {QStringLiteral("progress"), lesson.progressSeconds},
                                {QStringLiteral("subjectId"), course.subjectId},
                                {QStringLiteral("lessonName"), lesson.name}};
    return {{QStringLiteral("funcName"), lesson.marked ? QStringLiteral("MYCOURSE.lookVideoMark") : QStringLiteral("MYCOURSE.lookVideo")},
            {QStringLiteral("param"), QJsonArray{compact(classInfo), context.url(QString::fromLatin1(LessonMedia::kClipPath))}}};
}

// What COMMON.openVideo is handed with a finished download of the lesson: the
// course's id and the lesson's class as the download list keeps them.
QJsonObject downloadedLesson(const DemoCourse &course, const DemoLesson &lesson)
{
    const QJsonObject data{{QStringLiteral("productId"), QString::number(course.productId)},
                           {QStringLiteral("lessonId"), QString::number(lesson.lessonId)},
                           {QStringLiteral("classId"), lesson.classId},
                           {QStringLiteral("progress"), 0},
                           {QStringLiteral("subjectId"), course.subjectId},
                           {QStringLiteral("lessonName"), lesson.name}};
    // The lesson's own id too: a standalone player's data points and close name it.
    return {{QStringLiteral("goodsId"), course.productId},
            {QStringLiteral("lessonId"), lesson.lessonId},
            {QStringLiteral("lessonName"), lesson.name},
            {QStringLiteral("progress"), 0},
            {QStringLiteral("videoList"), QJsonArray{QJsonObject{{QStringLiteral("data"), data}}}}};
}

// The page command that opens a lesson and its parameters (class, chat page,
// live room or recording), as the course page hands them to the client.
QJsonObject openCommand(const ServiceContext &context, const DemoCourse &course, const DemoLesson &lesson)
{
    const bool wholeBody = lesson.layout == DemoLesson::Layout::WholeBody;
    QJsonObject classInfo{{QStringLiteral("productId"), QString::number(course.productId)},
                          {QStringLiteral("lessonId"), QString::number(lesson.lessonId)},
                          {QStringLiteral("classId"), QString::number(lesson.classId)},
                          {QStringLiteral("progress"), 0},
                          {QStringLiteral("subjectId"), course.subjectId},
                          {QStringLiteral("lessonName"), lesson.name}};
    // The all-in-one frame names a live lesson by its room's name.
    if (lesson.isLive())
        classInfo.insert(QStringLiteral("liveRoomName"), lesson.name);
    QString funcName;
    QString third;
    if (lesson.isLive()) {
        funcName = wholeBody ? QStringLiteral("MYCOURSE.lookWholeBodyLive") : QStringLiteral("MYCOURSE.lookLiveVideo3");
        third = compact({{QStringLiteral("liveRoomId"), lesson.liveRoomId}});
    } else {
        funcName = wholeBody ? QStringLiteral("MYCOURSE.lookWholeBodyPlayback") : QStringLiteral("MYCOURSE.lookPlayBack3");
        // A marked entry opens the recording with its marks on the slider.
        if (lesson.marked)
            funcName += QStringLiteral("Mark");
        third = context.url(lesson.videoMissing ? QString::fromLatin1(kMissingVideoPath)
                                                : QString::fromLatin1(LessonMedia::kClipPath));
    }
    return {{QStringLiteral("funcName"), funcName},
            {QStringLiteral("param"), QJsonArray{compact(classInfo), chatUrl(context, lesson), third}}};
}

// What APP.DownloadControl's start needs for the lesson's video.
QJsonObject downloadOf(const ServiceContext &context, const DemoCourse &course, const DemoLesson &lesson)
{
    const QString resourceId = QStringLiteral("video-%1").arg(lesson.lessonId);
    const QJsonObject task{{QStringLiteral("goodsType"), course.goodsType},
                           {QStringLiteral("prnme"), course.name},
                           {QStringLiteral("cstt"), lesson.name},
                           {QStringLiteral("resourceName"), lesson.name},
                           {QStringLiteral("resourceId"), resourceId},
                           {QStringLiteral("goodsId"), course.productId},
                           {QStringLiteral("lessonId"), lesson.lessonId},
                           {QStringLiteral("classId"), lesson.classId},
                           {QStringLiteral("resourceType"), 1},
                           {QStringLiteral("expireTime"), 0}};
    return {{QStringLiteral("url"), context.url(QStringLiteral("%1?rid=%2").arg(QLatin1String(LessonMedia::kClipPath), resourceId))},
            {QStringLiteral("fileType"), 1},
            {QStringLiteral("taskData"), compact(task)}};
}

QJsonObject lessonObject(const ServiceContext &context, const DemoCourse &course, const DemoLesson &lesson,
                         const DemoStudent &student)
{
    QJsonObject object{{QStringLiteral("lessonId"), QString::number(lesson.lessonId)},
                       {QStringLiteral("name"), lesson.name},
                       {QStringLiteral("kind"), lesson.isLive() ? QStringLiteral("live") : QStringLiteral("recorded")},
                       {QStringLiteral("layout"), lesson.layout == DemoLesson::Layout::WholeBody ? QStringLiteral("whole-body")
                                                                                                 : QStringLiteral("three-split")},
                       {QStringLiteral("marked"), lesson.marked},
                       {QStringLiteral("videoMissing"), lesson.videoMissing},
                       {QStringLiteral("secondScreen"), lesson.secondScreen},
                       {QStringLiteral("open"), lesson.secondScreen ? secondScreenCommand(context, course, lesson, student)
                                                                    : openCommand(context, course, lesson)},
                       {QStringLiteral("download"), downloadOf(context, course, lesson)},
                       {QStringLiteral("downloaded"), downloadedLesson(course, lesson)}};
    if (lesson.isLive()) {
        object.insert(QStringLiteral("liveRoomId"), lesson.liveRoomId);
        object.insert(QStringLiteral("vendor"), lesson.vendor);
        object.insert(QStringLiteral("startsAt"), lesson.startsAt);
        object.insert(QStringLiteral("phase"), ClassState::phaseName(context.classroom->state(lesson.liveRoomId).phase));
    }
    return object;
}

} // namespace

ServiceReply demoAccounts(ServiceContext &context, const ServiceRequest &)
{
    // Only the login page asks: the console sees a client arrive.
    context.classroom->note(QString(), QStringLiteral("client"), QStringLiteral("opened the login page"));
    // Who can sign in; the passwords stay with the person who started the service.
    QJsonArray accounts;
    for (const DemoStudent &student : context.data->students())
        accounts.append(QJsonObject{{QStringLiteral("mobile"), student.mobile}, {QStringLiteral("nick"), student.nick}});
    return ServiceReply::ok(accounts);
}

ServiceReply courses(ServiceContext &context, const ServiceRequest &request)
{
    QJsonArray courses;
    for (const DemoCourse *course : context.data->coursesOf(*request.student)) {
        QJsonArray lessons;
        for (const DemoLesson &lesson : course->lessons)
            lessons.append(lessonObject(context, *course, lesson, *request.student));
        courses.append(QJsonObject{{QStringLiteral("productId"), QString::number(course->productId)},
                                   {QStringLiteral("name"), course->name},
                                   {QStringLiteral("lessons"), lessons}});
    }
    return ServiceReply::ok(QJsonObject{{QStringLiteral("student"), userObject(context, *request.student, QString())},
                                        {QStringLiteral("courses"), courses}});
}

ServiceReply chatPoll(ServiceContext &context, const ServiceRequest &request)
{
    const QString room = request.param("liveRoomId");
    if (!context.data->lessonByRoom(room))
        return ServiceReply::failure(40401, QStringLiteral("没有这个直播间"));
    bool ok = false;
    const qint64 after = request.param("after").toLongLong(&ok);
    qint64 next = 0;
    const QJsonArray messages = context.classroom->waitForChat(room, ok ? after : -1, kChatPollMs, &next);
    // A page's first read: what the teacher sends from now on reaches it.
    if (!ok || after < 0)
        context.classroom->note(room, QStringLiteral("chat page"), QStringLiteral("opened the chat"));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("next"), next}, {QStringLiteral("messages"), messages}});
}

ServiceReply chatSend(ServiceContext &context, const ServiceRequest &request)
{
    const QString room = request.param("liveRoomId");
    const QString text = request.param("text").trimmed();
    if (!context.data->lessonByRoom(room) || text.isEmpty() || text.size() > kMaxChatText)
        return ServiceReply::failure(40002, QStringLiteral("liveRoomId and a text of 1 to 500 characters are needed"));
    const QJsonObject message{{QStringLiteral("kind"), QStringLiteral("chat")},
                              {QStringLiteral("from"), request.student->nick},
                              {QStringLiteral("role"), QStringLiteral("student")},
                              {QStringLiteral("text"), text}};
    context.classroom->postToChat(room, message);
    context.records->add(QStringLiteral("chat"), request.student->tmId, room, {{QStringLiteral("text"), text}});
    context.classroom->note(room, request.student->nick, QStringLiteral("chat"), {{QStringLiteral("text"), text}});
    return ServiceReply::ok();
}

} // namespace handlers
} // namespace localservice
