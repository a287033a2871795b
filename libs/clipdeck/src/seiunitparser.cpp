#include "seiunitparser.h"

#include <cstring>

namespace {

// Encoder banner that x264 puts into every stream it makes; not a message.
const uint8_t kX264InfoUuid[16] = {0xdc, 0x45, 0xe9, 0xbd, 0xe6, 0xd9, 0x48, 0xb7,
                                   0x96, 0x2c, 0xd8, 0x20, 0xd9, 0x23, 0xee, 0xef};
constexpr int kUuidSize = 16;

// Reads one 255-step value (payload type or size); false when it runs off the end.
bool readStepValue(const QByteArray &rbsp, int &pos, int &value)
{
    value = 0;
    while (pos < rbsp.size()) {
        const auto byte = static_cast<uint8_t>(rbsp.at(pos++));
        value += byte;
        if (byte != 0xFF)
            return true;
    }
    return false;
}

QByteArray trimmedText(QByteArray text)
{
    // Writers that treat the payload as a C string leave their terminator in it.
    while (!text.isEmpty() && text.endsWith('\0'))
        text.chop(1);
    return text;
}

void appendNalTexts(const uint8_t *nal, size_t size, QList<QByteArray> &texts)
{
    if (size > 1 && (nal[0] & 0x1F) == SeiUnitParser::SeiNalType)
        texts += SeiUnitParser::textsInSeiNal(nal, size);
}

} // namespace

QByteArray SeiUnitParser::unescape(const uint8_t *data, size_t size)
{
    QByteArray out;
    out.reserve(static_cast<int>(size));
    int zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        if (zeros >= 2 && byte == 0x03) {
            zeros = 0;
            continue;
        }
        out.append(static_cast<char>(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

QList<QByteArray> SeiUnitParser::textsInSeiNal(const uint8_t *nal, size_t size)
{
    QList<QByteArray> texts;
    if (!nal || size < 2 || (nal[0] & 0x1F) != SeiNalType)
        return texts;

    const QByteArray rbsp = unescape(nal + 1, size - 1);
    int pos = 0;
    // Stop at the RBSP trailing bits (a last 0x80 byte) or anything shorter than a header.
    while (rbsp.size() - pos >= 2) {
        int type = 0;
        int length = 0;
        if (!readStepValue(rbsp, pos, type) || !readStepValue(rbsp, pos, length))
            break;
        if (length > rbsp.size() - pos)
            break; // announced longer than the unit: corrupt
        const char *payload = rbsp.constData() + pos;
        if (type == MessagePayloadType) {
            const QByteArray text = trimmedText(QByteArray(payload, length));
            if (!text.isEmpty())
                texts.append(text);
        } else if (type == UserDataUnregisteredPayloadType && length > kUuidSize) {
            const bool encoderBanner = memcmp(payload, kX264InfoUuid, kUuidSize) == 0;
            const QByteArray text = trimmedText(QByteArray(payload + kUuidSize, length - kUuidSize));
            if (!encoderBanner && !text.isEmpty())
                texts.append(text);
        }
        pos += length;
    }
    return texts;
}

QList<QByteArray> SeiUnitParser::textsInAccessUnit(const uint8_t *data, size_t size, Framing framing,
                                                   int lengthSize)
{
    QList<QByteArray> texts;
    if (!data || size == 0)
        return texts;

    if (framing == Framing::LengthPrefixed) {
        if (lengthSize < 1 || lengthSize > 4)
            return texts;
        size_t pos = 0;
        while (size - pos >= static_cast<size_t>(lengthSize)) {
            size_t nalSize = 0;
            for (int i = 0; i < lengthSize; ++i)
                nalSize = (nalSize << 8) | data[pos + i];
            pos += lengthSize;
            if (nalSize > size - pos)
                break;
            appendNalTexts(data + pos, nalSize, texts);
            pos += nalSize;
        }
        return texts;
    }

    // Annex B: a unit runs from behind its start code to the next start code.
    auto findStart = [&](size_t from) -> size_t {
        for (size_t i = from; i + 2 < size; ++i) {
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
                return i;
        }
        return size;
    };
    size_t start = findStart(0);
    while (start < size) {
        const size_t nalBegin = start + 3;
        size_t next = findStart(nalBegin);
        size_t nalEnd = next;
        // A four-byte start code leaves its leading zero (and any trailing zeros) behind.
        while (nalEnd > nalBegin && data[nalEnd - 1] == 0)
            --nalEnd;
        if (nalEnd > nalBegin)
            appendNalTexts(data + nalBegin, nalEnd - nalBegin, texts);
        start = next;
    }
    return texts;
}
