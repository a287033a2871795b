#include "jsonrequest.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace mediabridge {

namespace {

const char *const kSecretKeys[] = {"userSig", "privateMapKey", "token"};
const char kHidden[] = "\"***\"";

bool isSecretKey(const std::string &key)
{
    for (const char *secret : kSecretKeys) {
        if (key == secret)
            return true;
    }
    return false;
}

size_t skipSpace(const std::string &text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

// End of the JSON value starting at `at` (a string with its escapes, or a plain
// token); cut texts end at their end.
size_t valueEnd(const std::string &text, size_t at)
{
    if (at < text.size() && text[at] == '"') {
        for (size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '"')
                return i + 1;
        }
        return text.size();
    }
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
        else if ((c == ',' || c == '}' || c == ']') && depth == 0)
            return i;
        else if (c == '"') {
            // A string inside a nested value.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
        }
    }
    return text.size();
}

void hideInTree(Json &value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(it.key()))
                it.value() = "***";
            else
                hideInTree(it.value());
        }
    } else if (value.is_array()) {
        for (auto &element : value)
            hideInTree(element);
    }
}

bool holdsVisibleSecret(const Json &value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(it.key()) ? it.value() != "***" : holdsVisibleSecret(it.value()))
                return true;
        }
    } else if (value.is_array()) {
        for (const auto &element : value) {
            if (holdsVisibleSecret(element))
                return true;
        }
    }
    return false;
}

} // namespace

KeyReader::KeyReader(const Json &object)
    : m_object(object)
{
}

bool KeyReader::Has(const char *key) const
{
    return m_object.is_object() && m_object.find(key) != m_object.end();
}

const Json *KeyReader::Value(const char *key) const
{
    if (!m_object.is_object())
        return nullptr;
    auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

int64_t KeyReader::ToInteger(const Json &value, const char *key)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned())
        return static_cast<int64_t>(value.get<uint64_t>());
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (std::isfinite(number) && number >= -9.2e18 && number <= 9.2e18)
            return static_cast<int64_t>(number);
    }
    throw std::invalid_argument(std::string("not an integer: ") + key);
}

bool KeyReader::Read(const char *key, int64_t &value) const
{
    const Json *found = Value(key);
    if (!found)
        return false;
    value = ToInteger(*found, key);
    return true;
}

bool KeyReader::Read(const char *key, int &value) const
{
    int64_t number = 0;
    if (!Read(key, number))
        return false;
    // Wider numbers keep their low 32 bits, so 4294967295 reads as -1.
    value = static_cast<int>(static_cast<uint32_t>(number));
    return true;
}

bool KeyReader::Read(const char *key, unsigned int &value) const
{
    int64_t number = 0;
    if (!Read(key, number))
        return false;
    value = static_cast<unsigned int>(number);
    return true;
}

bool KeyReader::ReadHandle(const char *key, intptr_t &value) const
{
    int64_t number = 0;
    if (!Read(key, number))
        return false;
    value = static_cast<intptr_t>(number);
    return true;
}

bool KeyReader::Read(const char *key, bool &value) const
{
    const Json *found = Value(key);
    if (!found)
        return false;
    if (!found->is_boolean())
        throw std::invalid_argument(std::string("not a bool: ") + key);
    value = found->get<bool>();
    return true;
}

bool KeyReader::Read(const char *key, std::string &value) const
{
    const Json *found = Value(key);
    if (!found)
        return false;
    if (!found->is_string())
        throw std::invalid_argument(std::string("not a text: ") + key);
    value = found->get<std::string>();
    return true;
}

bool KeyReader::Read(const char *key, std::optional<std::string> &value) const
{
    std::string text;
    if (!Read(key, text))
        return false;
    value = std::move(text);
    return true;
}

JsonRequest::JsonRequest(const char *text)
    : m_text(text ? text : "{}")
{
}

std::string JsonRequest::RedactSecrets(const std::string &text)
{
    std::string out = text;
    for (const char *secret : kSecretKeys) {
        const std::string token = std::string("\"") + secret + "\"";
        size_t from = 0;
        while ((from = out.find(token, from)) != std::string::npos) {
            size_t at = skipSpace(out, from + token.size());
            if (at >= out.size() || out[at] != ':') {
                from += token.size();
                continue;
            }
            at = skipSpace(out, at + 1);
            const size_t end = valueEnd(out, at);
            out.replace(at, end - at, kHidden);
            from = at + sizeof kHidden - 1;
        }
    }
    // A key spelled with escapes ("user\u0053ig") slips past the scan above; such a
    // text is logged as its parsed form with the values hidden.
    if (out.find('\\') != std::string::npos) {
        try {
            Json parsed = Json::parse(out);
            if (holdsVisibleSecret(parsed)) {
                hideInTree(parsed);
                return DumpJson(parsed);
            }
        } catch (...) {
        }
    }
    return out;
}

} // namespace mediabridge
