/*
 * Answers the requests a student's client makes around a live class: entering and leaving, class
 * status, sign-in, answers, red envelopes, raised hands, link-mic and assessment. enterLive()
 * remembers the room the student entered, and later requests that name no room fall back on it
 * through studentRoomOf(). Handlers that act for the student read or change the class state in
 * context.classroom, keep an entry in context.records and, in most cases, leave a note in the
 * room. The replies come in several envelopes (rpco/rpbd, code/data and the ServiceReply helpers),
 * so a handler's shape cannot be swapped for another's.
 */
#include "classroom.h"
#include "demodata.h"
#include "demosecrets.h"
#include "handlerhelpers.h"
#include "handlers.h"
#include "recordedlesson.h"
#include "records.h"
#include "roomids.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <mutex>

namespace localservice {
namespace handlers {

namespace {

constexpr int kTencentAppId = 1400000001;
// Given for the first sign-in in a room only; later ones are answered with 0.
constexpr int kSignInCoins = 5;
constexpr int kRightAnswerCoins = 2;
constexpr int kLinkMicCoins = 3;
// Returned whenever a draw gives nothing: no envelope open, another batch named, or this student
// has already drawn.
constexpr int kRedEnvelopeGone = 10002;

// Builds the reply to enterLive(). The host, window and video ids come in two sets, the plain ones
// for the teacher and the Sec ones for the assistant. Window and video ids are the host's plus 10
// and plus 20, so a teacher uid of 500 gives 510 and 520; userList repeats the teacher's three and
// must stay in step with them. Some ids are sent as strings and others as numbers, rtmUserId and
// rtcUserId for example, so keep each field's type when editing.
QJsonObject roomData(const ServiceContext &context, const DemoLesson &lesson, const DemoStudent &student)
{
    const RoomIds ids = RoomIds::of(*context.data, lesson);
    const int teacherUid = ids.teacherUid;
    const int assistantUid = context.data->assistant().rtmUserId;
    // Tokens and signatures are opaque to the simulated engines: fresh ones per entry.
    auto token = [] { return DemoSecrets::randomHex(16); };
    const QString userJoinId = userJoinIdOf(lesson, student);
    return {
        {QStringLiteral("liveMode"), lesson.liveMode},
        {QStringLiteral("rtmToken"), token()},
        {QStringLiteral("rtmTokenSec"), token()},
        {QStringLiteral("rtcToken"), token()},
        {QStringLiteral("rtcTokenSec"), token()},
        {QStringLiteral("rtcChannel"), ids.agoraChannel},
        {QStringLiteral("rtcChannelSec"), ids.agoraChannel + QStringLiteral("_sec")},
        {QStringLiteral("rtmUserId"), QString::number(RoomIds::studentUid(student))},
        {QStringLiteral("rtmUserIdSec"), QString::number(RoomIds::studentUid(student))},
        {QStringLiteral("hostUserId"), QString::number(teacherUid)},
        {QStringLiteral("hostUserIdSec"), QString::number(assistantUid)},
        {QStringLiteral("windowUserId"), QString::number(teacherUid + 10)},
        {QStringLiteral("windowUserIdSec"), QString::number(assistantUid + 10)},
        {QStringLiteral("videoUserId"), QString::number(teacherUid + 20)},
        {QStringLiteral("videoUserIdSec"), QString::number(assistantUid + 20)},
        {QStringLiteral("lessonCategory"), lesson.lessonCategory},
        {QStringLiteral("pushStreamStatus"), context.classroom->state(lesson.liveRoomId).pushStreamStatus},
        {QStringLiteral("subClassId"), QStringLiteral("1")},
        {QStringLiteral("subClassName"), QStringLiteral("1班")},
        {QStringLiteral("liveRoomId"), lesson.liveRoomId},
        {QStringLiteral("rtmChannel"), ids.rtmChannel},
        {QStringLiteral("rtmChannelSec"), ids.rtmChannel + QStringLiteral("_sec")},
        {QStringLiteral("rtcUserId"), RoomIds::studentUid(student)},
        {QStringLiteral("rtcUserIdSec"), RoomIds::studentUid(student)},
        {QStringLiteral("defaultTheme"), 0},
        {QStringLiteral("userJoinLiveRoomId"), userJoinId},
        {QStringLiteral("tmId"), QString::number(student.tmId)},
        {QStringLiteral("name"), student.nick},
        {QStringLiteral("portrait"), portraitUrl(context, student)},
        {QStringLiteral("teacherRtmUserId"), ids.teacherRtmUser},
        {QStringLiteral("assistantRtmUserId"), assistantUid},
        {QStringLiteral("liveCameraSwitch"), QStringLiteral("on")},
        {QStringLiteral("subclassLiveCameraSwitch"), QStringLiteral("on")},
        {QStringLiteral("tolvikLecturerId"), 0},
        {QStringLiteral("tolvikTutorId"), 0},
        {QStringLiteral("extTolvikLecturerUrl"), QString()},
        {QStringLiteral("extTolvikTutorUrl"), QString()},
        {QStringLiteral("userList"),
         QJsonArray{QJsonObject{{QStringLiteral("hostUserId"), teacherUid},
                                {QStringLiteral("windowUserId"), teacherUid + 10},
                                {QStringLiteral("videoUserId"), teacherUid + 20}}}},
        {QStringLiteral("wholeBodySize"), QStringLiteral("16:9")},
        {QStringLiteral("rtcManufacturer"), lesson.vendor},
        {QStringLiteral("tencentSdkAppId"), kTencentAppId},
        {QStringLiteral("tencentUserId"), RoomIds::studentImUser(student)},
        {QStringLiteral("tencentTeacherUserid"), QJsonArray{ids.teacherTrtcUser}},
        {QStringLiteral("tencentSign"), token()},
        {QStringLiteral("tencentChannel"), ids.trtcRoom},
        {QStringLiteral("tencentIMAppId"), kTencentAppId},
        {QStringLiteral("tencentIMUserid"), RoomIds::studentImUser(student)},
        {QStringLiteral("tencentIMSig"), token()},
        {QStringLiteral("tencentIMGroupId"), ids.imGroup},
        {QStringLiteral("interactionType"), QString()},
        {QStringLiteral("havePublishGame"), false},
        {QStringLiteral("publishGameId"), QString()},
        {QStringLiteral("gameUrl"), context.url(QStringLiteral("page/game.html"))},
        {QStringLiteral("gameTheme"), QStringLiteral("default")},
        {QStringLiteral("linkVideoUsers"), QJsonArray()},
    };
}

QString studentRoomOf(const ServiceContext &context, const ServiceRequest &request)
{
    // The second-screen window names its room as the sign-in address has it.
    QString named = request.param("liveRoomId");
    // Both spellings of the parameter are accepted; the room remembered by enterLive() is used
    // only when neither has a value.
    if (named.isEmpty())
        named = request.param("live_room_id");
    return named.isEmpty() ? context.classroom->studentRoom(tmIdOf(request)) : named;
}

const DemoLesson *lessonOfQuery(const ServiceContext &context, const ServiceRequest &request)
{
    qint64 lessonId = request.param("lesson_id").toLongLong();
    // toLongLong() gives 0 for a missing or non-numeric value, so either one moves on to csid. The
    // result can be null, and the callers check for it.
    if (!lessonId)
        lessonId = request.param("csid").toLongLong();
    return context.data->lessonById(lessonId);
}

} // namespace

// Needs request.student to be set, since it is read directly. Refusals are JSON bodies with their
// code in rpco.
ServiceReply enterLive(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = requestedLiveLesson(context, request);
    if (!lesson)
        return ServiceReply::json({{QStringLiteral("rpco"), 404}, {QStringLiteral("msg"), QStringLiteral("直播间不存在")}});
    const DemoCourse *course = context.data->courseOf(lesson->lessonId);
    // A lesson that belongs to no course is refused in the same way as a student who is not
    // enrolled.
    if (!course || !course->studentMobiles.contains(request.student->mobile))
        return ServiceReply::json({{QStringLiteral("rpco"), 403}, {QStringLiteral("msg"), QStringLiteral("未报名该课程")}});
    // Done only after both checks, so a refused entry leaves the student's earlier room in place
    // for the requests that rely on it.
    context.classroom->setStudentRoom(request.student->tmId, lesson->liveRoomId);
    context.records->add(QStringLiteral("enterLive"), request.student->tmId, lesson->liveRoomId, request.json);
    context.classroom->note(lesson->liveRoomId, request.student->nick, QStringLiteral("entered"),
                            {{QStringLiteral("lessonId"), QString::number(lesson->lessonId)}});
    return ServiceReply::rpco(roomData(context, *lesson, *request.student));
}

// The remembered room is not cleared here, so a later request that names no room still resolves to
// it.
ServiceReply leaveLive(ServiceContext &context, const ServiceRequest &request)
{
    const QString room = studentRoomOf(context, request);
    context.records->add(QStringLiteral("leaveLive"), tmIdOf(request), room, recordedBody(request));
    context.classroom->note(room, nickOf(request), QStringLiteral("left"));
    return ServiceReply::ok();
}

// The reply carries code 0 even when the lesson is missing or not live; rpco tells the two cases
// apart, and rpbd is present only on success.
ServiceReply roomStatus(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = lessonOfQuery(context, request);
    if (!lesson || !lesson->isLive())
        return ServiceReply::json({{QStringLiteral("code"), 0}, {QStringLiteral("rpco"), 404},
                                   {QStringLiteral("msg"), QStringLiteral("没有这节直播课")}});
    const ClassState state = context.classroom->state(lesson->liveRoomId);
    // Over gives 2, Live gives 1 and any other phase 0.
    const int status = state.phase == ClassState::Phase::Over ? 2 : state.phase == ClassState::Phase::Live ? 1 : 0;
    return ServiceReply::json({{QStringLiteral("code"), 0}, {QStringLiteral("rpco"), 200},
                               {QStringLiteral("msg"), QStringLiteral("ok")}, {QStringLiteral("rpbd"), status}});
}

ServiceReply classStatus(ServiceContext &context, const ServiceRequest &request)
{
    // One copy of the state serves both fields below, so they describe the same moment.
    const ClassState state = context.classroom->state(studentRoomOf(context, request));
    // Only the Over phase is reported as after_class; every other phase, including one before the
    // class goes live, is in_class.
    const bool over = state.phase == ClassState::Phase::Over;
    return ServiceReply::json(
        {{QStringLiteral("code"), 0}, {QStringLiteral("rpco"), 200}, {QStringLiteral("msg"), QStringLiteral("ok")},
         {QStringLiteral("rpbd"),
          QJsonObject{{QStringLiteral("pushStreamStatus"), state.pushStreamStatus},
                      {QStringLiteral("lessonTimeStatus"), over ? QStringLiteral("after_class") : QStringLiteral("in_class")},
                      {QStringLiteral("subClassStatus"), QStringLiteral("init")}}}});
}

// Uses the same lookup and live check as roomStatus(), but reports a miss through
// ServiceReply::failure() and not in an rpco field.
ServiceReply roomOfLesson(ServiceContext &context, const ServiceRequest &request)
{
    const DemoLesson *lesson = lessonOfQuery(context, request);
    if (!lesson || !lesson->isLive())
        return ServiceReply::failure(40401, QStringLiteral("没有这节直播课"));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("liveRoomId"), lesson->liveRoomId},
                                        {QStringLiteral("liveMode"), lesson->liveMode}});
}

ServiceReply signIn(ServiceContext &context, const ServiceRequest &request)
{
    const QString room = studentRoomOf(context, request);
    const qint64 tmId = tmIdOf(request);
    bool first = false;
    // The test and the append share one change() call, so that the decision and the update are
    // made on the same state; first carries the outcome out of the callback.
    context.classroom->change(room, [&](ClassState &state) {
        first = !state.signedIn.contains(tmId);
        if (first)
            state.signedIn.append(tmId);
    });
    const int coins = first ? kSignInCoins : 0;
    // Repeated sign-ins are recorded too, with 0 coins: a student signing in twice leaves entries
    // of 5 and 0, but only the first puts a note in the room.
    context.records->add(QStringLiteral("signIn"), tmId, room, {{QStringLiteral("coins"), coins}});
    if (first)
        context.classroom->note(room, nickOf(request), QStringLiteral("signed in"));
    return ServiceReply::ok(coins);
}

// Judges an answer against the recording's question or the room's open one, records it with the
// verdict, and then replies with the coins.
ServiceReply answer(ServiceContext &context, const ServiceRequest &request)
{
    const QString problemId = request.json.value(QStringLiteral("problemId")).toString();
    const QString select = request.json.value(QStringLiteral("select")).toString();
    // select is tested for its type and not for being empty: an empty string is a valid answer
    // that counts as wrong, while a missing or non-string one is refused.
    if (problemId.isEmpty() || !request.json.value(QStringLiteral("select")).isString())
        return ServiceReply::failure(40002, QStringLiteral("problemId and select are required"));
    const QString room = studentRoomOf(context, request);
    const ClassState state = context.classroom->state(room);
    // Sorting makes the order of choice irrelevant: "C,A" and "A,C," both become A, C. Only this
    // side is sorted, so the correct selection has to be stored in sorted order for the comparison
    // to work.
    QStringList chosen = select.split(QLatin1Char(','), Qt::SkipEmptyParts);
    chosen.sort();
    // A question a recording replays is judged by the recording's answer.
    RecordedLesson::Question replayed;
    // The recording comes first, then the room's open question. An id that matches neither gets an
    // empty list, so it can never be judged right.
    const QStringList correct = RecordedLesson::question(problemId, &replayed) ? replayed.correctSelection
                                : problemId == state.openQuestionId         ? state.correctSelection
                                                                            : QStringList();
    // The empty test matters: without it, an empty answer to an unknown question would equal the
    // empty correct list and earn coins.
    const bool right = !chosen.isEmpty() && chosen == correct;
    const int coins = right ? kRightAnswerCoins : 0;
    // The record is the client's body plus the verdict; insert() replaces any right or acquireCoin
    // the client sent itself.
    QJsonObject body = request.json;
    body.insert(QStringLiteral("right"), right);
    body.insert(QStringLiteral("acquireCoin"), coins);
    // The student is told the answer counts only once it is kept.
    if (context.records->add(QStringLiteral("answer"), tmIdOf(request), room, body) < 0)
        return ServiceReply::failure(50001, QStringLiteral("the answer was not recorded"));
    context.classroom->note(room, nickOf(request), QStringLiteral("answered"),
                            {{QStringLiteral("problemId"), problemId}, {QStringLiteral("select"), select},
                             {QStringLiteral("right"), right}});
    return ServiceReply::ok(QJsonObject{{QStringLiteral("acquireCoin"), coins}});
}

// Draws from a recording's envelope or from the one open in a live room. The two differ in how a
// second draw is caught: the recording's by looking in the records, the live one by the list of
// students in the class state.
ServiceReply drawRedEnvelope(ServiceContext &context, const ServiceRequest &request)
{
    // The frame's draw names nothing: the packet open now in the room the student entered last.
    const bool named = request.json.contains(QStringLiteral("batchRedPacketId"));
    // A request that names a batch must also name its room in the body; the remembered room is not
    // used for it.
    const QString room = named ? request.json.value(QStringLiteral("liveRoomId")).toString()
                               : studentRoomOf(context, request);
    const QString batch = named ? request.json.value(QStringLiteral("batchRedPacketId")).toString()
                                : context.classroom->state(room).redEnvelopeId;
    const qint64 tmId = tmIdOf(request);
    // Stays -1 unless a draw succeeds, which keeps a refusal apart from any real amount.
    int coins = -1;
    // Held until the draw is on record, so two draws at once give coins once.
    static std::mutex replayedDraws;
    // Deferred, because only the replayed branch needs the lock. It is declared at function level
    // so that it outlives that branch and is released on return, after records->add() below; the
    // mutex is static, so it covers all students and rooms.
    std::unique_lock<std::mutex> replayedDraw(replayedDraws, std::defer_lock);
    if (RecordedLesson::isReplayedEnvelope(batch)) {
        // A recording's envelope: once per student, whenever it is replayed.
        replayedDraw.lock();
        const RecordedLesson::Envelope replayed{batch, 0, false};
        // The records are the only memory of replayed draws, so checking them and adding the new
        // entry must not be interleaved with another draw.
        if (!RecordedLesson::receivedBy(*context.records, tmId, replayed))
            coins = 1 + int(QRandomGenerator::global()->bounded(5));
    } else {
        context.classroom->change(room, [&](ClassState &state) {
            // An empty batch is turned away first, since it would otherwise equal the
            // redEnvelopeId of a room with no envelope open.
            if (batch.isEmpty() || batch != state.redEnvelopeId || state.drewRedEnvelope.contains(tmId))
                return;
            state.drewRedEnvelope.append(tmId);
            // bounded(5) gives 0 to 4, so a draw is worth 1 to 5 coins.
            coins = 1 + int(QRandomGenerator::global()->bounded(5));
        });
    }
    QJsonObject body = request.json;
    // A refused draw is recorded and noted as well, with its -1 turned into 0.
    body.insert(QStringLiteral("cnt"), qMax(coins, 0));
    context.records->add(QStringLiteral("redEnvelopeDraw"), tmId, room, body);
    context.classroom->note(room, nickOf(request), QStringLiteral("drew a red envelope"),
                            {{QStringLiteral("coins"), qMax(coins, 0)}});
    if (coins < 0)
        return ServiceReply::failure(kRedEnvelopeGone, QStringLiteral("红包已经抢完了"));
    return ServiceReply::ok(QJsonObject{{QStringLiteral("cnt"), coins}});
}

// Leaves the class state alone: the raised hand exists as a record and a note. Each call gets the
// same reward of 1 point and a fresh random userResponderId.
ServiceReply handUp(ServiceContext &context, const ServiceRequest &request)
{
    const QString room = studentRoomOf(context, request);
    context.records->add(QStringLiteral("handUp"), tmIdOf(request), room, request.json);
    context.classroom->note(room, nickOf(request), QStringLiteral("raised a hand"));
    return ServiceReply::json(
        {{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")},
         {QStringLiteral("errorMessage"), QString()},
         {QStringLiteral("data"),
          QJsonObject{{QStringLiteral("userResponderId"), DemoSecrets::randomHex(6)},
                      {QStringLiteral("creditReward"),
                       QJsonObject{{QStringLiteral("rewardCreditPoint"), 1},
                                   {QStringLiteral("rewardPromptTitle"), QStringLiteral("积极举手")},
                                   {QStringLiteral("rewardResult"), true}}}}}});
}

ServiceReply microphone(ServiceContext &context, const ServiceRequest &request)
{
    // One handler serves both the start and the end of a link-mic, told apart by the path alone:
    // one containing /end/ or ending in /finish is an end, anything else a start. A new route for
    // ending must match one of these forms or it will be noted as a start.
    const bool ending = request.path.contains(QLatin1String("/end/")) || request.path.endsWith(QLatin1String("/finish"));
    const QString room = studentRoomOf(context, request);
    QJsonObject body = recordedBody(request);
    // The path is kept in the record because the record type is the same for starts and ends.
    body.insert(QStringLiteral("path"), request.path);
    context.records->add(QStringLiteral("microphone"), tmIdOf(request), room, body);
    context.classroom->note(room, nickOf(request), ending ? QStringLiteral("link-mic ended") : QStringLiteral("link-mic started"));
    // Coins come with the end only: data is 3 there and 0 at the start.
    return ServiceReply::json({{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")},
                               {QStringLiteral("data"), ending ? kLinkMicCoins : 0}});
}

// A fixed table that depends on neither the class nor the student, and asking for it leaves no
// record.
ServiceReply canAssessment(ServiceContext &, const ServiceRequest &)
{
    const QJsonObject tags{{QStringLiteral("1"), QJsonArray{QStringLiteral("听不懂"), QStringLiteral("声音不清楚")}},
                           {QStringLiteral("2"), QJsonArray{QStringLiteral("节奏太快")}},
                           {QStringLiteral("3"), QJsonArray{QStringLiteral("还可以")}},
                           {QStringLiteral("4"), QJsonArray{QStringLiteral("讲解清楚")}},
                           {QStringLiteral("5"), QJsonArray{QStringLiteral("讲得很棒"), QStringLiteral("互动有趣")}}};
    return ServiceReply::json({{QStringLiteral("code"), 0}, {QStringLiteral("rpco"), 200},
                               {QStringLiteral("msg"), QStringLiteral("ok")},
                               {QStringLiteral("rpbd"), QJsonObject{{QStringLiteral("sta"), tags}}}});
}

// Keeps the submitted body as it came and checks none of its fields. The reply promises the same 5
// points each time, whether or not the student has sent an assessment before.
ServiceReply curriculumAssessment(ServiceContext &context, const ServiceRequest &request)
{
    context.records->add(QStringLiteral("assessment"), tmIdOf(request), studentRoomOf(context, request), request.json);
    return ServiceReply::rpco(QJsonObject{
        {QStringLiteral("creditRewardPrompt"),
         QJsonObject{{QStringLiteral("creditPoint"), 5}, {QStringLiteral("title"), QStringLiteral("评价奖励")}}}});
}

} // namespace handlers
} // namespace localservice
