/*
 * Turns a downloaded package into an installed version. install() refuses by version and signature
 * first, then either marks an installer executable or hands an archive to installArchive(). That
 * builds the new version in a staging folder, renames it into place and, as the last change that
 * counts, has ProductTree rewrite config.ini. Each failure on the way undoes what was done so far
 * and reports its text through the error string.
 */
#include "packageinstaller.h"

#include "archivepackage.h"
#include "dirutil.h"
#include "packageverifier.h"
#include "producttree.h"
#include "updatelogging.h"
#include "versioncompare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace updater {

// The names are string literals, so the caller may keep the pointer. The switch has no default,
// which lets the compiler warn about a step added without a name; the empty string answers a value
// outside the enum.
const char *installStepName(InstallStep step)
{
    switch (step) {
    case InstallStep::EntryUnpacked:
        return "entry-unpacked";
    case InstallStep::Unpacked:
        return "unpacked";
    case InstallStep::MovingIntoPlace:
        return "moving-into-place";
    case InstallStep::InPlace:
        return "in-place";
    case InstallStep::SwitchingVersion:
        return "switching-version";
    case InstallStep::Switched:
        return "switched";
    }
    return "";
}

// The package file is deleted on each refusal and after an archive install, whether that worked or
// not. It stays only when an installer was made executable, because the caller still has to start
// it.
InstallResult PackageInstaller::install(const InstallRequest &request)
{
    InstallResult result;
    // Whatever the dialog's mode: an older package, even a signed one, would
    // take the product back to that version's faults.
    if (!isNewerVersion(request.offeredVersion, request.installedVersion)) {
        result.error = QStringLiteral("offered version \"%1\" is not newer than the installed %2")
                           .arg(request.offeredVersion, request.installedVersion);
        QFile::remove(request.packageFile);
        return result;
    }
    if (!PackageVerifier::verifyPackage(request.packageFile, request.offeredVersion, request.signature,
                                        request.publicKey, &result.error)) {
        QFile::remove(request.packageFile);
        return result;
    }
    qCDebug(lcUpdate) << "package signature verified for version" << request.offeredVersion;
    switch (request.kind) {
    case PackageKind::Installer: {
        QFile installer(request.packageFile);
        // The bits are added to those the file has, so 0644 becomes 0744; group and others gain
        // nothing.
        result.ok = installer.setPermissions(installer.permissions() | QFile::ExeOwner | QFile::ReadOwner);
        if (!result.ok) {
            result.error = QStringLiteral("cannot make %1 executable").arg(request.packageFile);
            installer.remove();
        }
        break;
    }
    case PackageKind::Archive:
        result.ok = installArchive(request, &result.error);
        QFile::remove(request.packageFile);
        break;
    case PackageKind::Unknown:
        result.error = QStringLiteral("unknown package kind");
        QFile::remove(request.packageFile);
        break;
    }
    return result;
}

void PackageInstaller::makeProgramsExecutable(const QString &folder)
{
    // Without FollowSymlinks the iterator does not descend into linked folders, so no file outside
    // the package is changed through one.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QFileInfo info = files.fileInfo();
        // Links are left alone: their targets are files of the package, seen on their own.
        if (info.isSymLink() || info.isExecutable())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Four bytes are enough for the ELF magic. The literal below is split in two because "E"
        // is a hex digit and would otherwise be read as part of the \x7f escape.
        const QByteArray start = file.read(4);
        file.close();
        if (!start.startsWith("\x7f" "ELF") && !start.startsWith("#!"))
            continue;
        // Execute follows read for each class: 0644 becomes 0755, and 0640 becomes 0750. A failure
        // is only logged here; installArchive() checks the one program it depends on afterwards.
        QFileDevice::Permissions permissions = info.permissions();
        if (permissions & QFileDevice::ReadOwner)
            permissions |= QFileDevice::ExeOwner;
        if (permissions & QFileDevice::ReadGroup)
            permissions |= QFileDevice::ExeGroup;
        if (permissions & QFileDevice::ReadOther)
            permissions |= QFileDevice::ExeOther;
        if (!file.setPermissions(permissions))
            qCWarning(lcUpdate).noquote() << "cannot make" << path << "executable";
    }
}

// Up to the rename of an earlier target folder, a failure has only the staging folder to remove.
// After it, restore() must also bring the earlier folder back. error must point to a string, as it
// is written without a check.
bool PackageInstaller::installArchive(const InstallRequest &request, QString *error)
{
    const ProductTree tree(request.updaterDir);
    // Checked before anything is unpacked: if config.ini belonged to another folder, switching the
    // version there would not start what is installed here.
    if (!tree.launcherNamesThisTree(error))
        return false;
    const QString version = request.offeredVersion;
    // The version becomes a folder name below, and removeOldVersions() later finds version folders
    // by this same test.
    if (!isDottedVersion(version)) {
        *error = QStringLiteral("offered version \"%1\" is not a version number").arg(version);
        return false;
    }
    const QString target = tree.versionFolder(version);
    // Canonical paths see through links, so the running version is recognised under another
    // spelling too. A target that does not exist yet has an empty canonical path and passes.
    // Without this check the steps below would move the running folder aside.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(tree.versionDir()).canonicalFilePath()) {
        *error = QStringLiteral("version %1 is the one running").arg(version);
        return false;
    }

    const ArchivePackage package(request.packageFile);
    if (!package.checkEntries(error))
        return false;

    // Staging lies in the product folder, beside its target, so moving it into place is a rename
    // and not a copy. What an interrupted attempt left there is removed first, or its files would
    // mix with the new ones.
    const QString staging = tree.stagingFolder(version);
    DirUtil::removeDir(staging);
    if (!QDir().mkpath(staging)) {
        *error = QStringLiteral("cannot create %1").arg(staging);
        return false;
    }
    // onStep is optional, and calling an empty std::function throws, hence the test.
    const auto reach = [&request](InstallStep step) {
        if (request.onStep)
            request.onStep(step);
    };
    qCDebug(lcUpdate).noquote() << "开始解压" << request.packageFile << "->" << staging;
    if (!package.extractTo(staging, error, [&](const QString &) { reach(InstallStep::EntryUnpacked); })) {
        DirUtil::removeDir(staging);
        return false;
    }
    // Must come before the isExecutable() check below, which would otherwise refuse archives that
    // carry no modes.
    makeProgramsExecutable(staging);
    // The program's name comes from the current config.ini, since setLauncherVersion() changes
    // just the version: the new folder must offer a program of the same name.
    const QString program = tree.launcherEntry().name;
    const QFileInfo programFile(staging + QLatin1Char('/') + program);
    if (!programFile.isFile()) {
        *error = QStringLiteral("the package has no %1").arg(program);
        DirUtil::removeDir(staging);
        return false;
    }
    // The launcher would only fail to start it.
    if (!programFile.isExecutable()) {
        *error = QStringLiteral("%1 of the package is not a program that can run").arg(program);
        DirUtil::removeDir(staging);
        return false;
    }
    // config.ini will name this folder: its files reach the disk before that
    // name does, or a power cut could leave it naming empty files.
    if (!DirUtil::syncTree(staging)) {
        *error = QStringLiteral("cannot write %1 to the disk").arg(staging);
        DirUtil::removeDir(staging);
        return false;
    }
    reach(InstallStep::Unpacked);

    // A folder of that version from an earlier attempt steps aside until the
    // new one is in place.
    const QString replaced = staging + QStringLiteral("-replaced");
    // The name begins with the staging prefix, so removeOldVersions() also clears this folder if
    // the process ends before the removal at the end. A leftover must go now, as it would block
    // the rename.
    DirUtil::removeDir(replaced);
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QDir().rename(target, replaced)) {
        *error = QStringLiteral("cannot move %1 aside").arg(target);
        DirUtil::removeDir(staging);
        return false;
    }
    // Call this only once target is free, since the rename back needs the name: after a failed
    // move it is, and after a failed switch target is removed first.
    auto restore = [&] {
        if (hadTarget)
            QDir().rename(replaced, target);
    };
    reach(InstallStep::MovingIntoPlace);
    if (!QDir().rename(staging, target)) {
        *error = QStringLiteral("cannot move %1 to %2").arg(staging, target);
        DirUtil::removeDir(staging);
        restore();
        return false;
    }
    // The rename has to be on the disk before config.ini names the folder, or a power cut could
    // keep the new name in config.ini and lose the folder.
    DirUtil::syncFolder(tree.productDir());
    reach(InstallStep::InPlace);
    // On false config.ini still names the old version, so the new folder is in nobody's use and
    // can be deleted.
    if (!tree.setLauncherVersion(version, error, [&] { reach(InstallStep::SwitchingVersion); })) {
        DirUtil::removeDir(target);
        restore();
        return false;
    }
    reach(InstallStep::Switched);
    // The earlier folder is given up only now, when no later step can fail and need it back.
    DirUtil::removeDir(replaced);
    qCDebug(lcUpdate).noquote() << "installed version" << version << "in" << target;
    return true;
}

} // namespace updater
