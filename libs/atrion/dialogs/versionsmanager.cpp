/*
 * Runs the version check through the shared singleton and keeps a copy of the version data it
 * found. The login window follows unless an updater was started.
 */
#include "atrion/versionsmanager.h"

#include "controller.h"

namespace atrion {

VersionsManager::VersionsManager(QObject *parent) : QObject(parent), m_versionInfo(std::make_unique<VersionInfo>())
{
}

VersionsManager::~VersionsManager() = default;

void VersionsManager::setVersionInfo(VersionInfo *info)
{
    // Takes ownership of info. Null becomes a default record, so checkVersionPlus can assign
    // through the pointer without a check.
    m_versionInfo.reset(info ? info : new VersionInfo);
}

::VersionsManager::CheckResult VersionsManager::checkVersionPlus()
{
    ::VersionsManager *versions = ::VersionsManager::getInstance();
    // Has to come before the check, so that the check runs with this object's setting.
    versions->setAbandonUpdate(m_abandonUpdate);
    const ::VersionsManager::CheckResult result = versions->checkVersionPlus();
    // Copied by value, so the singleton keeps its own record; if it has none, the earlier copy
    // stays.
    if (const VersionInfo *kept = versions->getVersionInfo())
        *m_versionInfo = *kept;
    if (result != ::VersionsManager::CheckResult::UpdaterStarted) {
        // With no Controller as parent, the result is only returned.
        if (auto *controller = qobject_cast<Controller *>(parent()))
            controller->showLoginWidget();
    }
    return result;
}

::VersionsManager::CheckResult VersionsManager::checkVersion()
{
    return checkVersionPlus();
}

} // namespace atrion
