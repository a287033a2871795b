/*
 * Stores a dump count, a dump folder and a dump type under one key per executable in the machine
 * hive, and reads them back. write and inPlace build the same list with dumpValues and go through
 * both registry views, so a check compares exactly what a write would store. The single getters
 * look in the native view alone.
 */
#include "localdumps.h"

#include "systemregistry.h"

#include <QDir>
#include <QVariant>

#include <vector>

namespace {
constexpr SystemRegistry::Hive kHive = SystemRegistry::Hive::LocalMachine;
constexpr SystemRegistry::View kViews[] = {SystemRegistry::View::Registry64, SystemRegistry::View::Native};

struct DumpValue
{
    QString name;
    QVariant value;
};

// The values of one executable's key, in the order they are written.
std::vector<DumpValue> dumpValues(const QString &dumpFolder)
{
    // The folder is converted here, so write and inPlace agree on its form whichever separators
    // the caller passed.
    return {{QStringLiteral("DumpCount"), LocalDumps::kDumpCount},
            {QStringLiteral("DumpFolder"), QDir::toNativeSeparators(dumpFolder)},
            {QStringLiteral("DumpType"), LocalDumps::kDumpTypeMini}};
}
} // namespace

QString LocalDumps::keyPath(const QString &executableName)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\") + executableName;
}

bool LocalDumps::write(const QString &executableName, const QString &dumpFolder)
{
    const QString key = keyPath(executableName);
    const std::vector<DumpValue> values = dumpValues(dumpFolder);
    bool ok = true;
    for (SystemRegistry::View view : kViews) {
        // A value that fails does not stop the rest: &= keeps the failure in the result while the
        // remaining values and views are still written.
        for (const DumpValue &value : values)
            ok &= SystemRegistry::setValue(kHive, view, key, value.name, value.value);
        ok &= SystemRegistry::flush(kHive);
    }
    return ok;
}

bool LocalDumps::inPlace(const QString &executableName, const QString &dumpFolder)
{
    const QString key = keyPath(executableName);
    const std::vector<DumpValue> values = dumpValues(dumpFolder);
    for (SystemRegistry::View view : kViews) {
        for (const DumpValue &value : values) {
            // Compared as text, because a number kept in an INI file comes back as a string.
            if (SystemRegistry::value(kHive, view, key, value.name).toString() != value.value.toString())
                return false;
        }
    }
    return true;
}

int LocalDumps::dumpCount(const QString &executableName)
{
    // 0 stands for a missing value as well as for text that is no number.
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
