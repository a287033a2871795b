#pragma once

#include "foundation_export.h"

#include <QString>

// A stable id of this device: a hash of the system's machine id (never the raw id), or,
// where the system has none, a random id stored once in the data folder. 32 lowercase
// hexadecimal characters; the same on every call and every run.
class FOUNDATION_EXPORT DiDUtil
{
public:
    static QString createDid();
};
