#include "jseventmanager.h"

#include <memory>

JsEventManager *JsEventManager::m_sJsEventManager = nullptr;

JsEventManager *JsEventManager::getInstance()
{
    if (!m_sJsEventManager)
        m_sJsEventManager = new JsEventManager();
    return m_sJsEventManager;
}

void JsEventManager::freeSingleton()
{
    delete m_sJsEventManager;
    m_sJsEventManager = nullptr;
}

JsEventManager::JsEventManager(QObject *parent) : QObject(parent) {}

JsEventManager::~JsEventManager() = default;

bool JsEventManager::processJsEvent(QMap<QString, QVariant> *params)
{
    std::unique_ptr<QMap<QString, QVariant>> owned(params);
    return true;
}
