/*
 * Runs the WebSocket relay that engine clients and a console connect to. A new socket gets a Link
 * and must send a hello with the key before its timer runs out; after that its calls go to
 * onCall(), or a console's actions to the runner. Calls update the Link and the Classroom and may
 * leave notes for the teacher, while deliver() and deliverToUser() send events the other way.
 * Links belong to the object's thread: other threads reach them by queued calls and read the
 * mutex-guarded snapshot.
 */
#include "relayserver.h"

#include "classroom.h"
#include "demodata.h"
#include "localservicelogging.h"
#include "roomids.h"

#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace localservice {

namespace {

// A hello with this vendor makes the link a console: onText() then takes actions and no calls from
// it, and updateSnapshot() leaves it out.
const char kConsoleVendor[] = "console";

// Looks at every byte of two keys of equal length before answering, so the time taken doesn't tell
// where the first difference lies. Two empty keys don't match: with an empty m_key each hello is
// refused.
bool sameKey(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

// Tries the keys in the order given and takes the first usable value, as text whatever its JSON
// type. An empty string or a 0 counts as not given, so {"userId": "", "uid": 7} asked for userId,
// then uid, gives "7".
QString firstText(const QJsonObject &args, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = args.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
        if (value.isDouble() && value.toDouble() != 0)
            return QString::number(qint64(value.toDouble()));
    }
    return QString();
}

// The link-mic command a text carries: a command itself, or an IM message whose
// custom elements hold one.
QString commandTypeOf(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type.startsWith(QLatin1String("MICROPHONE_")))
        return type;
    // custom_elem_data is itself JSON held in a string, so it needs a second parse. The first
    // element with a command wins.
    for (const QJsonValue &element : object.value(QStringLiteral("message_elem_array")).toArray()) {
        const QJsonObject command = QJsonDocument::fromJson(
            element.toObject().value(QStringLiteral("custom_elem_data")).toString().toUtf8()).object();
        const QString inner = command.value(QStringLiteral("type")).toString();
        if (inner.startsWith(QLatin1String("MICROPHONE_")))
            return inner;
    }
    return QString();
}

// A signalling command inside any text argument: its "type".
QString signallingType(const QJsonObject &args)
{
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        // A command may sit under any argument name, hence the walk over all of them. The plain
        // text search comes first to spare parsing JSON for texts that can't hold a command.
        if (!it.value().isString() || !it.value().toString().contains(QLatin1String("MICROPHONE_")))
            continue;
        const QString type = commandTypeOf(it.value().toString());
        if (!type.isEmpty())
            return type;
    }
    return QString();
}

// What a call means to the teacher: empty when it is nothing to show.
QString meaningOf(const QString &method, const QJsonObject &args)
{
    // A command inside the arguments goes before the method's name, since a method that sends
    // messages can carry a raised hand. Several of the phrases returned here are compared
    // literally in onCall(), so a change of wording has to be made in both.
    const QString type = signallingType(args);
    if (type == QLatin1String("MICROPHONE_HANDUP"))
        return QStringLiteral("raised a hand");
    if (type == QLatin1String("MICROPHONE_CANCEL_HANDUP"))
        return QStringLiteral("lowered the hand");
    if (type == QLatin1String("MICROPHONE_APP_AGREE"))
        return QStringLiteral("accepted the link-mic");
    if (type == QLatin1String("MICROPHONE_APP_REJECT"))
        return QStringLiteral("refused the link-mic");
    if (type.contains(QLatin1String("HANGUP")) || type == QLatin1String("MICROPHONE_END_USER"))
        return QStringLiteral("hung up");
    static const QStringList publishing{QStringLiteral("startLocalPreview"), QStringLiteral("startLocalAudio"),
                                        QStringLiteral("startPublishing"), QStringLiteral("startPreview")};
    static const QStringList stopping{QStringLiteral("stopLocalPreview"), QStringLiteral("stopLocalAudio"),
                                      QStringLiteral("stopPublishing"), QStringLiteral("stopPreview")};
    if (publishing.contains(method))
        return QStringLiteral("publishing");
    if (stopping.contains(method))
        return QStringLiteral("stopped publishing");
    // Role 20 (TRTC) and 1 (Agora broadcaster) send; 21 and 2 only receive.
    if (method == QLatin1String("switchRole") || method == QLatin1String("setClientRole")) {
        const int role = args.value(QStringLiteral("role")).toInt();
        if (role == 20 || role == 1)
            return QStringLiteral("publishing");
        if (role == 21 || role == 2)
            return QStringLiteral("stopped publishing");
    }
    return QString();
}

// The room a join names. A TRTC room entered by a string identity carries it as
// the business information's group id, with the number room id all bits set.
QString roomOf(const QJsonObject &args)
{
    // From the most specific name to the plainest: strRoomId, then strGroupId inside the
    // businessInfo JSON, then the ordinary id keys.
    const QString strRoomId = firstText(args, {"strRoomId"});
    if (!strRoomId.isEmpty())
        return strRoomId;
    const QString groupId = QJsonDocument::fromJson(args.value(QStringLiteral("businessInfo")).toString().toUtf8())
                                .object().value(QStringLiteral("strGroupId")).toString();
    if (!groupId.isEmpty())
        return groupId;
    const QString room = firstText(args, {"roomId", "channelId", "channel", "groupId", "groupID"});
    // firstText() has turned a numeric id into text by now, so one comparison covers both forms.
    // Empty tells onCall() that the join named no room.
    return room == QLatin1String("4294967295") ? QString() : room;
}

bool isJoin(const QString &method)
{
    return method == QLatin1String("enterRoom") || method.startsWith(QLatin1String("join"))
           || method == QLatin1String("switchChannel") || method == QLatin1String("TIMGroupJoin");
}

bool isLeave(const QString &method)
{
    return method == QLatin1String("exitRoom") || method.startsWith(QLatin1String("leave"))
           || method.startsWith(QLatin1String("quit")) || method == QLatin1String("TIMGroupQuit");
}

} // namespace

RelayServer::RelayServer(const QByteArray &key, Classroom &classroom, const DemoData &data, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_classroom(classroom)
    , m_data(data)
    , m_server(new QWebSocketServer(QStringLiteral("localservice relay"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &RelayServer::onNewConnection);
}

// The sockets are cut off from this object before abort(), because abort() can emit disconnected
// and onClosed() would then delete the link and change m_links in the middle of the loop.
RelayServer::~RelayServer()
{
    for (Link *link : m_links) {
        link->socket->disconnect(this);
        link->socket->abort();
        delete link;
    }
}

// Port 0 lets the system choose a free port; port() and url() report the real one once listening
// has started.
bool RelayServer::listen(quint16 port, QString *error)
{
    // Loopback only: the relay is for this machine's client.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("the relay cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    return true;
}

quint16 RelayServer::port() const
{
    return m_server->serverPort();
}

QString RelayServer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/relay").arg(port());
}

void RelayServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        auto *link = new Link;
        link->id = m_nextLinkId++;
        link->socket = socket;
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        link->helloTimer = new QTimer(socket);
        link->helloTimer->setSingleShot(true);
        // The lambdas here hold the bare link pointer. It stays valid until onClosed() deletes it,
        // which is why that method stops the timer first.
        connect(link->helloTimer, &QTimer::timeout, this, [this, link] { refuse(link, QStringLiteral("no hello")); });
        link->helloTimer->start(kHelloTimeoutMs);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, link](const QString &text) { onText(link, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, link] { answerError(link, QStringLiteral("binary frames are not read")); });
        connect(socket, &QWebSocket::disconnected, this, [this, link] { onClosed(link); });
        m_links.append(link);
    }
}

void RelayServer::onText(Link *link, const QString &text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    const QJsonObject message = document.object();
    // Valid JSON that isn't an object, such as [1], fails here too. Before the welcome this ends
    // the link; later it costs only an error reply.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (!link->welcomed)
            refuse(link, QStringLiteral("first message is not a hello"));
        else
            answerError(link, QStringLiteral("not a JSON object"));
        return;
    }
    const QString op = message.value(QStringLiteral("op")).toString();
    if (!link->welcomed) {
        if (op != QLatin1String("hello")
            || !sameKey(message.value(QStringLiteral("key")).toString().toUtf8(), m_key)) {
            refuse(link, QStringLiteral("wrong key"));
            return;
        }
        link->helloTimer->stop();
        link->welcomed = true;
        // Cut to 32 characters, as both names go into the log and the snapshot.
        link->vendor = message.value(QStringLiteral("vendor")).toString().left(32);
        link->instance = message.value(QStringLiteral("instance")).toString().left(32);
        // The welcome goes first, so the peer has it ahead of anything a receiver of linkWelcomed
        // sends.
        send(link, {{QStringLiteral("op"), QStringLiteral("welcome")}, {QStringLiteral("link"), link->id}});
        qCInfo(lcLocalservice).noquote() << "relay: link" << link->id << link->vendor << link->instance << "joined";
        updateSnapshot();
        emit linkWelcomed(link->vendor, link->instance);
        return;
    }
    if (link->vendor == QLatin1String(kConsoleVendor)) {
        if (op == QLatin1String("action"))
            onConsoleAction(link, message);
        else
            answerError(link, QStringLiteral("a console link sends actions"));
        return;
    }
    if (op == QLatin1String("call")) {
        const QString method = message.value(QStringLiteral("method")).toString();
        if (method.isEmpty()) {
            answerError(link, QStringLiteral("a call needs a method"));
            return;
        }
        onCall(link, method, message.value(QStringLiteral("args")).toObject());
        return;
    }
    answerError(link, QStringLiteral("unknown op"));
}

// Answers with one result per action. op and id belong to the transport and are taken off before
// the runner sees the action; the id is read from the untouched message and sent back so the
// console can pair reply and request. The runner works within this call, so the reply holds what
// it returned.
void RelayServer::onConsoleAction(Link *link, const QJsonObject &message)
{
    QJsonObject action = message;
    action.remove(QStringLiteral("op"));
    action.remove(QStringLiteral("id"));
    const QJsonObject reply = m_consoleRunner ? m_consoleRunner(action)
                                              : QJsonObject{{QStringLiteral("code"), 40010},
                                                            {QStringLiteral("message"), QStringLiteral("no console here")}};
    send(link, {{QStringLiteral("op"), QStringLiteral("result")},
                {QStringLiteral("id"), message.value(QStringLiteral("id"))},
                {QStringLiteral("reply"), reply}});
}

// The peer is told the reason twice, in the message and in the close frame. The link stays in
// m_links until the socket reports disconnected and onClosed() removes it.
void RelayServer::refuse(Link *link, const QString &reason)
{
    // Closing: a peer slow to answer the close must not be refused again.
    link->helloTimer->stop();
    qCWarning(lcLocalservice).noquote() << "relay: link" << link->id << "refused:" << reason;
    send(link, {{QStringLiteral("op"), QStringLiteral("refused")}, {QStringLiteral("reason"), reason}});
    link->socket->close(QWebSocketProtocol::CloseCode(kRefusedCloseCode), reason);
    emit linkRefused(reason);
}

void RelayServer::answerError(Link *link, const QString &reason)
{
    qCWarning(lcLocalservice).noquote() << "relay: link" << link->id << "sent something unreadable:" << reason;
    send(link, {{QStringLiteral("op"), QStringLiteral("error")}, {QStringLiteral("reason"), reason}});
}

void RelayServer::onClosed(Link *link)
{
    // The timer goes with the socket, later; the link goes now.
    link->helloTimer->stop();
    // Removed from the list before it is deleted, so updateSnapshot() below never meets a dangling
    // pointer.
    m_links.removeOne(link);
    if (link->welcomed)
        qCInfo(lcLocalservice).noquote() << "relay: link" << link->id << link->vendor << link->instance << "left";
    // Deferred, because this runs inside the socket's own disconnected signal.
    link->socket->deleteLater();
    delete link;
    updateSnapshot();
}

// The room is compared with the name this vendor would use for each live lesson, as the name
// depends on the vendor. Null covers an empty room as well as an unknown one.
const DemoLesson *RelayServer::lessonOf(const QString &vendor, const QString &room) const
{
    if (room.isEmpty())
        return nullptr;
    for (const DemoLesson *lesson : m_data.liveLessons()) {
        if (RoomIds::of(m_data, *lesson).roomFor(vendor) == room)
            return lesson;
    }
    return nullptr;
}

// Works in a fixed order: learn user and room from the arguments, find the lesson, note a join or
// leave, then turn the call into a meaning and drop it if nothing changed. Later steps use what
// earlier ones stored, such as link->room for the lesson.
void RelayServer::onCall(Link *link, const QString &method, const QJsonObject &args)
{
    const QString user = firstText(args, {"userId", "uid", "userID", "account"});
    // Only a join or a login says who the link itself is; other calls may name a different user in
    // the same argument.
    if (!user.isEmpty() && (isJoin(method) || method.contains(QLatin1String("login"), Qt::CaseInsensitive)))
        link->user = user;
    if (isJoin(method)) {
        const QString room = roomOf(args);
        if (!room.isEmpty())
            link->room = room;
    }
    // Looked up after a join has set the room and before a leave clears it, so both notes, and the
    // meaning handled below, carry that room's lesson. With no match liveRoomId is empty and the
    // notes still go out.
    const DemoLesson *lesson = lessonOf(link->vendor, link->room);
    const QString liveRoomId = lesson ? lesson->liveRoomId : QString();
    const QString who = link->user.isEmpty() ? link->vendor : link->user;

    if (isJoin(method) && !link->room.isEmpty()) {
        m_classroom.note(liveRoomId, who, QStringLiteral("joined"),
                         {{QStringLiteral("vendor"), link->vendor}, {QStringLiteral("room"), link->room}});
        replayClassState(link);
    } else if (isLeave(method) && !link->room.isEmpty()) {
        m_classroom.note(liveRoomId, who, QStringLiteral("left the room"), {{QStringLiteral("vendor"), link->vendor}});
        link->room.clear();
    }
    QString meaning = meaningOf(method, args);
    // Only what changes something reaches the teacher: a class's start puts the
    // engines in the audience and ends a link that never was, which is no news.
    if (meaning == QLatin1String("publishing")) {
        // startLocalPreview followed by startLocalAudio gives one note: the first sets the flag,
        // the second finds it set and has its meaning cleared. Stop calls work the same way in
        // reverse.
        if (link->publishing)
            meaning.clear();
        link->publishing = true;
    } else if (meaning == QLatin1String("stopped publishing")) {
        if (!link->publishing)
            meaning.clear();
        link->publishing = false;
    } else if (meaning == QLatin1String("hung up") || meaning == QLatin1String("refused the link-mic")) {
        // Ending counts only when there is something to end. With no known lesson, or linkMic at
        // "none" or "refused", the call leaves no note and no change; from "invited" a refusal
        // moves it to "refused".
        const bool linked = !liveRoomId.isEmpty() && m_classroom.state(liveRoomId).linkMic != QLatin1String("none")
                            && m_classroom.state(liveRoomId).linkMic != QLatin1String("refused");
        if (!linked)
            meaning.clear();
        else
            m_classroom.change(liveRoomId, [&](ClassState &state) {
                state.linkMic = meaning == QLatin1String("hung up") ? QStringLiteral("none") : QStringLiteral("refused");
            });
    }
    if (!meaning.isEmpty()) {
        m_classroom.note(liveRoomId, who, meaning, {{QStringLiteral("vendor"), link->vendor}, {QStringLiteral("call"), method}});
        // Two ways onto the mic: an explicit acceptance, or starting to send while invited.
        // Publishing without an invitation is noted but leaves linkMic alone.
        if (!liveRoomId.isEmpty() && (meaning == QLatin1String("accepted the link-mic")
                                      || (meaning == QLatin1String("publishing")
                                          && m_classroom.state(liveRoomId).linkMic == QLatin1String("invited"))))
            m_classroom.change(liveRoomId, [](ClassState &state) { state.linkMic = QStringLiteral("onMic"); });
    }
    updateSnapshot();
    emit callReceived(link->vendor, method, args);
}

// A student who joins a class under way sees the teacher at once.
void RelayServer::replayClassState(Link *link)
{
    const DemoLesson *lesson = lessonOf(link->vendor, link->room);
    if (!lesson)
        return;
    const ClassState state = m_classroom.state(lesson->liveRoomId);
    const RoomIds ids = RoomIds::of(m_data, *lesson);
    // The teacher's arrival is sent before the video and audio, so the client knows the user those
    // events name. TRTC gets a userId and Agora a uid, each with its own event names; for other
    // vendors nothing is replayed.
    if (link->vendor == QLatin1String("trtc") && state.teacherInRoom) {
        const QJsonObject teacher{{QStringLiteral("userId"), ids.teacherTrtcUser}};
        send(link, {{QStringLiteral("op"), QStringLiteral("far")}, {QStringLiteral("event"), QStringLiteral("remoteUserEnterRoom")},
                    {QStringLiteral("args"), teacher}});
        if (state.teacherVideo) {
            for (const char *event : {"userVideoAvailable", "userAudioAvailable"}) {
                QJsonObject args = teacher;
                args.insert(QStringLiteral("available"), true);
                send(link, {{QStringLiteral("op"), QStringLiteral("far")}, {QStringLiteral("event"), QLatin1String(event)},
                            {QStringLiteral("args"), args}});
            }
        }
    } else if (link->vendor == QLatin1String("agora-rtc") && state.teacherInRoom) {
        send(link, {{QStringLiteral("op"), QStringLiteral("far")}, {QStringLiteral("event"), QStringLiteral("userJoined")},
                    {QStringLiteral("args"), QJsonObject{{QStringLiteral("uid"), ids.teacherUid}}}});
        if (state.teacherVideo)
            send(link, {{QStringLiteral("op"), QStringLiteral("far")},
                        {QStringLiteral("event"), QStringLiteral("remoteVideoStateChanged")},
                        {QStringLiteral("args"), QJsonObject{{QStringLiteral("uid"), ids.teacherUid},
                                                             {QStringLiteral("state"), 2},
                                                             {QStringLiteral("reason"), 0}}}});
    }
}

// An empty room reaches every welcomed link of the vendor. Sockets may be used only in their own
// thread, so a call from elsewhere is queued and returns without waiting for the send. The queued
// lambda copies its values, as the caller's strings may be gone when it runs.
void RelayServer::deliver(const QString &vendor, const QString &room, const QString &event, const QJsonObject &args)
{
    const auto inRoom = [room](const Link *link) { return room.isEmpty() || link->room == room; };
    if (QThread::currentThread() == thread()) {
        deliverNow(vendor, event, args, inRoom);
        return;
    }
    QMetaObject::invokeMethod(this, [=] { deliverNow(vendor, event, args, inRoom); }, Qt::QueuedConnection);
}

void RelayServer::deliverToUser(const QString &vendor, const QString &user, const QString &event,
                                const QJsonObject &args)
{
    // An empty user is nobody's: a one-to-one message never spreads to the room.
    const auto isUser = [user](const Link *link) { return !user.isEmpty() && link->user == user; };
    if (QThread::currentThread() == thread()) {
        deliverNow(vendor, event, args, isUser);
        return;
    }
    QMetaObject::invokeMethod(this, [=] { deliverNow(vendor, event, args, isUser); }, Qt::QueuedConnection);
}

// Shared by both deliver methods, which differ only in the test they pass in. Must run in the
// object's thread, as it walks m_links without a lock.
template <class Reaches>
void RelayServer::deliverNow(const QString &vendor, const QString &event, const QJsonObject &args, Reaches reaches)
{
    // Encoded once for every link it reaches.
    QString frame;
    for (Link *link : qAsConst(m_links)) {
        if (!link->welcomed || link->vendor != vendor || !reaches(link))
            continue;
        // Null means not encoded yet, which holds since an encoded object has at least its braces.
        // When no link qualifies nothing is encoded.
        if (frame.isNull())
            frame = encoded({{QStringLiteral("op"), QStringLiteral("far")},
                             {QStringLiteral("event"), event},
                             {QStringLiteral("args"), args}});
        link->socket->sendTextMessage(frame);
        // Out now, not when the action that sent it has returned to the event loop.
        link->socket->flush();
    }
}

QString RelayServer::encoded(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void RelayServer::send(Link *link, const QJsonObject &message)
{
    link->socket->sendTextMessage(encoded(message));
}

QJsonArray RelayServer::links() const
{
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    return m_snapshot;
}

void RelayServer::updateSnapshot()
{
    // Built before the lock is taken, so readers wait only for the assignment. Has to run after
    // each change of room, user or membership, or links() keeps giving out the old list.
    QJsonArray snapshot;
    for (const Link *link : qAsConst(m_links)) {
        if (!link->welcomed || link->vendor == QLatin1String(kConsoleVendor))
            continue;
        snapshot.append(QJsonObject{{QStringLiteral("link"), link->id},
                                    {QStringLiteral("vendor"), link->vendor},
                                    {QStringLiteral("instance"), link->instance},
                                    {QStringLiteral("room"), link->room},
                                    {QStringLiteral("user"), link->user}});
    }
    std::lock_guard<std::mutex> lock(m_snapshotMutex);
    m_snapshot = snapshot;
}

} // namespace localservice
