#pragma once
// The functions of the sound-effect module (libquizpanel_sound.so) that SoundPlayer
// resolves when it loads it.

#include <QObject>
#include <QString>

extern "C" {
// A sound effect of `parent` on the file `path`, ready to play.
using TamsoSoundEffectCreate = QObject *(*)(const QString *path, QObject *parent);
// Stops an effect made by the module and plays it from its start.
using TamsoSoundEffectRestart = void (*)(QObject *effect);
}

#define TAMSO_SOUND_MODULE "quizpanel_sound"
