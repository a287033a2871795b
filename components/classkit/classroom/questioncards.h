#pragma once

// What the classroom windows share about the question cards.

#include "classkit_export.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;

namespace QuestionCards {

// Where a card stands on a screen: centred, its bottom edge 100 pixels above
// the screen's.
CLASSKIT_EXPORT QPoint position(const QRect &screen, const QSize &card);

// The true/false answer as the student reads it; null for anything else.
CLASSKIT_EXPORT QString judgeWord(const QString &answer);

// A card runs modally until the student answers or the question ends, and its
// answer goes out inside its exec(): that wait runs queued classroom events. A
// question arriving meanwhile must not exec() the same card again (a second
// exec() of a running dialog returns at once, and the question would show
// nothing), so a window lets a running card go before it reuses its kept one:
// the new question gets a card of its own, and the one let go is deleted once
// its run is over and what it answered was read (release).
CLASSKIT_EXPORT int run(QDialog *card);
CLASSKIT_EXPORT bool isRunning(const QDialog *card);
CLASSKIT_EXPORT void letGo(QDialog *card);
// After a run's result was read: a card let go meanwhile is deleted.
CLASSKIT_EXPORT void release(QDialog *card);

// Empties kept when its card is running, letting that card go.
template <class Card>
void letGoIfRunning(QPointer<Card> &kept)
{
    if (!kept || !isRunning(kept.data()))
        return;
    letGo(kept.data());
    kept = nullptr;
}

} // namespace QuestionCards
