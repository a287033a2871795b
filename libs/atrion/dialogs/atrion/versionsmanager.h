#pragma once

#include "atrion_export.h"

// The widget collection's header of the same name: not this folder's.
#include <versionsmanager.h>

#include <QObject>

#include <memory>

namespace atrion {

// The frame's version checker. The check is the widget collection's one road
// (::VersionsManager::checkVersionPlus: the service asked, an offer started
// through the updater); this one keeps a copy of the reply's record and the
// abandon flag, and when no updater started, asks its controller for the login
// window (Controller::showLoginWidget). GUI thread only.
class ATRION_EXPORT VersionsManager : public QObject
{
    Q_OBJECT
public:
    // parent: the controller, as init makes it.
    explicit VersionsManager(QObject *parent = nullptr);
    ~VersionsManager() override;

    // The record of the last reply; empty (texts empty, flags false) before any.
    VersionInfo *getVersionInfo() const { return m_versionInfo.get(); }
    // Takes the record over.
    void setVersionInfo(VersionInfo *info);
    // Set by the host when the user declined an update (the program was restarted
    // with "abandonUpdate"): an optional update is not offered again. False until then.
    void setAbandonUpdate(bool abandon) { m_abandonUpdate = abandon; }
    bool getAbandonUpdate() const { return m_abandonUpdate; }

    // The check. UpdaterStarted: the program should end now.
    ::VersionsManager::CheckResult checkVersionPlus();
    // The older check of the same endpoint: the same road here.
    ::VersionsManager::CheckResult checkVersion();

private:
    std::unique_ptr<VersionInfo> m_versionInfo;
    bool m_abandonUpdate = false;
};

} // namespace atrion
