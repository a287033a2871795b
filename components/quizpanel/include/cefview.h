#pragma once

#include "quizpanel_export.h"

#include "qcefview.h"

// The web view of the classroom and playback windows. Page queries go to the
// dispatcher behind the window registry; native code pushes messages to the
// page as "receiveMessage".
class QUIZPANEL_EXPORT CefView : public QCefView
{
    Q_OBJECT
public:
    // An empty URL gives a blank view that is navigated later.
    explicit CefView(const QString &url = QString(), QWidget *parent = nullptr);
    ~CefView() override;

    // 403 until a load has ended; the HTTP status of the last finished load,
    // or the error code of a failed one.
    int getCefLoadHttpStatusCode() const { return m_loadStatusCode; }

    // Sends the text as the "msg" of a "sendMessage" event.
    void InvokeJs(const QString &message);
    // Broadcasts the caller's event unchanged as "receiveMessage".
    virtual void InvokeJs(const QCefEvent &event);

    // The road of every classroom and player view's page query: the
    // dispatcher's two stages behind the window registry, then the answer
    // to the page through the given view.
    static void answerThroughRegistry(QCefView *view, const QCefQuery &query);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

public:
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;

private:
    int m_loadStatusCode = 403;
};
