#pragma once
// The texts of vendor callbacks as event-map values: decoded as UTF-8, a null text
// as the empty one.

#include <QString>

inline QString eventText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}
