#include "skinpick.h"

#include "path.h"

#include <QSettings>

namespace {
Skinpick::ThemeDialogAnswerer &themeDialogAnswerer()
{
    static Skinpick::ThemeDialogAnswerer answerer;
    return answerer;
}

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

void Skinpick::showPlayerThemeDialog(QWidget *parent, ThemeChosen chosen)
{
    if (const ThemeDialogAnswerer answerer = themeDialogAnswerer())
        answerer(parent, chosen);
}

void Skinpick::setThemeDialogAnswerer(ThemeDialogAnswerer answerer)
{
    themeDialogAnswerer() = std::move(answerer);
}
