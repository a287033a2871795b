// FILE.: plain file and INI access for the pages, through the shared file
// service, inside the folder the client keeps for the pages' data.

#include "commandfamilies.h"
#include "commandsupport.h"
#include "confinedfolder.h"
#include "filemanager.h"
#include "managerlibs.h"

using namespace CommandSupport;

namespace {

// Looked up on every call, so no command holds a reference between two queries.
FileManager &files()
{
    return *ManagerLibs::Instance().getFileManager();
}

// The page's path resolved inside the pages' folder; a refusal is answered.
bool confine(Call &call, QString &path)
{
    // path is input and output: the page's text is replaced by the resolved path, so callers must
    // hand the file service only what is in it after this call. An empty result means refusal,
    // with the reason in errorText.
    path = ConfinedFolder::pageData().resolve(path, call.errorText);
    if (path.isEmpty())
        fail(call, call.errorText);
    return !path.isEmpty();
}

// The file call sits in the argument list and so runs before this body; its errorText is already
// set when fail() reads it.
void answerOrFail(Call &call, bool ok)
{
    if (ok)
        answer(call, true);
    else
        fail(call, call.errorText);
}

// The && chain fixes the order: count, then type, then folder, then the file itself. Whichever
// step stops it has written its own refusal, so the command returns true, meaning handled, either
// way.
bool openFile(Call &call)
{
    QString path;
    if (requireCount(call, 1) && readText(call, 0, path) && confine(call, path))
        answerOrFail(call, files().openFile(path, call.errorText));
    return true;
}

bool readFile(Call &call)
{
    QString path;
    if (!requireCount(call, 1) || !readText(call, 0, path) || !confine(call, path))
        return true;
    QString content;
    if (files().readFile(path, content, call.errorText)) {
        // The content travels under "message", as the pages read it.
        answer(call, true);
        // Inserted beside "return", not under "data", where the database commands put their
        // results.
        call.reply.insert(messageKey(), content);
    } else {
        fail(call, call.errorText);
    }
    return true;
}

bool writeFile(Call &call)
{
    QString path, content;
    // Both texts are checked before the path is resolved, so a content of the wrong type is
    // refused without touching the folder. A result of 0 counts as failure; the page gets only
    // true or false, not the number.
    if (requireCount(call, 2) && readText(call, 0, path) && readText(call, 1, content) && confine(call, path))
        answerOrFail(call, files().writeFile(path, content, call.errorText) != 0);
    return true;
}

bool appendFile(Call &call)
{
    QString path, content;
    if (requireCount(call, 2) && readText(call, 0, path) && readText(call, 1, content) && confine(call, path))
        answerOrFail(call, files().appendFile(path, content, call.errorText) != 0);
    return true;
}

bool deleteFile(Call &call)
{
    QString path;
    if (requireCount(call, 1) && readText(call, 0, path) && confine(call, path))
        answerOrFail(call, files().deleteFile(path, call.errorText));
    return true;
}

bool existFile(Call &call)
{
    QString path;
    // Answered directly because a missing file is a result, not an error: it gives "return" false
    // without a message, while a refused path goes through fail() with its reason.
    if (requireCount(call, 1) && readText(call, 0, path) && confine(call, path))
        answer(call, files().existFile(path));
    return true;
}

bool readIni(Call &call)
{
    QString iniPath, key;
    // Only the file path is confined; the key goes to the file service as the page wrote it.
    if (!requireCount(call, 2) || !readText(call, 0, iniPath) || !readText(call, 1, key) || !confine(call, iniPath))
        return true;
    QString value;
    if (files().readINI(iniPath, key, value, call.errorText)) {
        answer(call, true);
        call.reply.insert(messageKey(), value);
    } else {
        fail(call, call.errorText);
    }
    return true;
}

bool writeIni(Call &call)
{
    QString iniPath, key, value;
    // The path is resolved last, once the key and the value are known to be texts.
    if (requireCount(call, 3) && readText(call, 0, iniPath) && readText(call, 1, key)
        && readText(call, 2, value) && confine(call, iniPath))
        answerOrFail(call, files().writeINI(iniPath, key, value, call.errorText));
    return true;
}

} // namespace

namespace CommandFamilies {

void registerFile(QueryCommands &commands)
{
    const auto first = QueryCommands::Stage::First;
    const QueryTrust trusted = servicePages();
    // Pages call by these names, so the texts are the contract while the functions may be renamed
    // freely.
    commands.registerCommand(first, QStringLiteral("FILE.open"), trusted, openFile);
    commands.registerCommand(first, QStringLiteral("FILE.readFile"), trusted, readFile);
    commands.registerCommand(first, QStringLiteral("FILE.writeFile"), trusted, writeFile);
    commands.registerCommand(first, QStringLiteral("FILE.appendFile"), trusted, appendFile);
    commands.registerCommand(first, QStringLiteral("FILE.deleteFile"), trusted, deleteFile);
    commands.registerCommand(first, QStringLiteral("FILE.existFile"), trusted, existFile);
    commands.registerCommand(first, QStringLiteral("FILE.readINI"), trusted, readIni);
    commands.registerCommand(first, QStringLiteral("FILE.writeINI"), trusted, writeIni);
}

} // namespace CommandFamilies
