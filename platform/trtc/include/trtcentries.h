#pragma once
// The library's makers under one C name, for a program that loads the library
// when it first needs a cloud (platform/engineloader) instead of linking it: one
// plain look-up, and the table's types are checked where the library fills it.

#include "trtccloud.h"

namespace trtc {

struct Entries
{
    decltype(&::trtc::sharedCloud) sharedCloud;
    decltype(&::trtc::destroySharedCloud) destroySharedCloud;
};

} // namespace trtc

extern "C" TRTC_EXPORT const trtc::Entries *trtc_entries(void);
