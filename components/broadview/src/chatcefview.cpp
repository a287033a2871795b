#include "chatcefview.h"

ChatCefView::ChatCefView(const QString &url, QWidget *parent) : QCefView(url, parent) {}

ChatCefView::ChatCefView(QWidget *parent) : QCefView(parent) {}

ChatCefView::~ChatCefView() = default;

void ChatCefView::InvokeJs(const QCefEvent &event)
{
    broadcastEvent(QStringLiteral("receiveMessage"), event);
}

void ChatCefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    Q_UNUSED(isLoading)
    Q_UNUSED(canGoBack)
    Q_UNUSED(canGoForward)
}

void ChatCefView::onLoadStart()
{
    m_loadStatusCode = 403;
}

void ChatCefView::onLoadEnd(int httpStatusCode)
{
    m_loadStatusCode = httpStatusCode;
}

void ChatCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    Q_UNUSED(errorMsg)
    Q_UNUSED(failedUrl)
    m_loadStatusCode = errorCode;
}

void ChatCefView::onQCefQueryRequest(const QCefQuery &query)
{
    emit sigQCefQueryRequest(query);
}
