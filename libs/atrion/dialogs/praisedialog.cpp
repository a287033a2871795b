/*
 * Overrides the shared dialog's sound step, so that the praise sound goes through the class
 * engine.
 */
#include "atrion/praisedialog.h"

#include "soundplayer.h"

namespace atrion {

PraiseDialog::PraiseDialog(QWidget *parent) : ::PraiseDialog(parent) {}

PraiseDialog::~PraiseDialog() = default;

void PraiseDialog::playSound()
{
    SoundPlayer::instance()->playThroughClassEngine(QLatin1String(kEngineSound));
}

} // namespace atrion
