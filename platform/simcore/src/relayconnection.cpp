/*
 * Keeps one web socket to the relay alive on a thread of its own. Outgoing messages are queued
 * onto that thread, then sent at once or held until a connection exists; incoming ones are parsed
 * there and handed to the handler. Each connection opens with the hello, then the remembered
 * presence calls if the link had been lost, then the held messages. A dropped connection is
 * retried with growing pauses until the relay refuses the key. The socket, timer and lists carry
 * no lock because they are used on the link thread; only the handler has a mutex.
 */
#include "relayconnection.h"

#include "simcorelogging.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

namespace simcore {

namespace {

// The relay closes with this code when it refuses the key; retrying cannot help.
constexpr int kRefusedCloseCode = 4001;

QByteArray helloMessage(const QString &key, const QString &vendor, const QString &instance)
{
    const QJsonObject hello{{QStringLiteral("op"), QStringLiteral("hello")},
                            {QStringLiteral("key"), key},
                            {QStringLiteral("vendor"), vendor},
                            {QStringLiteral("instance"), instance},
                            {QStringLiteral("pid"), QCoreApplication::applicationPid()}};
    return QJsonDocument(hello).toJson(QJsonDocument::Compact);
}

} // namespace

RelayConnection::RelayConnection(const QUrl &url, const QString &key, const QString &vendor,
                                 const QString &instance, RelayLink::FarSideHandler handler)
    : m_url(url)
    , m_key(key)
    , m_vendor(vendor)
    , m_instance(instance)
    , m_handler(std::move(handler))
{
}

// Does not end the thread: stop() has to run first.
RelayConnection::~RelayConnection() = default;

void RelayConnection::start()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("relay-") + m_vendor);
    moveToThread(m_thread);
    m_thread->start();
    // Queued, so the socket is created on the link thread, whose event loop it needs.
    QMetaObject::invokeMethod(this, [this] { openSocket(); }, Qt::QueuedConnection);
}

void RelayConnection::stop()
{
    {
        // deliver() holds the same mutex while the handler runs, so this waits for a running call,
        // and no later event finds a handler.
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        m_handler = nullptr;
    }
    if (!m_thread)
        return;
    // A thread can neither wait for itself to end nor block on a task queued to itself.
    if (QThread::currentThread() == m_thread) {
        qCWarning(lcSimcore, "simcore relay: a link closed from its own thread is left to the process end");
        return;
    }
    // The socket and timer belong to the link thread: end them there.
    QMetaObject::invokeMethod(this, [this] {
        delete m_retryTimer;
        m_retryTimer = nullptr;
        if (m_socket) {
            // Without this, the abort below would reach onDisconnected(), which would start
            // another retry.
            m_socket->disconnect(this);
            // The engine's last calls (a release, a leave) still go out when they can.
            if (m_connected)
                m_socket->flush();
            m_socket->abort();
            delete m_socket;
            m_socket = nullptr;
        }
        // Free of any thread, so the owner can delete it wherever it runs.
        moveToThread(nullptr);
    }, Qt::BlockingQueuedConnection);
    // The blocking call above has returned, so nothing on the thread uses the socket or timer any
    // more.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

// Both steps run in one task on the link thread, so messages posted by one thread keep their order
// and the lists need no lock.
void RelayConnection::post(const QByteArray &message, const QString &method)
{
    QMetaObject::invokeMethod(this, [this, message, method] {
        keepPresence(method, message);
        sendOrKeep(message);
    }, Qt::QueuedConnection);
}

// Keeps the list of calls to repeat after an outage. With login and joinChannel kept, leaveChannel
// removes joinChannel and leaves login; logout removes both.
void RelayConnection::keepPresence(const QString &method, const QByteArray &message)
{
    if (method.isEmpty())
        return;
    if (RelayLink::endsPresence(method)) {
        // A leave ends the rooms; a sign-out or release ends everything.
        const bool signsOut = !method.startsWith(QLatin1String("leave")) && method != QLatin1String("exitRoom")
                              && method != QLatin1String("TIMGroupQuit");
        // Runs backwards so that removing an entry does not shift those still to be checked.
        for (int i = m_presence.size() - 1; i >= 0; --i) {
            const QString &kept = m_presence.at(i).first;
            if (signsOut || !(kept.startsWith(QLatin1String("login")) || kept == QLatin1String("TIMLogin")))
                m_presence.removeAt(i);
        }
        return;
    }
    if (!RelayLink::isPresenceCall(method))
        return;
    // The newer call replaces the older one of the same method and goes to the end, so a repeat
    // follows the order of the latest calls.
    for (int i = 0; i < m_presence.size(); ++i) {
        if (m_presence.at(i).first == method) {
            m_presence.removeAt(i);
            break;
        }
    }
    m_presence.append({method, message});
}

// Runs for the first attempt and again on each retry timeout; the socket and its connections are
// made once and reused.
void RelayConnection::openSocket()
{
    if (m_refused)
        return;
    if (!m_socket) {
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // Limits an incoming message to 4 MiB.
        m_socket->setMaxAllowedIncomingMessageSize(4 * 1024 * 1024);
        connect(m_socket, &QWebSocket::connected, this, &RelayConnection::onConnected);
        connect(m_socket, &QWebSocket::disconnected, this, &RelayConnection::onDisconnected);
        connect(m_socket, &QWebSocket::textMessageReceived, this, &RelayConnection::onTextMessage);
        // A refused connection may end in an error without a disconnect.
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                onDisconnected();
        });
    }
    m_socket->open(m_url);
}

void RelayConnection::onConnected()
{
    m_connected = true;
    // The next outage starts again with the short pause.
    m_retryMs = kFirstRetryMs;
    m_warnedUnreachable = false;
    // The key goes first: the relay drops a link whose first message is anything else.
    m_socket->sendTextMessage(QString::fromUtf8(helloMessage(m_key, m_vendor, m_instance)));
    // m_lost is cleared by the welcome, not here: if the connection drops before the welcome, the
    // next one repeats these calls too.
    if (m_lost) {
        // A relay that came back knows nothing of this engine: it is told again
        // where the engine is before anything newer.
        for (const auto &call : qAsConst(m_presence))
            m_socket->sendTextMessage(QString::fromUtf8(call.second));
    }
    const QList<QByteArray> pending = std::move(m_pending);
    // A moved-from list has no guaranteed content, so it is emptied explicitly.
    m_pending.clear();
    for (const QByteArray &message : pending)
        m_socket->sendTextMessage(QString::fromUtf8(message));
}

// Handles both a dropped connection and a failed attempt. The old flags are read before they are
// reset, because what is reported depends on how far the link had got.
void RelayConnection::onDisconnected()
{
    if (m_retryTimer && m_retryTimer->isActive())
        return; // error and disconnect of one attempt
    const bool wasConnected = m_connected;
    const bool wasWelcomed = m_welcomed;
    m_connected = false;
    m_welcomed = false;
    // No timer is started here, and m_refused also stops openSocket(), so a refusal is final for
    // this link.
    if (m_socket && m_socket->closeCode() == kRefusedCloseCode) {
        m_refused = true;
        qCWarning(lcSimcore).noquote() << "simcore relay: the relay refused the" << m_vendor << "link (wrong key);"
                             << "the engine stays local";
        return;
    }
    // Reported once per outage: failed retries find m_lost already set. A link that was never
    // welcomed reports no loss.
    if (wasWelcomed && !m_lost) {
        m_lost = true;
        deliver(QString::fromLatin1(RelayLink::kLinkLost), QVariantMap());
    }
    // Logs the first failure of an outage and stays quiet for the retries that follow, until a
    // connection succeeds.
    if (wasConnected || !m_warnedUnreachable) {
        qCWarning(lcSimcore).noquote() << "simcore relay:" << m_vendor << m_instance << "cannot reach"
                             << m_url.toString(QUrl::RemoveQuery) << "- retrying";
        m_warnedUnreachable = true;
    }
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setSingleShot(true);
        connect(m_retryTimer, &QTimer::timeout, this, &RelayConnection::openSocket);
    }
    // Starts with the current pause, then doubles it for next time: 250, 500, 1000, 2000, then
    // 4000 ms from there on.
    m_retryTimer->start(m_retryMs);
    m_retryMs = qMin(m_retryMs * 2, kMaxRetryMs);
}

void RelayConnection::onTextMessage(const QString &text)
{
    // Text that is not a JSON object gives an empty object, so its op is empty and it ends in the
    // last branch.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString op = message.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("welcome")) {
        m_welcomed = true;
        // The first welcome of a link is silent; only one that follows a reported loss delivers
        // kLinkRestored.
        if (m_lost) {
            m_lost = false;
            qCInfo(lcSimcore).noquote() << "simcore relay:" << m_vendor << m_instance << "reached the relay again";
            deliver(QString::fromLatin1(RelayLink::kLinkRestored), QVariantMap());
        }
    } else if (op == QLatin1String("far")) {
        const QString event = message.value(QStringLiteral("event")).toString();
        if (!event.isEmpty())
            deliver(event, message.value(QStringLiteral("args")).toObject().toVariantMap());
    } else if (op == QLatin1String("error")) {
        qCWarning(lcSimcore).noquote() << "simcore relay: the relay answered" << m_vendor << m_instance << "with an error:"
                             << message.value(QStringLiteral("reason")).toString();
    } else {
        qCWarning(lcSimcore).noquote() << "simcore relay: unreadable message from the relay dropped (" << text.size()
                             << "characters)";
    }
}

// Being connected is enough, a welcome is not awaited: onConnected() has already sent the hello by
// the time another task can run here.
void RelayConnection::sendOrKeep(const QByteArray &message)
{
    if (m_connected && m_socket) {
        m_socket->sendTextMessage(QString::fromUtf8(message));
        return;
    }
    // No connection will follow a refusal, so keeping the message would only use memory.
    if (m_refused)
        return;
    // With 2000 messages waiting, the next one pushes out the oldest.
    if (m_pending.size() >= kMaxPendingMessages)
        m_pending.removeFirst();
    m_pending.append(message);
}

void RelayConnection::deliver(const QString &event, const QVariantMap &args)
{
    // Held during the call itself, which is what lets stop() promise that the handler is finished;
    // a slow handler therefore delays stop().
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    if (m_handler)
        m_handler(event, args);
}

} // namespace simcore
