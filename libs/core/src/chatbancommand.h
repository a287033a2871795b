#pragma once

#include <QString>

// A chat-room command message of the live class (COMMAND_MESSAGE): the chat
// bans that concern this student, or the whole room, switch the whole-body
// live window's chat input off and on. Other commands are ignored.
class ChatBanCommand
{
public:
    static void apply(const QString &command);
};
