#pragma once

// The circular head photo of the link-mic and game cells, and where a
// downloaded head photo is kept.

#include "quizpanel_export.h"

#include <QByteArray>
#include <QString>

class QLabel;

namespace HeadPhoto {

QUIZPANEL_EXPORT extern const char kDefaultPhoto[];
constexpr int kRoundRadius = 30;

// Shows the picture file cut to a circle. A file whose content does not match
// its suffix ("jpg" holding PNG, or the other way round) is renamed to the other
// suffix in the same folder and shown from there; a picture that cannot be read
// under either name gives the default photo.
QUIZPANEL_EXPORT void show(QLabel *label, const QString &path);

// Link type 0 shows the photo, 1 hides it (the video shows); other values change nothing.
QUIZPANEL_EXPORT void showForLinkType(QLabel *label, int type);

// The path with only the file's own suffix swapped: "jpg" becomes "png", "png"
// becomes "jpg"; any other suffix, or none, leaves the path as it is.
QUIZPANEL_EXPORT QString withSwappedSuffix(const QString &path);

// The file under folder that a user's downloaded photo is written to: the uid
// itself when it is a plain name (letters, digits, '_' and '-', at most 64),
// else "h." and a hash of it (a '.' no plain name has, so a plain uid never
// names another uid's photo), with the suffix "jpg". Empty when the result
// would not lie directly inside folder.
QUIZPANEL_EXPORT QString fileFor(const QString &folder, const QString &uid);

// "tmp" of the application folder, where the cells' photos are kept.
QUIZPANEL_EXPORT QString folder();

// Writes a downloaded photo of uid to its file under folder(), made when
// missing, and returns the path (also when the write failed, logged as
// "打开文件失败"; empty when uid names no file there).
QUIZPANEL_EXPORT QString store(const QString &uid, const QByteArray &data);

} // namespace HeadPhoto
