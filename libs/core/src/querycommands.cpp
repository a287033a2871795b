/*
 * Keeps the page commands in one hash table per stage and answers lookups by name. The first
 * instance() call creates the object and has the command families fill both tables. A missing name
 * adds no entry; it gives null, false or any-page trust.
 */
#include "querycommands.h"

#include "commands/commandfamilies.h"
#include "mycefdownloadhandler.h"

QueryCommands &QueryCommands::instance()
{
    static QueryCommands commands;
    return commands;
}

QueryCommands::QueryCommands()
{
    // Passes *this because calling instance() from here would re-enter the static's unfinished
    // construction.
    CommandFamilies::registerAll(*this);
}

void QueryCommands::registerCommand(Stage stage, const QString &funcName, const QueryTrust &trust,
                                    const Command &command)
{
    table(stage).insert(funcName, Entry{trust, command});
}

bool QueryCommands::unregisterCommand(Stage stage, const QString &funcName)
{
    return table(stage).remove(funcName) > 0;
}

bool QueryCommands::hasCommand(Stage stage, const QString &funcName) const
{
    return table(stage).contains(funcName);
}

const QueryCommands::Command *QueryCommands::command(Stage stage, const QString &funcName) const
{
    const Table &stageTable = table(stage);
    const auto entry = stageTable.constFind(funcName);
    // The pointer leads into the hash itself, so use it before that stage's table changes.
    return entry == stageTable.constEnd() ? nullptr : &entry->command;
}

QueryTrust QueryCommands::trustOf(const QString &funcName) const
{
    // A name registered in both stages gets the first stage's trust.
    for (Stage stage : {Stage::First, Stage::Second}) {
        const Table &stageTable = table(stage);
        const auto entry = stageTable.constFind(funcName);
        if (entry != stageTable.constEnd())
            return entry->trust;
    }
    return QueryTrust::anyPage();
}

void QueryCommands::setDownloadHandler(MyCefDownloadHandler *handler)
{
    m_downloadHandler = handler;
}

MyCefDownloadHandler *QueryCommands::downloadHandler() const
{
    return m_downloadHandler.data();
}
