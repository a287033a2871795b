#include "localdumpsetup.h"

#include "localdumps.h"
#include "path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void setupLocalDumps()
{
    const QString folder = PATH::Instance().dataDir() + QStringLiteral("/CrashDumps");
    QDir().mkpath(folder);
    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Each write rewrites the settings file with two disk flushes, which the first
    // page waits for; a later start finds the values already there.
    if (!LocalDumps::inPlace(executableName, folder))
        LocalDumps::write(executableName, folder);
}
