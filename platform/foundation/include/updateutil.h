#pragma once

#include "foundation_export.h"

#include <QString>

// The updater program shipped in the application folder and the copy of it
// that runs an update: the updater replaces everything in the application
// folder, itself included, so it always runs from "temp".
class FOUNDATION_EXPORT UpdateUtil
{
public:
    // appDir/update, as the product ships it.
    static QString updaterProgram();
    // appDir/temp/update, the copy that prepareUpdate makes.
    static QString stagedUpdaterProgram();

    // Empties "temp" (creating it when needed) and copies the shipped updater
    // into it. False, with the reason in error, when there is no updater to
    // copy or the copy cannot be made.
    static bool prepareUpdate(QString *error = nullptr);
};
