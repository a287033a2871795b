// COMMON.: the video and handout caches, opening a handout or an address in
// the desktop's own handlers, deleting a cached file with its cache row.

#include "commandfamilies.h"
#include "commandsupport.h"
#include "configuremanager.h"
#include "confinedfolder.h"
#include "coursecacheplace.h"
#include "filemanager.h"
#include "jsonhandler.h"
#include "managerlibs.h"
#include "path.h"
#include "pdfdatacache.h"
#include "sqlitedb.h"
#include "videodatacache.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace CommandSupport;

namespace {

bool getVideoData(Call &call)
{
    int productId = 0;
    if (!requireCount(call, 1) || !readInt(call, 0, productId))
        return true;
    QJsonArray list;
    if (VideoDataCache::Instance().getVideoData(productId, list, call.errorText))
        answer(call, true, JsonHandler::Instance()->objectToString(list));
    else
        fail(call, call.errorText);
    return true;
}

bool getPdfData(Call &call)
{
    int productId = 0;
    if (!requireCount(call, 1) || !readInt(call, 0, productId))
        return true;
    QJsonArray list;
    if (PdfDataCache::Instance().getPdfData(productId, list, call.errorText))
        answer(call, true, JsonHandler::Instance()->objectToString(list));
    else
        fail(call, call.errorText);
    return true;
}

// A page may only open handouts: an existing PDF file of the course cache.
// Anything else handed to the desktop could start a program.
bool openPdf(Call &call)
{
    QString path;
    if (!requireCount(call, 1) || !readText(call, 0, path))
        return true;
    QString refusal;
    const QString handout = QDir::isAbsolutePath(QDir::fromNativeSeparators(path))
                                ? ConfinedFolder(CourseCachePlace::root()).resolve(path, refusal)
                                : QString();
    const QFileInfo file(handout);
    const bool isHandout = !handout.isEmpty() && file.isFile()
        && file.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    answer(call, isHandout && QDesktopServices::openUrl(QUrl::fromLocalFile(handout)));
    return true;
}

// Only web addresses go to the desktop's browser.
bool openUrl(Call &call)
{
    QString text;
    if (!requireCount(call, 1) || !readText(call, 0, text))
        return true;
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    answer(call, web && QDesktopServices::openUrl(url));
    return true;
}

// The file goes first, then exactly the signed-in student's rows of it: a
// file that cannot be deleted keeps its rows, and no path widens to other
// rows. Only a file the cache knows for this student can be deleted this way;
// a file that another student's rows still name stays on disk for them.
bool deleteFile(Call &call)
{
    QString path;
    if (!requireCount(call, 1) || !readText(call, 0, path))
        return true;
    SqliteDB &database = *ManagerLibs::Instance().getSqliteDB();
    const QString db = PATH::Instance().db();
    const qint64 student = ConfigureManager::Instance().getTmId();

    QList<QVariantMap> rows;
    if (!database.queryRows(db,
                            QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(tmId = ?), 0) AS own "
                                           "FROM datacache WHERE filePath = ?"),
                            {student, path}, rows, call.errorText)) {
        fail(call, call.errorText);
        return true;
    }
    const qint64 all = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toLongLong();
    const qint64 own = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("own")).toLongLong();
    // Nobody signed in has no rows.
    if (student <= 0 || own == 0) {
        fail(call, QStringLiteral("not a cached file: %1").arg(path));
        return true;
    }

    FileManager &files = *ManagerLibs::Instance().getFileManager();
    // A file that is gone already only leaves its rows to remove.
    const QFileInfo entry(FileManager::resolve(path));
    const bool sharedWithOthers = all > own;
    if (!sharedWithOthers && (entry.exists() || entry.isSymLink()) && !files.deleteFile(path, call.errorText)) {
        fail(call, call.errorText);
        return true;
    }
    if (database.exec(db, QStringLiteral("DELETE FROM datacache WHERE filePath = ? AND tmId = ?"), {path, student},
                      call.errorText))
        answer(call, true);
    else
        fail(call, call.errorText);
    return true;
}

bool updateCacheExpireTime(Call &call)
{
    QString resourceId;
    int expireTime = 0;
    if (requireCount(call, 2) && readText(call, 0, resourceId) && readInt(call, 1, expireTime))
        answer(call, VideoDataCache::Instance().updateCacheExpireTime(resourceId, expireTime));
    return true;
}

// Known, and answered without "return".
bool getSkin(Call &)
{
    return true;
}

} // namespace

namespace CommandFamilies {

void registerCache(QueryCommands &commands)
{
    const auto second = QueryCommands::Stage::Second;
    const QueryTrust anyPage = QueryTrust::anyPage();
    // The student's cached files, their paths and addresses.
    const QueryTrust trusted = servicePages();
    commands.registerCommand(second, QStringLiteral("COMMON.getVideoData"), trusted, getVideoData);
    commands.registerCommand(second, QStringLiteral("COMMON.getPdfData"), trusted, getPdfData);
    commands.registerCommand(second, QStringLiteral("COMMON.openPdf"), anyPage, openPdf);
    commands.registerCommand(second, QStringLiteral("COMMON.openUrl"), anyPage, openUrl);
    commands.registerCommand(second, QStringLiteral("COMMON.deleteFile"), trusted, deleteFile);
    commands.registerCommand(second, QStringLiteral("COMMON.updateCacheExpireTime"), anyPage, updateCacheExpireTime);
    commands.registerCommand(second, QStringLiteral("COMMON.getSkin"), anyPage, getSkin);
}

} // namespace CommandFamilies
