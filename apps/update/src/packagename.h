#pragma once

// The package file's name, taken from its address. It becomes a file in the
// updater's folder, so only plain names of a known kind pass.

#include <QString>

namespace updater {

enum class PackageKind {
    Unknown,
    Archive,   // ".rar", ".zip", ".7z": unpacked into a new version folder
    Installer, // ".run": an installer program of its own, started once verified
};

class PackageName
{
public:
    // The last part of the address's path, without query or fragment; empty
    // when the path ends with "/".
    static QString fromAddress(const QString &address);
    // The text after the last ".".
    static QString extension(const QString &name);
    static PackageKind kind(const QString &name);
    // Only [A-Za-z0-9._-], not "." or "..", and a known kind.
    static bool isAcceptable(const QString &name);
};

} // namespace updater
