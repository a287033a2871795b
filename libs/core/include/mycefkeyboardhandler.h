#pragma once

#include "core_export.h"

#include "cefkeyboardhandler.h"

// The main web view handles no key itself: every key goes to the page.
class CORE_EXPORT MyCefKeyboardHandler : public CefKeyboardHandler
{
public:
    bool OnPreKeyEvent(QCefView *browser, const QKeyEvent &event, bool *isKeyboardShortcut) override;
    bool OnKeyEvent(QCefView *browser, const QKeyEvent &event) override;
};
