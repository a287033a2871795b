#pragma once

// What the name labels of the link-mic panel and of the game cells share: the
// plate colour of a PeopleType, the shortened name and the label's width.

#include "peopletype.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace NameLabels {

extern const char kMicrophoneImage[];
extern const char kMicrophoneMuteImage[];

// The plate style sheet of the type; empty for any other value.
QString plateStyle(int type);
// Gives the plate the style of the type; any other value changes nothing.
void applyPlateStyle(QWidget *plate, int type);
// The microphone mark's style: property ("image" or "border-image") set to
// the muted or the open microphone.
QString microphoneStyle(const char *property, bool mute);
// The first maxChars characters and "..." when the name is longer; a character
// outside the basic plane is never cut in half.
QString shortened(const QString &name, int maxChars);
// The label's font at 20 px.
QFont labelFont(const QLabel *label);
// Shows text and fixes the label's width to the text's width at 20 px + 15.
void showFitted(QLabel *label, const QString &text);
// Logs the name, then shows it shortened to maxChars and fitted.
void showName(QLabel *label, const QString &name, int maxChars);
// Logs the name, then shows it fitted, elided at the right when it is wider
// at 20 px than widest is.
void showElidedName(QLabel *label, const QString &name, const QString &widest);

} // namespace NameLabels
