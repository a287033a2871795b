#pragma once
// A window handle, as the Windows calls take it. Here it carries the native window
// id of one of our widgets: reinterpret_cast<HWND>(widget->winId()).
// Declared the same way wherever it is needed, so the declarations agree.

struct HWND__;
using HWND = HWND__ *;
