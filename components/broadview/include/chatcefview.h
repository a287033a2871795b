#pragma once

#include "broadview_export.h"

#include "qcefview.h"

// The chat page of the second-screen live window. It passes the page's
// queries on as a signal and remembers how its last load ended, so that page
// messages wait until the page is there.
class BROADVIEW_EXPORT ChatCefView : public QCefView
{
    Q_OBJECT
public:
    ChatCefView(const QString &url, QWidget *parent = nullptr);
    explicit ChatCefView(QWidget *parent = nullptr);
    ~ChatCefView() override;

    // 403 until a load has ended (and again at every load start); then the
    // HTTP status of the finished load or the error code of a failed one.
    int getCefLoadHttpStatusCode() const { return m_loadStatusCode; }

    // Broadcasts the event to the page as "receiveMessage".
    virtual void InvokeJs(const QCefEvent &event);

    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefQueryRequest(const QCefQuery &query) override;

signals:
    void sigQCefQueryRequest(const QCefQuery &query);

private:
    int m_loadStatusCode = 403;
};
