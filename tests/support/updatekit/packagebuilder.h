#pragma once

// Builds update packages for tests: zip and 7z through libarchive's writers,
// RAR 4 (stored entries) written byte by byte, since no RAR writer exists
// here. Names and link targets go in exactly as given, so hostile packages
// can be made too.

#include <QByteArray>
#include <QList>
#include <QString>

struct PackageEntry
{
    enum Type { File, Folder, Link };

    Type type = File;
    QByteArray name;
    QByteArray data;   // a file's bytes, or a link's target
    int mode = 0644;

    static PackageEntry file(const QByteArray &name, const QByteArray &data, int mode = 0644)
    {
        return {File, name, data, mode};
    }
    static PackageEntry folder(const QByteArray &name) { return {Folder, name, QByteArray(), 0755}; }
    static PackageEntry link(const QByteArray &name, const QByteArray &target) { return {Link, name, target, 0777}; }
};

class PackageBuilder
{
public:
    enum Format { Zip, SevenZip, Rar };

    static QString extension(Format format);
    // An empty result when the writer refused an entry.
    static QByteArray build(Format format, const QList<PackageEntry> &entries);

private:
    static QByteArray buildWithLibarchive(Format format, const QList<PackageEntry> &entries);
    static QByteArray buildRar(const QList<PackageEntry> &entries);
};
