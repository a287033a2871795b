#pragma once

// The simulated vendor engines as the wrappers reach them: through tables of their
// entry functions, filled when a class first makes an engine, so a start that joins
// no class maps none of them, nor the layer they share (simcore) and its relay's
// WebSocket library. An engine library that cannot be loaded is reported once in the
// log and its table fails every call: the makers answer null and the IM calls answer
// TIM_ERR_NOT_INITIALIZED, which the wrappers already take as failures.
//
// Code that calls the IM SDK includes "lazytim.h" instead of "timsdk.h": the calls
// keep their names and go through the table. The wrappers link the engines for their
// headers only; nothing calls them by name, so the linker (--as-needed) records none
// of them as a library they need.

#include "engineloader_export.h"

#include "agoraentries.h"
#include "timsdk.h"
#include "trtcentries.h"

#include <QString>

#define ENGINELOADER_TIM_FUNCTIONS(X) \
    X(TIMInit) X(TIMUninit) X(TIMLogin) X(TIMLogout) X(TIMGroupJoin) X(TIMGroupQuit) \
    X(TIMMsgSendNewMsg) X(TIMMsgReportReaded) X(TIMAddRecvNewMsgCallback)

namespace engineloader {

#define ENGINELOADER_SLOT(name) decltype(&::name) name;

struct TimFunctions
{
    ENGINELOADER_TIM_FUNCTIONS(ENGINELOADER_SLOT)
};

#undef ENGINELOADER_SLOT

// The tables; the first call loads the library (thread-safe).
ENGINELOADER_EXPORT const trtc::Entries &trtcEntries();
ENGINELOADER_EXPORT const agora::Entries &agoraEntries();
ENGINELOADER_EXPORT const TimFunctions &timFunctions();

// Whether the library is loaded with every entry found, without loading it.
ENGINELOADER_EXPORT bool trtcLoaded();
ENGINELOADER_EXPORT bool agoraLoaded();
ENGINELOADER_EXPORT bool timLoaded();

// Where the engines' relay link connects, and its key (simcore::RelayLink::configure):
// handed on at once when the engines' shared layer is already in the process, else as
// the first engine library loads, before any of its engines exists.
ENGINELOADER_EXPORT void configureRelay(const QString &url, const QString &key);

} // namespace engineloader
