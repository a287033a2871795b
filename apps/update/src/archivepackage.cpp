#include "archivepackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace updater {

namespace {

struct ReaderFree
{
    void operator()(struct archive *reader) const { archive_read_free(reader); }
};
struct WriterFree
{
    void operator()(struct archive *writer) const { archive_write_free(writer); }
};
using Reader = std::unique_ptr<struct archive, ReaderFree>;
using Writer = std::unique_ptr<struct archive, WriterFree>;

const int kBlockBytes = 64 * 1024;

QString libraryError(const QString &what, struct archive *archive)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromUtf8(archive_error_string(archive)));
}

Reader openReader(const QString &file, QString *error)
{
    Reader reader(archive_read_new());
    if (!reader) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(file).constData(), kBlockBytes) != ARCHIVE_OK) {
        *error = libraryError(QStringLiteral("not a readable archive"), reader.get());
        return nullptr;
    }
    return reader;
}

QString text(const char *utf8, const char *native)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    return native ? QFile::decodeName(native) : QString();
}

QString entryName(struct archive_entry *entry)
{
    return text(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
}

// Absolute on any system the package may come from.
bool isRooted(const QString &path)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
           || driveLetter.match(path).hasMatch();
}

QStringList partsOf(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.split(separators, Qt::SkipEmptyParts);
}

QString checkEntry(struct archive_entry *entry)
{
    const QString name = entryName(entry);
    if (!ArchivePackage::isSafeName(name))
        return QStringLiteral("unsafe entry name \"%1\"").arg(name);
    const char *hardlink = archive_entry_hardlink(entry);
    if (hardlink || archive_entry_hardlink_utf8(entry)) {
        const QString target = text(archive_entry_hardlink_utf8(entry), hardlink);
        if (!ArchivePackage::isSafeName(target))
            return QStringLiteral("entry \"%1\" links to \"%2\" outside the package").arg(name, target);
        return QString();
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return QString();
    case AE_IFLNK: {
        const QString target = text(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
        if (!ArchivePackage::isSafeLinkTarget(name, target))
            return QStringLiteral("entry \"%1\" links to \"%2\" outside the package").arg(name, target);
        return QString();
    }
    default:
        return QStringLiteral("entry \"%1\" is neither a file, a folder nor a link").arg(name);
    }
}

using EntryHandler = std::function<bool(struct archive *reader, struct archive_entry *entry, QString *error)>;

// Reads the entry headers in turn and refuses the package at the first
// damaged or unsafe one; every entry that passes goes to handle, which reads
// or skips its data.
bool walkEntries(const QString &file, const EntryHandler &handle, int *entries, QString *error)
{
    const Reader reader = openReader(file, error);
    if (!reader)
        return false;
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result < ARCHIVE_WARN) {
            *error = libraryError(QStringLiteral("damaged archive"), reader.get());
            return false;
        }
        *error = checkEntry(entry);
        if (!error->isEmpty() || !handle(reader.get(), entry, error))
            return false;
        ++*entries;
    }
}

} // namespace

ArchivePackage::ArchivePackage(const QString &file)
    : m_file(file)
{
}

bool ArchivePackage::isSafeName(const QString &name)
{
    if (name.isEmpty() || isRooted(name))
        return false;
    return !partsOf(name).contains(QStringLiteral(".."));
}

bool ArchivePackage::isSafeLinkTarget(const QString &name, const QString &target)
{
    if (target.isEmpty() || isRooted(target))
        return false;
    // Walk from the link's own folder; climbing above the top leaves the package.
    QStringList folder = partsOf(name);
    if (!folder.isEmpty())
        folder.removeLast();
    int depth = 0;
    for (const QString &part : folder) {
        if (part != QLatin1String("."))
            ++depth;
    }
    for (const QString &part : partsOf(target)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

bool ArchivePackage::checkEntries(QString *error) const
{
    int entries = 0;
    const bool readable = walkEntries(
        m_file,
        [](struct archive *reader, struct archive_entry *, QString *why) {
            if (archive_read_data_skip(reader) == ARCHIVE_OK)
                return true;
            *why = libraryError(QStringLiteral("damaged archive"), reader);
            return false;
        },
        &entries, error);
    if (readable && entries == 0) {
        *error = QStringLiteral("the archive holds nothing");
        return false;
    }
    return readable;
}

bool ArchivePackage::extractTo(const QString &folder, QString *error) const
{
    // libarchive refuses to write through a link, including one on the way to
    // the folder itself, so the folder goes in without any.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        *error = QStringLiteral("no folder %1").arg(folder);
        return false;
    }
    Writer writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    // Each entry is checked again on the way: this reading is what gets written.
    auto write = [&root, &writer](struct archive *reader, struct archive_entry *entry, QString *why) {
        const QString name = entryName(entry);
        archive_entry_set_pathname_utf8(entry, (root + QLatin1Char('/') + name).toUtf8().constData());
        if (archive_entry_hardlink(entry) || archive_entry_hardlink_utf8(entry)) {
            const QString target = text(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry));
            archive_entry_set_hardlink_utf8(entry, (root + QLatin1Char('/') + target).toUtf8().constData());
        }
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *why = libraryError(QStringLiteral("cannot write \"%1\"").arg(name), writer.get());
            return false;
        }
        // Streamed zip entries announce no size: copy until the entry ends.
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int result = ARCHIVE_OK;
        while ((result = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) < ARCHIVE_OK) {
                *why = libraryError(QStringLiteral("cannot write \"%1\"").arg(name), writer.get());
                return false;
            }
        }
        if (result != ARCHIVE_EOF) {
            *why = libraryError(QStringLiteral("cannot read \"%1\"").arg(name), reader);
            return false;
        }
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *why = libraryError(QStringLiteral("cannot finish \"%1\"").arg(name), writer.get());
            return false;
        }
        return true;
    };
    int entries = 0;
    if (!walkEntries(m_file, write, &entries, error))
        return false;
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *error = libraryError(QStringLiteral("cannot finish the extraction"), writer.get());
        return false;
    }
    return true;
}

} // namespace updater
