#pragma once

#include <answerroad.h>

// The frame's answer road: the duration on the controller's question clock,
// the answer posted with the body the foundation reads from the application
// properties (HttpUtil::answer(url)), the coins kept on the card itself as its
// property "acquireCoin" (a card gone while the request waited gets nothing),
// and no verdict announced. The frame's cards take it as they are built.
class FrameAnswerRoad : public AnswerRoad
{
public:
    static const FrameAnswerRoad &instance();

    int elapsedSeconds() const override;
    QByteArray post(const QString &url, const QByteArray &body) const override;
    void keepCoins(const QPointer<QDialog> &card, int coins) const override;
    bool announcesVerdict() const override { return false; }
};
