#pragma once

// A real HTTP/1.1 server on 127.0.0.1 for tests: scripted replies per path and
// a log of every request. Each reply closes its connection ("Connection: close").
// listenTls() serves the same over TLS (https) with a certificate for
// 127.0.0.1 made at test time; a client trusts it through the throw-away CA
// in caCertificateFile().
//
// Values under secret-looking names in what it serves and receives are written
// down for the suite's secret scan (SeededSecrets).
//
// Note for tests of failures: Qt's network access manager silently resends a
// request (up to twice) when the connection closes before any byte of the reply
// arrived, so a dropped connection may be counted up to three times.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTemporaryDir;

struct ScriptedReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    // Close the connection without answering; combined with stallAfterBytes the
    // headers and that many body bytes go out first (a download cut short).
    bool dropConnection = false;
    // Send this many body bytes, then keep the connection open silently.
    int stallAfterBytes = -1;
    // With stallAfterBytes: the rest of the body follows once releaseHeld() is
    // called, so a transfer is surely still running until the test says so.
    bool holdUntilReleased = false;
    // Trickle the body: chunkSize bytes every chunkIntervalMs.
    int chunkSize = 0;
    int chunkIntervalMs = 0;
    // Honour "Range: bytes=N-" / "bytes=N-M" with 206 and Content-Range.
    bool acceptRanges = false;
};
Q_DECLARE_METATYPE(ScriptedReply)

inline ScriptedReply scriptedReply(int status, const QByteArray &body, int delayMs = 0)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    reply.delayMs = delayMs;
    return reply;
}

struct RecordedRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names lower-case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};
Q_DECLARE_METATYPE(RecordedRequest)

class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    // 127.0.0.1 on a free port.
    bool listen();
    // The same over TLS; false when no certificate could be made.
    bool listenTls();
    bool isTls() const { return m_tls; }
    // PEM file of the CA that signed the server's certificate (TLS only).
    QString caCertificateFile() const;
    void close();
    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/")) const;
    QString baseUrl() const; // "http://127.0.0.1:PORT/" ("https://" with TLS)

    // Paths without query. Unscripted paths answer 404.
    void setReply(const QString &path, const ScriptedReply &reply);
    void setJsonReply(const QString &path, const QByteArray &json, int status = 200);
    void setFileReply(const QString &path, const QByteArray &content,
                      const QByteArray &contentType = "application/octet-stream");
    // Computes the reply per request; takes precedence over setReply.
    void setHandler(const QString &path, const Handler &handler);
    // Served once each, in order, before the path's standing reply.
    void queueReply(const QString &path, const ScriptedReply &reply);
    void removeReply(const QString &path);
    // Lets every reply under way that holds (holdUntilReleased) send the rest
    // of its body at its pace; one still sending its first part goes straight
    // on. Replies that start later hold again. Returns how many were let go.
    int releaseHeld();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString &path) const;
    int requestCount(const QString &path) const;
    RecordedRequest lastRequest(const QString &path = QString()) const;
    void clearRequests();

signals:
    void requestReceived(const RecordedRequest &request);

private:
    struct Connection;
    struct Held;

    QString scheme() const { return m_tls ? QStringLiteral("https") : QStringLiteral("http"); }

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    bool parseRequest(Connection &connection, RecordedRequest &request);
    static void observeSecrets(const RecordedRequest &request);
    ScriptedReply replyFor(const RecordedRequest &request);
    void sendReply(QTcpSocket *socket, const RecordedRequest &request, ScriptedReply reply);
    void writeBody(QTcpSocket *socket, const QByteArray &body, const ScriptedReply &reply);
    void sendRest(const std::shared_ptr<Held> &held);

    class Listener;
    Listener *m_server = nullptr;
    bool m_tls = false;
    std::unique_ptr<QTemporaryDir> m_tlsFiles;
    QHash<QTcpSocket *, Connection *> m_connections;
    QHash<QString, ScriptedReply> m_replies;
    QHash<QString, QList<ScriptedReply>> m_queued;
    QHash<QString, Handler> m_handlers;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<Held>> m_held;
};
