#include "soundplayer.h"

#include "quizpanellogging.h"
#include "soundeffectmodule.h"
#include "soundserverprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

struct SoundModule
{
    TamsoSoundEffectCreate create = nullptr;
    TamsoSoundEffectRestart restart = nullptr;
};

// The module lies next to the library that holds this code (the client's folder
// once installed, the build's bin/ before); the program's folder is tried next.
QStringList moduleFolders()
{
    QStringList folders;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&moduleFolders), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty() && !folders.contains(programFolder))
        folders << programFolder;
    return folders;
}

// Loaded once, with the first sound; a module that cannot be loaded means silence.
const SoundModule &soundModule()
{
    static const SoundModule module = [] {
        SoundModule loaded;
        QString error;
        for (const QString &folder : moduleFolders()) {
            QLibrary library(QDir(folder).filePath(QStringLiteral(TAMSO_SOUND_MODULE)));
            if (!library.load()) {
                error = library.errorString();
                continue;
            }
            loaded.create = reinterpret_cast<TamsoSoundEffectCreate>(library.resolve("tamsoSoundEffectCreate"));
            loaded.restart = reinterpret_cast<TamsoSoundEffectRestart>(library.resolve("tamsoSoundEffectRestart"));
            if (loaded.create && loaded.restart)
                return loaded;
            error = library.errorString();
            loaded = SoundModule();
        }
        qCWarning(lcQuizpanel).noquote() << "sound module not loaded:" << error;
        return loaded;
    }();
    return module;
}

} // namespace

SoundPlayer *SoundPlayer::instance()
{
    // Never deleted: a sound effect destroyed while the application object is
    // torn down waits for its loader thread for ever. The effects go when the
    // event loop ends instead.
    static SoundPlayer *const player = new SoundPlayer();
    return player;
}

SoundPlayer::SoundPlayer(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SoundPlayer::releaseEffects);
}

void SoundPlayer::releaseEffects()
{
    qDeleteAll(m_effects);
    m_effects.clear();
}

QString SoundPlayer::filePath(const QString &relativePath)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativePath;
}

void SoundPlayer::play(const QString &relativePath)
{
    const QString path = filePath(relativePath);
    emit playRequested(path);
    if (m_output == Output::Silent)
        return;
    if (!QFileInfo::exists(path)) {
        qCWarning(lcQuizpanel) << "sound missing:" << relativePath;
        return;
    }
    // Qt's sound backend is loaded only once a sound server answers (it would
    // keep retrying and warning without one).
    static SoundServerProbe probe;
    if (!probe.available())
        return;
    const SoundModule &module = soundModule();
    if (!module.create)
        return;
    QObject *&effect = m_effects[path];
    if (!effect)
        effect = module.create(&path, this);
    module.restart(effect);
}

void SoundPlayer::setOutput(Output output)
{
    m_output = output;
}
