#pragma once
// The library's makers under one C name, for a program that loads the library
// when it first needs an engine (platform/engineloader) instead of linking it: one
// plain look-up, and the table's types are checked where the library fills it.

#include "agorartc.h"
#include "agorartm.h"

namespace agora {

struct Entries
{
    decltype(&::agora::rtc::createAgoraRtcEngine) createAgoraRtcEngine;
    decltype(&::agora::rtm::createRtmService) createRtmService;
};

} // namespace agora

extern "C" AGORA_EXPORT const agora::Entries *agora_entries(void);
