#pragma once

#include "seiunitparser.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

// Where SeiStreamReader gets a media's video packets from: a demuxer over the
// media, read on the reader's thread.
class SeiSource
{
public:
    struct Packet {
        const uint8_t *data = nullptr; // valid until the next read
        size_t size = 0;
        qint64 timeMs = -1;            // presentation time from the media's start; -1 unknown
        bool h264 = false;             // only H.264 carries the messages
        SeiUnitParser::Framing framing = SeiUnitParser::Framing::AnnexB;
        int lengthSize = 4;
    };

    enum class Read {
        Packet, // packet holds the next one
        Again,  // nothing yet (a live stream): ask again a little later
        End,    // the media ended, or cannot be read further
    };

    virtual ~SeiSource() = default;
    virtual Read read(Packet &packet) = 0;
    // The next read starts at or before timeMs.
    virtual void seek(qint64 timeMs) = 0;
};
