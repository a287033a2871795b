#pragma once

// Asks the system to keep minimal dumps (stacks and registers) of this
// executable in "CrashDumps" of the user's data folder. Without rights the
// values are not stored; start-up goes on either way. Values already in place
// (an earlier start wrote them) are not written again.
void setupLocalDumps();
