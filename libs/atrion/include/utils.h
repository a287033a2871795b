#pragma once

#include "atrion_export.h"

#include <string>

// Analytics at start and exit of the host program, plus two text helpers.
// The start time lives in the application property startTime.
class ATRION_EXPORT Utils
{
public:
    enum SensorsEventType {
        AppStart = 1,
        AppEnd = 2,
    };

    static void SensorsInit();
    static void SensorsGlobalProperty();
    // 1: start analytics and track "AppStart"; 2: track "AppEnd" with its
    // duration and shut analytics down; anything else: send what is staged.
    static void SensorsEvent(int type);

    static std::string GenerateId();
    static std::string toUtf8(const std::wstring &text);

    // The collection address: the configured analytics host ("Config"/
    // "analyticsServer") followed by "/sa?project=" and the project name.
    static std::string serverUrl();

private:
    static void flushOnWorker();
};
