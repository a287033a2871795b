#pragma once

// An archive update package (zip, 7z, RAR) read through libarchive. Every
// entry is checked before anything is written; one bad entry refuses the
// whole package. Extraction goes into a folder of its own with libarchive's
// secure flags.

#include <QString>

#include <functional>

namespace updater {

class ArchivePackage
{
public:
    explicit ArchivePackage(const QString &file);

    // Reads every entry header: names, link targets and entry types.
    bool checkEntries(QString *error) const;
    // Writes every entry below folder, which must exist and be empty;
    // entryWritten hears the name of each entry once it is on disk.
    bool extractTo(const QString &folder, QString *error,
                   const std::function<void(const QString &)> &entryWritten = {}) const;

    // No empty name, no leading "/" or "\", no drive letter, no ".." part.
    static bool isSafeName(const QString &name);
    // A symbolic link of entry name whose target stays inside the package's folder.
    static bool isSafeLinkTarget(const QString &name, const QString &target);

private:
    QString m_file;
};

} // namespace updater
