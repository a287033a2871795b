/*
 * Holds what a live room needs apart from its window: sign-in, the class-over query, choosing a
 * line and opening it in the engine. A line goes from label to index, from index to address, and
 * through liveLineLocation before the player gets it. The two server calls share one NetWork
 * object, made on first use. Failures come back as false, and the caller decides what follows.
 */
#include "liveroom.h"

#include "broadviewlogging.h"
#include "goldawardwidget.h"
#include "httputil.h"
#include "liveplayercontrol.h"
#include "network.h"
#include "playbacksourcecheck.h"
#include "secondscreenframe.h"
#include "vlcplayer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QUrl>

const char LiveRoom::kCannotPlayText[] = "无法正确加载视频,请尝试关闭播放器重新打开！";
const char LiveRoom::kNoLineText[] = "没有可用的视频连接";
const char LiveRoom::kClassOverText[] = "已下课";

namespace {

// An address for the log: no query (a stream's key) and no user part.
QString loggable(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// The object a reply is, or none.
bool replyObject(const QByteArray &reply, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    // Valid JSON is not enough: a reply such as [1] parses without error but is no object, and
    // *object then stays untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

} // namespace

LiveRoom::LiveRoom() = default;

LiveRoom::~LiveRoom() = default;

NetWork *LiveRoom::network()
{
    // Created once, and the header call is made only then, so later requests reuse the same
    // object.
    if (!m_network) {
        m_network = std::make_unique<NetWork>();
        m_network->getHttpHeader();
    }
    return m_network.get();
}

bool LiveRoom::signIn(const QString &signInUrl, const QString &liveRoomId, const QString &userJoinId,
                      QWidget *awardParent)
{
    const QString url = HttpUtil::appendQuery(
        signInUrl, {{QStringLiteral("live_room_id"), liveRoomId}, {QStringLiteral("user_join_id"), userJoinId}});
    QByteArray reply;
    if (!network()->get(url, reply)) {
        qCWarning(lcBroadview).noquote() << "liveRoomSignIn failed" << QString::fromUtf8(reply);
        return false;
    }
    qCInfo(lcBroadview).noquote() << "liveRoomSignIn ret：" << QString::fromUtf8(reply);
    QJsonObject object;
    // The type is tested first because toInt gives 0 for a missing or textual code, which would
    // otherwise pass as success.
    if (!replyObject(reply, &object) || !object.value(QStringLiteral("code")).isDouble()
        || object.value(QStringLiteral("code")).toInt() != 0)
        return false;
    // A missing or non-numeric data gives 0 coins: the sign-in still counts, but no award is
    // shown.
    const int coins = object.value(QStringLiteral("data")).toInt();
    if (coins > 0) {
        auto *award = new GoldAwardWidget(awardParent, GoldAwardWidget::SignIn, coins);
        award->show();
    }
    return true;
}

// True only if the request succeeds and rpbd is 2; going through QVariant accepts both the number
// 2 and the text "2". False therefore covers a failed request as well as a class that is still
// running.
bool LiveRoom::classOver(const QString &roomStatusUrl, qint64 lessonId)
{
    const QString url = HttpUtil::appendQuery(roomStatusUrl, {{QStringLiteral("lesson_id"), QString::number(lessonId)}});
    QByteArray reply;
    QJsonObject object;
    if (network()->get(url, reply) && replyObject(reply, &object)
        && object.value(QStringLiteral("rpbd")).toVariant().toInt() == 2)
        return true;
    qCCritical(lcBroadview).noquote() << "getLiveRoomState error" << QString::fromUtf8(reply);
    return false;
}

// With three lines, 线路2 gives 1, while 线路9 gives 8 and is bounded to 2. Text that is no number, or
// an empty list, returns false and leaves *index alone.
bool LiveRoom::lineIndexOf(const QString &label, int lineCount, int *index)
{
    bool ok = false;
    const int chosen = label.split(QStringLiteral("线路")).last().toInt(&ok) - 1;
    if (!ok || lineCount <= 0)
        return false;
    *index = qBound(0, chosen, lineCount - 1);
    return true;
}

QString LiveRoom::lineUrl(const QJsonArray &lines, int index)
{
    const QJsonValue url = lines.at(index).toObject().value(QStringLiteral("rtmpUrl"));
    return url.isString() ? url.toString() : QString();
}

// Decides whether an address may be played as a live line. Control characters, a malformed address
// or a missing host are refused. An rtmp address passes unchanged, with its scheme in either case;
// others must be judged Remote by PlaybackSourceCheck, which rules out local files. *location is
// written only on success.
bool LiveRoom::liveLineLocation(const QString &url, QString *location)
{
    for (const QChar c : url) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme().compare(QLatin1String("rtmp"), Qt::CaseInsensitive) == 0) {
        *location = url;
        return true;
    }
    const PlaybackSourceCheck::Verdict verdict = PlaybackSourceCheck::check(url);
    if (verdict.kind != PlaybackSourceCheck::Kind::Remote)
        return false;
    *location = verdict.location;
    return true;
}

bool LiveRoom::openLine(VLCPlayer *player, const QString &url, QWidget *surface, LivePlayerControl *control)
{
    QString location;
    if (!player || !liveLineLocation(url, &location))
        return false;
    player->setReadsSeiNextOpening(false);
    if (player->Init(location, false) != 0)
        return false;
    // Comes after Init has succeeded and before Play, so that an error from the new line is taken
    // as a failure to open and not as a break in the previous stream.
    control->streamStarting();
    player->Play(static_cast<unsigned int>(surface->winId()));
    return true;
}

void LiveRoom::tellCannotPlay(QWidget *window, VLCPlayer *player, QPushButton *playButton, const QString &url)
{
    // The address is logged without its query, user part and fragment.
    qCCritical(lcBroadview).noquote() << "初始化回放视频出错" << loggable(url);
    // Nothing half open stays behind the box.
    if (player)
        player->Stop();
    playButton->setChecked(false);
    SecondScreenFrame::tellCannotPlay(window, QString::fromUtf8(kCannotPlayText));
}
