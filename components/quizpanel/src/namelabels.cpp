/*
 * Prepares names, plates and microphone marks for display. A name is cut either by character count
 * (showName) or by pixel width (showElidedName), and both finish in showFitted. All measuring uses
 * labelFont, so the cut and the label's width rest on the same 20 px font.
 */
#include "namelabels.h"

#include "quizpanellogging.h"

#include <QFontMetrics>
#include <QLabel>

namespace NameLabels {

const char kMicrophoneImage[] = ":/vureZiruroDedozoz/Resources/images/microphone.png";
const char kMicrophoneMuteImage[] = ":/vureZiruroDedozoz/Resources/images/microphone-mute.png";

// The #widget selector matches by object name, so the style takes effect only on a plate named
// "widget" and does not spill onto its child labels.
QString plateStyle(int type)
{
    switch (type) {
    case PeopleTypeSelf: return QStringLiteral("#widget{background-color:#0082f5;border-radius:5px;}");
    case PeopleTypeOther: return QStringLiteral("#widget{background-color:#33000000;border-radius:5px;}");
    default: return QString();
    }
}

void applyPlateStyle(QWidget *plate, int type)
{
    const QString style = plateStyle(type);
    // Setting an empty sheet would wipe the plate's present style, so an unknown type is stopped
    // here.
    if (!style.isEmpty())
        plate->setStyleSheet(style);
}

// Returns a bare declaration without a selector, for example "border-image: url(...);", to be set
// directly on the mark's own widget.
QString microphoneStyle(const char *property, bool mute)
{
    return QStringLiteral("%1: url(%2);")
        .arg(QLatin1String(property), QLatin1String(mute ? kMicrophoneMuteImage : kMicrophoneImage));
}

QString shortened(const QString &name, int maxChars)
{
    if (name.size() <= maxChars)
        return name;
    // Lengths count UTF-16 units: "abcdefg" with 5 becomes "abcde...". If units 4 and 5 form a
    // surrogate pair, cut drops to 4 and the whole character goes. at(cut) is in range because the
    // name is longer than maxChars.
    int cut = maxChars;
    if (cut > 0 && name.at(cut - 1).isHighSurrogate() && name.at(cut).isLowSurrogate())
        --cut;
    return name.left(cut) + QStringLiteral("...");
}

QFont labelFont(const QLabel *label)
{
    // Works on a copy; the label's own font stays unchanged.
    QFont font = label->font();
    font.setPixelSize(20);
    return font;
}

void showFitted(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setFixedWidth(QFontMetrics(labelFont(label)).horizontalAdvance(text) + 15);
}

void showName(QLabel *label, const QString &name, int maxChars)
{
    qCDebug(lcQuizpanel) << "设置用户名:" << name;
    showFitted(label, shortened(name, maxChars));
}

void showElidedName(QLabel *label, const QString &name, const QString &widest)
{
    qCDebug(lcQuizpanel) << "设置用户名:" << name;
    // The limit is the width of a sample text, not a number of characters. The ellipsis counts
    // towards it, so an elided name is no wider than the sample.
    const QFontMetrics metrics(labelFont(label));
    const int maxWidth = metrics.horizontalAdvance(widest);
    const QString shown =
        metrics.horizontalAdvance(name) > maxWidth ? metrics.elidedText(name, Qt::ElideRight, maxWidth) : name;
    showFitted(label, shown);
}

} // namespace NameLabels
