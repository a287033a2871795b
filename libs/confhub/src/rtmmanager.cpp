/*
 * Creates the single instance on demand, again after freeSingleton if asked; the instance owns one
 * RtmInfoManager and keeps a plain pointer to it.
 */
#include "rtmmanager.h"

#include "rtminfomanager.h"

RtmManager *RtmManager::m_sRtmManager = nullptr;

RtmManager *RtmManager::getInstance()
{
    if (!m_sRtmManager)
        m_sRtmManager = new RtmManager;
    return m_sRtmManager;
}

void RtmManager::freeSingleton()
{
    delete m_sRtmManager;
    m_sRtmManager = nullptr;
}

RtmManager::RtmManager(QObject *parent)
    : QObject(parent)
    , m_ownRtmInfoManager(new RtmInfoManager)
    , m_rtmInfoManager(m_ownRtmInfoManager.get())
{
}

RtmManager::~RtmManager() = default;
