/*
 * Takes screenshots of a playback window, uploads them and binds each uploaded picture to its
 * lesson. A shot is queued with its playback time when it is sent; the upload's answer later comes
 * in through uploaded, which takes the matching shot from the queue, sends the binding and adds a
 * mark. Answers are matched by player type only, oldest shot first, so uploads of one type must be
 * answered in the order they were sent.
 */
#include "playbackscreenshots.h"

#include "appproperties.h"
#include "classkitlogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "playbackmarks.h"
#include "screenshotbtn.h"
#include "toast.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

const int kToastKind = 20;

const char kMarkFailed[] = "标记失败";
const char kMarked[] = "标记成功";

} // namespace

bool PlaybackScreenshots::isPlaybackPlayer(int playerType)
{
    return playerType == kThreeSplitPlayer || playerType == kWholeBodyPlayer;
}

bool PlaybackScreenshots::capture(int playerType, QWidget *window)
{
    // Only a playback window is ever grabbed: never the whole screen.
    if (!isPlaybackPlayer(playerType) || !window)
        return false;
    const QString path = ScreenShotBtn::newPicturePath();
    // Without a path the picture could not be uploaded, so nothing is grabbed.
    if (path.isEmpty())
        return false;
    QPixmap picture;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        picture = screen->grabWindow(window->winId());
    // Platforms that cannot read the window back from the screen.
    if (picture.isNull())
        picture = window->grab();
    // The moment is the player's as the picture is taken, not when the
    // upload answers.
    const Shot shot = shotNow(playerType);
    // A picture that could not be written is never queued, since no upload answer would come to
    // take it out again.
    if (!picture.save(path, "PNG"))
        return false;
    return send(shot, path);
}

PlaybackScreenshots::Shot PlaybackScreenshots::shotNow(int playerType)
{
    Shot shot;
    shot.playerType = playerType;
    // Without a player the times keep the defaults of Shot, and the upload still goes ahead.
    if (VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer()) {
        shot.shotTimeMs = player->GetPlayTime();
        shot.lengthMs = player->GetTime();
    }
    return shot;
}

bool PlaybackScreenshots::upload(int playerType, const QString &path)
{
    const Shot shot = shotNow(playerType);
    return upload(playerType, path, shot.shotTimeMs, shot.lengthMs);
}

bool PlaybackScreenshots::upload(int playerType, const QString &path, qint64 shotTimeMs, qint64 lengthMs)
{
    // Other player types are refused here because uploaded would not accept their answers, and the
    // shot would stay queued.
    if (!isPlaybackPlayer(playerType) || path.isEmpty())
        return false;
    Shot shot;
    shot.playerType = playerType;
    shot.shotTimeMs = shotTimeMs;
    shot.lengthMs = lengthMs;
    return send(shot, path);
}

bool PlaybackScreenshots::send(const Shot &shot, const QString &path)
{
    // Queued before the upload starts, so the answer finds its shot however soon it comes. The
    // true result means handed over, not uploaded.
    m_pending.append(shot);
    HttpUtil::getInstance()->uploadFile(AppProperties::ossUploadUrl.get(), path, shot.playerType);
    return true;
}

PlaybackScreenshots::Outcome PlaybackScreenshots::uploaded(const QByteArray *reply, int playerType,
                                                           const Lesson &lesson, int screenWidth,
                                                           const AddMark &addMark)
{
    // NotOurs tells the caller that the answer belongs to another uploader; neither the queue nor
    // the screen has changed.
    if (!isPlaybackPlayer(playerType))
        return Outcome::NotOurs;
    int index = -1;
    // With shots of types A, B and A waiting, an answer for A takes the first and leaves B and A.
    for (int i = 0; i < m_pending.size() && index < 0; ++i) {
        if (m_pending.at(i).playerType == playerType)
            index = i;
    }
    if (index < 0)
        return Outcome::NotOurs;
    // Removed before the answer is judged, so a failed upload does not stay behind and get paired
    // with the next answer.
    const Shot shot = m_pending.takeAt(index);

    QMap<QString, QVariant> upload;
    JsonUtil::uploadFile(reply, &upload);
    const QString imageUrl = upload.value(QStringLiteral("url")).toString();
    if (imageUrl.isEmpty()) {
        Toast::showToast(kToastKind, QString::fromUtf8(kMarkFailed), nullptr);
        return Outcome::UploadFailed;
    }

    HttpUtil::ScreenShotBinding binding;
    binding.goodsId = QString::number(lesson.productId);
    binding.subjectId = QString::number(lesson.subjectId);
    binding.courseId = QString::number(lesson.lessonId);
    binding.playType = QStringLiteral("VIDEO");
    binding.imageUrl = imageUrl;
    binding.thumbnailUrl = upload.value(QStringLiteral("thumbnailUrl")).toString();
    // The binding holds 32 bits, so the time in milliseconds must stay below about 24.8 days.
    binding.shotTimeMs = qint32(shot.shotTimeMs);
    const QByteArray bindReply = HttpUtil::getInstance()->addScreenShot(
        AppProperties::addScreenShotUrl.get(), HttpUtil::screenShotBindBody(binding), false);
    qCDebug(lcClasskit).noquote() << "绑定截图信息结果:" << QString::fromUtf8(bindReply);
    // The mark counts once the service kept it.
    if (!HttpUtil::screenShotBound(bindReply)) {
        Toast::showToast(kToastKind, QString::fromUtf8(kMarkFailed), nullptr);
        return Outcome::BindFailed;
    }
    int x = 0;
    // A missing callback or a position that cannot be computed skips only the mark; the shot is
    // already bound, so the result is still Marked.
    if (addMark && PlaybackMarks::position(shot.shotTimeMs, shot.lengthMs, screenWidth, &x))
        addMark(PlaybackMarks::timeLabel(shot.shotTimeMs), x);
    Toast::showToast(kToastKind, QString::fromUtf8(kMarked), nullptr);
    return Outcome::Marked;
}
