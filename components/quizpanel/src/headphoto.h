#pragma once

// The circular head photo of the link-mic and game cells, and where a
// downloaded head photo is kept.

#include <QString>

class QLabel;

namespace HeadPhoto {

extern const char kDefaultPhoto[];
constexpr int kRoundRadius = 30;

// Shows the picture file cut to a circle. A file whose content does not match
// its suffix ("jpg" holding PNG, or the other way round) is renamed to the other
// suffix in the same folder and shown from there; a picture that cannot be read
// under either name gives the default photo.
void show(QLabel *label, const QString &path);

// Link type 0 shows the photo, 1 hides it (the video shows); other values change nothing.
void showForLinkType(QLabel *label, int type);

// The path with only the file's own suffix swapped: "jpg" becomes "png", "png"
// becomes "jpg"; any other suffix, or none, leaves the path as it is.
QString withSwappedSuffix(const QString &path);

// The file under folder that a user's downloaded photo is written to: the uid
// itself when it is a plain name (letters, digits, '_' and '-', at most 64),
// else a hash of it, with the suffix "jpg". Empty when the result would not lie
// directly inside folder.
QString fileFor(const QString &folder, const QString &uid);

} // namespace HeadPhoto
