#pragma once

#include "classkit_export.h"

#include <QString>

// What a chat page's command message (its "COMMAND_MESSAGE" text) says of the
// chat ban, read the one way both programs read it: a "CommandMessage" whose
// content names FORBIDDEN_ALL or FORBIDDEN_CLASSROOM (banned), RELIEVE_ALL or
// RELIEVE_CLASSROOM (speaking again), or FORBIDDEN_USER / RELIEVE_USER with a
// "users" list naming this student's id. Anything else, or text that is no
// JSON object, changes nothing.
class CLASSKIT_EXPORT ClassChatBan
{
public:
    enum class Change { Nothing, Ban, Lift };
    static Change read(const QString &command, const QString &studentId);
};
