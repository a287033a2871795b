#pragma once

#include <QString>

// Keeps a folder out of the user's sight in the file manager: its name goes
// into the ".hidden" list of its parent folder, which desktop file managers
// honour (the folder itself is not renamed, so every path to it stays valid).
// False when the folder does not exist or the list cannot be written.
bool hideFolder(const QString &path);
