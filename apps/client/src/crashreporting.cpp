/*
 * Builds the upload address from the configuration and passes it with the application's name and
 * version to the crash library. The log file and the mobile number are attached after the install
 * call, and a failed install is logged without stopping the client.
 */
#include "crashreporting.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "configuremanager.h"
#include "crashrpt.h"
#include "tamsodesklogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

namespace {
const char kUploadPath[] = "/crashfix/index.php/crashReport/uploadExternal";
}

QUrl crashReportUploadUrl()
{
    QString server = ConfigureManager::Instance().getConfigJson()->config().value(QStringLiteral("crashReportServer")).toString();
    // kUploadPath begins with a slash, so those at the end of the server are cut: "host//" becomes
    // "host". A value made of slashes alone ends up empty and is treated as not configured.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (server.isEmpty())
        return QUrl();
    const QUrl url(server + QLatin1String(kUploadPath));
    // A server written without its scheme is turned down here too, and the caller gets an empty
    // QUrl.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QUrl();
    return url;
}

void installCrashReporter()
{
    crashrpt::InstallInfo info;
    info.appName = QStringLiteral("Tamsodesk");
    info.appVersion = QCoreApplication::applicationVersion();
    info.uploadUrl = crashReportUploadUrl();
    info.flags = crashrpt::HandleAllSignals | crashrpt::RawUpload;
    if (crashrpt::install(info) != crashrpt::Ok)
        qCWarning(lcTamsodesk) << "crash reporter not installed:" << crashrpt::lastErrorMessage();

    // Both calls fail quietly when the reporter is not installed or there is no log yet.
    crashrpt::addFile(AppProperties::logFile.get(), QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash);
    crashrpt::addProperty(QStringLiteral("mobile"), AppDataManager::getInstance()->getUserInfo().mobile);
}

void uninstallCrashReporter()
{
    crashrpt::uninstall();
}
