#include "qcefview.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

class QCefViewPrivate
{
public:
    QWebEngineView *view = nullptr;
    CefDialogHandler *dialogHandler = nullptr;
    CefDownloadHandler *downloadHandler = nullptr;
    CefKeyboardHandler *keyboardHandler = nullptr;
    int browserId = 0;
};

namespace {
int nextBrowserId()
{
    static int id = 0;
    return ++id;
}
} // namespace

QCefView::QCefView(const QString &url, QWidget *parent)
    : QCefView(parent)
{
    if (!url.isEmpty())
        navigateToUrl(url);
}

QCefView::QCefView(QWidget *parent)
    : QWidget(parent)
    , d(new QCefViewPrivate)
{
    d->browserId = nextBrowserId();
    d->view = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
}

QCefView::~QCefView() = default;

void QCefView::navigateToUrl(const QString &url) { d->view->load(QUrl::fromUserInput(url)); }
void QCefView::navigateToString(const QString &html, const QString &baseUrl) { d->view->setHtml(html, QUrl(baseUrl)); }
void QCefView::browserReload() { d->view->reload(); }
void QCefView::browserStopLoad() { d->view->stop(); }
bool QCefView::browserCanGoBack() const { return d->view->history()->canGoBack(); }
bool QCefView::browserCanGoForward() const { return d->view->history()->canGoForward(); }
void QCefView::browserGoBack() { d->view->back(); }
void QCefView::browserGoForward() { d->view->forward(); }
bool QCefView::browserIsLoading() const { return false; }
QUrl QCefView::currentUrl() const { return d->view->url(); }

bool QCefView::broadcastEvent(const QString &, const QCefEvent &) { return false; }
bool QCefView::responseQCefQuery(const QCefQuery &) { return false; }

void QCefView::setDialogHandler(CefDialogHandler *handler) { d->dialogHandler = handler; }
void QCefView::setDownloadHandler(CefDownloadHandler *handler) { d->downloadHandler = handler; }
void QCefView::setKeyboardHandler(CefKeyboardHandler *handler) { d->keyboardHandler = handler; }
CefDialogHandler *QCefView::dialogHandler() const { return d->dialogHandler; }
CefDownloadHandler *QCefView::downloadHandler() const { return d->downloadHandler; }
CefKeyboardHandler *QCefView::keyboardHandler() const { return d->keyboardHandler; }
int QCefView::browserId() const { return d->browserId; }
QWebEnginePage *QCefView::page() const { return d->view->page(); }

void QCefView::onLoadingStateChanged(bool, bool, bool) {}
void QCefView::onLoadStart() {}
void QCefView::onLoadEnd(int) {}
void QCefView::onLoadError(int, const QString &, const QString &) {}
void QCefView::onQCefUrlRequest(const QString &) {}

void QCefView::onQCefQueryRequest(const QCefQuery &query)
{
    query.setResponseResult(false, QString(), -1);
    responseQCefQuery(query);
}

void QCefView::onInvokeMethodNotify(int, int, const QString &, const QVariantList &) {}
