#pragma once

// What the name labels of the link-mic panel and of the game cells share: the
// plate colour of a PeopleType, the shortened name and the label's width.

#include "peopletype.h"

#include <QFont>
#include <QString>

class QLabel;

namespace NameLabels {

extern const char kMicrophoneImage[];
extern const char kMicrophoneMuteImage[];

// The plate style sheet of the type; empty for any other value.
QString plateStyle(int type);
// The first maxChars characters and "..." when the name is longer; a character
// outside the basic plane is never cut in half.
QString shortened(const QString &name, int maxChars);
// The label's font at 20 px.
QFont labelFont(const QLabel *label);
// Shows text and fixes the label's width to the text's width at 20 px + 15.
void showFitted(QLabel *label, const QString &text);

} // namespace NameLabels
