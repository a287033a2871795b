// The calls of the live class: the classroom's synchronous reports and the
// requests whose replies come back through the signals the driver listens to.
#include "httputil.h"

#include "foundationlogging.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace {

// The type rests on the file name's last suffix alone, not on the bytes. Lower-casing it lets
// "SHOT.PNG" give image/png, and a name with no suffix or another one gets the general type.
QByteArray contentTypeOf(const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    return "application/octet-stream";
}

// Percent-encodes the UTF-8 form of the text, so a '&', '=' or '#' inside an item cannot be taken
// for part of the query's own syntax: "a b&c" becomes "a%20b%26c".
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Blocks until execute returns. A failure gives an empty array, so a caller cannot tell it from a
// successful reply that has no body.
QByteArray HttpUtil::liveCall(Method method, const QString &url, const QByteArray &body)
{
    Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    const Response response = execute(request);
    return response.ok() ? response.body : QByteArray();
}

void HttpUtil::emitReply(const QByteArray &body, const std::function<void(const QByteArray *)> &emitter)
{
    // The bytes are copied to the heap because the caller's array may be a local that is gone when
    // a queued receiver runs. Receivers get a bare pointer and must copy what they want to keep.
    auto buffer = std::make_shared<const QByteArray>(body);
    emitter(buffer.get());
    // Receivers queued on this thread run before this call, posted after them:
    // the buffer goes with the last of them, whoever they are.
    QMetaObject::invokeMethod(this, [buffer] {}, Qt::QueuedConnection);
}

// Sends the request and, on success, raises the given signal with the body. The signal comes in as
// a member pointer, so calls that differ only in the signal they end in share this one path.
quint64 HttpUtil::asyncLiveCall(Method method, const QString &url, const QByteArray &body,
                                void (HttpUtil::*signal)(const QByteArray *))
{
    Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    // The handler captures the member pointer by value, since it runs after this function has
    // returned.
    return executeAsync(request, this, [this, signal](const Response &response) {
        // A failed response raises no signal here, so a listener must not count on getting one for
        // each request.
        if (response.ok())
            emitReply(response.body, [this, signal](const QByteArray *reply) { emit(this->*signal)(reply); });
    });
}

QByteArray HttpUtil::leaveLive(const QString &url)
{
    return liveCall(Method::Post, url);
}

QByteArray HttpUtil::getRoomStatus(const QString &url)
{
    return liveCall(Method::Get, url);
}

QByteArray HttpUtil::getClassStatus(const QString &url)
{
    return liveCall(Method::Get, url);
}

QByteArray HttpUtil::addScreenShot(const QString &url, const QByteArray &body, bool announce)
{
    Q_UNUSED(announce)
    return liveCall(Method::Post, url, body);
}

QByteArray HttpUtil::handUp(const QString &url, const QByteArray &body, bool announce)
{
    Q_UNUSED(announce)
    return liveCall(Method::Post, url, body);
}

QByteArray HttpUtil::begainSingleMicrophone(const QString &url, bool announce)
{
    Q_UNUSED(announce)
    return liveCall(Method::Post, url);
}

QByteArray HttpUtil::begainMultiMicrophone(const QString &url, bool announce)
{
    Q_UNUSED(announce)
    return liveCall(Method::Post, url);
}

// The reply goes out twice: through finishMicrophoneEnd, raised before this returns, and as the
// return value.
QByteArray HttpUtil::endSingleMicrophone(const QString &url, bool announce)
{
    Q_UNUSED(announce)
    const QByteArray reply = liveCall(Method::Post, url);
    // liveCall gives an empty array on failure, so this test also keeps a failed call from being
    // announced.
    if (!reply.isEmpty())
        emitReply(reply, [this](const QByteArray *body) { emit finishMicrophoneEnd(body); });
    return reply;
}

QByteArray HttpUtil::endMultiMicrophone(const QString &url, bool announce)
{
    Q_UNUSED(announce)
    const QByteArray reply = liveCall(Method::Post, url);
    if (!reply.isEmpty())
        emitReply(reply, [this](const QByteArray *body) { emit finishMicrophoneEnd(body); });
    return reply;
}

quint64 HttpUtil::signIn(const QString &url)
{
    return asyncLiveCall(Method::Post, url, QByteArray(), &HttpUtil::finishSignIn);
}

quint64 HttpUtil::canAssessment(const QString &url)
{
    return asyncLiveCall(Method::Get, url, QByteArray(), &HttpUtil::finishCanAssessment);
}

quint64 HttpUtil::curriculumAssessment(const QString &url, const QMap<QString, QVariant> &parameters)
{
    // An empty map still sends a body, the empty object "{}".
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson(QJsonDocument::Compact);
    return asyncLiveCall(Method::Post, url, body, &HttpUtil::finishCurriculumAssessment);
}

// With announce the call returns at once and the version comes through finishVersion, so the empty
// array returned then says nothing about success. Without it the call blocks and returns the body.
QByteArray HttpUtil::getVersion(const QString &url, bool announce)
{
    if (!announce)
        return liveCall(Method::Get, url);
    asyncLiveCall(Method::Get, url, QByteArray(), &HttpUtil::finishVersion);
    return QByteArray();
}

// Unlike the calls through asyncLiveCall, a failed upload raises its signal too, with an empty
// body. The tag comes back unchanged, so the receiver can match the answer to its upload.
quint64 HttpUtil::uploadFile(const QString &url, const QString &filePath, int tag)
{
    return uploadTo(url, filePath, this, [this, tag](const QByteArray *reply) {
        emitReply(*reply, [this, tag](const QByteArray *body) { emit finishUploadFile(body, tag); });
    });
}

// A given answer function replaces the signals: it alone gets the result. Without one, screen
// picks which of the two signals carries the body and playType.
quint64 HttpUtil::uploadFileV2Screen(SecondScreen screen, const QString &url, const QString &filePath, int playType,
                                     QObject *context, UploadAnswer answer)
{
    if (answer)
        return uploadTo(url, filePath, context ? context : this, answer);
    return uploadTo(url, filePath, this, [this, screen, playType](const QByteArray *reply) {
        emitReply(*reply, [this, screen, playType](const QByteArray *body) {
            if (screen == SecondScreen::Live)
                emit finishUploadFileV2ScreenLive(body, playType);
            else
                emit finishUploadFileV2ScreenPlayback(body, playType);
        });
    });
}

// Hands deliver a non-null pointer for success and failure alike; an empty array means failure.
// The pointer is good only during the call, which is why the signal roads pass the bytes through
// emitReply.
quint64 HttpUtil::uploadTo(const QString &url, const QString &filePath, QObject *context, const UploadAnswer &deliver)
{
    // Captures deliver by value: the reference parameter may be gone when the queued call or the
    // response handler runs.
    auto reportFailure = [deliver] {
        const QByteArray none;
        deliver(&none);
    };

    Request request;
    request.method = Method::Post;
    request.url = url;
    request.contentType = contentTypeOf(filePath);
    QFile file(filePath);
    // The size is tested before opening, so a file over the limit is never read into memory. A
    // missing file has size 0, passes that test and then fails to open.
    if (file.size() > kMaxUploadBytes || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcFoundation) << "HttpUtil uploadFile: the file cannot be read or is too large";
        // Answered later all the same, so the caller sees one road for every result.
        QMetaObject::invokeMethod(context, reportFailure, Qt::QueuedConnection);
        // 0 tells the caller that no request was started.
        return 0;
    }
    request.body = file.readAll();
    return executeAsync(request, context, [deliver, reportFailure](const Response &response) {
        if (!response.ok()) {
            // The screenshot road tells the student that the mark failed.
            reportFailure();
            return;
        }
        deliver(&response.body);
    });
}

// Adds the items to a query that may already exist and keeps the fragment last: "p?a=1#top" with
// the item b, 2 becomes "p?a=1&b=2#top".
QString HttpUtil::appendQuery(const QString &url, const QList<QPair<QString, QString>> &items)
{
    if (items.isEmpty())
        return url;
    QString address = url;
    QString fragment;
    // The fragment is cut off first, because text added after '#' would belong to it and not to
    // the query.
    const int hash = address.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = address.mid(hash);
        address.truncate(hash);
    }
    // Stays empty when the address already ends in '?' or '&': "p" needs "?", "p?a=1" needs "&",
    // "p?" needs nothing.
    QString separator;
    if (!address.contains(QLatin1Char('?')))
        separator = QStringLiteral("?");
    else if (!address.endsWith(QLatin1Char('?')) && !address.endsWith(QLatin1Char('&')))
        separator = QStringLiteral("&");
    for (const auto &item : items) {
        address += separator + encoded(item.first) + QLatin1Char('=') + encoded(item.second);
        separator = QStringLiteral("&");
    }
    return address + fragment;
}
