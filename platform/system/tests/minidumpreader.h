/*
 * Checks the magic, then walks the bytes header by header and files each stream's body in a field
 * of MiniDumpContents. A cut or wrongly sized stream ends the walk with valid still false, while
 * the fields read before it stay filled. A file that cannot be opened gives the same result as one
 * without the magic.
 */
#pragma once
// Reads back a dump MiniDump wrote, for the tests of the dump and of those who
// write one (the crash filter of a host, the crash reporter's report).

#include "minidump.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>

struct MiniDumpContents
{
    bool valid = false; // the magic and whole streams
    MiniDump::Facts facts{};
    QByteArray registers;
    // Address of the first byte in stack, so the byte at address a is stack[a - stackStart].
    quint64 stackStart = 0;
    QByteArray stack;
    // The system's name, release and machine, then the program's path.
    QStringList system;
    QList<quint32> streams; // in file order

    static MiniDumpContents read(const QByteArray &bytes)
    {
        MiniDumpContents dump;
        const int magicSize = int(sizeof MiniDump::kMagic - 1);
        if (!bytes.startsWith(QByteArray(MiniDump::kMagic, magicSize)))
            return dump;
        int at = magicSize;
        while (at < bytes.size()) {
            MiniDump::StreamHeader header;
            if (bytes.size() - at < int(sizeof header))
                return dump;
            // Copied out, because a header may start at any offset and need not be aligned for its
            // type.
            std::memcpy(&header, bytes.constData() + at, sizeof header);
            at += int(sizeof header);
            // Compared as a 64-bit number before the cast to int below, so a huge size is refused
            // and cannot turn negative.
            if (header.size > quint64(bytes.size() - at))
                return dump;
            const QByteArray body = bytes.mid(at, int(header.size));
            at += int(header.size);
            dump.streams << header.type;
            switch (header.type) {
            case MiniDump::FactsStream:
                // The body is copied over the struct as it is, so its size must match exactly.
                if (body.size() != int(sizeof dump.facts))
                    return dump;
                std::memcpy(&dump.facts, body.constData(), sizeof dump.facts);
                break;
            case MiniDump::RegistersStream:
                dump.registers = body;
                break;
            case MiniDump::StackStream: {
                MiniDump::StackHead head;
                if (body.size() < int(sizeof head))
                    return dump;
                std::memcpy(&head, body.constData(), sizeof head);
                dump.stackStart = head.startAddress;
                dump.stack = body.mid(int(sizeof head));
                break;
            }
            case MiniDump::SystemStream:
                // Each of the four texts ends in a zero, so split yields a fifth, empty part,
                // which mid drops.
                for (const QByteArray &part : body.split('\0').mid(0, 4))
                    dump.system << QString::fromLocal8Bit(part);
                break;
            // An unknown type is skipped by its size but still listed in streams.
            default:
                break;
            }
        }
        // Only the facts are required: the writer leaves out registers and stack when it has none.
        dump.valid = dump.streams.contains(MiniDump::FactsStream);
        return dump;
    }

    static MiniDumpContents readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? read(file.readAll()) : MiniDumpContents();
    }
};
