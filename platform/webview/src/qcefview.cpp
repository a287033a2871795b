/*
 * Embeds a Qt WebEngine page in a widget and turns its signals into the view's own callbacks. The
 * private object joins the parts: page queries arrive through the bridge, pass the policy and
 * reach the handler, which may answer at once or later. Navigations go through a guard, and loads
 * are reported as a start followed by an end or an error, for web addresses after a probe has
 * fetched the HTTP status. Pending queries, the loading flags and the running probe are the state
 * these paths share, so the order of their updates matters.
 */
#include "qcefview.h"

#include "cefdownloadhandler.h"
#include "cefkeyboardhandler.h"
#include "qcefbridge.h"
#include "qcefloadstatus.h"
#include "qcefpage.h"
#include "qcefprofile.h"
#include "qcefquerypolicy.h"
#include "qcefsetting.h"
#include "qcefview_p.h"

#include <QChildEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSet>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

int nextBrowserId()
{
    static int id = 0;
    return ++id;
}

// Counts across all views, so an id belongs to a single query and owning() can find its view by
// the id alone.
qint64 nextQueryId()
{
    static qint64 id = 0;
    return ++id;
}

// Holds plain pointers: the constructor of QCefViewPrivate adds its object and the destructor
// removes it, so owning() does not meet a deleted one.
QSet<QCefViewPrivate *> &liveViews()
{
    static QSet<QCefViewPrivate *> views;
    return views;
}

// Ends the program when the resource cannot be opened, because without it the page API cannot be
// put together.
QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("webview: resource %s missing", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The page API with its channel client inlined, so QWebChannel stays private.
const QString &pageApiSource()
{
    // Read and joined once, then shared by all views. The function wrapper keeps the channel
    // client out of the page's global names, and the line break before its end keeps a closing
    // "//" comment in the script from swallowing the brackets.
    static const QString source = QStringLiteral("(function () {\n")
        + readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
        + QStringLiteral("\n")
        + readResource(QStringLiteral(":/webview/pageapi.js"))
        + QStringLiteral("\n})();\n");
    return source;
}

// Runs before the page's own scripts, in the same script world, so those can use the API from
// their first line. The world must be the one given to setWebChannel(), or the script would not
// find the channel.
QWebEngineScript pageApiScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("qcef-page-api"));
    script.setSourceCode(pageApiSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QUrl addressFromText(const QString &text)
{
    const QUrl url(text);
    // A Windows path such as "C:/pages/a.html" parses as a URL with the scheme "c", so absolute
    // paths are ruled out here before the text is taken as an address.
    if (url.isValid() && !url.scheme().isEmpty() && !QDir::isAbsolutePath(text))
        return url;
    // Paths, absolute or relative to the working folder, open as local files.
    return QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
}

} // namespace

QCefViewPrivate::QCefViewPrivate(QCefView *view)
    : q(view)
    , browserId(nextBrowserId())
{
    liveViews().insert(this);
}

QCefViewPrivate::~QCefViewPrivate()
{
    liveViews().remove(this);
}

QCefViewPrivate *QCefViewPrivate::owning(qint64 queryId)
{
    for (QCefViewPrivate *view : liveViews()) {
        if (view->awaitsAnswer(queryId))
            return view;
    }
    return nullptr;
}

// False for an unknown id as well as for a query whose inline reply is already stored.
bool QCefViewPrivate::awaitsAnswer(qint64 queryId) const
{
    const auto it = pendingQueries.constFind(queryId);
    return it != pendingQueries.constEnd() && !it->answered();
}

// Delivers one answer per query, in one of two ways. While the handler still runs, the reply is
// stored for onQuery() to return; afterwards it goes out through the bridge under the page's key.
// A second answer or an unknown id gives false.
bool QCefViewPrivate::answer(const QCefQuery &query)
{
    const auto it = pendingQueries.find(query.id());
    if (it == pendingQueries.end() || it->answered())
        return false;
    if (it->handlerRunning) {
        it->inlineReply = QCefBridge::replyText(query.result(), query.response(), query.error());
        return true;
    }
    // The key is copied because erasing the entry destroys it. The entry goes before the reply is
    // sent, so the query no longer counts as open by then.
    const QString key = it->key;
    pendingQueries.erase(it);
    bridge->reply(key, query.result(), query.response(), query.error());
    return true;
}

// Registers the query before calling the handler, so that an answer given inside the handler finds
// its entry. Returns the reply if there is one by then; an empty string means that the answer
// follows later through answer().
QString QCefViewPrivate::onQuery(const QString &key, const QString &request)
{
    // The origin comes from the browser side: the page cannot choose it.
    const QCefQuery query(request, nextQueryId(), page->url());
    PendingQuery &pending = pendingQueries[query.id()];
    pending.key = key;
    pending.handlerRunning = true;

    const QString &name = query.webQuery().funcName();
    if (!QCefQueryPolicy::allows(name, query.origin())) {
        QCefProfile::instance()->log(QStringLiteral("view %1: query \"%2\" refused for %3")
                                         .arg(browserId)
                                         .arg(name, QCefProfile::loggable(query.origin())));
        // A refusal takes the same way as a handler's answer: handlerRunning is set, so answer()
        // stores the text and it is returned below.
        query.setResponseResult(false, QCefQueryPolicy::refusalText(), 0);
        answer(query);
    } else {
        q->onQCefQueryRequest(query);
    }
    // The handler may have added queries meanwhile: the entry is looked up again.
    const auto it = pendingQueries.find(query.id());
    if (it == pendingQueries.end())
        return QString();
    if (it->answered()) {
        const QString reply = std::move(it->inlineReply);
        pendingQueries.erase(it);
        return reply;
    }
    // From here on answer() sends the reply through the bridge, as there is no call left to return
    // it from.
    it->handlerRunning = false;
    return QString();
}

bool QCefViewPrivate::acceptNavigation(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // Frames carry no bridge: the page holding them decided to show them.
    if (!isMainFrame)
        return true;
    // The guard also gets the time of the current history entry's last visit, besides the address
    // and the type.
    const QCefNavigationGuard::Verdict verdict =
        navigationGuard.judge(url, type, page->history()->currentItem().lastVisited());
    QCefNavigationGuard::handOff(browserId, url, verdict);
    // Remembered because the engine may still signal a start and a finish for a navigation refused
    // here; the two load methods use the flag to tell those from a real load.
    navigationRefused = verdict != QCefNavigationGuard::Verdict::Follow;
    return !navigationRefused;
}

// The page's wish for a new window opens none here. An address the guard lets through is handed to
// onQCefUrlRequest(), where the client decides; it can pass it to followPageRequest().
void QCefViewPrivate::onNewWindowRequest(const QUrl &url)
{
    const QCefNavigationGuard::Verdict verdict = navigationGuard.judgePageAddress(url);
    QCefNavigationGuard::handOff(browserId, url, verdict);
    if (verdict == QCefNavigationGuard::Verdict::Follow)
        q->onQCefUrlRequest(url.toString());
}

void QCefViewPrivate::onEngineLoadStarted()
{
    // With no load under way, this start belongs to the refused navigation. It is hidden from the
    // client, and refusedLoadRunning makes the matching finish disappear too.
    if (navigationRefused && !loading) {
        refusedLoadRunning = true;
        return;
    }
    // Must come before the new start is reported, so that the client sees the end of the last load
    // first.
    finishPendingLoad();
    loading = true;
    stopRequested = false;
    loadUrl = page->requestedUrl();
    q->onLoadingStateChanged(true, q->browserCanGoBack(), q->browserCanGoForward());
    q->onLoadStart();
}

// Sorts the engine's finish into one result. Finishes of refused navigations are dropped or close
// the load with the page still shown; otherwise success, a stop, a missing file or the status
// probe decides between an end and an error.
void QCefViewPrivate::onEngineLoadFinished(bool ok)
{
    // Both flags are cleared on each finish, even when it is then ignored, so that they cannot
    // affect the next load.
    const bool refused = std::exchange(navigationRefused, false);
    if (std::exchange(refusedLoadRunning, false))
        return;
    if (refused && !ok && loading) {
        // A redirect of the page's own load was refused: the page shown stays, loaded.
        loadUrl = page->url();
        endWithStatus(200);
        return;
    }
    if (!loading) {
        // Keep the order start -> end even when the engine skipped the start.
        loading = true;
        q->onLoadingStateChanged(true, q->browserCanGoBack(), q->browserCanGoForward());
        q->onLoadStart();
    }
    // After redirects the page's address differs from the requested one; the result is reported
    // for where the load ended.
    if (!page->url().isEmpty())
        loadUrl = page->url();
    if (ok) {
        // The engine's signal says only whether the load worked, so the HTTP status of a web page
        // has to come from a request of its own. Other addresses have no such status and count as
        // 200.
        if (isWebScheme(loadUrl) && QCefSetting::httpStatusProbeEnabled())
            probeStatus(true);
        else
            endWithStatus(200);
        return;
    }
    // Checked first, since a load stopped by the client also arrives as failed and would be taken
    // for a network error.
    if (stopRequested) {
        endWithError(QCefNetError::Aborted);
    } else if (loadUrl.isLocalFile()) {
        endWithError(QFileInfo::exists(loadUrl.toLocalFile()) ? QCefNetError::Failed
                                                              : QCefNetError::FileNotFound);
    } else if (isWebScheme(loadUrl) && QCefSetting::httpStatusProbeEnabled()) {
        probeStatus(false);
    } else {
        endWithError(QCefNetError::Failed);
    }
}

// Asks for the status of loadUrl and ends the load with the answer; until then it still counts as
// loading. A loaded page with a probe status of 404 ends as 404, and one whose probe failed ends
// as 200. A failed load with a probe status of 200 becomes Failed, and one without any status
// takes the probe's network error.
void QCefViewPrivate::probeStatus(bool loadSucceeded)
{
    pendingSuccess = loadSucceeded;
    QCefProfile *profile = QCefProfile::instance();
    probe = new QCefStatusProbe(profile->network(), loadUrl, profile->userAgent(), this);
    connect(probe, &QCefStatusProbe::finished, this, [this, loadSucceeded](int httpStatus, int netError) {
        // The probe is still sending its signal, so it may not be deleted directly. The pointer is
        // cleared before the callbacks run: if one of them starts a new load, finishPendingLoad()
        // must not find this probe.
        probe->deleteLater();
        probe = nullptr;
        if (httpStatus >= 400)
            endWithStatus(httpStatus); // the server answered: its status is the result
        else if (loadSucceeded)
            endWithStatus(200);
        else
            endWithError(httpStatus > 0 ? QCefNetError::Failed : netError);
    });
    probe->start();
}

void QCefViewPrivate::finishPendingLoad()
{
    if (!probe)
        return;
    // A new load overtook the probe of the last one: close that one now.
    delete probe;
    probe = nullptr;
    // The status will not be known any more, so the engine's own result decides: a loaded page
    // ends as 200, a failed one as Aborted.
    if (pendingSuccess)
        endWithStatus(200);
    else
        endWithError(QCefNetError::Aborted);
}

// Also ends loads whose server answered with an error: a 404 arrives as onLoadEnd(404), not as
// onLoadError().
void QCefViewPrivate::endWithStatus(int httpStatus)
{
    // Cleared before the callbacks, so browserIsLoading() is already false inside onLoadEnd().
    loading = false;
    QCefProfile::instance()->log(QStringLiteral("view %1: load end %2 %3")
                                     .arg(browserId)
                                     .arg(httpStatus)
                                     .arg(QCefProfile::loggable(loadUrl)));
    q->onLoadEnd(httpStatus);
    q->onLoadingStateChanged(false, q->browserCanGoBack(), q->browserCanGoForward());
}

void QCefViewPrivate::endWithError(int errorCode)
{
    loading = false;
    const QString text = QCefNetError::text(errorCode);
    QCefProfile::instance()->log(QStringLiteral("view %1: load error %2 %3 %4")
                                     .arg(browserId)
                                     .arg(errorCode)
                                     .arg(text, QCefProfile::loggable(loadUrl)));
    // The client gets the full address here, while the log line above gets the shortened one.
    q->onLoadError(errorCode, text, loadUrl.toString());
    q->onLoadingStateChanged(false, q->browserCanGoBack(), q->browserCanGoForward());
}

// Skips children that are not widgets. Watching the same widget twice does no harm, as Qt keeps
// one entry per filter object.
void QCefViewPrivate::watchKeys(QObject *object)
{
    if (object && object->isWidgetType())
        object->installEventFilter(this);
}

bool QCefViewPrivate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // The engine's widget that receives the keys is a child of the web view and can be added or
    // replaced later, so each new child is picked up as it arrives.
    case QEvent::ChildAdded:
        if (watched == webView)
            watchKeys(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key the child does not accept travels on to the web view itself; leaving the view out
        // keeps the handler from seeing it twice.
        if (keyboardHandler && watched != webView) {
            const auto &key = *static_cast<QKeyEvent *>(event);
            bool isShortcut = false;
            // A true result ends the event here, so neither the page nor OnKeyEvent() gets the
            // key.
            if (keyboardHandler->OnPreKeyEvent(q, key, &isShortcut))
                return true;
            keyboardHandler->OnKeyEvent(q, key);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QCefView::QCefView(const QString &url, QWidget *parent)
    : QCefView(parent)
{
    if (!url.isEmpty())
        navigateToUrl(url);
}

QCefView::QCefView(QWidget *parent)
    : QWidget(parent)
    , d(new QCefViewPrivate(this))
{
    // Registered so that both types can travel through queued signals and QVariant; repeating it
    // for each view is harmless.
    qRegisterMetaType<QCefQuery>();
    qRegisterMetaType<QCefEvent>();

    QCefProfile *profile = QCefProfile::instance();
    d->webView = new QWebEngineView(this);
    // Installed before the page is set, so that children added along with the page are noticed.
    d->webView->installEventFilter(d.get());
    d->page = new QCefPage(profile->profile(), this, d->webView);
    // A page opens a window only on the user's click, as in any browser.
    d->page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    d->page->onUrlRequest = [this](const QUrl &url) { d->onNewWindowRequest(url); };
    d->page->onNavigationRequest = [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        return d->acceptNavigation(url, type, isMainFrame);
    };
    // The script and the channel below must be in place before the first load, since the script
    // runs as soon as a document is created.
    d->page->scripts().insert(pageApiScript());

    d->bridge = new QCefBridge(
        [this](const QString &key, const QString &request) { return d->onQuery(key, request); },
        [this](const QString &method, const QVariantList &arguments) {
            onInvokeMethodNotify(d->browserId, 0, method, arguments);
        },
        d.get());
    d->channel = new QWebChannel(d.get());
    d->channel->registerObject(QStringLiteral("qcefBridge"), d->bridge);
    d->page->setWebChannel(d->channel, QWebEngineScript::MainWorld);
    d->webView->setPage(d->page);

    // The private object is the receiver in these connections, which lets the destructor cut them
    // all with one disconnect().
    QObject::connect(d->page, &QWebEnginePage::loadStarted, d.get(), [this] { d->onEngineLoadStarted(); });
    QObject::connect(d->page, &QWebEnginePage::urlChanged, d.get(), [this] { d->navigationGuard.committed(); });
    QObject::connect(d->page, &QWebEnginePage::loadFinished, d.get(),
                     [this](bool ok) { d->onEngineLoadFinished(ok); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->webView);
}

// Takes the view apart in a fixed order: downloads and probe first, then the page.
// existingInstance() is used so that closing a view does not build a profile.
QCefView::~QCefView()
{
    if (QCefProfile *profile = QCefProfile::existingInstance())
        profile->cancelDownloadsOf(this);
    delete d->probe;
    // The page goes before the channel and bridge it talks to.
    d->page->disconnect(d.get());
    delete d->webView;
    d->webView = nullptr;
}

// The guard is told first that the client starts this load, because the navigation then comes back
// to be judged in acceptNavigation(). Reload, back and forward keep the same order.
void QCefView::navigateToUrl(const QString &url)
{
    d->navigationGuard.clientStarts();
    d->page->load(addressFromText(url));
}

void QCefView::navigateToString(const QString &html, const QString &baseUrl)
{
    d->navigationGuard.clientStarts();
    d->page->setHtml(html, QUrl(baseUrl));
}

// Loads an address a page asked for, under the guard's rules for pages rather than those for the
// client. False means that it was not loaded here; handOff() has then already been given the
// verdict.
bool QCefView::followPageRequest(const QString &url)
{
    const QUrl address(url);
    const QCefNavigationGuard::Verdict verdict = d->navigationGuard.judgePageAddress(address);
    QCefNavigationGuard::handOff(d->browserId, address, verdict);
    if (verdict != QCefNavigationGuard::Verdict::Follow)
        return false;
    // Marks the load as the page's own; with clientStarts() it would be judged as one the client
    // began.
    d->navigationGuard.pageStarts();
    d->page->load(address);
    return true;
}

void QCefView::browserReload()
{
    d->navigationGuard.clientStarts();
    d->page->triggerAction(QWebEnginePage::Reload);
}

void QCefView::browserStopLoad()
{
    // Set only during a load, so that stopping an idle view leaves no mark behind.
    // onEngineLoadFinished() then reports Aborted for a failed load.
    if (d->loading)
        d->stopRequested = true;
    d->page->triggerAction(QWebEnginePage::Stop);
}

bool QCefView::browserCanGoBack() const { return d->page->history()->canGoBack(); }
bool QCefView::browserCanGoForward() const { return d->page->history()->canGoForward(); }
void QCefView::browserGoBack()
{
    d->navigationGuard.clientStarts();
    d->page->triggerAction(QWebEnginePage::Back);
}

void QCefView::browserGoForward()
{
    d->navigationGuard.clientStarts();
    d->page->triggerAction(QWebEnginePage::Forward);
}

// Stays true while the status probe runs, after the page itself has finished, and is not set by a
// navigation refused while idle.
bool QCefView::browserIsLoading() const { return d->loading; }
QUrl QCefView::currentUrl() const { return d->page->url(); }

// Calls the page API's dispatcher with the name and the event's properties. True means that a page
// was there and the script was sent, not that anything listened to it.
bool QCefView::broadcastEvent(const QString &name, const QCefEvent &event)
{
    if (d->page->url().isEmpty())
        return false;
    // JSON text is a valid script literal: names and values cannot break out.
    const QJsonArray arguments{name, QJsonObject::fromVariantMap(event.properties())};
    // The array becomes the argument list: "saved" with the property id 7 runs apply(null,
    // ["saved",{"id":7}]). The checks before it make the script do nothing on a page without the
    // API.
    const QString script = QStringLiteral("window.QCefClient && window.QCefClient.__qcefDispatch"
                                          " && window.QCefClient.__qcefDispatch.apply(null, %1);")
                               .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
    d->page->runJavaScript(script, QWebEngineScript::MainWorld);
    return true;
}

// Can be called on any view: when this one does not await the id, the view that does is looked up.
// False means that no living view awaits it, because it was answered before or its view is gone.
bool QCefView::responseQCefQuery(const QCefQuery &query)
{
    QCefViewPrivate *owner = d->awaitsAnswer(query.id()) ? d.get()
                                                                    : QCefViewPrivate::owning(query.id());
    return owner && owner->answer(query);
}

void QCefView::setDialogHandler(CefDialogHandler *handler) { d->dialogHandler = handler; }
void QCefView::setDownloadHandler(CefDownloadHandler *handler) { d->downloadHandler = handler; }
// Null switches key handling off; eventFilter() checks the pointer for each key.
void QCefView::setKeyboardHandler(CefKeyboardHandler *handler) { d->keyboardHandler = handler; }
CefDialogHandler *QCefView::dialogHandler() const { return d->dialogHandler; }
CefDownloadHandler *QCefView::downloadHandler() const { return d->downloadHandler; }
CefKeyboardHandler *QCefView::keyboardHandler() const { return d->keyboardHandler; }
int QCefView::browserId() const { return d->browserId; }
QWebEnginePage *QCefView::page() const { return d->page; }

// These defaults do nothing. For a normal load the calls come as onLoadingStateChanged(true),
// onLoadStart(), then onLoadEnd() or onLoadError(), and last onLoadingStateChanged(false).
void QCefView::onLoadingStateChanged(bool, bool, bool) {}
void QCefView::onLoadStart() {}
void QCefView::onLoadEnd(int) {}
void QCefView::onLoadError(int, const QString &, const QString &) {}
void QCefView::onQCefUrlRequest(const QString &) {}

// Answers at once, so that a page is not left waiting when nobody handles its queries. An override
// has to answer too, now or later, through responseQCefQuery().
void QCefView::onQCefQueryRequest(const QCefQuery &query)
{
    query.setResponseResult(false, QStringLiteral("{\"return\":false,\"message\":\"no handler\"}"), 0);
    responseQCefQuery(query);
}

void QCefView::onInvokeMethodNotify(int, int, const QString &, const QVariantList &) {}
