/*
 * Hands the shared award widget a sound callback that picks the player by award type.
 */
#include "atrion/goldawardwidget.h"

#include "soundplayer.h"

namespace atrion {

GoldAwardWidget::GoldAwardWidget(QWidget *parent, ::GoldAwardWidget::Type type, int coins)
    : ::GoldAwardWidget(parent, type, coins, [](::GoldAwardWidget::Type kind, const QString &sound) {
          // A right answer ignores the passed sound and uses the fixed constant; other types play
          // what the base passes in.
          if (kind == RightAnswer)
              SoundPlayer::instance()->playThroughClassEngine(QLatin1String(kRightAnswerSound));
          else
              SoundPlayer::instance()->play(sound);
      })
{
}

GoldAwardWidget::~GoldAwardWidget() = default;

} // namespace atrion
