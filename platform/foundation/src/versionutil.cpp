/*
 * Keeps one process-wide version map and decides from it whether the installed app meets the
 * minimum version and whether it is the newest. Both checks work on a copy taken under the mutex,
 * so the comparing itself runs unlocked. If the wanted or the installed version text is missing,
 * the answer is yes.
 */
#include "versionutil.h"

#include "deviceinfo.h"

#include <QMutex>
#include <QStringList>

#include <initializer_list>

namespace {

QMutex &infoMutex()
{
    static QMutex mutex;
    return mutex;
}

QVariantMap &storedInfo()
{
    static QVariantMap info;
    return info;
}

// The first of the keys that holds a text.
QString firstText(const QVariantMap &info, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString text = info.value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

} // namespace

void VersionUtil::setVersionInfo(const QVariantMap &info)
{
    QMutexLocker lock(&infoMutex());
    storedInfo() = info;
}

QVariantMap VersionUtil::versionInfo()
{
    QMutexLocker lock(&infoMutex());
    return storedInfo();
}

int VersionUtil::compare(const QString &a, const QString &b)
{
    auto parts = [](QString v) {
        v = v.trimmed();
        if (v.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
            v.remove(0, 1);
        return v.split(QLatin1Char('.'));
    };
    const QStringList left = parts(a);
    const QStringList right = parts(b);
    // The shorter version counts as padded with zeros, so "v1.2" equals "1.2.0". Parts compare as
    // numbers, so "1.10" is above "1.9"; a part that doesn't parse, such as "3-beta", counts as 0.
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qlonglong l = i < left.size() ? left.at(i).toLongLong() : 0;
        const qlonglong r = i < right.size() ? right.at(i).toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool VersionUtil::isValidVersion()
{
    const QString minimum = firstText(versionInfo(), {"minVersion", "miniVersion"});
    const QString installed = DeviceInfo::Instance().getAppValue(QStringLiteral("version"));
    if (minimum.isEmpty() || installed.isEmpty())
        return true;
    return compare(installed, minimum) >= 0;
}

bool VersionUtil::isLatestVersion()
{
    const QVariantMap info = versionInfo();
    // The flag outranks the numbers: once it is set, no version is compared.
    if (info.value(QStringLiteral("isUpgrade")).toBool())
        return false;
    const QString newest = firstText(info, {"targetVersion", "maxVersion", "versionCode"});
    const QString installed = DeviceInfo::Instance().getAppValue(QStringLiteral("version"));
    if (newest.isEmpty() || installed.isEmpty())
        return true;
    return compare(installed, newest) >= 0;
}
