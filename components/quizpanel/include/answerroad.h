#pragma once

#include "quizpanel_export.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class QDialog;

// Where an answer card's submission takes what differs between the programs
// that show the cards: the clock its duration is read from, the request that
// carries the answer, where the coins of the reply are kept and whether the
// card announces its verdict. The client's road (the default of every card)
// reads the link-mic state's clock, posts the body it is given, keeps the
// coins in the study state and announces; a program with a road of its own
// hands it to its cards as they are built. Roads live as long as the process.
class QUIZPANEL_EXPORT AnswerRoad
{
public:
    virtual ~AnswerRoad();

    static const AnswerRoad &client();

    // Whole seconds since the question began.
    virtual int elapsedSeconds() const;
    // Posts the answer (its body, read from the application properties just
    // now) to url and waits for the reply: its bytes, or nothing on failure.
    virtual QByteArray post(const QString &url, const QByteArray &body) const;
    // The coins the reply named for card's answer; card is null when the card
    // went away while the request waited, and then nothing is written on it.
    virtual void keepCoins(const QPointer<QDialog> &card, int coins) const;
    // The judging cards emit answerQuestionFinish.
    virtual bool announcesVerdict() const { return true; }
};
