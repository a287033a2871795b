/*
 * Keeps registry-style keys and values in INI files through QSettings, one file per hive in the
 * user's settings folder. The view becomes the first part of the group, so one key holds separate
 * values in each view. Every call opens its own QSettings object, and changes are synced before
 * the call returns, so its result covers the write to disk.
 */
#include "systemregistry.h"

#include <QSettings>

#include <memory>

namespace {

std::unique_ptr<QSettings> settings(SystemRegistry::Hive hive)
{
    // Made per call, so a changed settings location (tests) is always honoured.
    const QString file = hive == SystemRegistry::Hive::LocalMachine ? QStringLiteral("registry-machine")
                                                                    : QStringLiteral("registry");
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamso"), file);
}

QString groupOf(SystemRegistry::View view, const QString &keyPath)
{
    QString key = keyPath;
    // QSettings separates groups with '/', so SOFTWARE\App in the Registry64 view becomes
    // view64/SOFTWARE/App.
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return (view == SystemRegistry::View::Registry64 ? QStringLiteral("view64/") : QStringLiteral("native/")) + key;
}

} // namespace

bool SystemRegistry::setValue(Hive hive, View view, const QString &keyPath, const QString &name, const QVariant &value)
{
    if (keyPath.isEmpty() || name.isEmpty())
        return false;
    auto s = settings(hive);
    if (!s->isWritable())
        return false;
    s->setValue(groupOf(view, keyPath) + QLatin1Char('/') + name, value);
    // Without sync the write would come later, and status could not yet tell of a failure.
    s->sync();
    return s->status() == QSettings::NoError;
}

QVariant SystemRegistry::value(Hive hive, View view, const QString &keyPath, const QString &name,
                               const QVariant &defaultValue)
{
    return settings(hive)->value(groupOf(view, keyPath) + QLatin1Char('/') + name, defaultValue);
}

bool SystemRegistry::removeKey(Hive hive, View view, const QString &keyPath)
{
    auto s = settings(hive);
    if (!s->isWritable())
        return false;
    // Takes the key's values and the keys below it as well.
    s->remove(groupOf(view, keyPath));
    s->sync();
    return s->status() == QSettings::NoError;
}

bool SystemRegistry::flush(Hive hive)
{
    auto s = settings(hive);
    s->sync();
    return s->status() == QSettings::NoError;
}

QString SystemRegistry::settingsFile(Hive hive)
{
    return settings(hive)->fileName();
}
