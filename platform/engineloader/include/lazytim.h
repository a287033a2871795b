#pragma once

// The IM SDK for the wrappers: include this instead of "timsdk.h". Each call goes
// through the table of engineloader.h, so the IM library is loaded by the first
// call, not at start.

#include "engineloader.h"

#define TIMInit(...) (::engineloader::timFunctions().TIMInit(__VA_ARGS__))
#define TIMUninit(...) (::engineloader::timFunctions().TIMUninit(__VA_ARGS__))
#define TIMLogin(...) (::engineloader::timFunctions().TIMLogin(__VA_ARGS__))
#define TIMLogout(...) (::engineloader::timFunctions().TIMLogout(__VA_ARGS__))
#define TIMGroupJoin(...) (::engineloader::timFunctions().TIMGroupJoin(__VA_ARGS__))
#define TIMGroupQuit(...) (::engineloader::timFunctions().TIMGroupQuit(__VA_ARGS__))
#define TIMMsgSendNewMsg(...) (::engineloader::timFunctions().TIMMsgSendNewMsg(__VA_ARGS__))
#define TIMMsgReportReaded(...) (::engineloader::timFunctions().TIMMsgReportReaded(__VA_ARGS__))
#define TIMAddRecvNewMsgCallback(...) (::engineloader::timFunctions().TIMAddRecvNewMsgCallback(__VA_ARGS__))
