#pragma once

// A window handle is the native window id of one of our widgets.

#include "system_export.h"

#include <QtGlobal>

class SYSTEM_EXPORT NativeWindow
{
public:
    // Whether a widget of this process has that native window id. GUI thread only
    // (widgets live there): elsewhere, and without a widget application, false.
    static bool isWindow(quintptr id);
};
