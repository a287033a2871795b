/*
 * Builds small archives in memory from a list of entries and returns their bytes. Zip and 7z are
 * written by libarchive, which hands its output to a callback that appends to a byte array. RAR is
 * put together block by block from little-endian fields and checksums, with the data stored
 * uncompressed. Both ways use the same fixed time for their entries, so it does not depend on when
 * the package is built.
 */
#include "packagebuilder.h"

#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <array>

namespace {

// The table is made on the first call and then shared. Empty input gives 0, since the start value
// and the final XOR cancel out; buildRar() relies on this for folders.
quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

void put16(QByteArray &out, quint16 value)
{
    // The low byte comes first whatever the host's byte order: 13 becomes 0d 00.
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A RAR 4 block: CRC16 of everything after the CRC field, then the rest.
QByteArray rarBlock(const QByteArray &afterCrc)
{
    QByteArray block;
    // Only the low 16 bits of the CRC-32 are kept. File data is added after the block and has its
    // own checksum in the header.
    put16(block, quint16(crc32(afterCrc) & 0xffff));
    block.append(afterCrc);
    return block;
}

la_ssize_t writeCallback(struct archive *, void *buffer, const void *data, size_t size)
{
    // The pointer is the byte array given to archive_write_open(). Returning the full size tells
    // libarchive that everything was taken.
    static_cast<QByteArray *>(buffer)->append(static_cast<const char *>(data), int(size));
    return la_ssize_t(size);
}

} // namespace

QString PackageBuilder::extension(Format format)
{
    switch (format) {
    case Zip: return QStringLiteral("zip");
    case SevenZip: return QStringLiteral("7z");
    case Rar: return QStringLiteral("rar");
    }
    // Reached only by a value outside the enum.
    return QString();
}

QByteArray PackageBuilder::build(Format format, const QList<PackageEntry> &entries)
{
    // libarchive reads RAR but cannot write it. RAR has to be split off here, because
    // buildWithLibarchive() treats whatever is not Zip as 7z.
    return format == Rar ? buildRar(entries) : buildWithLibarchive(format, entries);
}

QByteArray PackageBuilder::buildWithLibarchive(Format format, const QList<PackageEntry> &entries)
{
    QByteArray out;
    struct archive *writer = archive_write_new();
    if (format == Zip)
        archive_write_set_format_zip(writer);
    else
        archive_write_set_format_7zip(writer);
    // A value of 1 keeps the last block from being padded, so the result ends where the archive
    // ends.
    archive_write_set_bytes_in_last_block(writer, 1);
    bool ok = archive_write_open(writer, &out, nullptr, writeCallback, nullptr) == ARCHIVE_OK;
    for (const PackageEntry &item : entries) {
        if (!ok)
            break;
        struct archive_entry *entry = archive_entry_new();
        archive_entry_copy_pathname(entry, item.name.constData());
        // This is 2023-11-14 22:13:20 UTC, the same moment buildRar() uses.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (item.type) {
        case PackageEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.data.size());
            break;
        case PackageEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case PackageEntry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            // A link's data is its target, which goes into the entry and not into the archive's
            // data.
            archive_entry_copy_symlink(entry, item.data.constData());
            break;
        }
        // Sets the permission bits only and keeps the file type chosen above.
        archive_entry_set_perm(entry, mode_t(item.mode));
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        if (ok && item.type == PackageEntry::File && !item.data.isEmpty())
            ok = archive_write_data(writer, item.data.constData(), size_t(item.data.size())) == item.data.size();
        archive_entry_free(entry);
    }
    // Closing writes out what is still pending, so the bytes are complete only now. It stands
    // first in the condition so that it also runs after an earlier failure.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok ? out : QByteArray();
}

QByteArray PackageBuilder::buildRar(const QList<PackageEntry> &entries)
{
    // The length is given because the signature ends in a zero byte, which a plain C string would
    // lose.
    QByteArray out("Rar!\x1a\x07\x00", 7);

    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);  // flags
    put16(main, 13); // header size
    put16(main, 0);  // reserved
    put32(main, 0);  // reserved
    out.append(rarBlock(main));

    // 2023-11-14 22:13:20 in DOS form.
    const quint32 dosTime = (quint32(2023 - 1980) << 25) | (11u << 21) | (14u << 16) | (22u << 11) | (13u << 5) | 10u;
    for (const PackageEntry &item : entries) {
        const QByteArray data = item.type == PackageEntry::Folder ? QByteArray() : item.data;
        quint16 flags = 0x8000; // a data size follows
        quint32 mode = 0100000u | quint32(item.mode);
        if (item.type == PackageEntry::Folder) {
            flags |= 0x00e0;
            mode = 0040000u | quint32(item.mode);
        } else if (item.type == PackageEntry::Link) {
            // The data of a link, its target, is stored like file contents. The type bits join the
            // permissions: a file with 0644 gets 0100644.
            mode = 0120000u | quint32(item.mode);
        }
        QByteArray header;
        header.append(char(0x74));
        put16(header, flags);
        // The fixed fields take 32 bytes, counting the 2 for the CRC that rarBlock() puts in
        // front. The name has to fit in what 16 bits leave, 65503 bytes.
        put16(header, quint16(32 + item.name.size()));
        // Both sizes are equal because the data is stored as it is.
        put32(header, quint32(data.size())); // packed
        put32(header, quint32(data.size())); // unpacked
        header.append(char(3));              // made on Unix
        put32(header, crc32(data));
        put32(header, dosTime);
        header.append(char(20)); // version needed: 2.0
        header.append(char(0x30)); // stored
        put16(header, quint16(item.name.size()));
        put32(header, mode);
        header.append(item.name);
        out.append(rarBlock(header));
        out.append(data);
    }

    QByteArray end;
    end.append(char(0x7b));
    put16(end, 0x4000);
    // Two bytes each for CRC, flags and size and one for the type make 7.
    put16(end, 7);
    out.append(rarBlock(end));
    return out;
}
