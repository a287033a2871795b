#pragma once

class ManagerInvoke;

// Each command family (DB., FILE., APP., LOGIN., INFO., MYCOURSE., COMMON.,
// GAME., classroom and chat) lives in a source file of its own in this folder
// and registers its commands into the dispatcher's stage tables here.
namespace CommandFamilies {
void registerAll(ManagerInvoke &invoke);
}
