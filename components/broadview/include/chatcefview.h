#pragma once

#include "broadview_export.h"

#include "pageview.h"

// The chat page of the second-screen live window. It passes the page's
// queries on as a signal (whoever answers them puts them on the road of
// every page view, QueryRouter) and remembers how its last load ended, so
// that page messages wait until the page is there (PageView).
class BROADVIEW_EXPORT ChatCefView : public PageView
{
    Q_OBJECT
public:
    ChatCefView(const QString &url, QWidget *parent = nullptr);
    explicit ChatCefView(QWidget *parent = nullptr);
    ~ChatCefView() override;

    // Emits sigQCefQueryRequest once with the query.
    void onQCefQueryRequest(const QCefQuery &query) override;

signals:
    void sigQCefQueryRequest(const QCefQuery &query);
};
