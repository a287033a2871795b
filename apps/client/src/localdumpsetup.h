#pragma once

// Asks the system to keep full dumps of this executable in the application
// folder. Without administrator rights the values are not stored; start-up
// goes on either way.
void setupLocalDumps();
