#pragma once

#include "skinpick_export.h"

#include <QString>
#include <QVariant>

// The player skin of the signed-in user, remembered in the user's settings
// file under the group "Theme".
class SKINPICK_EXPORT Skinpick
{
public:
    // "Theme/skinCode"; empty when absent.
    static QString getLocalCache();
    // "Theme/<key>"; empty when absent.
    static QString getLocalCache(const QString &key);
    // Writes "Theme/<key>" and flushes the file.
    static bool setLoacalCache(const QString &key, const QVariant &value);
};
