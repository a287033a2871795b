#include "archivepackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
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

// A path inside the package as its parts, without "." parts, joined by "/".
QString packagePath(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

// The entries read so far, as the folder they unpack into will hold them.
// Judged one by one, each name and link target can look harmless while a
// chain does not: "a/up -> .." then "escape -> a/up/../..". So no entry may
// lie behind a link, and every link is followed through the links of the
// package the way the file system will follow them.
class EntryCheck
{
public:
    QString admit(struct archive_entry *entry)
    {
        const QString name = entryName(entry);
        if (!ArchivePackage::isSafeName(name))
            return QStringLiteral("unsafe entry name \"%1\"").arg(name);
        const QString path = packagePath(partsOf(name));
        if (path.isEmpty())
            return QStringLiteral("unsafe entry name \"%1\"").arg(name);
        if (const QString link = linkOnTheWay(path); !link.isEmpty())
            return QStringLiteral("entry \"%1\" lies behind the link \"%2\"").arg(name, link);
        if (m_links.contains(path))
            return QStringLiteral("entry \"%1\" replaces a link of the package").arg(name);

        const char *hardlink = archive_entry_hardlink(entry);
        if (hardlink || archive_entry_hardlink_utf8(entry)) {
            const QString target = text(archive_entry_hardlink_utf8(entry), hardlink);
            // A hard link to a symbolic one would be that link again, elsewhere.
            const QString targetPath = packagePath(partsOf(target));
            if (!ArchivePackage::isSafeName(target) || targetPath.isEmpty())
                return QStringLiteral("entry \"%1\" links to \"%2\" outside the package").arg(name, target);
            if (!linkOnTheWay(targetPath).isEmpty() || m_links.contains(targetPath))
                return QStringLiteral("entry \"%1\" links to \"%2\" through a link").arg(name, target);
        } else {
            switch (archive_entry_filetype(entry)) {
            case AE_IFREG:
            case AE_IFDIR:
                break;
            case AE_IFLNK: {
                const QString why =
                    admitLink(name, path, text(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry)));
                if (!why.isEmpty())
                    return why;
                break;
            }
            default:
                return QStringLiteral("entry \"%1\" is neither a file, a folder nor a link").arg(name);
            }
        }
        m_names.insert(path);
        QStringList folder = path.split(QLatin1Char('/'));
        for (folder.removeLast(); !folder.isEmpty(); folder.removeLast())
            m_folders.insert(folder.join(QLatin1Char('/')));
        return QString();
    }

private:
    // Enough for any real chain of links; a loop runs into it.
    static constexpr int kMaxLinkHops = 40;

    QString admitLink(const QString &name, const QString &path, const QString &target)
    {
        if (!ArchivePackage::isSafeLinkTarget(name, target))
            return QStringLiteral("entry \"%1\" links to \"%2\" outside the package").arg(name, target);
        // A link must not stand where a file or folder of the package already is.
        if (m_names.contains(path) || m_folders.contains(path))
            return QStringLiteral("link \"%1\" replaces an entry of the package").arg(name);
        m_links.insert(path, target);
        // This link can also change where an earlier one leads.
        for (auto link = m_links.cbegin(); link != m_links.cend(); ++link) {
            if (!staysInside(link.key(), link.value()))
                return QStringLiteral("link \"%1\" leads out of the package, or round in a loop, through "
                                      "the links beside it")
                    .arg(link.key());
        }
        return QString();
    }

    // The first link the path passes through on its way (not the path itself).
    QString linkOnTheWay(const QString &path) const
    {
        QStringList folder = path.split(QLatin1Char('/'));
        for (folder.removeLast(); !folder.isEmpty(); folder.removeLast()) {
            if (m_links.contains(folder.join(QLatin1Char('/'))))
                return folder.join(QLatin1Char('/'));
        }
        return QString();
    }

    // Follows the target from the link's folder, part by part; a part that is
    // a link of the package continues from that link's folder with its target.
    bool staysInside(const QString &linkPath, const QString &target) const
    {
        QStringList folder = linkPath.split(QLatin1Char('/'));
        folder.removeLast();
        QStringList pending = partsOf(target);
        int hops = 0;
        while (!pending.isEmpty()) {
            const QString part = pending.takeFirst();
            if (part == QLatin1String("."))
                continue;
            if (part == QLatin1String("..")) {
                if (folder.isEmpty())
                    return false;
                folder.removeLast();
                continue;
            }
            folder << part;
            const auto link = m_links.constFind(folder.join(QLatin1Char('/')));
            if (link == m_links.cend())
                continue;
            if (++hops > kMaxLinkHops || isRooted(link.value()))
                return false;
            folder.removeLast();
            pending = partsOf(link.value()) + pending;
        }
        return true;
    }

    QHash<QString, QString> m_links; // path in the package -> target as written
    QSet<QString> m_names;
    QSet<QString> m_folders;
};

using EntryHandler = std::function<bool(struct archive *reader, struct archive_entry *entry, QString *error)>;

// Reads the entry headers in turn and refuses the package at the first
// damaged or unsafe one; every entry that passes goes to handle, which reads
// or skips its data.
bool walkEntries(const QString &file, const EntryHandler &handle, int *entries, QString *error)
{
    const Reader reader = openReader(file, error);
    if (!reader)
        return false;
    EntryCheck check;
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int result = archive_read_next_header(reader.get(), &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result < ARCHIVE_WARN) {
            *error = libraryError(QStringLiteral("damaged archive"), reader.get());
            return false;
        }
        *error = check.admit(entry);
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

bool ArchivePackage::extractTo(const QString &folder, QString *error,
                               const std::function<void(const QString &)> &entryWritten) const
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
    auto write = [&root, &writer, &entryWritten](struct archive *reader, struct archive_entry *entry, QString *why) {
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
        if (entryWritten)
            entryWritten(name);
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
