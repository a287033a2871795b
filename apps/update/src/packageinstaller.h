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

#include <functional>

namespace updater {

// The steps of an archive install, in order, as the installing thread reaches
// them. A process that ends at any of them leaves the product at a version
// that is whole: the old one until config.ini names the new one.
enum class InstallStep {
    EntryUnpacked,    // one more entry is in the staging folder
    Unpacked,         // the staging folder is whole and on the disk
    MovingIntoPlace,  // an earlier folder of the version is aside; the staging folder goes next
    InPlace,          // the version's folder is whole under its name
    SwitchingVersion, // the new config.ini is written, not yet in place
    Switched,         // config.ini names the new version
};

const char *installStepName(InstallStep step);

struct InstallRequest
{
    QString packageFile;
    PackageKind kind = PackageKind::Unknown;
    QByteArray signature;
    QString publicKey;
    QString offeredVersion;
    QString installedVersion;
    QString updaterDir;
    // Hears each step on the installing thread (the updater logs them).
    std::function<void(InstallStep)> onStep;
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
