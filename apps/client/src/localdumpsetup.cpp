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
    LocalDumps::write(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), folder);
}
