#pragma once
// Texts read into fixed buffers: cut to fit with their terminator, never in the
// middle of a UTF-8 character.

#include <cstddef>
#include <string>

// A text argument that may be null, as a text.
inline const char *orEmpty(const char *text)
{
    return text ? text : "";
}

// The longest prefix of text that fits a buffer of bufferSize bytes with its terminator.
std::string cutToBuffer(const std::string &text, size_t bufferSize);

// The text in a buffer that a reader filled: up to the first terminator, and never
// past the buffer's last byte even when the reader left no terminator.
std::string textFromBuffer(const char *buffer, size_t bufferSize);
