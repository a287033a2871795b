/*
 * Opens a playback source in the player and shows it in a given widget. The source is checked
 * first, and a rejected one is logged with its reason before Init is tried. Play follows when Init
 * returned 0, and true means that both succeeded.
 */
#include "playbackvideo.h"

#include "classkitlogging.h"
#include "playbacksourcecheck.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QWidget>

namespace PlaybackVideo {

bool open(const QString &source, QWidget *videoArea)
{
    return open(VideoEngineManager::getInstance()->getVlcPlayer(), source, videoArea);
}

bool open(VLCPlayer *player, const QString &source, QWidget *videoArea)
{
    const PlaybackSourceCheck::Verdict verdict = PlaybackSourceCheck::check(source);
    if (!verdict.playable()) {
        qCWarning(lcClasskit).noquote() << "回放视频不能播放:" << verdict.reason;
        return false;
    }
    if (!player || !videoArea)
        return false;
    if (player->Init(verdict.location, verdict.isLocal()) != 0) {
        qCWarning(lcClasskit) << "回放视频打不开";
        return false;
    }
    return player->Play(static_cast<unsigned int>(videoArea->winId())) == 0;
}

} // namespace PlaybackVideo
