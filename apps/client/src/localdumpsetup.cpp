#include "localdumpsetup.h"

#include "localdumps.h"

#include <QCoreApplication>
#include <QFileInfo>

void setupLocalDumps()
{
    LocalDumps::write(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                      QCoreApplication::applicationDirPath());
}
