#pragma once

// Qt reports every error the X server sends it as a warning. One kind is no
// fault of this program: asking about a window of another program that went
// away in between (the window manager's frame around a pop-up, destroyed as
// the pop-up hides while Qt looks up the frame's margins). Installed once
// after the log, this writes such a report as a debug line; an error about a
// window of this program stays a warning.

#include "components_export.h"

#include <QString>

class COMPONENTS_EXPORT ForeignWindowErrors
{
public:
    // Puts the filter in front of the message handler in place; only on X.
    static void install();

    // Whether the message is Qt's report of a missing window (BadWindow) whose
    // id lies outside this connection's ids (resource base and mask).
    static bool isAboutForeignWindow(const QString &message, quint32 idBase, quint32 idMask);
};
