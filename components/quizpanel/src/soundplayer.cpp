#include "soundplayer.h"

#include "quizpanellogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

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
    QSoundEffect *&effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->stop();
    effect->play();
}

void SoundPlayer::setOutput(Output output)
{
    m_output = output;
}
