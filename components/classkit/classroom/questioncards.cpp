/*
 * Places question cards and tracks their modal runs through two dynamic properties on the card
 * itself. run marks the card for the length of its exec(), isRunning reads that mark, and letGo
 * adds a second one. release acts on that second mark, so it must come after run has returned.
 */
#include "questioncards.h"

#include <QDialog>
#include <QVariant>

namespace {

const int kCardBottomGap = 100;
const char kRunningProperty[] = "questionCardRunning";
const char kLetGoProperty[] = "questionCardLetGo";

} // namespace

namespace QuestionCards {

// On a 1920 x 1080 screen an 800 x 300 card gets x 560 and y 680.
QPoint position(const QRect &screen, const QSize &card)
{
    return QPoint(int((screen.width() - card.width()) * 0.5), screen.height() - card.height() - kCardBottomGap);
}

QString judgeWord(const QString &answer)
{
    if (answer == QLatin1String("T"))
        return QStringLiteral("对");
    if (answer == QLatin1String("F"))
        return QStringLiteral("错");
    return QString();
}

int run(QDialog *card)
{
    // The card may be destroyed while exec() waits; the guard then turns null and the property is
    // left alone.
    const QPointer<QDialog> guard(card);
    card->setProperty(kRunningProperty, true);
    const int result = card->exec();
    // An invalid QVariant removes the dynamic property.
    if (guard)
        guard->setProperty(kRunningProperty, QVariant());
    return result;
}

void release(QDialog *card)
{
    // Let go to a later question or closed by the question's end while it ran.
    if (card && card->property(kLetGoProperty).toBool())
        delete card;
}

bool isRunning(const QDialog *card)
{
    return card && card->property(kRunningProperty).toBool();
}

void letGo(QDialog *card)
{
    card->setProperty(kLetGoProperty, true);
}

} // namespace QuestionCards
