/*
 * Replaces control bytes with '?', so a newline inside a text cannot start another log line; the
 * length stays the same.
 */
#include "senderguard.h"

std::string printableForLog(const std::string &text)
{
    std::string line(text);
    for (char &c : line) {
        // Where char is signed, a UTF-8 byte such as 0xE4 would be negative, count as below 0x20
        // and be replaced, which would spoil Chinese text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            c = '?';
    }
    return line;
}
