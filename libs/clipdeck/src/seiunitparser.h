#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

// Reads the message texts out of H.264 SEI units: payload type 243 (written by
// the classroom engine as its message carrier) and user data unregistered
// (type 5, the text after the 16-byte UUID). Malformed units yield what was
// readable before the fault; nothing is read past the given bytes.
class SeiUnitParser
{
public:
    static constexpr int MessagePayloadType = 243;
    static constexpr int UserDataUnregisteredPayloadType = 5;
    static constexpr int SeiNalType = 6;

    // How the NAL units of one access unit are delimited.
    enum class Framing {
        AnnexB,         // 00 00 01 / 00 00 00 01 start codes (MPEG-TS, raw streams)
        LengthPrefixed, // big-endian size before each unit (MP4, FLV: avcC)
    };

    // Texts of every message in one access unit, in stream order.
    // lengthSize is the size-field width for LengthPrefixed (1, 2 or 4 bytes).
    static QList<QByteArray> textsInAccessUnit(const uint8_t *data, size_t size, Framing framing,
                                               int lengthSize = 4);

    // Texts of one SEI NAL unit (starting with its header byte, emulation
    // prevention still in place).
    static QList<QByteArray> textsInSeiNal(const uint8_t *nal, size_t size);

    // Removes H.264 emulation-prevention bytes: 00 00 03 becomes 00 00.
    static QByteArray unescape(const uint8_t *data, size_t size);
};
