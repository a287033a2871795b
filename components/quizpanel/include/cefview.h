#pragma once

#include "quizpanel_export.h"

#include "pageview.h"

// The web view of the classroom and playback windows. Page queries take the
// road of every page view to the command bridge; native code pushes
// messages to the page as "receiveMessage" (PageView).
class QUIZPANEL_EXPORT CefView : public PageView
{
    Q_OBJECT
public:
    // An empty URL gives a blank view that is navigated later.
    explicit CefView(const QString &url = QString(), QWidget *parent = nullptr);
    ~CefView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

public:
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward) override;
    void onLoadEnd(int httpStatusCode) override;
    void onQCefUrlRequest(const QString &url) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
};
