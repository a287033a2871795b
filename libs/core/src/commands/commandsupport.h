#pragma once

#include "managerinvoke.h"
#include "querycommands.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// What every command family shares: the reply keys and the parameter rules
// of the web query (count first, then each parameter by its position, with
// the refusal message naming the position and the type).
namespace CommandSupport {

using Call = QueryCommands::CommandCall;

inline QString returnKey() { return QStringLiteral("return"); }
inline QString messageKey() { return QStringLiteral("message"); }
inline QString dataKey() { return QStringLiteral("data"); }

inline void answer(Call &call, bool ok) { call.reply.insert(returnKey(), ok); }
inline void answer(Call &call, bool ok, const QJsonValue &data)
{
    call.reply.insert(returnKey(), ok);
    call.reply.insert(dataKey(), data);
}
void fail(Call &call, const QString &message);

// Fewer than count parameters: "return" false, "message" "The number of
// arguments does not match"; extra parameters are ignored.
bool requireCount(Call &call, int count);

// index counts from 0; the refusal names it from 1 ("param1 is not string").
bool readText(Call &call, int index, QString &value);
bool readText(Call &call, int index, QString &value, const QString &refusal);
bool readInt(Call &call, int index, int &value);
bool readInt(Call &call, int index, int &value, const QString &refusal);

// The installed version, as the pages know it.
QString applicationVersion();

// Which pages may call a command, registered beside it (the query policy
// compares it with the kinds of the asking page's origin).
// Every page: commands that give away nothing of the student's and act only
// on the page's own class.
inline QueryTrust anyPage() { return QueryTrust::anyPage(); }
// The client's own pages and the service's (its host and its login page):
// the pages' storage and files, the window, the sign-in and the student's data.
inline QueryTrust servicePages()
{
    return QueryTrust::only(OriginKind::ClientPage | OriginKind::Service | OriginKind::LoginHost);
}
// The service's pages and the classroom-game host: the game bridge's
// questions for the student's and the room's data, and nothing else.
inline QueryTrust gamePages() { return QueryTrust::only(servicePages().kinds() | OriginKind::GameHost); }

} // namespace CommandSupport
