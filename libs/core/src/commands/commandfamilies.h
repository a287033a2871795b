#pragma once

class QueryCommands;

// Each command family (DB., FILE., APP., LOGIN., INFO., MYCOURSE., COMMON.,
// GAME., classroom and chat) lives in a source file of its own in this folder
// and registers its commands into the dispatcher's stage tables here.
namespace CommandFamilies {
void registerAll(QueryCommands &commands);

// First stage.
void registerDatabase(QueryCommands &commands);  // DB.
void registerFile(QueryCommands &commands);      // FILE.
void registerApp(QueryCommands &commands);       // APP.
// Second stage.
void registerLogin(QueryCommands &commands);     // LOGIN., INFO., getUserInfo
void registerCache(QueryCommands &commands);     // COMMON. caches and files
void registerCourse(QueryCommands &commands);    // MYCOURSE., COMMON.openVideo, SWITCH_LINE, ...
void registerClassroom(QueryCommands &commands); // the chat page's classroom commands
void registerGame(QueryCommands &commands);      // the game bridge
} // namespace CommandFamilies
