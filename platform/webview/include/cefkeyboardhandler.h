#pragma once

#include "webview_export.h"

class QCefView;
class QKeyEvent;

// Keyboard hooks of a view (GUI thread; not owned by the view).
class WEBVIEW_EXPORT CefKeyboardHandler
{
public:
    virtual ~CefKeyboardHandler();

    // Before the page sees the key. true: the key is consumed and the page
    // never gets it. isKeyboardShortcut may be set to mark it as a shortcut.
    virtual bool OnPreKeyEvent(QCefView *browser, const QKeyEvent &event, bool *isKeyboardShortcut);

    // After the key went to the page. The result is informational.
    virtual bool OnKeyEvent(QCefView *browser, const QKeyEvent &event);
};
