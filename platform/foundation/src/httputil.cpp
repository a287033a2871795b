/*
 * Sends HTTP requests, blocking or asynchronous, and sums up each outcome in one Response. Both
 * ways share one path: prepare() checks the address and builds headers, body and signature, send()
 * starts the reply on the calling thread's manager, and finish() sorts the ended reply into a
 * result. execute() waits in a local event loop, while executeAsync() returns an id and delivers
 * later through a callback and the requestFinished signal. Credentials, service origin and default
 * timeout are shared between threads under m_lock; a request uses the values in force when it is
 * prepared.
 */
#include "httputil.h"

#include "appproperties.h"
#include "foundationlogging.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMessageAuthenticationCode>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {

const QByteArray kJsonContentType = "application/json; charset=utf-8";
// Set on a reply stopped for passing its request's byte cap.
const char kTooLargeProperty[] = "tamsoReplyTooLarge";

// Shared by all threads, so an id is unique within the process. Ids start at 1.
QAtomicInteger<quint64> g_nextRequestId(1);

// Managers of threads other than the one HttpUtil lives in; freed when the thread ends.
QThreadStorage<QNetworkAccessManager *> g_threadManagers;

QByteArray methodVerb(HttpUtil::Method method)
{
    switch (method) {
    case HttpUtil::Method::Get: return "GET";
    case HttpUtil::Method::Post: return "POST";
    case HttpUtil::Method::Put: return "PUT";
    case HttpUtil::Method::Delete: return "DELETE";
    }
    // Reached only by a value cast from outside the enumeration.
    return "GET";
}

// The URL as logs may show it: no user info, no query (it may carry ids), no fragment.
QString loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// What Qt puts on the request line for a direct (unproxied) request.
QByteArray requestTarget(const QUrl &url)
{
    QUrl copy = url;
    QUrl::FormattingOptions format(QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded
                                   | QUrl::RemoveScheme | QUrl::RemoveAuthority);
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

// "scheme://host:port" of an http(s) address, the port filled in from the scheme;
// empty for anything else.
QString originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    int defaultPort = -1;
    if (scheme == QLatin1String("https"))
        defaultPort = 443;
    else if (scheme == QLatin1String("http"))
        defaultPort = 80;
    if (defaultPort < 0 || !url.isValid() || url.host().isEmpty())
        return QString();
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(url.port(defaultPort));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isJson(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body fails to parse and so is not JSON.
    return error.error == QJsonParseError::NoError && !document.isNull();
}

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const QMetaEnum meta = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char *name = meta.valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

} // namespace

// One request after checking, with every default filled in. executeAsync() copies it into its
// completion handler, so it must not refer to the caller's Request.
struct HttpUtil::Prepared
{
    quint64 id = 0;
    QByteArray verb;
    QUrl url;
    QByteArray body;
    bool hasBody = false;
    ReplyFormat expect = ReplyFormat::Json;
    int timeoutMs = kDefaultTimeoutMs;
    // Zero means no cap.
    qint64 maxReplyBytes = 0;
    QList<Header> headers;
};

namespace {

// The first network access manager of a process loads Qt's network-bearer plugins, and
// they ask D-Bus for the system's network managers: tens of milliseconds at start, on
// the way to the version check, for an answer the client never uses (it treats the
// network as always there and lets each request fail on its own). The first manager is
// made while no plugin folder is searched, so no bearer plugin is loaded at all.
QNetworkAccessManager *createManager(QObject *parent)
{
    static std::atomic<bool> madeOne{false};
    QCoreApplication *app = QCoreApplication::instance();
    // The library paths belong to the whole process, so they are touched only on the application's
    // thread. exchange() comes last in the condition: a manager made on a worker thread does not
    // use up the one-time step.
    if (app && QThread::currentThread() == app->thread() && !madeOne.exchange(true)) {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths(QStringList());
        auto *manager = new QNetworkAccessManager(parent);
        // Put back at once, since later plugin loading needs these paths.
        QCoreApplication::setLibraryPaths(paths);
        return manager;
    }
    return new QNetworkAccessManager(parent);
}

} // namespace

HttpUtil::HttpUtil(QObject *parent)
    : QObject(parent)
    , m_manager(createManager(this))
{
}

HttpUtil *HttpUtil::getInstance()
{
    // The initializer of a function-local static runs once even when several threads arrive
    // together. The object is never deleted.
    static HttpUtil *instance = [] {
        auto *created = new HttpUtil;
        // Created on a worker thread first: still serve the GUI thread from its own manager.
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return instance;
}

void HttpUtil::setAppCredentials(const QString &appKey, const QString &appSecret)
{
    QWriteLocker locker(&m_lock);
    m_appKey = appKey;
    m_appSecret = appSecret;
}

void HttpUtil::setLoginToken(const QString &loginToken)
{
    // Calls the setter, which takes the lock itself, so clearLoginToken() must not hold it.
    QWriteLocker locker(&m_lock);
    m_loginToken = loginToken;
}

void HttpUtil::clearLoginToken()
{
    setLoginToken(QString());
}

void HttpUtil::clearCredentials()
{
    // All three are cleared under one write lock, so a request being prepared sees either the full
    // set or none of it.
    QWriteLocker locker(&m_lock);
    m_appKey.clear();
    m_appSecret.clear();
    m_loginToken.clear();
}

bool HttpUtil::hasLoginToken() const
{
    QReadLocker locker(&m_lock);
    return !m_loginToken.isEmpty();
}

bool HttpUtil::hasAppCredentials() const
{
    QReadLocker locker(&m_lock);
    // Half a pair counts as none; prepare() signs under the same condition.
    return !m_appKey.isEmpty() && !m_appSecret.isEmpty();
}

bool HttpUtil::setServiceAddress(const QString &serviceAddress)
{
    const QUrl url(serviceAddress.trimmed());
    QString origin = originOf(url);
    // A blank address is accepted and means that no service is set: the origin is empty and no
    // request gets credentials.
    bool accepted = !origin.isEmpty() || serviceAddress.trimmed().isEmpty();
    if (!accepted) {
        qCWarning(lcFoundation) << "HttpUtil: the service's address is not an http(s) address; no request carries credentials";
    } else if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !isLoopbackHost(url.host())) {
        // Plain http is for a service on this machine; elsewhere the token would travel readable.
        qCWarning(lcFoundation) << "HttpUtil: the service's address is plain http to another machine; no request carries credentials";
        origin.clear();
        accepted = false;
    }
    QWriteLocker locker(&m_lock);
    // Stored for a refused address too, as an empty origin, so credentials do not keep going to
    // the address set before.
    m_serviceOrigin = origin;
    return accepted;
}

void HttpUtil::setTimeoutMs(int timeoutMs)
{
    QWriteLocker locker(&m_lock);
    // Zero or a negative number restores the default instead of switching the timeout off.
    m_timeoutMs = timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs;
}

int HttpUtil::timeoutMs() const
{
    QReadLocker locker(&m_lock);
    return m_timeoutMs;
}

// Blocks the calling thread until the reply ends, the time runs out or the thread is told to quit.
// It can be called from any thread, because send() picks a manager that belongs to the caller's.
HttpUtil::Response HttpUtil::execute(const Request &request)
{
    Prepared prepared;
    Response response;
    if (!prepare(request, prepared, response))
        return response;

    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply *reply = send(prepared);
    bool timedOut = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        // abort() makes the reply emit finished, which ends the loop below; the flag is how
        // finish() tells a timeout from other cancelled requests.
        connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        // The loop only waits. The reply is evaluated after it, in the same place for every way of
        // ending.
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(prepared.timeoutMs);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop also returns when the thread is told to quit (its owner is
        // ending it): what came so far is not the reply.
        if (!reply->isFinished())
            reply->abort();
    }
    response = finish(prepared, reply, timedOut, elapsed.elapsed());
    // Deleted from the event loop and not here, because the reply may still have events under way.
    reply->deleteLater();
    return response;
}

int HttpUtil::get(const QString &url, QByteArray &reply, ReplyFormat expect)
{
    Request request;
    request.url = url;
    request.expect = expect;
    const Response response = execute(request);
    // Filled on failure too: an HTTP error leaves the server's error body here, a timeout or
    // network error an empty one.
    reply = response.body;
    return response.result;
}

int HttpUtil::post(const QString &url, const QByteArray &body, QByteArray &reply, ReplyFormat expect)
{
    Request request;
    request.method = Method::Post;
    request.url = url;
    request.body = body;
    request.expect = expect;
    const Response response = execute(request);
    reply = response.body;
    return response.result;
}

int HttpUtil::post(const QString &url, const QJsonObject &body, QByteArray &reply, ReplyFormat expect)
{
    return post(url, QJsonDocument(body).toJson(QJsonDocument::Compact), reply, expect);
}

int HttpUtil::enterLive(const QString &url, QByteArray &reply)
{
    // The room comes from the state the opener set just before the call.
    QJsonObject body;
    // Read at the time of the call, so a later change of room does not affect a request already
    // sent.
    body.insert(QStringLiteral("liveRoomId"), AppProperties::liveRoomId.get());
    return post(url, body, reply);
}

quint64 HttpUtil::executeAsync(const Request &request, QObject *context, Callback callback)
{
    Prepared prepared;
    Response failed;
    // Remembered apart from the guard, because a null guard alone could mean either that no
    // context was given or that it has been destroyed since.
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);

    // Ends every asynchronous request. Without a context the callback runs on the thread that sent
    // the request; with one it runs on the context's thread, and is dropped if the context is
    // gone.
    auto deliver = [this, hasContext, guard, callback](quint64 id, const Response &response) {
        if (callback) {
            if (!hasContext) {
                callback(response);
            } else if (guard) {
                // Runs at once when the context lives on this thread and is queued when it lives
                // on another. In the queued case the signal below can be emitted before the
                // callback runs.
                QMetaObject::invokeMethod(guard.data(), [guard, callback, response] {
                    if (guard)
                        callback(response);
                });
            }
        }
        // Emitted whether or not there was a callback, and also when the context no longer exists.
        emit requestFinished(id, response.result, response.body);
    };

    if (!prepare(request, prepared, failed)) {
        // Answered later all the same, so callers see one road for every result.
        const quint64 id = prepared.id;
        // The manager serves only as an object living on this thread. Being queued, the answer
        // comes after the id has been returned, so the caller can store the id first.
        QMetaObject::invokeMethod(managerForThisThread(), [deliver, id, failed] { deliver(id, failed); },
                                  Qt::QueuedConnection);
        return id;
    }

    QElapsedTimer elapsed;
    elapsed.start();
    QNetworkReply *reply = send(prepared);
    // A child of the reply, so it goes away with it and cannot fire for a deleted reply.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // On the heap because this function has returned long before the timer fires; both handlers
    // share the one flag.
    auto timedOut = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // Captures by value for the same reason. The sending thread needs a running event loop, or
    // neither this handler nor the timer is ever called.
    connect(reply, &QNetworkReply::finished, reply, [this, prepared, reply, timedOut, elapsed, deliver] {
        const Response response = finish(prepared, reply, *timedOut, elapsed.elapsed());
        reply->deleteLater();
        deliver(prepared.id, response);
    });
    timer->start(prepared.timeoutMs);
    return prepared.id;
}

quint64 HttpUtil::getAsync(const QString &url, QObject *context, Callback callback, ReplyFormat expect)
{
    Request request;
    request.url = url;
    request.expect = expect;
    return executeAsync(request, context, std::move(callback));
}

quint64 HttpUtil::postAsync(const QString &url, const QByteArray &body, QObject *context, Callback callback,
                            ReplyFormat expect)
{
    Request request;
    request.method = Method::Post;
    request.url = url;
    request.body = body;
    request.expect = expect;
    return executeAsync(request, context, std::move(callback));
}

QString HttpUtil::resultName(int result)
{
    const QMetaEnum meta = QMetaEnum::fromType<Result>();
    // A number outside the enumeration has no key and is shown as the number itself.
    const char *name = meta.valueToKey(result);
    return name ? QString::fromLatin1(name) : QString::number(result);
}

// Computes an HMAC-SHA256 in lowercase hex, 64 characters long, over five lines: method, path with
// query, timestamp, nonce and the hex SHA-256 of the body. A verifier has to build exactly the
// same text, so the order and the line breaks are part of the protocol.
QByteArray HttpUtil::signature(const QByteArray &appSecret, const QByteArray &method,
                               const QByteArray &pathAndQuery, const QByteArray &timestamp,
                               const QByteArray &nonce, const QByteArray &body)
{
    const QByteArray bodyHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    const QByteArray canonical = method + '\n' + pathAndQuery + '\n' + timestamp + '\n' + nonce + '\n' + bodyHash;
    return QMessageAuthenticationCode::hash(canonical, appSecret, QCryptographicHash::Sha256).toHex();
}

QNetworkAccessManager *HttpUtil::managerForThisThread()
{
    // A network access manager may be used only on the thread it lives on. m_manager serves the
    // thread of this object; any other thread gets one of its own at its first request.
    if (QThread::currentThread() == thread())
        return m_manager;
    if (!g_threadManagers.hasLocalData())
        g_threadManagers.setLocalData(createManager(nullptr));
    return g_threadManagers.localData();
}

// Fills prepared from request and returns true, or returns false with the reason in response.
// Nothing is sent here.
bool HttpUtil::prepare(const Request &request, Prepared &prepared, Response &response) const
{
    // Taken before any check, so a refused request has an id to be reported under as well.
    prepared.id = g_nextRequestId.fetchAndAddRelaxed(1);
    prepared.verb = methodVerb(request.method);
    prepared.url = QUrl(request.url.trimmed());
    prepared.expect = request.expect;
    // A positive timeout of the request wins over the shared one. timeoutMs() takes the lock
    // itself, so it is called before the lock further down is held.
    prepared.timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : timeoutMs();
    prepared.maxReplyBytes = qMax<qint64>(0, request.maxReplyBytes);

    const QString scheme = prepared.url.scheme().toLower();
    // Relative addresses and other schemes end here, before any header is built.
    if (!prepared.url.isValid() || prepared.url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.result = InvalidUrl;
        response.error = QStringLiteral("invalid URL");
        qCWarning(lcFoundation).noquote() << "HttpUtil" << prepared.verb << "refused: not an http(s) address";
        return false;
    }

    // POST and PUT carry a body even when the caller gave none; GET and DELETE only when there is
    // one.
    prepared.hasBody = request.method == Method::Post || request.method == Method::Put
                       || !request.body.isEmpty();
    const QByteArray contentType = request.contentType.isEmpty() ? kJsonContentType : request.contentType;
    // An empty string is not valid JSON, so an empty body under the default content type goes out
    // as "{}". With a content type of the caller's own it stays empty.
    prepared.body = request.body;
    if (prepared.hasBody && prepared.body.isEmpty() && contentType == kJsonContentType)
        prepared.body = "{}";

    QList<Header> &headers = prepared.headers;
    // Order matters in this list: send() sets the headers one by one, and a later one replaces an
    // earlier one of the same name.
    headers.append(Header("Accept", request.expect == ReplyFormat::Json ? "application/json" : "*/*"));
    if (prepared.hasBody)
        headers.append(Header("Content-Type", contentType));
    const QString version = QCoreApplication::applicationVersion();
    headers.append(Header("User-Agent", "Tamso/" + (version.isEmpty() ? QByteArray("0") : version.toUtf8())));

    if (request.credentials == Credentials::Attach) {
        QReadLocker locker(&m_lock);
        if (!m_serviceOrigin.isEmpty() && originOf(prepared.url) == m_serviceOrigin) {
            if (!m_loginToken.isEmpty())
                headers.append(Header("Authorization", "Bearer " + m_loginToken.toUtf8()));
            if (!m_appKey.isEmpty() && !m_appSecret.isEmpty()) {
                const QByteArray timestamp = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
                quint32 random[4];
                // Four 32-bit numbers are 16 random bytes, sent as 32 hex digits, so two requests
                // in the same millisecond still have different signatures.
                QRandomGenerator::system()->fillRange(random);
                const QByteArray nonce = QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toHex();
                headers.append(Header("X-App-Key", m_appKey.toUtf8()));
                headers.append(Header("X-Timestamp", timestamp));
                headers.append(Header("X-Nonce", nonce));
                // Signs the same timestamp and nonce that were just added as headers, and the body
                // after the "{}" replacement, that is, the bytes that are really sent.
                headers.append(Header("X-Signature", signature(m_appSecret.toUtf8(), prepared.verb,
                                                         requestTarget(prepared.url), timestamp, nonce,
                                                         prepared.hasBody ? prepared.body : QByteArray())));
            }
        }
    }
    // Added last, so a caller's own "Accept", for example, replaces the one set above.
    for (const Header &header : request.headers)
        headers.append(header);
    return true;
}

QNetworkReply *HttpUtil::send(const Prepared &prepared)
{
    QNetworkRequest request(prepared.url);
    for (const Header &header : prepared.headers)
        request.setRawHeader(header.first, header.second);
    // A redirect elsewhere would carry the credentials with it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QNetworkAccessManager *manager = managerForThisThread();
    // sendCustomRequest() takes any verb along with a body, so it also covers DELETE with a body
    // and a GET that has one.
    QNetworkReply *reply = prepared.verb == "GET" && !prepared.hasBody
        ? manager->get(request)
        : manager->sendCustomRequest(request, prepared.verb, prepared.body);
    if (prepared.maxReplyBytes > 0) {
        // Stopped as soon as the announced or the received size passes the
        // cap, so no more than the cap and one read are ever held.
        const qint64 cap = prepared.maxReplyBytes;
        auto stopAbove = [reply, cap](qint64 bytes) {
            // A reply of exactly the cap is let through. The property keeps a signal that arrives
            // after the stop from aborting a second time.
            if (bytes <= cap || reply->property(kTooLargeProperty).toBool())
                return;
            // Set before abort(), because abort() emits finished and the handler may then run
            // finish(), which reads the property, before abort() returns.
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        };
        // Catches an announced size as soon as the headers are in: with a cap of 1000, a
        // Content-Length of 5000 stops the reply before its body is read. A missing length reads
        // as 0 and passes.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopAbove] {
            stopAbove(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        // The total is -1 when the server did not announce it; the larger of the two numbers is
        // then the received count.
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [stopAbove](qint64 received, qint64 total) { stopAbove(qMax(received, total)); });
    }
    return reply;
}

HttpUtil::Response HttpUtil::finish(const Prepared &prepared, QNetworkReply *reply, bool timedOut,
                                    qint64 elapsedMs)
{
    Response response;
    // Zero when no HTTP response arrived at all, for example after a failed connection.
    response.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();

    // The order of these tests decides the result. A reply stopped by the cap or by the timer also
    // reports a network error, so both marks are looked at first; otherwise either would end up as
    // HttpStatusError or NetworkError.
    if (reply->property(kTooLargeProperty).toBool()) {
        response.result = TooLarge;
        response.error = QStringLiteral("reply larger than %1 bytes").arg(prepared.maxReplyBytes);
    } else if (timedOut) {
        response.result = TimedOut;
        response.error = QStringLiteral("no complete reply within %1 ms").arg(prepared.timeoutMs);
    } else if (response.httpStatus >= 300) {
        response.result = HttpStatusError;
        response.error = QStringLiteral("HTTP status %1").arg(response.httpStatus);
        response.body = reply->readAll();
    } else if (error != QNetworkReply::NoError || response.httpStatus < 200) {
        response.result = NetworkError;
        response.error = networkErrorName(error);
    } else {
        response.body = reply->readAll();
        // A 204 reply without content ends as InvalidJson if the request expects JSON; such a
        // request has to ask for another format.
        if (prepared.expect == ReplyFormat::Json && !isJson(response.body)) {
            response.result = InvalidJson;
            response.error = QStringLiteral("reply is not JSON");
        } else {
            response.result = Ok;
        }
    }
    // Headers are passed on only with an answer that the caller may use, which includes HTTP
    // errors and replies that are not JSON.
    if (response.result != TimedOut && response.result != NetworkError && response.result != TooLarge) {
        for (const auto &pair : reply->rawHeaderPairs())
            response.headers.append(pair);
    }

    if (response.result == Ok) {
        qCDebug(lcFoundation).noquote() << "HttpUtil" << prepared.verb << loggableUrl(prepared.url) << "->" << response.httpStatus
                           << QStringLiteral("(%1 bytes, %2 ms)").arg(response.body.size()).arg(elapsedMs);
    } else {
        qCWarning(lcFoundation).noquote() << "HttpUtil" << prepared.verb << loggableUrl(prepared.url) << "failed:"
                             << resultName(response.result) << response.error
                             << QStringLiteral("(%1 ms)").arg(elapsedMs);
    }
    return response;
}
