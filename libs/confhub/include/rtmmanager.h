#pragma once

#include "confhub_export.h"

#include <QObject>

#include <memory>

class RtmInfoManager;

// Process-wide holder of the signalling identities. Its first use is on the
// GUI thread during class entry, before any vendor thread can reach it.
class CONFHUB_EXPORT RtmManager : public QObject
{
    Q_OBJECT
public:
    static RtmManager *getInstance();
    static void freeSingleton();

    explicit RtmManager(QObject *parent = nullptr);
    ~RtmManager() override;

    RtmInfoManager *getRtmInfoManager() const { return m_rtmInfoManager; }
    // Replaces the held pointer; takes no ownership and frees nothing.
    void setRtmInfoManager(RtmInfoManager *manager) { m_rtmInfoManager = manager; }

private:
    std::unique_ptr<RtmInfoManager> m_ownRtmInfoManager;
    RtmInfoManager *m_rtmInfoManager = nullptr;

    static RtmManager *m_sRtmManager;
};
