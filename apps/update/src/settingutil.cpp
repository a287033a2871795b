#include "settingutil.h"

#include "producttree.h"
#include "updatelogging.h"

#include <QCoreApplication>

namespace updater {

namespace {

QString settingsPath()
{
    // The server name is a plain name: a separator must not lead elsewhere.
    QString name = qApp->property("serverName").toString();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString path = ProductTree::updaterDir() + QLatin1Char('/') + name + QStringLiteral(".config");
    qCDebug(lcUpdate).noquote() << "配置文件地址：" << path;
    return path;
}

} // namespace

SettingUtil::SettingUtil(const QString &path)
    : m_settings(path, QSettings::IniFormat)
{
}

SettingUtil *SettingUtil::getInstance()
{
    static SettingUtil *instance = new SettingUtil(settingsPath());
    return instance;
}

} // namespace updater
