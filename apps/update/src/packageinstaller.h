#pragma once

// Installs a downloaded package, off the GUI thread. Nothing happens to the
// product before the offered version is known to be newer than the installed
// one and the package's signature is proven for that version. An archive
// becomes the offered version's folder beside the current one (staged,
// checked, its programs made executable, moved into place) and then
// config.ini names it; any failure, a product program that cannot run
// included, leaves the product as it was. An installer package is only
// verified and made executable here: the caller starts it.

#include "packagename.h"

#include <QByteArray>
#include <QString>

namespace updater {

struct InstallRequest
{
    QString packageFile;
    PackageKind kind = PackageKind::Unknown;
    QByteArray signature;
    QString publicKey;
    QString offeredVersion;
    QString installedVersion;
    QString updaterDir;
};

struct InstallResult
{
    bool ok = false; // a failure until proven otherwise
    QString error;
};

class PackageInstaller
{
public:
    static InstallResult install(const InstallRequest &request);

private:
    // Gives every program of an unpacked folder (a file that starts as an
    // executable or a script does) the execute bits its read bits allow:
    // archives made on some systems carry no modes, so their programs come
    // out without any.
    static void makeProgramsExecutable(const QString &folder);
    static bool installArchive(const InstallRequest &request, QString *error);
};

} // namespace updater
