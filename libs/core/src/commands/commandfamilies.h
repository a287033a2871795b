#pragma once

class ManagerInvoke;

// Each command family (DB., FILE., APP., LOGIN., INFO., MYCOURSE., COMMON.,
// GAME., classroom and chat) lives in a source file of its own in this folder
// and registers its commands into the dispatcher's stage tables here.
namespace CommandFamilies {
void registerAll(ManagerInvoke &invoke);

// First stage.
void registerDatabase(ManagerInvoke &invoke);  // DB.
void registerFile(ManagerInvoke &invoke);      // FILE.
void registerApp(ManagerInvoke &invoke);       // APP.
// Second stage.
void registerLogin(ManagerInvoke &invoke);     // LOGIN., INFO., getUserInfo
void registerCache(ManagerInvoke &invoke);     // COMMON. caches and files
void registerCourse(ManagerInvoke &invoke);    // MYCOURSE., COMMON.openVideo, SWITCH_LINE, ...
void registerClassroom(ManagerInvoke &invoke); // the chat page's classroom commands
void registerGame(ManagerInvoke &invoke);      // the game bridge
} // namespace CommandFamilies
