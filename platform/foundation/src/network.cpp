/*
 * Turns simple GET and POST calls into requests for the shared HttpUtil instance, which carries
 * them out. Both verbs meet in send(), which also records the result in m_lastResult. Credentials
 * go along only if getHttpHeader() was called on the object beforehand.
 */
#include "network.h"

NetWork::NetWork(QObject *parent)
    : QObject(parent)
{
}

NetWork::~NetWork() = default;

void NetWork::getHttpHeader()
{
    // Builds no header itself: the flag makes later send() calls ask HttpUtil to attach
    // credentials.
    m_prepared = true;
}

bool NetWork::get(const QString &url, QByteArray &reply, const Headers &headers)
{
    return send(HttpUtil::Method::Get, url, QByteArray(), reply, headers);
}

bool NetWork::post(const QString &url, const QString &body, QByteArray &reply, const Headers &headers)
{
    return send(HttpUtil::Method::Post, url, body.toUtf8(), reply, headers);
}

bool NetWork::send(HttpUtil::Method method, const QString &url, const QByteArray &body, QByteArray &reply,
                   const Headers &headers)
{
    HttpUtil::Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    // The callers tell an unreadable reply from a failed exchange themselves.
    request.expect = HttpUtil::ReplyFormat::Any;
    request.credentials = m_prepared ? HttpUtil::Credentials::Attach : HttpUtil::Credentials::Omit;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        request.headers.append(HttpUtil::Header(it.key().toUtf8(), it.value().toUtf8()));

    const HttpUtil::Response response = HttpUtil::getInstance()->execute(request);
    m_lastResult = response.result;
    // Overwritten on failure too, so the caller's earlier content is lost whatever the return
    // value.
    reply = response.body;
    return response.ok();
}
