/*
 * Starts a program detached, or hands a document or folder to the desktop, and answers with a
 * result code that resultText puts into words. The checks go from the operation to the file, the
 * working folder and the kind of file, and the first that fails decides the code.
 */
#include "processlauncher.h"

#include "systemlogging.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

int ProcessLauncher::shellExecute(const QString &operation, const QString &file, const QStringList &arguments,
                                  const QString &directory, qint64 *pid)
{
    if (operation != QLatin1String("open") && operation != QLatin1String("runas"))
        return NoAssociation;
    const QFileInfo info(file);
    // With /opt/app present, a missing /opt/app/x is FileNotFound; without that folder it is
    // PathNotFound.
    if (file.isEmpty() || !info.exists())
        return info.absoluteDir().exists() ? FileNotFound : PathNotFound;
    const QString workingDirectory = directory.isEmpty() ? info.absolutePath() : directory;
    if (!QFileInfo(workingDirectory).isDir())
        return PathNotFound;

    // Folders usually carry the execute bit as well, so they are tested for by themselves. This
    // branch starts no process of its own and leaves pid untouched.
    if (info.isDir() || !info.isExecutable()) {
        // Documents and folders open with the desktop's handler; nothing to elevate.
        if (operation != QLatin1String("open") || !arguments.isEmpty())
            return BadFormat;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? int(Started) : int(NoAssociation);
    }
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    if (operation == QLatin1String("runas")) {
        qCInfo(lcSystem) << "starting" << info.fileName() << "with the rights it asks for itself";
        // Starts from a full copy, because the environment set on a process replaces the inherited
        // one. The child learns of the request only through this variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kElevatedVariable), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    }
    // The program outlives the QProcess object. After a failed start, a readable file is taken to
    // be no valid program.
    if (!process.startDetached(pid))
        return info.isReadable() ? BadFormat : AccessDenied;
    return Started;
}

QString ProcessLauncher::resultText(int result)
{
    switch (result) {
    case FileNotFound: return QStringLiteral("file not found");
    case PathNotFound: return QStringLiteral("path not found");
    case AccessDenied: return QStringLiteral("access denied");
    case BadFormat: return QStringLiteral("not a program");
    case NoAssociation: return QStringLiteral("nothing to open it with");
    default: return succeeded(result) ? QStringLiteral("started") : QStringLiteral("failed (%1)").arg(result);
    }
}
