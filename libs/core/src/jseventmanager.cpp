#include "jseventmanager.h"

#include <memory>

JsEventManager &JsEventManager::Instance()
{
    static JsEventManager instance;
    return instance;
}

void JsEventManager::processJsEvent(QMap<QString, QVariant> *params)
{
    std::unique_ptr<QMap<QString, QVariant>> owned(params);
}
