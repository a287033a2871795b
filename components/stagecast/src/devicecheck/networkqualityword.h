#pragma once

#include <QString>

// The word the device check and the settings dialog show for a network level.
QString networkQualityWord(int level);
