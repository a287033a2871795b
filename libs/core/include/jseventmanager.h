#pragma once

#include "core_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

// Native side of the page events that open and leave live rooms. Page
// command handlers hand their parameters over as a heap-allocated map;
// processJsEvent takes ownership of it and frees it on every path.
class CORE_EXPORT JsEventManager
{
public:
    static JsEventManager &Instance();

    // Takes ownership of params (nullptr is ignored).
    void processJsEvent(QMap<QString, QVariant> *params);

private:
    JsEventManager() = default;
    JsEventManager(const JsEventManager &) = delete;
    JsEventManager &operator=(const JsEventManager &) = delete;
};
