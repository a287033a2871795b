#pragma once

// Settings of the updater in "<serverName>.config" (INI) of its folder. The
// update itself reads none; the updater offers them to whatever needs them.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace updater {

class SettingUtil : public QObject
{
    Q_OBJECT
public:
    static SettingUtil *getInstance();

    void beginGroup(const QString &prefix) { m_settings.beginGroup(prefix); }
    void endGroup() { m_settings.endGroup(); }
    void setValue(const QString &key, const QVariant &value) { m_settings.setValue(key, value); }
    QVariant value(const QString &key) const { return m_settings.value(key); }
    // Writes what changed to the file now rather than at some later point.
    void sync() { m_settings.sync(); }
    QString fileName() const { return m_settings.fileName(); }

private:
    explicit SettingUtil(const QString &path);

    QSettings m_settings;
};

} // namespace updater
