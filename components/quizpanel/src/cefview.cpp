#include "cefview.h"

#include "jsonhandler.h"
#include "managerwindow.h"
#include "querylogtext.h"

#include <QDebug>
#include <QJsonObject>

CefView::CefView(const QString &url, QWidget *parent) : QCefView(url, parent) {}

CefView::~CefView() = default;

void CefView::InvokeJs(const QString &message)
{
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setStringProperty(QStringLiteral("msg"), message);
    broadcastEvent(QStringLiteral("receiveMessage"), event);
}

void CefView::InvokeJs(const QCefEvent &event)
{
    broadcastEvent(QStringLiteral("receiveMessage"), event);
}

bool CefView::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

// Presses on the view widget itself stop here; the page gets its own input.
void CefView::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void CefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    Q_UNUSED(canGoBack)
    Q_UNUSED(canGoForward)
    qDebug() << " onLoadingStateChanged " << isLoading;
}

void CefView::onLoadStart()
{
    m_loadStatusCode = 403;
}

void CefView::onLoadEnd(int httpStatusCode)
{
    m_loadStatusCode = httpStatusCode;
    qDebug() << " onLoadEnd " << this << httpStatusCode;
}

void CefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    Q_UNUSED(errorMsg)
    Q_UNUSED(failedUrl)
    m_loadStatusCode = errorCode;
}

void CefView::onQCefUrlRequest(const QString &url)
{
    qDebug() << " onQCefUrlRequest => " << url;
    navigateToUrl(url);
}

void CefView::onQCefQueryRequest(const QCefQuery &query)
{
    answerThroughRegistry(this, query);
}

void CefView::answerThroughRegistry(QCefView *view, const QCefQuery &query)
{
    const QString request = query.reqeust();
    qDebug().noquote() << "onQCefQueryRequest=>" << QueryLogText::redacted(request);

    QJsonObject reply;
    ManagerWindow &registry = ManagerWindow::Instance();
    if (!registry.parseRequest(request, reply))
        registry.parseRequestInvokeC(request, reply);

    // Answered in every case, also when nobody handled the query.
    query.setResponseResult(reply.value(QStringLiteral("return")).toBool(false),
                            JsonHandler::Instance()->objectToString(reply), 0);
    view->responseQCefQuery(query);
}

void CefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                   const QVariantList &arguments)
{
    Q_UNUSED(browserId)
    Q_UNUSED(frameId)
    Q_UNUSED(method)
    Q_UNUSED(arguments)
}
