#pragma once

// Asks the system to keep minimal dumps (stacks and registers) of this
// executable in "CrashDumps" of the user's data folder. Without rights the
// values are not stored; start-up goes on either way.
void setupLocalDumps();
