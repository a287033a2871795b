/*
 * Forwards each call to the controller or HTTP singleton and keeps no state of its own, so one
 * const object serves all cards.
 */
#include "frameanswerroad.h"

#include "controller.h"
#include "httputil.h"

#include <QDialog>
#include <QVariant>

const FrameAnswerRoad &FrameAnswerRoad::instance()
{
    static const FrameAnswerRoad road;
    return road;
}

int FrameAnswerRoad::elapsedSeconds() const
{
    return Controller::getInstance()->endAnswer();
}

QByteArray FrameAnswerRoad::post(const QString &url, const QByteArray &body) const
{
    // The same body: the foundation reads it from the properties just written.
    Q_UNUSED(body)
    return HttpUtil::getInstance()->answer(url);
}

void FrameAnswerRoad::keepCoins(const QPointer<QDialog> &card, int coins) const
{
    // FramePopups reads the coins back under this same property name, so the two must stay equal.
    if (card)
        card->setProperty("acquireCoin", coins);
}
