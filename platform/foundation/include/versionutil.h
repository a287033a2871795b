#pragma once

#include "foundation_export.h"

#include <QString>
#include <QVariantMap>

// What the last version check offered, compared with the installed version
// (DeviceInfo::getAppValue("version")). The version check hands its parsed reply
// (the keys of JsonUtil::getVersionPlus) to setVersionInfo.
class FOUNDATION_EXPORT VersionUtil
{
public:
    static void setVersionInfo(const QVariantMap &info);
    static QVariantMap versionInfo();

    // False when the installed version is below the offered "minVersion" (or "miniVersion"):
    // it must be replaced. True when nothing is known.
    static bool isValidVersion();
    // False when a newer version is offered: "isUpgrade" true, or the installed version is
    // below "targetVersion" (else "maxVersion", else the older check's "versionCode").
    // True when nothing is known.
    static bool isLatestVersion();

    // Compares dotted versions part by part as numbers ("1.10" > "1.9"); a leading "v" and
    // missing parts (read as 0) are allowed. Negative, 0 or positive.
    static int compare(const QString &a, const QString &b);
};
