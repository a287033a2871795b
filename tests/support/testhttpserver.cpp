/*
 * Serves scripted HTTP replies over plain or TLS sockets and records what clients send. A new
 * socket gets a Connection that gathers bytes until parseRequest() has a whole request; the
 * request is then logged, signalled and matched by replyFor(), and sendReply() and writeBody() put
 * the answer on the wire. The work is driven by socket signals and timers, so the event loop of
 * the server's thread must keep running. Replies that hold stay in m_held until releaseHeld()
 * passes their remainder back through writeBody().
 */
#include "testhttpserver.h"

#include "seededsecrets.h"
#include "testcertificates.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

QPair<QByteArray, QByteArray> headerPair(const QByteArray &name, const QByteArray &value)
{
    return qMakePair(name, value);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Header names are case-insensitive in HTTP, so a scripted "content-length" also stops sendReply()
// from adding its own.
bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Decodes a complete chunked body; false while more bytes are needed.
bool decodeChunked(const QByteArray &data, QByteArray &body)
{
    // Decoding starts over from the first chunk on every call, since the caller passes the whole
    // body received so far.
    body.clear();
    int pos = 0;
    for (;;) {
        const int lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = data.mid(pos, lineEnd - pos);
        const int extension = sizeText.indexOf(';');
        if (extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const int size = sizeText.trimmed().toInt(&ok, 16);
        if (!ok || size < 0)
            return false;
        pos = lineEnd + 2;
        if (size == 0)
            return data.indexOf("\r\n", pos) >= 0; // trailers are not kept
        // A chunk counts only when its closing CRLF is there too. For "4\r\nabcd\r\n0\r\n\r\n" the
        // data starts at 3 and needs 3 + 4 + 2 = 9 bytes; the next size line starts at 9.
        if (data.size() < pos + size + 2)
            return false;
        body.append(data.mid(pos, size));
        pos += size + 2;
    }
}

} // namespace

// Hands out plain sockets, or TLS sockets that start their handshake at once.
class TestHttpServer::Listener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

    // Must be called before listen(): while the certificate is null, incomingConnection() hands
    // out plain sockets.
    void useTls(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_certificate = certificate;
        m_key = key;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (m_certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate, key and protocol must be in place before startServerEncryption() begins the
        // handshake. The socket is queued for nextPendingConnection() like a plain one, so the
        // rest of the server treats both alike.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setProtocol(QSsl::TlsV1_2OrLater);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Parsing state of one socket, owned by m_connections. buffer keeps every byte received, headers
// included; headerLength marks where the body starts in it.
struct TestHttpServer::Connection
{
    QByteArray buffer;
    bool headersDone = false;
    // Once set, later bytes are buffered but start no second reply: one request per connection.
    bool answered = false;
    int headerLength = 0;
    qint64 contentLength = 0;
    bool chunked = false;
    RecordedRequest request;
};

// A reply that sent its first part and waits for releaseHeld() to send the rest.
struct TestHttpServer::Held
{
    // Turns null when the socket is deleted, so releaseHeld() can tell that the client has gone.
    QPointer<QTcpSocket> socket;
    QByteArray rest;
    ScriptedReply pace; // chunking of the rest; no stall of its own
    // The rest goes out when both flags are set; whichever of writeBody()'s finish step and
    // releaseHeld() comes second sends it.
    bool partSent = false;
    bool released = false;
};

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new Listener(this))
{
    qRegisterMetaType<RecordedRequest>("RecordedRequest");
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    close();
}

bool TestHttpServer::listen()
{
    // Port 0 lets the system pick a free port, which port() reports afterwards. A server already
    // listening counts as success.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

bool TestHttpServer::listenTls()
{
    if (m_server->isListening())
        return m_tls;
    const TestCertificates &certificates = TestCertificates::instance();
    if (!certificates.isValid())
        return false;
    // The directory lives as long as the server, or until another listenTls() replaces it, because
    // clients read the CA by path.
    m_tlsFiles = std::make_unique<QTemporaryDir>();
    QFile ca(m_tlsFiles->filePath(QStringLiteral("test-ca.pem")));
    if (!m_tlsFiles->isValid() || !ca.open(QIODevice::WriteOnly) || ca.write(certificates.caCertificatePem) < 0)
        return false;
    ca.close();
    m_server->useTls(QSslCertificate(certificates.serverCertificatePem, QSsl::Pem),
                     QSslKey(certificates.serverKeyPem, QSsl::Ec, QSsl::Pem));
    m_tls = true;
    return listen();
}

QString TestHttpServer::caCertificateFile() const
{
    return m_tlsFiles ? m_tlsFiles->filePath(QStringLiteral("test-ca.pem")) : QString();
}

void TestHttpServer::close()
{
    m_server->close();
    m_held.clear();
    // keys() makes a copy, because abort() can emit disconnected, whose handler takes the socket
    // out of m_connections. take() then yields null, and deleting null does nothing.
    const auto sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        delete m_connections.take(socket);
        socket->deleteLater();
    }
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl TestHttpServer::url(const QString &path) const
{
    QString relative = path;
    if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme()).arg(port()).arg(relative));
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme()).arg(port());
}

// Keys are compared with RecordedRequest::path, so they need the leading slash (only url() adds
// one) and the decoded form: "/a b" for a request to "/a%20b".
void TestHttpServer::setReply(const QString &path, const ScriptedReply &reply)
{
    m_replies.insert(path, reply);
}

void TestHttpServer::setJsonReply(const QString &path, const QByteArray &json, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append(headerPair("Content-Type", "application/json; charset=utf-8"));
    reply.body = json;
    setReply(path, reply);
}

void TestHttpServer::setFileReply(const QString &path, const QByteArray &content,
                                  const QByteArray &contentType)
{
    ScriptedReply reply;
    reply.headers.append(headerPair("Content-Type", contentType));
    reply.body = content;
    reply.acceptRanges = true;
    setReply(path, reply);
}

void TestHttpServer::setHandler(const QString &path, const Handler &handler)
{
    m_handlers.insert(path, handler);
}

void TestHttpServer::queueReply(const QString &path, const ScriptedReply &reply)
{
    m_queued[path].append(reply);
}

void TestHttpServer::removeReply(const QString &path)
{
    m_replies.remove(path);
    m_queued.remove(path);
    m_handlers.remove(path);
}

QList<RecordedRequest> TestHttpServer::requests() const
{
    return m_requests;
}

QList<RecordedRequest> TestHttpServer::requests(const QString &path) const
{
    QList<RecordedRequest> result;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

int TestHttpServer::requestCount(const QString &path) const
{
    return requests(path).size();
}

RecordedRequest TestHttpServer::lastRequest(const QString &path) const
{
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        if (path.isEmpty() || m_requests.at(i).path == path)
            return m_requests.at(i);
    }
    return RecordedRequest();
}

void TestHttpServer::clearRequests()
{
    m_requests.clear();
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Frees the state when either side closes. Deleting the socket also deletes its child
        // timer from writeBody(), which ends a trickling reply.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete m_connections.take(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    Connection *connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer.append(socket->readAll());
    if (connection->answered)
        return;

    RecordedRequest request;
    if (!parseRequest(*connection, request))
        return;
    connection->answered = true;

    // Logged before the signal and the handler run, so both find it in requests(). The reply is
    // looked up after the signal, so a directly connected slot can still script it.
    m_requests.append(request);
    observeSecrets(request);
    emit requestReceived(request);
    sendReply(socket, request, replyFor(request));
}

void TestHttpServer::observeSecrets(const RecordedRequest &request)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        headers.append(qMakePair(it.key(), it.value()));
    SeededSecrets::observeHeaders(headers);
    SeededSecrets::observeQuery(request.query.query(QUrl::FullyEncoded));
    SeededSecrets::observeBody(request.body);
}

bool TestHttpServer::parseRequest(Connection &connection, RecordedRequest &request)
{
    if (!connection.headersDone) {
        const int end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        // "GET /a?x=1 HTTP/1.1" gives method GET, path "/a" and query "x=1"; value() yields empty
        // text for a missing part.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        connection.request.method = requestLine.value(0);
        const QUrl target(QStringLiteral("http://127.0.0.1")
                          + QString::fromLatin1(requestLine.value(1)));
        connection.request.path = target.path();
        connection.request.query = QUrlQuery(target);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            // The lower-case key is what header() looks up; a repeated header keeps its last
            // value.
            connection.request.headers.insert(line.left(colon).trimmed().toLower(),
                                              line.mid(colon + 1).trimmed());
        }
        connection.headerLength = end + 4;
        // Without the header this is 0, and an unchunked request is complete with an empty body as
        // soon as its headers are.
        connection.contentLength = connection.request.headers.value("content-length").toLongLong();
        connection.chunked = connection.request.headers.value("transfer-encoding")
                                 .toLower().contains("chunked");
        connection.headersDone = true;
    }

    const QByteArray rest = connection.buffer.mid(connection.headerLength);
    if (connection.chunked) {
        QByteArray body;
        if (!decodeChunked(rest, body))
            return false;
        connection.request.body = body;
    } else {
        if (rest.size() < connection.contentLength)
            return false;
        connection.request.body = rest.left(int(connection.contentLength));
    }
    request = connection.request;
    return true;
}

ScriptedReply TestHttpServer::replyFor(const RecordedRequest &request)
{
    // A handler hides both queued and standing replies. A queued one is consumed by takeFirst(),
    // so an emptied queue falls through to the standing reply.
    const auto handler = m_handlers.constFind(request.path);
    if (handler != m_handlers.constEnd())
        return (*handler)(request);
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    const auto standing = m_replies.constFind(request.path);
    if (standing != m_replies.constEnd())
        return *standing;
    ScriptedReply notFound;
    notFound.status = 404;
    notFound.headers.append(headerPair("Content-Type", "text/plain"));
    notFound.body = "not found";
    return notFound;
}

void TestHttpServer::sendReply(QTcpSocket *socket, const RecordedRequest &request, ScriptedReply reply)
{
    if (reply.delayMs > 0) {
        const int delay = reply.delayMs;
        // Cleared, or the second call would wait again without end. The socket as context cancels
        // the timer if it is deleted meanwhile.
        reply.delayMs = 0;
        QTimer::singleShot(delay, socket, [this, socket, request, reply] {
            sendReply(socket, request, reply);
        });
        return;
    }
    if (reply.dropConnection && reply.stallAfterBytes < 0) {
        socket->disconnectFromHost();
        return;
    }

    // Noted before the range cut, so the whole scripted body is observed even when only a slice is
    // served.
    SeededSecrets::observeHeaders(reply.headers);
    SeededSecrets::observeBody(reply.body);

    QByteArray body = reply.body;
    int status = reply.status;
    QList<QPair<QByteArray, QByteArray>> headers = reply.headers;
    if (reply.acceptRanges) {
        headers.append(headerPair("Accept-Ranges", "bytes"));
        const QByteArray range = request.header("range");
        if (status == 200 && range.startsWith("bytes=")) {
            const QList<QByteArray> bounds = range.mid(6).split('-');
            const qint64 size = body.size();
            bool okFirst = false;
            const qint64 first = bounds.value(0).toLongLong(&okFirst);
            bool okLast = false;
            qint64 last = bounds.value(1).toLongLong(&okLast);
            // An open end, or one past the body, means its last byte. With 100 bytes, "bytes=90-"
            // gives first 90 and last 99, so 10 bytes go out as "bytes 90-99/100"; "bytes=100-"
            // starts past the end and gets 416.
            if (!okLast || last >= size)
                last = size - 1;
            if (!okFirst || first >= size || first > last) {
                status = 416;
                headers.append(headerPair("Content-Range", "bytes */" + QByteArray::number(size)));
                body.clear();
            } else {
                status = 206;
                headers.append(headerPair("Content-Range", "bytes " + QByteArray::number(first) + '-'
                                                     + QByteArray::number(last) + '/'
                                                     + QByteArray::number(size)));
                body = body.mid(int(first), int(last - first + 1));
            }
        }
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &header : headers)
        head += header.first + ": " + header.second + "\r\n";
    // Computed after the range cut but before HEAD clears the body and before a stall shortens it:
    // a HEAD client learns the size, and a download cut short is noticeable. A scripted
    // Content-Length wins.
    if (!hasHeader(headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    if (request.method == "HEAD")
        body.clear();
    writeBody(socket, body, reply);
}

void TestHttpServer::writeBody(QTcpSocket *socket, const QByteArray &body, const ScriptedReply &reply)
{
    const bool stall = reply.stallAfterBytes >= 0;
    const QByteArray toSend = stall ? body.left(reply.stallAfterBytes) : body;
    const bool drop = reply.dropConnection;
    std::shared_ptr<Held> held;
    // Registered before the first part is written, so releaseHeld() also finds replies still
    // trickling. With 10 body bytes and stallAfterBytes 4, 4 go out now and 6 wait in rest.
    if (stall && !drop && reply.holdUntilReleased) {
        held = std::make_shared<Held>();
        held->socket = socket;
        held->rest = body.mid(reply.stallAfterBytes);
        held->pace = reply;
        // Without this the rest would stall at the same limit instead of ending with a disconnect.
        held->pace.stallAfterBytes = -1;
        held->pace.holdUntilReleased = false;
        m_held.append(held);
    }
    QPointer<TestHttpServer> self(this);
    auto finish = [self, socket, stall, drop, held] {
        if (held) {
            held->partSent = true;
            if (held->released && self)
                self->sendRest(held);
            return;
        }
        if (stall && !drop)
            return; // stays open and silent until the client gives up
        socket->disconnectFromHost();
    };

    if (reply.chunkSize <= 0 || toSend.isEmpty()) {
        socket->write(toSend);
        finish();
        return;
    }

    // Shared, because connect() stores a copy of sendNext while the first call below uses the
    // original, and both must advance one position.
    auto offset = std::make_shared<int>(0);
    auto *timer = new QTimer(socket);
    timer->setInterval(qMax(0, reply.chunkIntervalMs));
    const int chunkSize = reply.chunkSize;
    auto sendNext = [socket, timer, toSend, offset, chunkSize, finish] {
        socket->write(toSend.mid(*offset, chunkSize));
        *offset += chunkSize;
        if (*offset >= toSend.size()) {
            timer->stop();
            timer->deleteLater();
            finish();
        }
    };
    connect(timer, &QTimer::timeout, socket, sendNext);
    // The first chunk goes out at once, the timer sends the others. 10 bytes with chunkSize 4 move
    // the offset to 4, 8 and 12, writing 4, 4 and 2 bytes; a body that fits one chunk never starts
    // the timer.
    sendNext();
    if (*offset < toSend.size())
        timer->start();
}

int TestHttpServer::releaseHeld()
{
    int released = 0;
    // Loops over a copy, as sendRest() and the removal below change m_held.
    const QList<std::shared_ptr<Held>> held = m_held;
    for (const std::shared_ptr<Held> &entry : held) {
        if (!entry->socket) {
            m_held.removeOne(entry);
            continue;
        }
        if (entry->released)
            continue;
        entry->released = true;
        ++released;
        // If the first part is still trickling, its finish step sees released and sends the rest
        // itself.
        if (entry->partSent)
            sendRest(entry);
    }
    return released;
}

void TestHttpServer::sendRest(const std::shared_ptr<Held> &held)
{
    // Leaves the list first, so a later releaseHeld() cannot find it again. A socket that is no
    // longer connected gets nothing.
    m_held.removeOne(held);
    if (held->socket && held->socket->state() == QAbstractSocket::ConnectedState)
        writeBody(held->socket, held->rest, held->pace);
}
