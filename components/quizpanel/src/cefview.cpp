#include "cefview.h"

#include "quizpanellogging.h"

CefView::CefView(const QString &url, QWidget *parent) : PageView(url, parent, LoadingStatus::NotLoaded) {}

CefView::~CefView() = default;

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
    qCDebug(lcQuizpanel) << " onLoadingStateChanged " << isLoading;
}

void CefView::onLoadEnd(int httpStatusCode)
{
    PageView::onLoadEnd(httpStatusCode);
    qCDebug(lcQuizpanel) << " onLoadEnd " << this << httpStatusCode;
}

void CefView::onQCefUrlRequest(const QString &url)
{
    qCDebug(lcQuizpanel) << " onQCefUrlRequest => " << url;
    // The page asked: only where it may lead this view, the rest goes to the system's browser.
    followPageRequest(url);
}

void CefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                   const QVariantList &arguments)
{
    Q_UNUSED(browserId)
    Q_UNUSED(frameId)
    Q_UNUSED(method)
    Q_UNUSED(arguments)
}
