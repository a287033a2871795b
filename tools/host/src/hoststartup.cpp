#include "hoststartup.h"

#include "atrion/versionsmanager.h"
#include "bootutil.h"
#include "configuremanager.h"
#include "controller.h"
#include "dbmanager.h"
#include "downloaddirectorymanager.h"
#include "engineloader.h"
#include "exceptionhandler.h"
#include "foreignwindowerrors.h"
#include "hostcommands.h"
#include "hostlogging.h"
#include "hostplayers.h"
#include "hostwindow.h"
#include "httputil.h"
#include "managerwindow.h"
#include "path.h"
#include "systemlog.h"
#include "utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

HostStartup::HostStartup() = default;

HostStartup::~HostStartup() = default;

void HostStartup::prepareEnvironment()
{
    PATH::Instance().InitPath();
    // What the frame keeps beside itself by a relative name (analytics' staging
    // file) goes into the application folder, wherever the host was started from.
    QDir::setCurrent(PATH::Instance().appDir());
    // The client's database: the stored login lives in it.
    if (!DBManager::initDB())
        qCWarning(lcTamsohost) << "the client database could not be opened: nothing is stored";
    ConfigureManager &config = ConfigureManager::Instance();
    config.applyEnvironment();

    HttpUtil *http = HttpUtil::getInstance();
    http->setServiceAddress(config.getDoMainUrl());
    http->setAppCredentials(config.getAppKey(), config.getAppSecret());

    // Runs on one machine name a simulated cloud: the simulated engines join its relay
    // (handed to them as the first class loads them).
    const QJsonObject relay = config.getConfigJson()->config().value(QStringLiteral("simRelay")).toObject();
    const QString relayKey = relay.value(QStringLiteral("key")).toString();
    SystemLog::registerSecret(relayKey);
    engineloader::configureRelay(relay.value(QStringLiteral("url")).toString(), relayKey);

    HostCommands::installPolicy();
    // Where a downloaded lesson may play from.
    DownloadDirectoryManager().initDownloadDirectory();
}

void HostStartup::startLog()
{
    const QString level = ConfigureManager::Instance().getConfigJson()->config().value(QStringLiteral("logLevel")).toString();
    if (!level.isEmpty() && !SystemLog::setLevel(level))
        qCWarning(lcTamsohost) << "unknown log level" << level << "- every level is written";
    SystemLog::Instance().InitLog();
}

bool HostStartup::start()
{
    HostPlayers::Mode mode = HostPlayers::Mode::None;
    QString lessonId;
    QString error;
    if (!HostPlayers::parse(QCoreApplication::arguments(), &mode, &lessonId, &error)) {
        qCCritical(lcTamsohost).noquote() << error;
        m_exitCode = 2;
        return false;
    }
    prepareEnvironment();
    startLog();
    // From here a crash leaves a dump in the application folder and its path in the log.
    ExceptionHandler::install();
    // X errors about the window manager's windows are no fault of the host.
    ForeignWindowErrors::install();

    BootUtil::loadData();
    Controller *controller = Controller::getInstance();
    controller->init();

    ManagerWindow::Instance().setQueryDispatcher(&HostCommands::dispatch);
    m_window = std::make_unique<HostWindow>();
    if (mode != HostPlayers::Mode::None) {
        m_players = std::make_unique<HostPlayers>(mode, lessonId);
        m_window->setSignedIn([this] {
            if (!m_players->open()) {
                QCoreApplication::exit(1);
                return;
            }
            // The player window is what the student watches now.
            m_window->hide();
        });
    }
    m_window->show();

    BootUtil::InitData();
    if (controller->getVersionsManager()->checkVersionPlus() == ::VersionsManager::CheckResult::UpdaterStarted) {
        qCInfo(lcTamsohost) << "the updater has started: the host ends";
        m_exitCode = 0;
        return false;
    }
    Utils::SensorsEvent(Utils::AppStart);
    return true;
}

void HostStartup::finish()
{
    Utils::SensorsEvent(Utils::AppEnd);
    // The player and the frame's windows stand over the main window: they go first.
    m_players.reset();
    Controller::freeSingleton();
    m_window.reset();
}
