#include "launcher.h"

#include "launcherlogging.h"
#include "modalbox.h"
#include "processlauncher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

Launcher::Launcher(const QString &launcherFolder)
    : m_folder(launcherFolder)
{
}

QString Launcher::failureText() { return QStringLiteral("启动失败，去官网重新下载安装或联系客服！"); }

QString Launcher::failureTitle() { return QStringLiteral("错误"); }

LauncherConfig Launcher::readConfig(const QString &iniPath)
{
    return LauncherConfigFile::read(iniPath);
}

QString Launcher::programPath(const LauncherConfig &config)
{
    return config.path + config.version + QLatin1Char('/') + config.name;
}

QString Launcher::workingFolder(const LauncherConfig &config)
{
    return config.path + config.version;
}

int Launcher::launchClient(const QStringList &arguments)
{
    const LauncherConfig config = readConfig(QDir(m_folder).filePath(configFileName()));
    const QString program = programPath(config);
    const QFileInfo programFile(program);
    // The desktop would open a file that cannot run with some viewer and call
    // that a start: the client only ever starts as a program.
    if (programFile.exists() && !(programFile.isFile() && programFile.isExecutable()))
        m_lastStartResult = ProcessLauncher::BadFormat;
    else
        m_lastStartResult = ProcessLauncher::shellExecute(QStringLiteral("open"), program, arguments, workingFolder(config));
    qCInfo(lcLauncher) << "start of" << program << ":" << ProcessLauncher::resultText(m_lastStartResult);
    // A refused elevation prompt is the user's choice, not a broken installation.
    if (!ProcessLauncher::succeeded(m_lastStartResult) && m_lastStartResult != ProcessLauncher::AccessDenied)
        ModalBox::critical(nullptr, failureTitle(), failureText());
    return 0;
}
