/*
 * Fits texts to fixed buffer sizes by counting bytes, with one byte kept for the terminator;
 * textFromBuffer falls back on cutToBuffer when it finds no terminator.
 */
#include "textbuffer.h"

#include <cstring>

std::string cutToBuffer(const std::string &text, size_t bufferSize)
{
    if (bufferSize == 0)
        return std::string();
    if (text.size() < bufferSize)
        return text;
    size_t length = bufferSize - 1;
    // Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split it.
    // For three-byte characters and a buffer of 512, length goes from 511 to 510, the start of the
    // 171st character.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length);
}

std::string textFromBuffer(const char *buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return std::string();
    const void *end = std::memchr(buffer, '\0', bufferSize);
    if (end)
        return std::string(buffer, size_t(static_cast<const char *>(end) - buffer));
    // No terminator: as much as a terminated buffer would have held.
    return cutToBuffer(std::string(buffer, bufferSize), bufferSize);
}
