// DB.: the pages keep their own local data through the shared database
// layer. Their statements go to it unchanged: running them is the purpose.
// The files they open lie in the pages' own folder, and a page's connection
// reaches no other file.

#include "commandfamilies.h"
#include "commandsupport.h"
#include "confinedfolder.h"
#include "managerlibs.h"
#include "sqlitedb.h"

using namespace CommandSupport;

namespace {

SqliteDB &database()
{
    return *ManagerLibs::Instance().getSqliteDB();
}

bool open(Call &call)
{
    if (!requireCount(call, 1))
        return true;
    // No type test: anything but a text opens the empty path, which fails.
    const QString path = ConfinedFolder::pageData().resolve(call.params.at(0).toString(), call.errorText);
    if (path.isEmpty()) {
        fail(call, call.errorText);
        return true;
    }
    const int handle = database().open(path, call.errorText, SqliteDB::Reach::OwnFileOnly);
    if (handle == 0)
        fail(call, call.errorText);
    else
        answer(call, true, handle);
    return true;
}

bool readHandleAndStatement(Call &call, int &handle, QString &statement)
{
    return requireCount(call, 2) && readInt(call, 0, handle) && readText(call, 1, statement);
}

bool exec(Call &call)
{
    int handle = 0;
    QString statement;
    if (!readHandleAndStatement(call, handle, statement))
        return true;
    if (database().exec(handle, statement, call.errorText))
        answer(call, true, true);
    else
        fail(call, call.errorText);
    return true;
}

bool insert(Call &call)
{
    int handle = 0;
    QString statement;
    if (!readHandleAndStatement(call, handle, statement))
        return true;
    int result = 0;
    if (database().insert(handle, statement, result, call.errorText))
        answer(call, true, result);
    else
        fail(call, call.errorText);
    return true;
}

bool query(Call &call)
{
    int handle = 0;
    QString statement;
    if (!readHandleAndStatement(call, handle, statement))
        return true;
    QString result;
    if (database().query(handle, statement, result, call.errorText))
        answer(call, true, result);
    else
        fail(call, call.errorText);
    return true;
}

bool transaction(Call &call)
{
    int handle = 0;
    QStringList statements;
    if (!requireCount(call, 2) || !readInt(call, 0, handle))
        return true;
    if (!ManagerInvoke::getParamByTypeStringList(call.params.at(1), statements)) {
        fail(call, QStringLiteral("param2 is not array"));
        return true;
    }
    if (database().tanscation(handle, statements, call.errorText))
        answer(call, true);
    else
        fail(call, call.errorText);
    return true;
}

bool close(Call &call)
{
    if (!requireCount(call, 1))
        return true;
    // Only a JSON number names a handle; a numeric text names none.
    const int handle = call.params.at(0).toInt(0);
    if (database().close(handle))
        answer(call, true);
    else
        fail(call, QStringLiteral("未找到对应数据库句柄索引"));
    return true;
}

} // namespace

namespace CommandFamilies {

void registerDatabase(QueryCommands &commands)
{
    const auto first = QueryCommands::Stage::First;
    const QueryTrust trusted = servicePages();
    commands.registerCommand(first, QStringLiteral("DB.open"), trusted, open);
    commands.registerCommand(first, QStringLiteral("DB.exec"), trusted, exec);
    commands.registerCommand(first, QStringLiteral("DB.insert"), trusted, insert);
    commands.registerCommand(first, QStringLiteral("DB.query"), trusted, query);
    commands.registerCommand(first, QStringLiteral("DB.tanscation"), trusted, transaction);
    commands.registerCommand(first, QStringLiteral("DB.close"), trusted, close);
}

} // namespace CommandFamilies
