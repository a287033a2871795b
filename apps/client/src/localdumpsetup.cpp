#include "localdumpsetup.h"

#include "localdumps.h"
#include "path.h"
#include "systemregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// True when both views already hold the three values. Every start asks for the same
// values, and each write rewrites the settings file with two disk flushes: on a busy
// disk that is time the first page waits for.
bool valuesInPlace(const QString &executableName, const QString &dumpFolder)
{
    const QString key = LocalDumps::keyPath(executableName);
    const QVariant expected[] = {LocalDumps::kDumpCount, QDir::toNativeSeparators(dumpFolder), LocalDumps::kDumpTypeMini};
    const QString names[] = {QStringLiteral("DumpCount"), QStringLiteral("DumpFolder"), QStringLiteral("DumpType")};
    for (SystemRegistry::View view : {SystemRegistry::View::Registry64, SystemRegistry::View::Native}) {
        for (int i = 0; i < 3; ++i) {
            const QVariant stored = SystemRegistry::value(SystemRegistry::Hive::LocalMachine, view, key, names[i]);
            if (stored.toString() != expected[i].toString())
                return false;
        }
    }
    return true;
}

} // namespace

void setupLocalDumps()
{
    const QString folder = PATH::Instance().dataDir() + QStringLiteral("/CrashDumps");
    QDir().mkpath(folder);
    const QString executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!valuesInPlace(executableName, folder))
        LocalDumps::write(executableName, folder);
}
