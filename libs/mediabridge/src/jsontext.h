#pragma once
// How Mediabridge writes JSON texts: compact, object members in ascending byte order
// (nlohmann's object map), non-ASCII as raw UTF-8, and bytes that are not valid
// UTF-8 replaced instead of failing, so writing a text never throws.

#include "mediabridge_export.h"

#include <nlohmann/json.hpp>

#include <string>

namespace mediabridge {

using Json = nlohmann::json;

MEDIABRIDGE_EXPORT std::string DumpJson(const Json &value);

inline const char *OrEmpty(const char *text)
{
    return text ? text : "";
}

// Texts the engine logs "in the system code page": on this platform that page is
// UTF-8, so the text passes unchanged.
inline const std::string &ToSystemCodePage(const std::string &utf8)
{
    return utf8;
}

} // namespace mediabridge
