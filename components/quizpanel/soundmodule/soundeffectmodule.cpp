// The short sounds' player, in a module of its own: Qt Multimedia and the audio
// libraries it brings (the sound server's client, the codecs) are mapped only when
// the first sound plays, not at every start. SoundPlayer loads it (soundeffectmodule.h).

#include "soundeffectmodule.h"

#include <QSoundEffect>
#include <QUrl>

extern "C" {

__attribute__((visibility("default"))) QObject *tamsoSoundEffectCreate(const QString *path, QObject *parent)
{
    auto *effect = new QSoundEffect(parent);
    effect->setSource(QUrl::fromLocalFile(*path));
    return effect;
}

__attribute__((visibility("default"))) void tamsoSoundEffectRestart(QObject *effect)
{
    auto *sound = static_cast<QSoundEffect *>(effect);
    sound->stop();
    sound->play();
}

} // extern "C"
