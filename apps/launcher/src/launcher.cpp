#include "launcher.h"

#include "launcherlogging.h"
#include "modalbox.h"
#include "processlauncher.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>

namespace {

const QString kMissing = QStringLiteral("NULL");

// The values of one INI section, read the way Windows' private-profile
// functions read them: names without regard to case, blanks around values
// dropped, one pair of enclosing quotes removed, the first key wins.
QHash<QString, QString> readSection(const QString &iniPath, const QString &section)
{
    QHash<QString, QString> values;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    bool inSection = false;
    for (const QString &raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        if (!values.contains(key))
            values.insert(key, value);
    }
    return values;
}

QString valueOf(const QHash<QString, QString> &values, const char *key, int chars)
{
    return values.value(QString::fromLatin1(key), kMissing).left(chars - 1);
}

} // namespace

Launcher::Launcher(const QString &launcherFolder)
    : m_folder(launcherFolder)
{
}

QString Launcher::failureText() { return QStringLiteral("启动失败，去官网重新下载安装或联系客服！"); }

QString Launcher::failureTitle() { return QStringLiteral("错误"); }

LauncherConfig Launcher::readConfig(const QString &iniPath)
{
    const QHash<QString, QString> values = readSection(iniPath, QStringLiteral("version"));
    LauncherConfig config;
    config.path = valueOf(values, "path", kPathChars);
    config.version = valueOf(values, "version", kVersionChars);
    config.name = valueOf(values, "name", kNameChars);
    return config;
}

QString Launcher::programPath(const LauncherConfig &config)
{
    return config.path + config.version + QLatin1Char('/') + config.name;
}

QString Launcher::workingFolder(const LauncherConfig &config)
{
    return config.path + config.version;
}

int Launcher::launchClient()
{
    const LauncherConfig config = readConfig(QDir(m_folder).filePath(configFileName()));
    const QString program = programPath(config);
    m_lastStartResult = ProcessLauncher::shellExecute(QStringLiteral("open"), program, {}, workingFolder(config));
    qCInfo(lcLauncher) << "start of" << program << ":" << ProcessLauncher::resultText(m_lastStartResult);
    // A refused elevation prompt is the user's choice, not a broken installation.
    if (!ProcessLauncher::succeeded(m_lastStartResult) && m_lastStartResult != ProcessLauncher::AccessDenied)
        ModalBox::critical(nullptr, failureTitle(), failureText());
    return 0;
}
