#pragma once
/* The IM service's C interface: one process-wide SDK, initialised once, logged in
 * as one user, joining groups and sending and receiving messages. Messages and
 * parameters travel as JSON texts. Every call answers at once with a code
 * (TIM_OK or a TIMResult below); the calls that take a TIMCommCallback report
 * their outcome later through it, on the SDK's own thread, unless they answered
 * non-zero at once: then nothing more comes. */

#include "tim_export.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Immediate answers of the calls. */
enum TIMResult {
    TIM_OK = 0,
    TIM_ERR_NOT_INITIALIZED = -1,
    TIM_ERR_NOT_LOGGED_IN = -2,
    TIM_ERR_JSON = -3,
    TIM_ERR_PARAMETER = -4,
};

/* Outcome codes reported through the callbacks, besides 0 for success. */
enum TIMCode {
    TIM_CODE_ALREADY_GROUP_MEMBER = 10013,
};

/* Conversation kinds: one-to-one with a user, a group, the system's notices. */
enum TIMConvType {
    TIM_CONV_ONE_TO_ONE = 1,
    TIM_CONV_GROUP = 2,
    TIM_CONV_SYSTEM = 3,
};

/* Element kinds inside a message's "message_elem_array". */
enum TIMElemType {
    TIM_ELEM_TEXT = 0,
    TIM_ELEM_CUSTOM = 3,
};

/* An outcome: code 0 is success; desc and json_params are texts valid during the
 * call (json_params may be empty); user_data is what the call was given. */
typedef void (*TIMCommCallback)(int32_t code, const char *desc, const char *json_params, const void *user_data);

/* New messages: a JSON array of message objects, valid during the call. */
typedef void (*TIMRecvNewMsgCallback)(const char *json_msg_array, const void *user_data);

/* json_sdk_config: {"sdk_config_log_file_path": folder}. */
TIM_EXPORT int TIMInit(uint64_t sdk_app_id, const char *json_sdk_config);
TIM_EXPORT int TIMUninit(void);

TIM_EXPORT int TIMLogin(const char *user_id, const char *user_sig, TIMCommCallback cb, const void *user_data);
TIM_EXPORT int TIMLogout(TIMCommCallback cb, const void *user_data);

TIM_EXPORT int TIMGroupJoin(const char *group_id, const char *hello_msg, TIMCommCallback cb, const void *user_data);
TIM_EXPORT int TIMGroupQuit(const char *group_id, TIMCommCallback cb, const void *user_data);

/* json_msg_param: one message object ("message_elem_array", "message_sender", ...). */
TIM_EXPORT int TIMMsgSendNewMsg(const char *conv_id, enum TIMConvType conv_type, const char *json_msg_param,
                                TIMCommCallback cb, const void *user_data);
/* Marks the conversation read up to the message given as json_msg_param. */
TIM_EXPORT int TIMMsgReportReaded(const char *conv_id, enum TIMConvType conv_type, const char *json_msg_param,
                                  TIMCommCallback cb, const void *user_data);

/* Adds a receiver of new messages; the same callback with the same user data is
 * added once. Receivers stay until TIMUninit. */
TIM_EXPORT void TIMAddRecvNewMsgCallback(TIMRecvNewMsgCallback cb, const void *user_data);

#ifdef __cplusplus
}
#endif
