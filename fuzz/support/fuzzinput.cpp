/*
 * Walks a cursor over the caller's bytes, which are borrowed and must outlive the reader; the
 * fields handed out are copies. Each read moves the cursor forward and never past the end, so the
 * order of calls decides which bytes a field gets.
 */
#include "fuzzinput.h"

#include <cstring>

FuzzInput::FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(data ? size : 0)
{
}

uint8_t FuzzInput::takeByte(uint8_t fallback)
{
    return atEnd() ? fallback : m_data[m_pos++];
}

uint16_t FuzzInput::takeUint16(uint16_t fallback)
{
    // A lone last byte is dropped rather than left for the next read; otherwise 0x12 0x34 gives
    // 0x1234.
    if (remaining() < 2) {
        m_pos = m_size;
        return fallback;
    }
    const uint16_t value = uint16_t(m_data[m_pos] << 8 | m_data[m_pos + 1]);
    m_pos += 2;
    return value;
}

int FuzzInput::takeChoice(int count)
{
    return count > 0 ? takeByte() % count : 0;
}

QByteArray FuzzInput::take(size_t count)
{
    const size_t length = count < remaining() ? count : remaining();
    const QByteArray field(reinterpret_cast<const char *>(m_data + m_pos), int(length));
    m_pos += length;
    return field;
}

QByteArray FuzzInput::takeUntil(char separator)
{
    const size_t left = remaining();
    const void *found = left ? std::memchr(m_data + m_pos, separator, left) : nullptr;
    const size_t length = found ? size_t(static_cast<const uint8_t *>(found) - (m_data + m_pos)) : left;
    const QByteArray field(reinterpret_cast<const char *>(m_data + m_pos), int(length));
    // Skips the separator too: from "ab,c" split at the comma, the field is "ab" and the cursor
    // moves 3.
    m_pos += length + (found ? 1 : 0);
    return field;
}

QByteArray FuzzInput::takeRest()
{
    const QByteArray rest(reinterpret_cast<const char *>(m_data + m_pos), int(remaining()));
    m_pos = m_size;
    return rest;
}
