/*
 * Translates Qt's network errors into the engine's error codes and names, and probes a URL for its
 * HTTP status. A probe sends HEAD and falls back to GET when the server answers 405 or 501. An
 * answer, a network error and the timeout all end in finish(), which m_done limits to one report.
 * m_reply is the request in flight, and the handlers read their result from it.
 */
#include "qcefloadstatus.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

int QCefNetError::fromNetworkReply(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return ConnectionClosed;
    case QNetworkReply::HostNotFoundError:
        return NameNotResolved;
    case QNetworkReply::TimeoutError:
        return ConnectionTimedOut;
    case QNetworkReply::OperationCanceledError:
        return Aborted;
    case QNetworkReply::SslHandshakeFailedError:
        return SslProtocolError;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return InternetDisconnected;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return ProxyConnectionFailed;
    case QNetworkReply::ProtocolUnknownError:
        return UnknownUrlScheme;
    default:
        // Errors without a case above, such as ContentNotFoundError, become the general failure.
        return Failed;
    }
}

QString QCefNetError::text(int code)
{
    switch (code) {
    case Aborted: return QStringLiteral("ERR_ABORTED");
    case FileNotFound: return QStringLiteral("ERR_FILE_NOT_FOUND");
    case TimedOut: return QStringLiteral("ERR_TIMED_OUT");
    case ConnectionClosed: return QStringLiteral("ERR_CONNECTION_CLOSED");
    case ConnectionRefused: return QStringLiteral("ERR_CONNECTION_REFUSED");
    case NameNotResolved: return QStringLiteral("ERR_NAME_NOT_RESOLVED");
    case InternetDisconnected: return QStringLiteral("ERR_INTERNET_DISCONNECTED");
    case SslProtocolError: return QStringLiteral("ERR_SSL_PROTOCOL_ERROR");
    case ConnectionTimedOut: return QStringLiteral("ERR_CONNECTION_TIMED_OUT");
    case ProxyConnectionFailed: return QStringLiteral("ERR_PROXY_CONNECTION_FAILED");
    case UnknownUrlScheme: return QStringLiteral("ERR_UNKNOWN_URL_SCHEME");
    default: return QStringLiteral("ERR_FAILED");
    }
}

QCefStatusProbe::QCefStatusProbe(QNetworkAccessManager *network, const QUrl &url,
                                 const QString &userAgent, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_url(url)
    , m_userAgent(userAgent)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(0, QCefNetError::TimedOut); });
}

QCefStatusProbe::~QCefStatusProbe()
{
    // Disconnect comes before abort(), which emits finished() at once and would otherwise run
    // onFinished() on a half-destroyed probe. The reply belongs to the network manager, so it
    // would outlive the probe without deleteLater().
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void QCefStatusProbe::start()
{
    // Started once for the whole probe: a GET after a refused HEAD gets only what is left of the
    // 10000 ms.
    m_timeout.start();
    send("HEAD");
}

void QCefStatusProbe::send(const QByteArray &method)
{
    m_method = method;
    QNetworkRequest request(m_url);
    // Redirects are followed, but not from https to http, so the status reported is normally that
    // of the final address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A cached reply would tell an old status; this one has to come from the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (!m_userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // head() tells the network layer no body follows; as a custom verb it would wait
    // for one until a keep-alive server closes the connection.
    m_reply = method == "HEAD" ? m_network->head(request) : m_network->sendCustomRequest(request, method);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &QCefStatusProbe::onMetaData);
    connect(m_reply, &QNetworkReply::finished, this, &QCefStatusProbe::onFinished);
}

void QCefStatusProbe::onMetaData()
{
    // Only the status line matters: a GET is cut off before its body.
    if (m_method != "GET" || !m_reply)
        return;
    // The attribute is missing until a status line has arrived, and toInt() then gives 0. A
    // redirect does not end the probe: 302 / 100 is 3, while 200 or 404 finishes it here.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 0 && status / 100 != 3)
        finish(status, 0);
}

void QCefStatusProbe::onFinished()
{
    if (!m_reply || m_done)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    // A status counts as an answer even when the reply also carries an error: a 404 is reported as
    // (404, 0), not as a network failure.
    if (status > 0) {
        if (m_method == "HEAD" && (status == 405 || status == 501)) {
            // The HEAD reply is let go first, because send() points m_reply at the new one.
            m_reply->disconnect(this);
            m_reply->deleteLater();
            send("GET");
            return;
        }
        finish(status, 0);
        return;
    }
    // A reply that ends with neither status nor error is reported as Failed (-2), so netError is
    // negative whenever httpStatus is 0.
    finish(0, QCefNetError::fromNetworkReply(error == QNetworkReply::NoError
                                                 ? QNetworkReply::UnknownNetworkError
                                                 : error));
}

void QCefStatusProbe::finish(int httpStatus, int netError)
{
    if (m_done)
        return;
    // Set before anything else, so a second ending is ignored. The reply is disconnected before
    // abort() for the same reason as in the destructor, and the signal goes out last, when timer
    // and reply are already released.
    m_done = true;
    m_timeout.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emit finished(httpStatus, netError);
}
