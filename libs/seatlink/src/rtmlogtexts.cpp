/*
 * Maps the numeric codes of RTM results and connection events to the Chinese phrases used in log
 * lines. Each public function hands its own table to textOfCode, because the same number means
 * different things by operation: 5 is an invalid token for a login but too frequent sending for a
 * peer message. A new code therefore belongs in the table of its own operation.
 */
#include "rtmlogtexts.h"

#include "codetext.h"

namespace {

using Table = CodeTexts;

// Codes 2 and 8 share one text, so the phrase alone does not tell them apart. The numbers jump
// from 10 to 101.
const Table kLoginResult = {
    {0, " RTM 登录结果：登录成功"},
    {1, " RTM 登录失败：登录被拒绝"},
    {2, " RTM 登录失败：用户已登录"},
    {3, " RTM 登录失败：无效的登录参数"},
    {4, " RTM 登录失败：无效的 AppID"},
    {5, " RTM 登录失败：无效的 Token"},
    {6, " RTM 登录失败：Token 已过期"},
    {7, " RTM 登录失败：未经授权的登录"},
    {8, " RTM 登录失败：用户已登录"},
    {9, " RTM 登录失败：登录超时"},
    {10, " RTM 登录失败：登录过于频繁"},
    {101, " RTM 登录失败：Agora RTM 服务未完成初始化"},
};

const Table kLogoutResult = {
    {0, " RTM 登出结果：登出成功"},
    {1, " RTM 登出结果：登出失败，原因可能是 SDK 未初始化或用户未登录"},
    {101, " RTM 登出结果：登出失败，Agora RTM 服务未完成初始化"},
    {102, " RTM 登出结果：登出失败，未调用 login 方法或者 login 方法调用未成功"},
};

// Numbering starts at 1, so a state of 0 has no text.
const Table kConnectionState = {
    {1, " RTM 连接状态：初始状态"},
    {2, " RTM 连接状态：正在登录"},
    {3, " RTM 连接状态：已登录"},
    {4, " RTM 连接状态：网络中断，正在重连"},
    {5, " RTM 连接状态：停止登录"},
};

// Reasons are numbered apart from states: 3 is a failed login here but means logged in as a state.
const Table kConnectionReason = {
    {1, " RTM 连接状态改变原因：正在登录"},
    {2, " RTM 连接状态改变原因：登录成功"},
    {3, " RTM 连接状态改变原因：登录失败"},
    {4, " RTM 连接状态改变原因：无法登录"},
    {5, " RTM 连接状态改变原因：连接中断"},
    {6, " RTM 连接状态改变原因：登出"},
    {7, " RTM 连接状态改变原因：禁止登录"},
    {8, " RTM 连接状态改变原因：已登录"},
};

// Code 6 covers both a join still in progress and one already completed.
const Table kJoinResult = {
    {0, " RTM 加入频道结果：加入成功"},
    {1, " RTM 加入频道失败：通用错误"},
    {2, " RTM 加入频道失败：预留错误码"},
    {3, " RTM 加入频道失败：参数无效"},
    {4, " RTM 加入频道失败：超时"},
    {5, " RTM 加入频道失败：同时加入的频道数超过上限"},
    {6, " RTM 加入频道失败：用户正在加入频道或已成功加入频道"},
    {7, " RTM 加入频道失败：方法调用超过上限"},
    {8, " RTM 加入频道失败：加入相同频道的频率超过上限"},
    {101, " RTM 加入频道失败：RTM 服务未完成初始化"},
    {102, " RTM 加入频道失败：用户加入频道前未调用 login 方法或者 login 方法调用未成功"},
};

const Table kLeaveResult = {
    {0, " RTM  离开频道结果：离开成功"},
    {1, " RTM 离开频道失败：用户无法离开频道"},
    {2, " RTM 离开频道失败：用户已不在频道内"},
    {3, " RTM 离开频道失败：RTM 服务未完成初始化"},
    {101, " RTM 离开频道失败：用户在调用 leave 方法前未调用 login 方法或者 login 方法调用未成功"},
    {102, " RTM 离开频道失败：通用错误"},
};

// These texts leave out the RTM prefix because the part of the line before them already has it.
// Codes 3 and 4 both mean an offline peer, but only 4 says the message will be sent again once the
// peer is online.
const Table kPeerSendResult = {
    {0, " 发送结果：发送成功"},
    {1, " 发送结果：发送失败"},
    {2, " 发送结果：发送超时"},
    {3, " 发送结果：对方不在线"},
    {4, " 发送结果：对方不在线，待上线后重新发送"},
    {5, " 发送结果：发送频繁"},
    {6, " 发送结果：用户ID无效"},
    {7, " 发送结果：消息长度溢出"},
    {101, " 发送结果：服务未完成初始化"},
    {102, " 发送结果：用户未登录或登录失败"},
};

// Code 2 does not prove the message was lost: it also covers a server answer that failed to arrive
// within 5 seconds.
const Table kChannelSendResult = {
    {0, " 发送结果：发送成功"},
    {1, " 发送失败：通用错误"},
    {2, " 发送失败：服务器未收到频道消息或者 SDK 未在 5 秒内收到服务器响应"},
    {3, " 发送失败：发送消息频率超过上限"},
    {4, " 发送失败：消息为空或超出 32 KB 的长度限制"},
    {101, " 发送失败：RTM 服务未完成初始化"},
    {102, " 发送失败：发送频道消息前未调用 login 方法或者 login 方法调用未成功"},
};

} // namespace

const char *rtmLoginResultText(int code)
{
    return textOfCode(kLoginResult, code);
}

const char *rtmLogoutResultText(int code)
{
    return textOfCode(kLogoutResult, code);
}

const char *rtmConnectionStateText(int state)
{
    return textOfCode(kConnectionState, state);
}

const char *rtmConnectionReasonText(int reason)
{
    return textOfCode(kConnectionReason, reason);
}

const char *rtmJoinResultText(int code)
{
    return textOfCode(kJoinResult, code);
}

const char *rtmLeaveResultText(int code)
{
    return textOfCode(kLeaveResult, code);
}

const char *rtmPeerSendResultText(int state)
{
    return textOfCode(kPeerSendResult, state);
}

// Not interchangeable with rtmPeerSendResultText, though both take an int: 3 means sending too
// often here and an offline peer there.
const char *rtmChannelSendResultText(int state)
{
    return textOfCode(kChannelSendResult, state);
}
