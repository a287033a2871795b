#pragma once

// Packages for the updater's tests: a new product version in each archive
// format, with a program that records its start (the probe) as Tamsodesk.

#include "packagebuilder.h"
#include "updatetestfiles.h"

namespace UpdateTestPackages {

using UpdateTestFiles::fileBytes;

// Bytes that do not compress, so a package has a size worth a progress bar.
inline QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// The new version's folder: its program, its configuration and a library.
inline QList<PackageEntry> newVersion(const QString &version, const QString &program, int libraryBytes = 300000)
{
    return {PackageEntry::file("Tamsodesk", fileBytes(program), 0755),
            PackageEntry::folder("config/"),
            PackageEntry::file("config/config.ini", "[AppInfo]\nversion=" + version.toUtf8() + "\n"),
            PackageEntry::file("libcore.so", noise(libraryBytes, 7), 0755),
            PackageEntry::link("libcore.so.1", "libcore.so")};
}

} // namespace UpdateTestPackages
