#pragma once

#include "webview_export.h"

#include "qcefevent.h"
#include "qcefquery.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

#include <memory>

class CefDialogHandler;
class CefDownloadHandler;
class CefKeyboardHandler;
class QWebEnginePage;
class QCefViewPrivate;

// An embedded browser view. Pages get, before their own scripts run:
//   window.QCefQuery({request: text, onSuccess: function(response),
//                     onFailure: function(errorCode, errorMessage)})  -> query id
//   window.QCefClient.addEventListener(name, listener)
//   window.QCefClient.removeEventListener(name, listener)
//   window.QCefClient.invokeMethod(method, ...args)
// Queries made before the bridge is ready wait and then go in order.
//
// Navigation: what the embedding code loads (navigateToUrl, reload, history)
// may go anywhere, its server's redirects included; the query policy answers
// the page it lands on as that page's origin. A navigation the page starts
// itself (link, script, meta refresh, form, a redirect after one of these, a
// new window) takes the main frame only to a trusted origin (the client's own
// pages among them, QCefTrustedOrigins::current) or to the origin of the
// address the embedding code last chose for this view. Any other http(s)
// address opens in the system's browser (QDesktopServices), anything else is
// refused; both are logged. Frames inside a page are not judged: they carry
// no bridge. A page opens a window only on the user's click.
//
// Notifications run on the GUI thread. For every load:
//   onLoadingStateChanged(true, ..) -> onLoadStart() ->
//   onLoadEnd(status) or onLoadError(code, text, url) -> onLoadingStateChanged(false, ..)
// Load status: 200 for a successful load; the HTTP status for an http(s) page
// whose server answered 400 or more (see QCefSetting::setHttpStatusProbeEnabled);
// a negative network error code (-2 failed, -3 aborted, -6 file not found,
// -7 timed out, -102 connection refused, -105 name not resolved, ...) for a
// failed load.
class WEBVIEW_EXPORT QCefView : public QWidget
{
    Q_OBJECT

public:
    QCefView(const QString &url, QWidget *parent = nullptr);
    explicit QCefView(QWidget *parent = nullptr);
    ~QCefView() override;

    void navigateToUrl(const QString &url);
    // Shows the HTML text as a page of the given base address.
    void navigateToString(const QString &html, const QString &baseUrl = QString());
    // Goes where the page asked to go (a new window, onQCefUrlRequest) when
    // the page may lead this view there; otherwise opens the address in the
    // system's browser or refuses it, as for the page's own navigations.
    // True when the view goes there.
    bool followPageRequest(const QString &url);
    void browserReload();
    void reload() { browserReload(); }
    void browserStopLoad();
    bool browserCanGoBack() const;
    bool browserCanGoForward() const;
    void browserGoBack();
    void browserGoForward();
    bool browserIsLoading() const;
    // Address of the page shown (or being loaded).
    QUrl currentUrl() const;

    // Calls every listener of that name in the page shown now with one object
    // holding the event's properties. False when nothing was loaded yet.
    bool broadcastEvent(const QString &name, const QCefEvent &event);

    // Sends the query's result back to the page that sent it. False when the
    // query is unknown, already answered or its page has gone.
    bool responseQCefQuery(const QCefQuery &query);

    // Handlers are not owned; nullptr removes one.
    void setDialogHandler(CefDialogHandler *handler);
    void setDownloadHandler(CefDownloadHandler *handler);
    void setKeyboardHandler(CefKeyboardHandler *handler);
    CefDialogHandler *dialogHandler() const;
    CefDownloadHandler *downloadHandler() const;
    CefKeyboardHandler *keyboardHandler() const;

    // Unique within the process.
    int browserId() const;

    // The engine page, for tests and tools (running script in the page).
    QWebEnginePage *page() const;

public:
    virtual void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    virtual void onLoadStart();
    virtual void onLoadEnd(int httpStatusCode);
    virtual void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    // A page asked for a new window or popup to an address it may lead this
    // view to (others went to the system's browser or were refused); the view
    // opens no window itself.
    virtual void onQCefUrlRequest(const QString &url);
    // A query that passed the query policy. The base answers it as a failure
    // (nobody handles it); a subclass answers with responseQCefQuery.
    virtual void onQCefQueryRequest(const QCefQuery &query);
    // window.QCefClient.invokeMethod(method, ...args) from the main frame.
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                      const QVariantList &arguments);

private:
    friend class QCefViewPrivate;
    std::unique_ptr<QCefViewPrivate> d;
};
