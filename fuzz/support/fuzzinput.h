#pragma once

// Reads one fuzz input as a sequence of small fields, so that a target can
// take a choice, a number and a few texts from the same bytes. Every read
// succeeds: past the end it yields the fallback or empty bytes.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size);

    bool atEnd() const { return m_pos >= m_size; }
    size_t remaining() const { return m_size - m_pos; }

    uint8_t takeByte(uint8_t fallback = 0);
    // Two bytes, big-endian.
    uint16_t takeUint16(uint16_t fallback = 0);
    // One of count choices (count > 0), from one byte.
    int takeChoice(int count);
    // The next count bytes, or as many as are left.
    QByteArray take(size_t count);
    // The bytes up to the next separator, which is consumed; the rest when
    // there is none.
    QByteArray takeUntil(char separator);
    QByteArray takeRest();

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
