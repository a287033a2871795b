#pragma once

#include "qcefnavigationguard.h"
#include "qcefview.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QCefBridge;
class QCefPage;
class QCefStatusProbe;
class QWebChannel;
class QWebEngineView;

class QCefViewPrivate : public QObject
{
    Q_OBJECT

public:
    explicit QCefViewPrivate(QCefView *view);
    ~QCefViewPrivate() override;

    QCefView *q;
    QWebEngineView *webView = nullptr;
    QCefPage *page = nullptr;
    QWebChannel *channel = nullptr;
    QCefBridge *bridge = nullptr;
    CefDialogHandler *dialogHandler = nullptr;
    CefDownloadHandler *downloadHandler = nullptr;
    CefKeyboardHandler *keyboardHandler = nullptr;
    int browserId = 0;
    QCefNavigationGuard navigationGuard;

    // One load at a time, from onLoadStart to its end notification.
    bool loading = false;
    bool stopRequested = false;
    bool pendingSuccess = false;
    // The engine reports a load for a navigation the guard refused (a start,
    // then a failure) although the page shown never changed: the view tells
    // nobody of it.
    bool navigationRefused = false;
    bool refusedLoadRunning = false;
    QUrl loadUrl;
    QPointer<QCefStatusProbe> probe;

    // A query from the page until its answer has gone back.
    struct PendingQuery
    {
        QString key; // the page's
        // While its handler runs, an answer travels back as the return value
        // of the page's call: its reply text (never null) is kept here until then.
        bool handlerRunning = false;
        QString inlineReply;
        bool answered() const { return !inlineReply.isNull(); }
    };
    QHash<qint64, PendingQuery> pendingQueries;

    bool awaitsAnswer(qint64 queryId) const;

    static QCefViewPrivate *owning(qint64 queryId);
    bool answer(const QCefQuery &query);

    bool eventFilter(QObject *watched, QEvent *event) override;

    void onEngineLoadStarted();
    void onEngineLoadFinished(bool ok);
    void probeStatus(bool loadSucceeded);
    void endWithStatus(int httpStatus);
    void endWithError(int errorCode);
    void finishPendingLoad();
    QString onQuery(const QString &key, const QString &request);
    bool acceptNavigation(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void onNewWindowRequest(const QUrl &url);
    void watchKeys(QObject *object);
};
