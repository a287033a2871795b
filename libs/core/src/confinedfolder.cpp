/*
 * Turns a path named by a page into a resolved path inside one root folder, or into an empty text
 * and an error. Checks on the text come first, then the links are followed, and only the resolved
 * result is compared with the resolved root.
 */
#include "confinedfolder.h"

#include "path.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char kPageDataFolder[] = "PageData";

QString canonicalFolder(const QString &folder)
{
    // The folder is made first because canonicalFilePath gives an empty text for a path that does
    // not exist.
    QDir().mkpath(folder);
    return QFileInfo(folder).canonicalFilePath();
}

// The path with every link on its way followed, for a path whose last parts
// may not exist yet. Empty when a link on the way leads nowhere.
QString withoutLinks(const QString &absolutePath)
{
    QString existing = QDir::cleanPath(absolutePath);
    QStringList missing;
    // Climbs to the nearest existing ancestor, keeping the names passed. With only /d existing,
    // /d/a/b.db gives missing = [a, b.db] and existing = /d. A dangling link counts as not
    // existing, hence the link test.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo entry(existing);
        if (entry.isSymLink())
            return QString();
        const QString parent = entry.path();
        if (parent == existing)
            return QString();
        missing.prepend(entry.fileName());
        existing = parent;
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString &part : missing)
        resolved += QLatin1Char('/') + part;
    return resolved;
}

// The added slash keeps /d/PageData2 from passing as inside /d/PageData, and refuses the folder
// itself.
bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

ConfinedFolder::ConfinedFolder(const QString &root)
    : m_root(QDir::cleanPath(root))
{
}

QString ConfinedFolder::resolve(const QString &path, QString &error) const
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.trimmed().isEmpty()) {
        error = QStringLiteral("no file given");
        return QString();
    }
    // Runs after the backslashes are turned, so "a\..\b" is caught too. Whole parts are compared,
    // so "a..b" passes.
    if (text.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        error = QStringLiteral("a path may not go up a folder (\"..\"): %1").arg(path);
        return QString();
    }
    const QString root = canonicalFolder(m_root);
    if (root.isEmpty()) {
        error = QStringLiteral("the folder %1 cannot be made").arg(m_root);
        return QString();
    }
    // An absolute path may name the folder by its given or its resolved name.
    const QString absolute = QDir::isAbsolutePath(text) ? text : root + QLatin1Char('/') + text;
    const QString resolved = withoutLinks(absolute);
    if (resolved.isEmpty() || !isInside(resolved, root)) {
        error = QStringLiteral("the path leads outside the folder the pages may use: %1").arg(path);
        return QString();
    }
    return resolved;
}

ConfinedFolder ConfinedFolder::pageData()
{
    return ConfinedFolder(PATH::Instance().dataDir() + QLatin1Char('/') + QLatin1String(kPageDataFolder));
}
