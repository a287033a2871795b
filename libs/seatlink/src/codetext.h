#pragma once
// Tables of the readable text of vendor codes.

#include <map>

using CodeTexts = std::map<int, const char *>;

// The text of code, or null for a code outside the table.
inline const char *textOfCode(const CodeTexts &table, int code)
{
    const auto it = table.find(code);
    return it == table.end() ? nullptr : it->second;
}
