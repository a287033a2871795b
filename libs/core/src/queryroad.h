#pragma once

#include "querycommands.h"

// The command bridge's end of the road of a page query: the two stages on
// the query's value, as read once at the browser boundary.
namespace QueryRoad {

// One stage: the prologue (a request that is not a JSON object is answered
// "request not jsonobject" and counts as handled; otherwise "message" ""),
// then the stage's command of that name. The first stage returns false for
// a name it does not own; the second answers an unknown name and returns false.
bool runStage(QueryCommands::Stage stage, const WebQuery &query, QJsonObject &reply);

// What every web view's query gets: the first stage, then the second on the
// same reply only when the first declines the name.
void dispatch(const WebQuery &query, QJsonObject &reply);

} // namespace QueryRoad
