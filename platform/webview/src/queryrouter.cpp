/*
 * Passes a page's query to one process-wide dispatcher and sends the answer back through the view.
 * route() relies on dispatch(), which answers with a failure as long as setDispatcher() has stored
 * nothing callable.
 */
#include "queryrouter.h"

#include "qcefquery.h"
#include "qcefview.h"
#include "webviewlogging.h"

namespace {
QueryRouter::Dispatcher &currentDispatcher()
{
    // Built on first use, so setting a dispatcher does not depend on static initialisation order.
    static QueryRouter::Dispatcher dispatcher;
    return dispatcher;
}
} // namespace

void QueryRouter::setDispatcher(Dispatcher dispatcher)
{
    currentDispatcher() = std::move(dispatcher);
}

bool QueryRouter::hasDispatcher()
{
    return bool(currentDispatcher());
}

QueryRouter::Answer QueryRouter::dispatch(const WebQuery &query)
{
    const Dispatcher &dispatcher = currentDispatcher();
    if (!dispatcher) {
        qCWarning(lcWebview) << "page query" << query.funcName() << "arrived before the command bridge";
        return Answer{false, QStringLiteral("{\"return\":false,\"message\":\"no query dispatcher registered\"}")};
    }
    return dispatcher(query);
}

void QueryRouter::route(QCefView *view, const QCefQuery &query)
{
    const Answer answer = dispatch(query.webQuery());
    query.setResponseResult(answer.success, answer.response, 0);
    // With a null view the dispatcher has still run; only the delivery is skipped.
    if (view)
        view->responseQCefQuery(query);
}
