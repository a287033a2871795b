/*
 * Copies a test's log files out of its folder before that folder goes. keep() gets its destination
 * from testFolder(), does nothing when that is empty, then walks the tree and lets isLogFile()
 * choose by relative path.
 */
#include "keptlogs.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

QAtomicInt g_keeps;

bool isLogFile(const QString &relative)
{
    if (relative.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        return true;
    // The file's own name is dropped, so just its folders count: log/a.txt is picked, a/log is
    // not.
    QStringList folders = relative.split(QLatin1Char('/'));
    folders.removeLast();
    return folders.contains(QLatin1String("log"), Qt::CaseInsensitive);
}

} // namespace

QString KeptLogs::testFolder()
{
    const QString root = qEnvironmentVariable("TAMSO_KEPT_LOGS");
    if (root.isEmpty())
        return QString();
    QString name = qEnvironmentVariable("TAMSO_TEST_NAME");
    if (name.isEmpty())
        name = QStringLiteral("unnamed");
    const QString folder = root + QLatin1Char('/') + name;
    return QDir().mkpath(folder) ? folder : QString();
}

void KeptLogs::keep(const QString &folder, Select select)
{
    const QString kept = testFolder();
    if (kept.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir source(folder);
    const QString keptRoot = QFileInfo(kept).absolutePath();
    QString target;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        // Files already below the kept root are passed over, so keeping a folder that encloses the
        // root does not copy the copies.
        if ((select == Select::LogFiles && !isLogFile(relative)) || it.fileInfo().size() > kMaxFileBytes
            || path.startsWith(keptRoot + QLatin1Char('/')))
            continue;
        // Named at the first file picked, so a call that picks nothing uses up no number. The
        // first such call in process 11 fills 11-1.
        if (target.isEmpty()) {
            // Several folders of one process, and several processes of one test, side by side.
            target = kept + QStringLiteral("/%1-%2").arg(QCoreApplication::applicationPid()).arg(g_keeps.fetchAndAddRelaxed(1) + 1);
        }
        const QString copy = target + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(path, copy);
    }
}
