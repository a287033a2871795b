#pragma once

// Qt's own texts (the buttons of a message box, a file dialog's labels) in
// Chinese, as the rest of the product speaks: Qt's translations from the
// system's Qt installation, loaded into the application once.

#include "system_export.h"

class SYSTEM_EXPORT QtTranslations
{
public:
    // True once Qt's Chinese texts are in use; false (and a warning) when the
    // system's Qt has no Chinese translations.
    static bool installChinese();
};
