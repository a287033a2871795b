#include "queryroad.h"

#include "corelogging.h"
#include "querylogtext.h"
#include "systemlog.h"
#include "toast.h"

namespace {
const QString kReturn = QStringLiteral("return");
const QString kMessage = QStringLiteral("message");

// LOGIN commands by their name alone, every other query without its secrets.
QString loggable(const WebQuery &query)
{
    return QueryLogText::redacted(query.funcName(), query.request());
}

// "<head> <text>", the line qCDebug(lcCore).noquote() << head << text writes,
// handed to the log handler without a debug stream: this runs for every
// query on the GUI thread. `text` is masked already (loggable), so the log does
// not scan it again. The caller checked that debug lines are written.
void logQueryLine(QLatin1String head, const QString &text)
{
    QString line;
    line.reserve(head.size() + 1 + text.size());
    line += head;
    line += QLatin1Char(' ');
    line += text;
    SystemLog::writeMasked(QtDebugMsg, lcCore().categoryName(), line);
}

// The stage itself; `logged` is the query's log text when the caller made it already.
bool runStage(QueryCommands::Stage stage, const WebQuery &query, QJsonObject &reply, const QString *logged)
{
    const bool second = stage == QueryCommands::Stage::Second;
    if (second && lcCore().isDebugEnabled())
        logQueryLine(QLatin1String("ManagerInvoke::parseRequestInvokeC:"), logged ? *logged : loggable(query));

    if (!query.isObject()) {
        reply.insert(kReturn, false);
        reply.insert(kMessage, QStringLiteral("request not jsonobject"));
        return true;
    }
    // The first stage leaves "message" "" behind when it declines the name;
    // an insert costs several allocations, so it is written only when missing.
    const auto message = reply.constFind(kMessage);
    if (message == reply.constEnd() || !message->isString() || !message->toString().isEmpty())
        reply.insert(kMessage, QString());

    const QueryCommands::Command *command = QueryCommands::instance().command(stage, query.funcName());
    if (!command) {
        if (second) {
            reply.insert(kReturn, false);
            reply.insert(kMessage, QStringLiteral("未找到对应的funcName"));
            Toast::showToast(20, QStringLiteral("请升级至最新版本体验"), nullptr);
        }
        return false;
    }

    QString errorText;
    QueryCommands::CommandCall call{query, query.request(), query.funcName(), query.params(), reply, errorText};
    return (*command)(call);
}
} // namespace

namespace QueryRoad {

bool runStage(QueryCommands::Stage stage, const WebQuery &query, QJsonObject &reply)
{
    return ::runStage(stage, query, reply, nullptr);
}

void dispatch(const WebQuery &query, QJsonObject &reply)
{
    // The log text is made once per query, and only when debug lines are written.
    QString logged;
    if (lcCore().isDebugEnabled()) {
        logged = loggable(query);
        logQueryLine(QLatin1String("onQCefQueryRequest=>"), logged);
    }
    if (!::runStage(QueryCommands::Stage::First, query, reply, &logged))
        ::runStage(QueryCommands::Stage::Second, query, reply, &logged);
}

} // namespace QueryRoad
