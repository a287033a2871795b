#pragma once

// What the host's pages may ask of it: the login page stores the sign-in
// ("LOGIN.setLoginData", answered by logic's Login), the course page asks for
// the signed-in student ("getUserInfo", from the stored login), signs out
// ("LOGIN.quitLogin") and hands its course commands ("MYCOURSE.*",
// "SWITCH_LINE") to the frame's controller as heap event maps
// {"type": name, "jsonBytes": the query's text}. Only the service's and the
// login page's hosts may call them. The class's chat page hands its classroom
// commands (questions, red packets, praise, the chat ban: the names and
// parameter rules of the client's chat commands) to the controller's
// operations; any page may. Any other name is answered as unknown.
// GUI thread only.

#include "querytrust.h"

#include <QJsonObject>
#include <QString>

class WebQuery;

namespace HostCommands {

// Which pages may call the command.
QueryTrust trustOf(const QString &funcName);
// True for the course commands the frame takes.
bool isFrameCommand(const QString &funcName);
// True for the chat page's classroom commands.
bool isClassroomCommand(const QString &funcName);
// The answer to one query that the policy let through.
void dispatch(const WebQuery &query, QJsonObject &reply);
// The trusted origins the configuration names, and the policy over them, for
// every view of the process; once, after the configuration is loaded.
void installPolicy();

} // namespace HostCommands
