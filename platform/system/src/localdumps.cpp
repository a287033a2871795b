#include "localdumps.h"

#include "systemregistry.h"

#include <QDir>

namespace {
constexpr SystemRegistry::Hive kHive = SystemRegistry::Hive::LocalMachine;
}

QString LocalDumps::keyPath(const QString &executableName)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\") + executableName;
}

bool LocalDumps::write(const QString &executableName, const QString &dumpFolder)
{
    const QString key = keyPath(executableName);
    const QString folder = QDir::toNativeSeparators(dumpFolder);
    bool ok = true;
    for (SystemRegistry::View view : {SystemRegistry::View::Registry64, SystemRegistry::View::Native}) {
        ok &= SystemRegistry::setValue(kHive, view, key, QStringLiteral("DumpCount"), kDumpCount);
        ok &= SystemRegistry::setValue(kHive, view, key, QStringLiteral("DumpFolder"), folder);
        ok &= SystemRegistry::setValue(kHive, view, key, QStringLiteral("DumpType"), kDumpTypeMini);
        ok &= SystemRegistry::flush(kHive);
    }
    return ok;
}

int LocalDumps::dumpCount(const QString &executableName)
{
    return SystemRegistry::value(kHive, SystemRegistry::View::Native, keyPath(executableName),
                                 QStringLiteral("DumpCount"), 0).toInt();
}

QString LocalDumps::dumpFolder(const QString &executableName)
{
    return SystemRegistry::value(kHive, SystemRegistry::View::Native, keyPath(executableName),
                                 QStringLiteral("DumpFolder")).toString();
}

int LocalDumps::dumpType(const QString &executableName)
{
    return SystemRegistry::value(kHive, SystemRegistry::View::Native, keyPath(executableName),
                                 QStringLiteral("DumpType"), 0).toInt();
}
