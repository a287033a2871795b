#pragma once

#include "webview_export.h"

#include "webquery.h"

#include <QString>

#include <functional>

class QCefQuery;
class QCefView;

// Exported for the views of core, Quizpanel and Broadview and for the window registry.
//
// Where every web view hands a page query on its way to the command bridge.
// The browser layer has read the query once (QCefQuery::webQuery) and the
// query policy has let it through; the router hands that value to the
// dispatcher set here, the window registry, which routes it to the command
// bridge, and answers the page with what it returns. GUI thread only.
class WEBVIEW_EXPORT QueryRouter
{
public:
    struct Answer
    {
        bool success = false; // the page's onSuccess or onFailure
        QString response;     // the text the page's callback receives
    };
    using Dispatcher = std::function<Answer(const WebQuery &query)>;

    // Set once by the window registry; a later call replaces it.
    static void setDispatcher(Dispatcher dispatcher);
    static bool hasDispatcher();

    // Runs the dispatcher on the query's value and answers the query through
    // the view that received it. Answered in every case: without a
    // dispatcher the page gets a failure saying so.
    static void route(QCefView *view, const QCefQuery &query);

    // The dispatcher's answer without a view, for entries that start from a
    // query value of their own.
    static Answer dispatch(const WebQuery &query);
};
