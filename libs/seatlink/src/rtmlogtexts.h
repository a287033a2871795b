#pragma once
// The readable text of each signalling code, as the library's log writes it; null
// for a code outside its table (no line is written then).

const char *rtmLoginResultText(int code);
const char *rtmLogoutResultText(int code);
const char *rtmConnectionStateText(int state);
const char *rtmConnectionReasonText(int reason);
const char *rtmJoinResultText(int code);
const char *rtmLeaveResultText(int code);
// Each follows " RTM Peer MSGID <id>" or " RTM MSGID <id>".
const char *rtmPeerSendResultText(int state);
const char *rtmChannelSendResultText(int state);
