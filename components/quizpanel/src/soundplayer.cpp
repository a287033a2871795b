#include "soundplayer.h"

#include "quizpanellogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer *SoundPlayer::instance()
{
    // Owned by the application object; made again should that be replaced (tests).
    static QPointer<SoundPlayer> player;
    if (!player)
        player = new SoundPlayer(QCoreApplication::instance());
    return player;
}

SoundPlayer::SoundPlayer(QObject *parent)
    : QObject(parent)
{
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
