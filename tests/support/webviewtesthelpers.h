/*
 * Gives web view tests a view that keeps what it is told, and a main() for the test program. The
 * notification handlers append to public lists, which the test reads afterwards, and some also
 * emit a signal to wait on. loadAndWait() joins the two: the idle state ends the wait, and the
 * loads list tells whether a load finished or failed meanwhile. The lists are not emptied between
 * loads, so a test compares counts or clears them itself.
 */
#pragma once

#include "pagetest.h"
#include "qcefview.h"

#include <QApplication>
#include <QJsonDocument>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <functional>

// A view that records every notification and answers queries through a
// function the test sets.
class RecordingView : public QCefView
{
    Q_OBJECT

public:
    explicit RecordingView(QWidget *parent = nullptr)
        : QCefView(parent)
    {
        resize(800, 600);
    }

    // One finished or failed load. onLoadEnd(404) gives ended true and status 404; onLoadError
    // leaves ended false and fills the error fields.
    struct LoadResult
    {
        bool ended = false;
        int status = 0;
        int errorCode = 0;
        QString errorText;
        QString failedUrl;
    };

    // While this is empty, queries go on to QCefView; once set, it takes their place and has to
    // answer them.
    std::function<void(const QCefQuery &)> onQuery;

    QStringList steps;
    QList<LoadResult> loads;
    QList<QCefQuery> queries;
    QStringList urlRequests;
    QList<QPair<QString, QVariantList>> methodCalls;

    void onLoadingStateChanged(bool isLoading, bool, bool) override
    {
        steps << (isLoading ? QStringLiteral("loading") : QStringLiteral("idle"));
        // loadDone means that the view is idle, not that the load succeeded.
        if (!isLoading)
            emit loadDone();
    }
    void onLoadStart() override { steps << QStringLiteral("start"); }
    void onLoadEnd(int httpStatusCode) override
    {
        steps << QStringLiteral("end");
        LoadResult result;
        result.ended = true;
        result.status = httpStatusCode;
        loads << result;
    }
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override
    {
        steps << QStringLiteral("error");
        LoadResult result;
        result.errorCode = errorCode;
        result.errorText = errorMsg;
        result.failedUrl = failedUrl;
        loads << result;
    }
    void onQCefUrlRequest(const QString &url) override
    {
        urlRequests << url;
        emit urlRequested();
    }
    void onQCefQueryRequest(const QCefQuery &query) override
    {
        queries << query;
        if (onQuery)
            onQuery(query);
        else
            QCefView::onQCefQueryRequest(query);
    }
    void onInvokeMethodNotify(int, int, const QString &method, const QVariantList &arguments) override
    {
        methodCalls << qMakePair(method, arguments);
        emit methodCalled();
    }

    // Loads the address and waits for its end notification.
    bool loadAndWait(const QString &url, int timeoutMs = 30000)
    {
        QSignalSpy done(this, &RecordingView::loadDone);
        // The count tells a load from an idle state without one: growing from 2 entries to 3 means
        // a load was recorded. A failed load counts too, so the test still has to look at
        // loads.last().
        const int before = loads.size();
        navigateToUrl(url);
        return done.wait(timeoutMs) && loads.size() > before;
    }

    // Runs script in the page and waits for its result.
    QVariant eval(const QString &script, int timeoutMs = 10000)
    {
        return PageTest::eval(*this, script, timeoutMs);
    }

    // Waits until the script's value is true.
    bool waitFor(const QString &condition, int timeoutMs = 10000)
    {
        return PageTest::waitFor(*this, condition, timeoutMs);
    }

signals:
    void loadDone();
    void urlRequested();
    void methodCalled();
};

// Qt WebEngine needs the shared OpenGL contexts set before the application object exists.
#define WEBVIEW_TEST_MAIN(TestClass)                                   \
    int main(int argc, char **argv)                                    \
    {                                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);    \
        QApplication app(argc, argv);                                  \
        TestClass test;                                                \
        return QTest::qExec(&test, argc, argv);                        \
    }
