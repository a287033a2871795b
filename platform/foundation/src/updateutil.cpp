#include "updateutil.h"

#include "path.h"
#include "userdatautil.h"

#include <QCoreApplication>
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

// After a failed preparation nothing in "temp" may pass for an updater: the
// copy goes, or, where the folder lets nothing be removed, it is no program.
void disarmStagedUpdater()
{
    const QString staged = UpdateUtil::stagedUpdaterProgram();
    const QFileInfo info(staged);
    if (!info.exists() && !info.isSymLink())
        return;
    if (!QFile::remove(staged))
        QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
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
    // The version the update starts from, whatever the update does afterwards.
    UserDataUtil::getInstance()->setValue(QStringLiteral("version"), QCoreApplication::applicationVersion());

    QDir temp(PATH::Instance().tempDir());
    if (!temp.exists() && !QDir().mkpath(temp.absolutePath()))
        return fail(error, QStringLiteral("cannot create %1").arg(temp.absolutePath()));
    // What an earlier update left (its copy, its package) goes first; folders stay.
    QStringList kept;
    for (const QFileInfo &file : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFile::remove(file.absoluteFilePath()))
            kept << file.fileName();
    }
    if (!kept.isEmpty()) {
        disarmStagedUpdater();
        return fail(error, QStringLiteral("cannot empty %1 (%2 stays)").arg(temp.absolutePath(), kept.join(QStringLiteral(", "))));
    }

    const QString source = updaterProgram();
    if (!QFileInfo(source).isExecutable())
        return fail(error, QStringLiteral("no updater at %1").arg(source));
    if (!QFile::copy(source, stagedUpdaterProgram()) || !QFileInfo(stagedUpdaterProgram()).isExecutable()) {
        disarmStagedUpdater();
        return fail(error, QStringLiteral("cannot copy the updater to %1").arg(temp.absolutePath()));
    }
    return true;
}
