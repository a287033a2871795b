/*
 * Plays a teacher's action, looked up by name, against one lesson: it changes the classroom state,
 * posts to the chat page and delivers events through the relay. TeacherActions::run() searches the
 * table of actions(), builds an ActionRun for the match and passes it to the handler. Handlers
 * answer through two members of that object: a non-empty error makes the result a failure, while
 * roads collects what was sent and is returned as the detail. The lesson's vendor decides whether
 * events go out in TRTC and IM form or in Agora RTC and RTM form.
 */
#include "teacheractions.h"

#include "classroom.h"
#include "demodata.h"
#include "demosecrets.h"
#include "endpoint.h"
#include "farside.h"
#include "handlerhelpers.h"
#include "records.h"
#include "roomids.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace localservice {

namespace {

// Sent with the plain envelope and with the rain, so both announce the same length; nothing in
// these handlers counts the seconds down.
constexpr int kRedEnvelopeSeconds = 10;

// Used where JSON has to travel as a string inside another message, such as an element of a page
// command's param or the text of a signalling message.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A signalling command: {"type": type, "data": data}.
QString command(const char *type, const QJsonObject &data = QJsonObject())
{
    // The data key is present even without arguments: command("MICROPHONE_END") gives
    // {"data":{},"type":"MICROPHONE_END"}.
    return compact({{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("data"), data}});
}

// One run of an action: the lesson, its ids on every carrier, and the roads taken.
class ActionRun
{
public:
    // Context and lesson are kept as references, so both must outlive the run. Any vendor other
    // than "tencent" takes the Agora branch everywhere below.
    ActionRun(ServiceContext &context, const DemoLesson &lesson, const QJsonObject &arguments)
        : context(context)
        , lesson(lesson)
        , ids(RoomIds::of(*context.data, lesson))
        , arguments(arguments)
        , tencent(lesson.vendor == QLatin1String("tencent"))
    {
    }

    // The bare liveRoomId is the key for the classroom state, the chat page and the records. It is
    // not the relay's address on every carrier: for lesson room 123 the Agora RTC events go to
    // "live_123", which ids holds.
    QString room() const { return lesson.liveRoomId; }
    // A missing key and a value that is not a JSON string both come back empty, which is why
    // handlers need only test isEmpty().
    QString text(const char *key) const { return arguments.value(QLatin1String(key)).toString(); }

    // A classroom command for the chat page, which hands it to the client as a page command.
    void pageCommand(const char *funcName, const QJsonArray &param = QJsonArray())
    {
        context.classroom->postToChat(room(), {{QStringLiteral("kind"), QStringLiteral("command")},
                                               {QStringLiteral("funcName"), QLatin1String(funcName)},
                                               {QStringLiteral("param"), param}});
        // The entry names the function but leaves out param; a handler whose caller needs the
        // contents appends an entry of its own, as question() does.
        roads.append(QJsonObject{{QStringLiteral("road"), QStringLiteral("chat page")},
                                 {QStringLiteral("funcName"), QLatin1String(funcName)}});
    }
    // Something the chat page shows itself.
    void chatMessage(const QJsonObject &message)
    {
        context.classroom->postToChat(room(), message);
        // Only the kind is logged, so the text of a chat line does not appear in the result's
        // detail.
        roads.append(QJsonObject{{QStringLiteral("road"), QStringLiteral("chat page")},
                                 {QStringLiteral("kind"), message.value(QStringLiteral("kind"))}});
    }
    // The class's real-time engine (video, users, SEI).
    void engine(const QString &event, const QJsonObject &args)
    {
        relay(tencent ? QStringLiteral("trtc") : QStringLiteral("agora-rtc"), event, args);
    }
    void signalling(const QString &event, const QJsonObject &args)
    {
        relay(tencent ? QStringLiteral("tim") : QStringLiteral("agora-rtm"), event, args);
    }
    void relay(const QString &vendor, const QString &event, const QJsonObject &args)
    {
        // The vendor must be one of the four names roomFor() knows, otherwise the event would be
        // addressed to an empty room.
        relayTo(vendor, ids.roomFor(vendor), event, args);
    }
    // To another room of the lesson's (the assistant's channel).
    void relayTo(const QString &vendor, const QString &room, const QString &event, const QJsonObject &args)
    {
        context.farSide->deliver(vendor, room, event, args);
        // The log entry holds no room, so an event for the "_sec" channel looks the same here as
        // one for the class's own channel.
        roads.append(QJsonObject{{QStringLiteral("road"), QStringLiteral("relay")},
                                 {QStringLiteral("vendor"), vendor},
                                 {QStringLiteral("event"), event}});
    }
    // A channel (group) message from the teacher.
    void toChannel(const QString &text)
    {
        // The sender's id differs in kind: a Tencent group message carries the teacher's IM user,
        // an Agora one the numeric RTM id written as a string. The group or channel appears in the
        // arguments as well as in the address that signalling() looks up.
        if (tencent)
            signalling(QStringLiteral("groupMessage"), {{QStringLiteral("groupId"), ids.imGroup},
                                                        {QStringLiteral("from"), ids.teacherImUser},
                                                        {QStringLiteral("text"), text}});
        else
            signalling(QStringLiteral("channelMessage"), {{QStringLiteral("channel"), ids.rtmChannel},
                                                          {QStringLiteral("from"), QString::number(ids.teacherRtmUser)},
                                                          {QStringLiteral("text"), text}});
    }
    // A one-to-one message from the teacher to one student's signalling link only.
    void toStudent(const DemoStudent &student, const QString &text)
    {
        // One vendor name selects both the link and the form of the student's id, so the two
        // cannot drift apart. Student 1234567 is "s1234567" on tim and "134567" on agora-rtm.
        const QString vendor = tencent ? QStringLiteral("tim") : QStringLiteral("agora-rtm");
        const QJsonObject args{{QStringLiteral("from"), tencent ? ids.teacherImUser : QString::number(ids.teacherRtmUser)},
                               {QStringLiteral("text"), text}};
        const QString event = tencent ? QStringLiteral("c2cMessage") : QStringLiteral("peerMessage");
        context.farSide->deliverToUser(vendor, RoomIds::studentUserFor(vendor, student), event, args);
        // deliverToUser() bypasses relayTo(), so the road is logged here, with the tmId added to
        // show whom the message was for.
        roads.append(QJsonObject{{QStringLiteral("road"), QStringLiteral("relay")},
                                 {QStringLiteral("vendor"), vendor},
                                 {QStringLiteral("event"), event},
                                 {QStringLiteral("tmId"), QString::number(student.tmId)}});
    }
    // The student an action names ("tmId"); without a name the first who
    // entered this class. Null, with the error set, when there is none.
    const DemoStudent *addressedStudent()
    {
        // Going through QVariant accepts the id as a JSON number or a string: 1001 and "1001" both
        // become "1001". A plain toString() would turn the number into an empty string and so
        // address the wrong student.
        const QString wanted = arguments.value(QStringLiteral("tmId")).toVariant().toString();
        if (!wanted.isEmpty()) {
            const DemoStudent *student = context.data->studentById(wanted.toLongLong());
            if (!student)
                error = QStringLiteral("no demo student has that tmId");
            // May be null with error already set, so callers return without reporting anything
            // themselves.
            return student;
        }
        const QJsonArray students = studentsInRoom();
        if (students.isEmpty()) {
            error = QStringLiteral("nobody has entered this class yet");
            return nullptr;
        }
        // studentsInRoom() lists only students the demo data knows, so this second lookup finds
        // the same one again. The id was stored as a string and is converted back here.
        return context.data->studentById(students.first().toObject().value(QStringLiteral("tmId")).toString().toLongLong());
    }
    void teacherVideo(bool on)
    {
        // Each event is sent before the state changes at the end, because the TRTC branch has to
        // see whether the teacher was in the room beforehand.
        if (tencent) {
            // TRTC hears of the teacher entering only once: after startClass() teacherInRoom is
            // already true, so publishing video goes straight to the availability events. Without
            // a started class the entry is announced here first.
            if (on && !context.classroom->state(room()).teacherInRoom)
                engine(QStringLiteral("remoteUserEnterRoom"), {{QStringLiteral("userId"), ids.teacherTrtcUser}});
            engine(QStringLiteral("userVideoAvailable"),
                   {{QStringLiteral("userId"), ids.teacherTrtcUser}, {QStringLiteral("available"), on}});
            engine(QStringLiteral("userAudioAvailable"),
                   {{QStringLiteral("userId"), ids.teacherTrtcUser}, {QStringLiteral("available"), on}});
            // A first frame is reported only when video starts, and after the stream was announced
            // as available.
            if (on)
                engine(QStringLiteral("firstVideoFrame"),
                       {{QStringLiteral("userId"), ids.teacherTrtcUser}, {QStringLiteral("streamType"), 0},
                        {QStringLiteral("width"), 1280}, {QStringLiteral("height"), 720}});
        } else {
            if (on)
                engine(QStringLiteral("userJoined"), {{QStringLiteral("uid"), ids.teacherUid}});
            engine(QStringLiteral("remoteVideoStateChanged"),
                   {{QStringLiteral("uid"), ids.teacherUid}, {QStringLiteral("state"), on ? 2 : 0},
                    {QStringLiteral("reason"), 0}});
        }
        // Switching video on also puts the teacher in the room, but switching it off does not take
        // him out: with teacherInRoom true and on false the flag stays true. Leaving is the
        // business of endClass() and handOver().
        context.classroom->change(room(), [on](ClassState &state) {
            state.teacherVideo = on;
            state.teacherInRoom = state.teacherInRoom || on;
        });
    }
    // Students who entered this room, for praise and awards.
    QJsonArray studentsInRoom() const
    {
        // Rows are read in the order the records return them, and each student is listed once, at
        // the place of his first row. Rows for students 7, 8 and 7 again give 7, 8.
        // addressedStudent() relies on this order when no student is named.
        QJsonArray students;
        QList<qint64> seen;
        for (const Records::Row &row : context.records->rows(QStringLiteral("enterLive"))) {
            const DemoStudent *student = context.data->studentById(row.tmId);
            // Rows of other rooms are skipped, as are ids with no demo student, so the pointer can
            // be dereferenced below.
            if (row.liveRoomId != room() || !student || seen.contains(row.tmId))
                continue;
            seen.append(row.tmId);
            // The id is written as a string, and both addressedStudent() and goldAward() read it
            // back with toString().toLongLong(); a number here would break them.
            students.append(QJsonObject{{QStringLiteral("tmId"), QString::number(student->tmId)},
                                        {QStringLiteral("name"), student->nick},
                                        {QStringLiteral("avatar"), handlers::portraitUrl(context, *student)}});
        }
        return students;
    }

    ServiceContext &context;
    const DemoLesson &lesson;
    const RoomIds ids;
    const QJsonObject arguments;
    const bool tencent;
    // Entries stand in the order they were appended. Besides sent events, handlers add facts the
    // caller may need, such as a new problemId or redEnvelopeId.
    QJsonArray roads;
    // Empty means success. TeacherActions::run() looks at nothing else to decide the outcome, so a
    // handler that refuses must set it before returning.
    QString error;
};

using Action = std::function<void(ActionRun &)>;

// Starts from the single choice (type "0", options A to D, answer B) and overrides what differs
// for the other kinds. An unknown kind would therefore pass as a single choice, so question()
// checks the name first.
QJsonObject questionOf(const QString &kind, const QString &problemId)
{
    const QJsonArray choices{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    QString type = QStringLiteral("0");
    QJsonArray options = choices;
    QJsonArray correct{QStringLiteral("B")};
    if (kind == QLatin1String("multiple")) {
        type = QStringLiteral("1");
        correct = QJsonArray{QStringLiteral("A"), QStringLiteral("C")};
    } else if (kind == QLatin1String("judge")) {
        type = QStringLiteral("2");
        options = QJsonArray{QStringLiteral("T"), QStringLiteral("F")};
        correct = QJsonArray{QStringLiteral("T")};
    } else if (kind == QLatin1String("choicePlus")) {
        type = QStringLiteral("3");
        options = QJsonArray{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("E"), QStringLiteral("F")};
        correct = QJsonArray{QStringLiteral("E")};
    } else if (kind == QLatin1String("yesno")) {
        type = QStringLiteral("4");
        options = QJsonArray{QStringLiteral("T"), QStringLiteral("F")};
        // This kind has no right answer, so question() hands an empty list to selectionCodes().
        correct = QJsonArray();
    }
    return {{QStringLiteral("problemType"), type}, {QStringLiteral("problemId"), problemId},
            {QStringLiteral("options"), options}, {QStringLiteral("correct"), correct}};
}

void startClass(ActionRun &run)
{
    // The state goes first, so that teacherInRoom is already true when video is published later
    // and the entry is not announced twice on TRTC.
    run.context.classroom->change(run.room(), [](ClassState &state) {
        state.phase = ClassState::Phase::Live;
        state.teacherInRoom = true;
    });
    // The same command string is used on both carriers; Tencent gets it twice, in the video stream
    // and in the group, Agora once, in the channel.
    const QString begin = command("SWITCH_CHANNEL");
    if (run.tencent) {
        run.engine(QStringLiteral("remoteUserEnterRoom"), {{QStringLiteral("userId"), run.ids.teacherTrtcUser}});
        // A Tencent class begins with the teacher's SEI command; the class group hears it too.
        run.engine(QStringLiteral("recvSEIMsg"), {{QStringLiteral("userId"), run.ids.teacherTrtcUser},
                                                  {QStringLiteral("message"), begin}});
        run.toChannel(begin);
    } else {
        run.engine(QStringLiteral("userJoined"), {{QStringLiteral("uid"), run.ids.teacherUid}});
        run.toChannel(begin);
    }
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("system")}, {QStringLiteral("text"), QStringLiteral("上课啦")}});
}

void endClass(ActionRun &run)
{
    // Video stops while the teacher still counts as present, then he leaves, and only then is the
    // state closed. teacherVideo(false) keeps teacherInRoom as it was, so it has to be cleared
    // below.
    run.teacherVideo(false);
    if (run.tencent)
        run.engine(QStringLiteral("remoteUserLeaveRoom"), {{QStringLiteral("userId"), run.ids.teacherTrtcUser},
                                                           {QStringLiteral("reason"), 0}});
    else
        run.engine(QStringLiteral("userOffline"), {{QStringLiteral("uid"), run.ids.teacherUid}, {QStringLiteral("reason"), 0}});
    run.context.classroom->change(run.room(), [](ClassState &state) {
        state.phase = ClassState::Phase::Over;
        state.teacherInRoom = false;
        // Dropping the microphone state keeps a later hangUp() from picking a student left over
        // from this class.
        state.linkMic = QStringLiteral("none");
        state.linkMicStudent = 0;
    });
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("system")}, {QStringLiteral("text"), QStringLiteral("下课了")}});
}

void question(ActionRun &run)
{
    const QString kind = run.text("kind").isEmpty() ? QStringLiteral("single") : run.text("kind");
    // Must name the same kinds as questionOf(). "single" has no branch there because it is the
    // default.
    static const QStringList kinds{QStringLiteral("single"), QStringLiteral("multiple"), QStringLiteral("judge"),
                                   QStringLiteral("choicePlus"), QStringLiteral("yesno")};
    if (!kinds.contains(kind)) {
        run.error = QStringLiteral("kind is one of ") + kinds.join(QStringLiteral(", "));
        return;
    }
    // A fresh random id for each question, kept in the state, in the command and in the log, so
    // all three refer to the same one.
    const QString problemId = QStringLiteral("q") + DemoSecrets::randomHex(4);
    const QJsonObject question = questionOf(kind, problemId);
    QStringList correct;
    for (const QJsonValue &answer : question.value(QStringLiteral("correct")).toArray())
        correct.append(answer.toString());
    // The id and the expected selection are stored together before the page hears of the question,
    // so the state is ready when it appears. The lambda borrows local variables and must not be
    // kept beyond this call.
    run.context.classroom->change(run.room(), [&](ClassState &state) {
        state.openQuestionId = problemId;
        state.correctSelection = handlers::selectionCodes(correct);
    });
    // The page receives one parameter, the whole question as a JSON string, not as a nested
    // object.
    run.pageCommand("PROBLEM_START", {compact(question)});
    // Returns the id and the full question, right answers included, to whoever ran the action, as
    // the page command's own entry lacks them.
    run.roads.append(QJsonObject{{QStringLiteral("problemId"), problemId}, {QStringLiteral("question"), question}});
}

void closeAnswering(ActionRun &run)
{
    // Also works with no question open: the id is simply cleared again and the page still gets
    // PROBLEM_END.
    run.context.classroom->change(run.room(), [](ClassState &state) { state.openQuestionId.clear(); });
    run.pageCommand("PROBLEM_END");
}

QString newRedEnvelope(ActionRun &run)
{
    const QString id = QStringLiteral("re") + DemoSecrets::randomHex(4);
    // The id and the record of draws change in one step, so draws from the previous envelope do
    // not count against the new one. Both kinds of envelope share this one slot, and a new one
    // replaces whichever came before.
    run.context.classroom->change(run.room(), [&](ClassState &state) {
        state.redEnvelopeId = id;
        state.drewRedEnvelope.clear();
    });
    run.roads.append(QJsonObject{{QStringLiteral("redEnvelopeId"), id}});
    return id;
}

void redEnvelope(ActionRun &run)
{
    const QString id = newRedEnvelope(run);
    // The parameters are positional: seconds, id, title.
    run.pageCommand("REWARD.REDPACKET", {kRedEnvelopeSeconds, id, QStringLiteral("老师发红包啦")});
}

void redEnvelopeRain(ActionRun &run)
{
    // No page command names the rain: the chat page hands the batch on as a red envelope.
    const QString id = newRedEnvelope(run);
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("rain")}, {QStringLiteral("redEnvelopeId"), id},
                     {QStringLiteral("seconds"), kRedEnvelopeSeconds}});
}

void goldAward(ActionRun &run)
{
    // Missing or non-integer coins count as 5, and the rest is held between 1 and 100: 0 becomes 1
    // and 250 becomes 100.
    const int coins = qBound(1, run.arguments.value(QStringLiteral("coins")).toInt(5), 100);
    // Since studentsInRoom() names nobody twice, a student who entered several times still gets
    // one credit row. In an empty class no row is added, yet the prize message is sent.
    for (const QJsonValue &student : run.studentsInRoom()) {
        run.context.records->add(QStringLiteral("credit"),
                                 student.toObject().value(QStringLiteral("tmId")).toString().toLongLong(), run.room(),
                                 {{QStringLiteral("what"), QStringLiteral("goldAward")}, {QStringLiteral("coins"), coins}});
    }
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("prize")}, {QStringLiteral("coinNum"), coins}});
    // Comes last, when the credit rows are already added, so that a page that reloads the ranking
    // can find the new coins.
    run.pageCommand("refreshCoinRank");
}

void praise(ActionRun &run)
{
    // An empty list is an error here, unlike in goldAward(), because the command consists of
    // nothing but the praised students.
    QJsonArray praised = run.studentsInRoom();
    if (praised.isEmpty()) {
        run.error = QStringLiteral("nobody has entered this class yet");
        return;
    }
    // compact() takes objects only, so the array is serialised here; the page again gets a single
    // string.
    run.pageCommand("CHATVIEW.PRAISE", {QString::fromUtf8(QJsonDocument(praised).toJson(QJsonDocument::Compact))});
}

void inviteLinkMic(ActionRun &run)
{
    const DemoStudent *student = run.addressedStudent();
    if (!student)
        return;
    // The keys differ from the entries of studentsInRoom(): the id is called "tm_id" in this
    // payload.
    const QJsonObject selectedUser{{QStringLiteral("tm_id"), QString::number(student->tmId)},
                                   {QStringLiteral("name"), student->nick},
                                   {QStringLiteral("avatar"), handlers::portraitUrl(run.context, *student)}};
    const QJsonObject data{{QStringLiteral("interactionId"), DemoSecrets::randomHex(4)},
                           {QStringLiteral("camera"), 1},
                           {QStringLiteral("selectedUser"), selectedUser}};
    // Both vendors get the same data, and only the command's type differs.
    run.toStudent(*student,
                  run.tencent ? command("MICROPHONE_SINGLE_INVATE", data) : command("MICROPHONE_SINGLE_AGREE", data));
    const qint64 tmId = student->tmId;
    // Remembers who was invited, so that hangUp() can find him without a tmId. The id is captured
    // by value.
    run.context.classroom->change(run.room(), [tmId](ClassState &state) {
        state.linkMic = QStringLiteral("invited");
        state.linkMicStudent = tmId;
    });
}

void hangUp(ActionRun &run)
{
    // The student on the microphone unless the action names another.
    const qint64 onMic = run.context.classroom->state(run.room()).linkMicStudent;
    // A tmId in the arguments wins; without one, the student on the microphone is taken, and if
    // that is 0, meaning nobody, addressedStudent() falls back to the first who entered. With 7
    // entered first and 8 on the microphone, an unnamed hang-up goes to 8.
    const DemoStudent *student = run.arguments.contains(QStringLiteral("tmId")) || onMic == 0
                                     ? run.addressedStudent()
                                     : run.context.data->studentById(onMic);
    if (!student)
        return;
    run.toStudent(*student, run.tencent ? command("MICROPHONE_END_USER") : command("MICROPHONE_END"));
    run.context.classroom->change(run.room(), [](ClassState &state) {
        state.linkMic = QStringLiteral("none");
        state.linkMicStudent = 0;
    });
}

void chatMessage(ActionRun &run)
{
    // Trimming comes before the check, so a text of blanks is refused. The limit counts QString's
    // UTF-16 units, so a character outside the basic plane, such as many emoji, uses two.
    const QString text = run.text("text").trimmed();
    if (text.isEmpty() || text.size() > 500) {
        run.error = QStringLiteral("text of 1 to 500 characters needed");
        return;
    }
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("chat")}, {QStringLiteral("role"), QStringLiteral("teacher")},
                     {QStringLiteral("from"), run.context.data->teacher().name}, {QStringLiteral("text"), text}});
}

void startGame(ActionRun &run)
{
    const QJsonObject game{{QStringLiteral("gameId"), QStringLiteral("quiz-1")},
                           {QStringLiteral("url"), run.context.url(QStringLiteral("page/game.html"))},
                           {QStringLiteral("theme"), QStringLiteral("default")}};
    // Only the page is told; the classroom state has no part in starting a game.
    run.pageCommand("START_INTERACTIVE_GAME", {compact(game)});
}

void chatBan(ActionRun &run, const char *name)
{
    // The ban is a command wrapped in a CommandMessage envelope: the name sits inside content,
    // beside an empty data object, and the whole is passed as one string.
    const QJsonObject message{{QStringLiteral("messageName"), QStringLiteral("CommandMessage")},
                              {QStringLiteral("content"), QJsonObject{{QStringLiteral("name"), QLatin1String(name)},
                                                                      {QStringLiteral("data"), QJsonObject()}}}};
    run.pageCommand("COMMAND_MESSAGE", {compact(message)});
}

// A message inside the teacher's video stream: SEI on TRTC, stream metadata on the other vendor.
void sendInStream(ActionRun &run, const QString &message)
{
    // TRTC identifies the sender by his user id string, Agora by the numeric uid of his stream.
    if (run.tencent)
        run.engine(QStringLiteral("recvSEIMsg"), {{QStringLiteral("userId"), run.ids.teacherTrtcUser},
                                                  {QStringLiteral("message"), message}});
    else
        run.engine(QStringLiteral("metadataReceived"), {{QStringLiteral("uid"), run.ids.teacherUid},
                                                        {QStringLiteral("message"), message}});
}

// A message the console typed, inside the teacher's video stream.
void sei(ActionRun &run)
{
    // The message is neither trimmed nor parsed, so it enters the stream exactly as typed.
    const QString message = run.text("message");
    if (message.isEmpty()) {
        run.error = QStringLiteral("message needed");
        return;
    }
    sendInStream(run, message);
}

// A head-teacher lesson passes to the counselor: the lecturer's main stream
// leaves the lecturer's room, the class follows the counselor
// ("sub_class_manager") and, unless "counselor" is false, the counselor's main
// stream joins the assistant's room.
void handOver(ActionRun &run)
{
    // Refused before anything is touched, so another kind of lesson keeps its state and sends no
    // event.
    if (run.lesson.lessonCategory != QLatin1String("head_teacher")) {
        run.error = QStringLiteral("only a head-teacher lesson is handed over");
        return;
    }
    // The phase is left alone, as the class goes on under the counselor. With teacherInRoom false,
    // publishing the lecturer's video again on TRTC would first announce his entry.
    run.context.classroom->change(run.room(), [](ClassState &state) {
        state.pushStreamStatus = QStringLiteral("sub_class_manager");
        state.teacherInRoom = false;
        state.teacherVideo = false;
    });
    // Only a JSON false turns this off; a missing key or the string "false" counts as true.
    const bool counselor = run.arguments.value(QStringLiteral("counselor")).toBool(true);
    if (run.tencent) {
        run.engine(QStringLiteral("remoteUserLeaveRoom"),
                   {{QStringLiteral("userId"), run.ids.teacherTrtcUser}, {QStringLiteral("reason"), 0}});
    } else {
        run.engine(QStringLiteral("userOffline"), {{QStringLiteral("uid"), run.ids.teacherUid}, {QStringLiteral("reason"), 0}});
        // The counselor's stream lives in a channel of its own, which RoomIds does not hold, hence
        // relayTo() and the suffix: lesson room 123 gives "live_123_sec".
        if (counselor)
            run.relayTo(QStringLiteral("agora-rtc"), run.ids.agoraChannel + QStringLiteral("_sec"),
                        QStringLiteral("userJoined"), {{QStringLiteral("uid"), run.context.data->assistant().rtmUserId}});
    }
    run.roads.append(QJsonObject{{QStringLiteral("pushStreamStatus"), QStringLiteral("sub_class_manager")},
                                 {QStringLiteral("counselor"), counselor}});
}

// The counselor's class ends: after class, and the counselor's main stream
// leaves the assistant's room.
void endCounselorClass(ActionRun &run)
{
    // Only the phase changes; pushStreamStatus keeps the value that handOver() gave it.
    run.context.classroom->change(run.room(), [](ClassState &state) { state.phase = ClassState::Phase::Over; });
    // The channel name must be built just as in handOver(), or the leave event would miss the room
    // the counselor joined.
    if (!run.tencent)
        run.relayTo(QStringLiteral("agora-rtc"), run.ids.agoraChannel + QStringLiteral("_sec"), QStringLiteral("userOffline"),
                  {{QStringLiteral("uid"), run.context.data->assistant().rtmUserId}, {QStringLiteral("reason"), 0}});
    run.chatMessage({{QStringLiteral("kind"), QStringLiteral("system")}, {QStringLiteral("text"), QStringLiteral("下课了")}});
}

// The student's signalling login is taken over elsewhere (an Agora lesson):
// his connection aborts for a remote login.
void kickOut(ActionRun &run)
{
    if (run.tencent) {
        run.error = QStringLiteral("kickOut takes an Agora lesson");
        return;
    }
    const DemoStudent *student = run.addressedStudent();
    if (!student)
        return;
    constexpr int kAborted = 5;
    constexpr int kRemoteLogin = 8;
    // Sent directly because toStudent() would wrap it as a message from the teacher, while this is
    // an event of the student's own connection.
    run.context.farSide->deliverToUser(QStringLiteral("agora-rtm"), RoomIds::studentUserFor(QStringLiteral("agora-rtm"), *student),
                                       QStringLiteral("connectionStateChanged"),
                                       {{QStringLiteral("state"), kAborted}, {QStringLiteral("reason"), kRemoteLogin}});
    run.roads.append(QJsonObject{{QStringLiteral("road"), QStringLiteral("relay")},
                                 {QStringLiteral("vendor"), QStringLiteral("agora-rtm")},
                                 {QStringLiteral("event"), QStringLiteral("connectionStateChanged")},
                                 {QStringLiteral("tmId"), QString::number(student->tmId)}});
}

// The teacher moves his camera into the courseware area (or back): a command
// in his video stream.
void switchCamera(ActionRun &run)
{
    // Without the argument the camera moves into the courseware area; moving it back takes an
    // explicit false.
    const bool on = run.arguments.value(QStringLiteral("switch")).toBool(true);
    // Here "switch" stands beside "type" at the top level, so command() does not fit: it would
    // place the value under "data".
    const QString message = compact({{QStringLiteral("type"), QStringLiteral("SWITCH_CAMERA")}, {QStringLiteral("switch"), on}});
    sendInStream(run, message);
}

void channelMessage(ActionRun &run)
{
    // Goes over the signalling channel, not to the chat page, and unlike chatMessage() neither
    // trims the text nor limits its length.
    const QString text = run.text("text");
    if (text.isEmpty()) {
        run.error = QStringLiteral("text needed");
        return;
    }
    run.toChannel(text);
}

// One line per action.
const QList<QPair<QString, Action>> &actions()
{
    // Built on the first call and kept for the life of the process, so returning a reference is
    // fine. A new action needs a line here and a name of its own, since run() stops at the first
    // match. names() follows the same order.
    static const QList<QPair<QString, Action>> table{
        {QStringLiteral("startClass"), startClass},
        {QStringLiteral("endClass"), endClass},
        {QStringLiteral("publishVideo"), [](ActionRun &run) { run.teacherVideo(true); }},
        {QStringLiteral("stopVideo"), [](ActionRun &run) { run.teacherVideo(false); }},
        {QStringLiteral("question"), question},
        {QStringLiteral("closeAnswering"), closeAnswering},
        {QStringLiteral("redEnvelope"), redEnvelope},
        {QStringLiteral("redEnvelopeRain"), redEnvelopeRain},
        {QStringLiteral("goldAward"), goldAward},
        {QStringLiteral("praise"), praise},
        {QStringLiteral("inviteLinkMic"), inviteLinkMic},
        {QStringLiteral("hangUp"), hangUp},
        {QStringLiteral("chatMessage"), chatMessage},
        {QStringLiteral("startGame"), startGame},
        {QStringLiteral("endGame"), [](ActionRun &run) { run.pageCommand("END_INTERACTIVE_GAME"); }},
        {QStringLiteral("startTest"), [](ActionRun &run) {
             run.pageCommand("START_TEST_PAPER", {compact({{QStringLiteral("testId"), QStringLiteral("test-1")},
                                                           {QStringLiteral("title"), QStringLiteral("课堂小测")}})});
         }},
        {QStringLiteral("endTest"), [](ActionRun &run) { run.pageCommand("END_TEST_PAPER"); }},
        {QStringLiteral("banChat"), [](ActionRun &run) { chatBan(run, "FORBIDDEN_ALL"); }},
        {QStringLiteral("liftChatBan"), [](ActionRun &run) { chatBan(run, "RELIEVE_ALL"); }},
        {QStringLiteral("sei"), sei},
        {QStringLiteral("channelMessage"), channelMessage},
        {QStringLiteral("handOver"), handOver},
        {QStringLiteral("endCounselorClass"), endCounselorClass},
        {QStringLiteral("kickOut"), kickOut},
        {QStringLiteral("switchCamera"), switchCamera},
    };
    return table;
}

} // namespace

QStringList TeacherActions::names()
{
    QStringList names;
    for (const auto &entry : actions())
        names.append(entry.first);
    return names;
}

TeacherActions::Result TeacherActions::run(ServiceContext &context, const QString &action, const DemoLesson &lesson,
                                           const QJsonObject &arguments)
{
    Result result;
    for (const auto &entry : actions()) {
        if (entry.first != action)
            continue;
        // Lives for this one call, so roads and error start empty each time.
        ActionRun run(context, lesson, arguments);
        entry.second(run);
        // On failure the detail is not returned. Every handler that sets error does so before it
        // changes state or sends anything, so a refused action leaves nothing half done; new
        // handlers should keep to that.
        if (!run.error.isEmpty()) {
            result.error = run.error;
            return result;
        }
        result.ok = true;
        result.detail = {{QStringLiteral("action"), action}, {QStringLiteral("roads"), run.roads}};
        // Reached by successful actions only, so refused and unknown ones leave no note in the
        // classroom.
        context.classroom->note(lesson.liveRoomId, context.data->teacher().name, action, arguments);
        return result;
    }
    result.error = QStringLiteral("unknown action; known: ") + names().join(QStringLiteral(", "));
    return result;
}

} // namespace localservice
