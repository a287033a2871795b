#include "skinpick.h"

#include "path.h"

#include <QSettings>

namespace {
QString themeKey(const QString &key)
{
    return QStringLiteral("Theme/%1").arg(key);
}
} // namespace

QString Skinpick::getLocalCache()
{
    return getLocalCache(QStringLiteral("skinCode"));
}

QString Skinpick::getLocalCache(const QString &key)
{
    QSettings settings(PATH::Instance().userConfig(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(themeKey(key)).toString();
}

bool Skinpick::setLoacalCache(const QString &key, const QVariant &value)
{
    QSettings settings(PATH::Instance().userConfig(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(themeKey(key), value);
    settings.sync();
    return true;
}
