/*
 * Joins a web view to its page in both directions. Native messages go out through broadcastEvent
 * to the page's receiveMessage listeners, and queries that come in are handed to QueryRouter,
 * which answers them through this view. The load notifications share one status number, so the
 * last one to arrive decides it.
 */
#include "pageview.h"

#include "queryrouter.h"

#include <QJsonObject>

namespace {
const QString kReceiveMessage = QStringLiteral("receiveMessage");
const QString kSendMessage = QStringLiteral("sendMessage");
} // namespace

PageView::PageView(const QString &url, QWidget *parent, LoadingStatus whileLoading)
    : QCefView(url, parent), m_whileLoading(whileLoading)
{
}

PageView::PageView(QWidget *parent, LoadingStatus whileLoading)
    : QCefView(parent), m_whileLoading(whileLoading)
{
}

PageView::~PageView() = default;

void PageView::InvokeJs(const QString &message)
{
    QCefEvent event(kSendMessage);
    event.setStringProperty(QStringLiteral("msg"), message);
    broadcastEvent(kReceiveMessage, event);
}

void PageView::InvokeJs(const QCefEvent &event)
{
    broadcastEvent(kReceiveMessage, event);
}

QCefEvent PageView::pageMessage(const QString &type, const QJsonValue &data, QJsonDocument::JsonFormat format)
{
    QJsonObject body{{QStringLiteral("type"), type}};
    // An undefined value leaves "data" out, while a JSON null is still written as null.
    if (!data.isUndefined())
        body.insert(QStringLiteral("data"), data);
    QCefEvent event(kSendMessage);
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    // The body crosses as JSON text, which the page has to parse itself: type "a" with data 1
    // gives {"data":1,"type":"a"} in compact format.
    event.setStringProperty(QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body).toJson(format)));
    return event;
}

void PageView::onLoadStart()
{
    m_loadStatusCode = static_cast<int>(m_whileLoading);
}

void PageView::onLoadEnd(int httpStatusCode)
{
    m_loadStatusCode = httpStatusCode;
}

void PageView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    Q_UNUSED(errorMsg)
    Q_UNUSED(failedUrl)
    m_loadStatusCode = errorCode;
}

void PageView::onQCefQueryRequest(const QCefQuery &query)
{
    QueryRouter::route(this, query);
}
