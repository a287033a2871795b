#pragma once

// What the classroom windows share about the question cards.

#include "stagecast_export.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace QuestionCards {

// Where a card stands on a screen: centred, its bottom edge 100 pixels above
// the screen's.
STAGECAST_EXPORT QPoint position(const QRect &screen, const QSize &card);

// The true/false answer as the student reads it; null for anything else.
STAGECAST_EXPORT QString judgeWord(const QString &answer);

} // namespace QuestionCards
