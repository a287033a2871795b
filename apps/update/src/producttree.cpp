/*
 * Derives the product's folders from the updater's own, and reads and changes which version the
 * launcher starts. The installer asks launcherNamesThisTree() before it touches anything and calls
 * setLauncherVersion() once the new folder is in place. removeOldVersions() later clears old
 * versions and the remains of interrupted installs, so it must not run during an install.
 */
#include "producttree.h"

#include "dirutil.h"
#include "updatelogging.h"
#include "versioncompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace updater {

namespace {

// Overrides the updater's folder for the whole process; empty means the application's own folder.
QString g_updaterDir;

const QString kStagingPrefix = QStringLiteral(".update-staging-");

// Works on the text alone, without following links: "/p/2.0.1/update" gives "/p/2.0.1".
QString parentOf(const QString &folder)
{
    return QDir::cleanPath(folder + QStringLiteral("/.."));
}

} // namespace

QString ProductTree::updaterDir()
{
    if (!g_updaterDir.isEmpty())
        return g_updaterDir;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void ProductTree::setUpdaterDir(const QString &folder)
{
    // Made absolute at once, so a later change of the working directory does not move it.
    g_updaterDir = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

ProductTree::ProductTree(const QString &updaterFolder)
    : m_updaterDir(QDir::cleanPath(updaterFolder))
{
}

// With the updater in "/p/2.0.1/update", versionDir() is "/p/2.0.1" and productDir() is "/p".
QString ProductTree::versionDir() const { return parentOf(m_updaterDir); }
QString ProductTree::productDir() const { return parentOf(versionDir()); }
QString ProductTree::launcherConfig() const { return productDir() + QStringLiteral("/config.ini"); }
QString ProductTree::launcherProgram() const { return productDir() + QStringLiteral("/Launcher"); }

QString ProductTree::productConfiguration() const
{
    return versionDir() + QStringLiteral("/config/configure.json");
}

QString ProductTree::versionFolder(const QString &version) const
{
    return productDir() + QLatin1Char('/') + version;
}

QString ProductTree::stagingFolder(const QString &version) const
{
    return productDir() + QLatin1Char('/') + kStagingPrefix + version;
}

LauncherConfig ProductTree::launcherEntry() const
{
    return LauncherConfigFile::read(launcherConfig());
}

bool ProductTree::launcherNamesThisTree(QString *error) const
{
    const LauncherConfig entry = launcherEntry();
    if (entry.version.isEmpty() || entry.version == LauncherConfigFile::missingValue()
        || entry.name.isEmpty() || entry.name == LauncherConfigFile::missingValue()) {
        *error = QStringLiteral("no [version] in %1").arg(launcherConfig());
        return false;
    }
    // Canonical paths let config.ini reach the product folder through a link. The result is empty
    // when the named folder does not exist, which counts as a mismatch.
    const QString named = QFileInfo(entry.path).canonicalFilePath();
    if (named.isEmpty() || named != QFileInfo(productDir()).canonicalFilePath()) {
        *error = QStringLiteral("%1 names another folder: %2").arg(launcherConfig(), entry.path);
        return false;
    }
    return true;
}

// Replaces or adds a single line and keeps the other bytes, comments and order included. Until the
// commit the old config.ini stays in place, so a false result leaves it in force. written, if
// given, is called between writing and committing.
bool ProductTree::setLauncherVersion(const QString &version, QString *error,
                                     const std::function<void()> &written) const
{
    QFile in(launcherConfig());
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(launcherConfig());
        return false;
    }
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();

    bool inSection = false;
    int sectionLine = -1;
    int versionLine = -1;
    // Stops at the first version key in a [version] section; section and key match in either case.
    // sectionLine keeps the first such section, where the key is inserted if none is found.
    for (int i = 0; i < lines.size() && versionLine < 0; ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            inSection = line.mid(1, line.indexOf(']') - 1).trimmed().toLower() == "version";
            if (inSection && sectionLine < 0)
                sectionLine = i;
            continue;
        }
        const int equals = line.indexOf('=');
        if (inSection && equals > 0 && line.left(equals).trimmed().toLower() == "version")
            versionLine = i;
    }
    if (sectionLine < 0) {
        *error = QStringLiteral("no [version] in %1").arg(launcherConfig());
        return false;
    }
    // Splitting at "\n" leaves the "\r" of a Windows line end on each line, so the new line gets
    // one when the section's line has one.
    const bool crlf = lines.at(sectionLine).endsWith('\r');
    const QByteArray newLine = "version=" + version.toUtf8() + (crlf ? "\r" : "");
    if (versionLine >= 0)
        lines[versionLine] = newLine;
    else
        lines.insert(sectionLine + 1, newLine);

    QSaveFile out(launcherConfig());
    // Joining reverses the split exactly, including whether the file ended with a line break.
    const QByteArray text = lines.join('\n');
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(launcherConfig(), out.errorString());
        return false;
    }
    if (written)
        written();
    // The commit syncs the new file before its rename; the folder then keeps the rename.
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(launcherConfig(), out.errorString());
        return false;
    }
    DirUtil::syncFolder(productDir());
    return true;
}

QStringList ProductTree::versionFolders() const
{
    QStringList versions;
    // Linked folders are left out, so removeOldVersions() does not take one for a version to
    // delete.
    const QStringList names = QDir(productDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (isDottedVersion(name))
            versions << name;
    }
    return versions;
}

// Keeps the current version, the newest one older than it, and whatever is newer. With 1.0, 2.0,
// 2.1 and 3.0 present and 3.0 current, previous is 2.1, so 1.0 and 2.0 go. Without a valid current
// version nothing is deleted, leftovers included.
void ProductTree::removeOldVersions() const
{
    const QString current = launcherEntry().version;
    if (!isDottedVersion(current))
        return;
    const QStringList versions = versionFolders();
    QString previous;
    for (const QString &version : versions) {
        if (compareVersions(version, current) < 0 && (previous.isEmpty() || compareVersions(version, previous) > 0))
            previous = version;
    }
    // The updater may itself run from an old version's folder; that one is skipped, so its files
    // are not removed under it.
    const QString running = QFileInfo(versionDir()).canonicalFilePath();
    for (const QString &version : versions) {
        if (previous.isEmpty() || compareVersions(version, previous) >= 0)
            continue;
        const QString folder = versionFolder(version);
        if (QFileInfo(folder).canonicalFilePath() == running)
            continue;
        qCDebug(lcUpdate).noquote() << "删除旧版本:" << folder;
        DirUtil::removeDir(folder);
    }
    // Hidden is needed because the staging names begin with a dot. The pattern also finds the
    // "-replaced" folders of the installer.
    const QStringList leftovers =
        QDir(productDir()).entryList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : leftovers)
        DirUtil::removeDir(productDir() + QLatin1Char('/') + name);
    // Where the file system keeps no unnamed files, the new config.ini is written
    // under its name and six letters first; a process ended then leaves that copy.
    const QStringList copies = QDir(productDir()).entryList({QStringLiteral("config.ini.??????")},
                                                            QDir::Files | QDir::Hidden | QDir::System);
    // config.ini itself does not match: the pattern asks for another dot and exactly six
    // characters after it.
    for (const QString &name : copies)
        QFile::remove(productDir() + QLatin1Char('/') + name);
}

} // namespace updater
