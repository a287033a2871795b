#pragma once
// The common handling of a request text by the engines' operations: the text
// (null counts as "{}"), a strict parse and the key reads inside one guarded block,
// and the text as it may be logged (secret values left out).

#include "jsontext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mediabridge {

// Reads keys of one parsed object. A key that is absent leaves the value as it was;
// a value of the wrong JSON type throws. Numbers: fractions are cut toward zero,
// true and false count as 1 and 0.
class KeyReader
{
public:
    explicit KeyReader(const Json &object);

    bool Has(const char *key) const;
    bool Read(const char *key, int &value) const;
    bool Read(const char *key, unsigned int &value) const;
    bool Read(const char *key, int64_t &value) const;
    bool Read(const char *key, bool &value) const;
    bool Read(const char *key, std::string &value) const;
    bool Read(const char *key, std::optional<std::string> &value) const;
    // A window handle given as an integer.
    bool ReadHandle(const char *key, intptr_t &value) const;
    // The value under `key`, whatever its type, or null.
    const Json *Value(const char *key) const;

    static int64_t ToInteger(const Json &value, const char *key);

private:
    const Json &m_object;
};

class JsonRequest
{
public:
    explicit JsonRequest(const char *text);

    const std::string &Text() const { return m_text; }

    // Parses the text and runs `reads` on its object (an empty one when the text is
    // not an object), all inside one guarded block. False when parsing or a read
    // failed; what was read before the failure stays read.
    template <typename Reads>
    bool Read(Reads &&reads)
    {
        try {
            const Json document = Json::parse(m_text);
            static const Json empty = Json::object();
            KeyReader keys(document.is_object() ? document : empty);
            reads(keys);
            return true;
        } catch (...) {
            m_ok = false;
            return false;
        }
    }
    bool Ok() const { return m_ok; }

    // The text as the log takes it: the log pipeline masks its secrets ("userSig",
    // "privateMapKey", tokens, registered values, ...) once, on the way into the queue.
    const std::string &LogText() const { return m_text; }

private:
    std::string m_text;
    bool m_ok = true;
};

} // namespace mediabridge
