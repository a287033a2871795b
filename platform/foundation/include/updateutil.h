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

    // Keeps the running version in the user's settings ("version"), empties
    // "temp" of its files (creating it when needed; folders in it stay) and
    // copies the shipped updater into it. False, with the reason in error,
    // when "temp" cannot be made or emptied, there is no updater to copy or
    // the copy cannot be made; "temp" then holds nothing that would run.
    static bool prepareUpdate(QString *error = nullptr);
};
