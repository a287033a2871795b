/*
 * Sets up fonts, paths, configuration, logging and the version check through the program's shared
 * singletons. prepareEnvironment() applies the environment first and then reads the service
 * address and credentials from the same configuration object, so that order matters.
 */
#include "clientstartup.h"

#include "configuremanager.h"
#include "corequerypolicy.h"
#include "engineloader.h"
#include "httputil.h"
#include "path.h"
#include "systemlog.h"
#include "tamsodesklogging.h"
#include "updatecontroller.h"

#include <QApplication>
#include <QFont>
#include <QJsonObject>

void ClientStartup::applyDefaultFont()
{
    QFont font;
    font.setFamily(defaultFontFamily());
    QApplication::setFont(font);
}

bool ClientStartup::isAbandonUpdate(const QStringList &arguments)
{
    // Argument 0 is the program itself: "client abandonUpdate" gives true, "client x
    // abandonUpdate" gives false.
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("abandonUpdate");
}

void ClientStartup::prepareEnvironment()
{
    PATH::Instance().InitPath();

    ConfigureManager &config = ConfigureManager::Instance();
    config.applyEnvironment();
    config.applyUrlTable();

    HttpUtil *http = HttpUtil::getInstance();
    http->setServiceAddress(config.getDoMainUrl());
    http->setAppCredentials(config.getAppKey(), config.getAppSecret());

    // Runs on one machine name a simulated cloud: the simulated engines join its relay
    // (handed to them as the first class loads them).
    const QJsonObject relay = config.getConfigJson()->config().value(QStringLiteral("simRelay")).toObject();
    // Without a "simRelay" object both values come out as empty strings, and the two calls below
    // still run.
    const QString relayKey = relay.value(QStringLiteral("key")).toString();
    SystemLog::registerSecret(relayKey);
    engineloader::configureRelay(relay.value(QStringLiteral("url")).toString(), relayKey);

    CoreQueryPolicy::install();
}

bool ClientStartup::startLog()
{
    const QString level = ConfigureManager::Instance().getConfigJson()->config().value(QStringLiteral("logLevel")).toString();
    // An unknown level leads to a warning and nothing more. The log is opened all the same, and
    // the return value speaks for InitLog() alone.
    if (!level.isEmpty() && !SystemLog::setLevel(level))
        qCWarning(lcTamsodesk) << "unknown log level" << level << "- every level is written";
    return SystemLog::Instance().InitLog();
}

VersionsManager::CheckResult ClientStartup::checkForUpdate(const QStringList &arguments)
{
    VersionsManager *versions = VersionsManager::getInstance();
    // Must come before the check on the same object. Without the argument the flag is left as it
    // is, not reset to false.
    if (isAbandonUpdate(arguments))
        versions->setAbandonUpdate(true);
    return versions->checkVersionPlus();
}

QMetaObject::Connection ClientStartup::endWhenUpdaterStarts()
{
    // With qApp as the context the lambda runs in the application's thread and the connection ends
    // with the application. The returned handle lets a caller disconnect earlier.
    return QObject::connect(UpdateController::getInstance(), &UpdateController::updaterStarted, qApp, [] {
        qCInfo(lcTamsodesk) << "the updater has started: the client ends";
        QCoreApplication::exit(0);
    });
}
