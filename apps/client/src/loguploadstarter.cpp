#include "loguploadstarter.h"

#include "processlauncher.h"
#include "tamsodesklogging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

LogUploadStarter::LogUploadStarter(const QString &appDir) : m_appDir(appDir)
{
}

QString LogUploadStarter::senderProgram() const
{
    return QDir(m_appDir).filePath(QStringLiteral("Logsend"));
}

QString LogUploadStarter::logFolder() const
{
    return QDir(m_appDir).filePath(QStringLiteral("log"));
}

bool LogUploadStarter::start(const QString &mobile) const
{
    const QString folder = logFolder();
    if (mobile.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Arguments go to the program one by one: a number or a folder name
    // cannot turn into anything else on the way.
    const int result = ProcessLauncher::shellExecute(QStringLiteral("open"), senderProgram(),
                                                     {mobile, folder}, m_appDir);
    if (!ProcessLauncher::succeeded(result))
        qCWarning(lcTamsodesk) << "log sender not started:" << ProcessLauncher::resultText(result);
    return ProcessLauncher::succeeded(result);
}
