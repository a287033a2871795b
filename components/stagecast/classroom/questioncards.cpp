/*
 * Holds the placement and answer wording of question cards as plain functions without state.
 */
#include "questioncards.h"

namespace {

const int kCardBottomGap = 100;

} // namespace

namespace QuestionCards {

QPoint position(const QRect &screen, const QSize &card)
{
    // A 400 by 300 card on a 1920 by 1080 screen gets (760, 680), measured from the screen's own
    // corner.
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

} // namespace QuestionCards
