/*
 * Turns the client's learning reports into rows in context.records and answers with tokens and
 * credit points. A handler with a required field checks it before storing, so a refused report
 * leaves no row. The rows are the state the handlers share: progress rewards and the login count
 * are worked out by counting a student's rows of one kind. That makes the order matter in the
 * progress handlers, which add the row first and build the reply afterwards.
 */
#include "demodata.h"
#include "demosecrets.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "records.h"

#include <QJsonArray>

namespace localservice {
namespace handlers {

namespace {

// Every tenth progress post of a student earns this much.
constexpr int kProgressRewardEvery = 10;
constexpr int kProgressRewardPoints = 1;

QString roomOf(const ServiceRequest &request)
{
    // A missing liveRoomId, or one that is not a JSON string, gives an empty room and not an
    // error.
    return request.json.value(QStringLiteral("liveRoomId")).toString();
}

// The report token chain: each reply hands the next token.
QJsonObject progressReply(Records &records, const QString &kind, qint64 tmId)
{
    // Counts this student's rows of the given kind, including the one the caller has just added.
    // The scan covers the rows of every student, so its cost grows with the whole record.
    int mine = 0;
    for (const Records::Row &row : records.rows(kind))
        mine += row.tmId == tmId ? 1 : 0;
    // The 10th, 20th and 30th rows earn the points, while the 11th gives 11 % 10 = 1 and earns 0.
    // Without the mine > 0 test a student with no rows would be rewarded, as 0 % 10 is 0 too.
    const bool rewarded = mine > 0 && mine % kProgressRewardEvery == 0;
    return {{QStringLiteral("token"), DemoSecrets::randomHex(8)},
            {QStringLiteral("rewardCreditPoint"), rewarded ? kProgressRewardPoints : 0},
            {QStringLiteral("rewardPromptTitle"), rewarded ? QStringLiteral("坚持学习奖励") : QString()}};
}

} // namespace

ServiceReply dataPoint(ServiceContext &context, const ServiceRequest &request)
{
    // toString() yields an empty string for a number or object as well, so an actionType of 7 is
    // refused like a missing one.
    if (request.json.value(QStringLiteral("actionType")).toString().isEmpty())
        return ServiceReply::failure(40002, QStringLiteral("actionType is required"));
    context.records->add(QStringLiteral("dataPoint"), tmIdOf(request), QString(), request.json);
    return ServiceReply::ok();
}

ServiceReply reportToken(ServiceContext &context, const ServiceRequest &request)
{
    // The serial that add() returns goes back as playSerialNum, which ties the client's reply to
    // this stored row.
    const qint64 serial = context.records->add(QStringLiteral("reportToken"), tmIdOf(request), QString(),
                                               recordedBody(request));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("reportToken"), DemoSecrets::randomHex(8)},
                                        {QStringLiteral("playSerialNum"), serial}});
}

ServiceReply liveProgress(ServiceContext &context, const ServiceRequest &request)
{
    const qint64 tmId = tmIdOf(request);
    // Must come before progressReply(), or the tenth post would be counted as the ninth and the
    // reward would slip to the next one.
    context.records->add(QStringLiteral("liveProgress"), tmId, roomOf(request), request.json);
    return ServiceReply::ok(progressReply(*context.records, QStringLiteral("liveProgress"), tmId));
}

ServiceReply playbackProgress(ServiceContext &context, const ServiceRequest &request)
{
    const QJsonValue ranges = request.json.value(QStringLiteral("learnRangeSet"));
    // An empty array passes: it stores no range rows, but the post itself still counts towards the
    // reward.
    if (!ranges.isArray())
        return ServiceReply::failure(40002, QStringLiteral("learnRangeSet must be an array"));
    const qint64 tmId = tmIdOf(request);
    // One row per watched range, with the lesson it belongs to.
    for (const QJsonValue &range : ranges.toArray()) {
        // An element that is not an object becomes an empty one, so its row carries just the ids
        // added below.
        QJsonObject row = range.toObject();
        // The ids of the post replace fields of the same name in the range. If the post lacks one,
        // the inserted value is undefined and Qt removes that key from the row.
        row.insert(QStringLiteral("lessonId"), request.json.value(QStringLiteral("lessonId")));
        row.insert(QStringLiteral("classId"), request.json.value(QStringLiteral("classId")));
        row.insert(QStringLiteral("goodsId"), request.json.value(QStringLiteral("goodsId")));
        context.records->add(QStringLiteral("playbackRange"), tmId, QString(), row);
    }
    // Ranges have a kind of their own so that the reward counts posts: a post with three ranges
    // adds three playbackRange rows but one playbackProgress row.
    context.records->add(QStringLiteral("playbackProgress"), tmId, QString(), request.json);
    QJsonObject data = progressReply(*context.records, QStringLiteral("playbackProgress"), tmId);
    // The nested object repeats the points and title of the top level, and is present only when
    // this post earned something.
    if (data.value(QStringLiteral("rewardCreditPoint")).toInt() > 0) {
        data.insert(QStringLiteral("creditRewardVO"),
                    QJsonObject{{QStringLiteral("rewardCreditPoint"), data.value(QStringLiteral("rewardCreditPoint"))},
                                {QStringLiteral("rewardPromptTitle"), data.value(QStringLiteral("rewardPromptTitle"))},
                                {QStringLiteral("rewardResult"), true}});
    }
    return ServiceReply::ok(data);
}

ServiceReply finishLessonCredit(ServiceContext &context, const ServiceRequest &request)
{
    // Shares the kind "credit" with reportData(); the "what" field tells the two sorts of row
    // apart. The lesson id comes from a request parameter here, not from the JSON body.
    context.records->add(QStringLiteral("credit"), tmIdOf(request), QString(),
                         {{QStringLiteral("what"), QStringLiteral("finishLesson")},
                          {QStringLiteral("lessonId"), request.param("lesson_id")}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("rewardCreditPoint"), 3},
                                        {QStringLiteral("rewardFailDesc"), QString()},
                                        {QStringLiteral("rewardPromptTitle"), QStringLiteral("完成课程奖励")},
                                        {QStringLiteral("rewardResult"), true}});
}

ServiceReply reportData(ServiceContext &context, const ServiceRequest &request)
{
    const QString type = request.json.value(QStringLiteral("reportType")).toString();
    if (type.isEmpty())
        return ServiceReply::failure(40002, QStringLiteral("reportType is required"));
    context.records->add(QStringLiteral("credit"), tmIdOf(request), QString(),
                         {{QStringLiteral("what"), QStringLiteral("reportData")}, {QStringLiteral("reportType"), type}});
    return ServiceReply::ok();
}

ServiceReply loginCreditPoint(ServiceContext &context, const ServiceRequest &request)
{
    int days = 0;
    for (const Records::Row &row : context.records->rows(QStringLiteral("login")))
        days += row.tmId == tmIdOf(request) ? 1 : 0;
    // A student with no login row is still shown day 1, never day 0.
    days = qMax(days, 1);
    // This reply keeps its fields at the top level.
    return ServiceReply::json({{QStringLiteral("code"), 0},
                               {QStringLiteral("message"), QStringLiteral("ok")},
                               {QStringLiteral("continueReportCount"), days},
                               {QStringLiteral("creditPoint"), 2},
                               {QStringLiteral("isShow"), true},
                               {QStringLiteral("title"), QStringLiteral("连续登录第%1天").arg(days)}});
}

} // namespace handlers
} // namespace localservice
