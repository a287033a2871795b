#pragma once

#include <QString>

namespace updater {

// Dotted decimal versions, compared part by part from the left. A part that
// is not a number counts as 0, and so does a part one version lacks
// ("1.2" equals "1.2.0").
int compareVersions(const QString &left, const QString &right);

// Only digits and single dots between them ("8.1.0.3"): usable as a folder name.
bool isDottedVersion(const QString &version);

// True only when both are dotted versions and offered comes after installed:
// an update never goes back or sideways, whatever the mode.
bool isNewerVersion(const QString &offered, const QString &installed);

} // namespace updater
