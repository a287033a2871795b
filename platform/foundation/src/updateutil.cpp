#include "updateutil.h"

#include "path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kProgramName = QStringLiteral("update");

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

QString UpdateUtil::updaterProgram()
{
    return PATH::Instance().appDir() + QLatin1Char('/') + kProgramName;
}

QString UpdateUtil::stagedUpdaterProgram()
{
    return PATH::Instance().tempDir() + QLatin1Char('/') + kProgramName;
}

bool UpdateUtil::prepareUpdate(QString *error)
{
    const QString source = updaterProgram();
    if (!QFileInfo(source).isExecutable())
        return fail(error, QStringLiteral("no updater at %1").arg(source));
    QDir temp(PATH::Instance().tempDir());
    if (!temp.exists() && !QDir().mkpath(temp.absolutePath()))
        return fail(error, QStringLiteral("cannot create %1").arg(temp.absolutePath()));
    // What an earlier update left (its copy, its package) goes first.
    for (const QFileInfo &file : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::remove(file.absoluteFilePath());
    if (!QFile::copy(source, stagedUpdaterProgram()))
        return fail(error, QStringLiteral("cannot copy the updater to %1").arg(temp.absolutePath()));
    return true;
}
