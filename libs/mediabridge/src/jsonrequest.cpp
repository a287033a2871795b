/*
 * Looks up keys in a parsed JSON object and converts their values to C++ types. The int, unsigned
 * and handle reads go through the int64_t overload, which finds the value with Value and converts
 * it with ToInteger. A caller's variable is assigned after the conversion has succeeded, so a
 * throw leaves it as it was.
 */
#include "jsonrequest.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace mediabridge {

// Keeps a reference, not a copy: the object must outlive the reader.
KeyReader::KeyReader(const Json &object)
    : m_object(object)
{
}

// A key holding JSON null counts as present, though the typed reads throw on it.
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
    // nlohmann's is_number_integer is also true for unsigned numbers, so these are kept for the
    // next branch.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned())
        return static_cast<int64_t>(value.get<uint64_t>());
    if (value.is_number_float()) {
        // -2.7 becomes -2. The bounds lie just inside the int64_t range, which keeps the cast
        // defined; larger numbers, infinities and NaN fall through to the throw.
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
    // Keeps the low 32 bits, so -1 reads as 4294967295.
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

} // namespace mediabridge
