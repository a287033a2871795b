#pragma once

#include "broadview_export.h"

#include <QJsonArray>
#include <QString>

#include <memory>

class LivePlayerControl;
class NetWork;
class QPushButton;
class QWidget;
class VLCPlayer;

// What a second-screen live window asks of its live room and its lines: the
// sign-in with its award, the room state at the end of the stream, which line
// a label names, whether a line may play and opening it. One implementation
// for Broadview's live window and the standalone one. GUI thread only; the
// requests are synchronous.
class BROADVIEW_EXPORT LiveRoom
{
public:
    LiveRoom();
    ~LiveRoom();

    // GET of signInUrl with live_room_id and user_join_id (percent-encoded).
    // True for "code" 0; "data" coins above 0 show the gold award over
    // awardParent. A failed request is logged "liveRoomSignIn failed", a reply
    // that does not parse or any other code is false, without an award.
    bool signIn(const QString &signInUrl, const QString &liveRoomId, const QString &userJoinId, QWidget *awardParent);
    // GET of roomStatusUrl with lesson_id: true when "rpbd" is 2 (the class is
    // over); anything else is logged "getLiveRoomState error" and false.
    bool classOver(const QString &roomStatusUrl, qint64 lessonId);

    // The line a menu label names ("线路2" is 1), held within lineCount lines;
    // false when the label ends in no number or there is no line.
    static bool lineIndexOf(const QString &label, int lineCount, int *index);
    // "rtmpUrl" of the line at index; empty when there is none.
    static QString lineUrl(const QJsonArray &lines, int index);
    // Whether an address may be played as a live line: rtmp with a host, or an
    // http(s) address the play check admits; location is what the player opens.
    static bool liveLineLocation(const QString &url, QString *location);
    // Opens the line url into surface on player, without reading the stream's
    // SEI (nobody replays a live stream's messages; it is fetched once), and
    // tells control a stream is starting. False when the address may not play
    // or the player cannot open it.
    static bool openLine(VLCPlayer *player, const QString &url, QWidget *surface, LivePlayerControl *control);
    // A line that cannot play: logged (its address without query or user),
    // the player stopped, playButton unchecked, and the box kCannotPlayText
    // with its one button "确定" over window.
    static void tellCannotPlay(QWidget *window, VLCPlayer *player, QPushButton *playButton, const QString &url);

    static const char kCannotPlayText[]; // "无法正确加载视频,请尝试关闭播放器重新打开！"
    static const char kNoLineText[];     // "没有可用的视频连接"
    static const char kClassOverText[];  // "已下课"

private:
    NetWork *network();

    std::unique_ptr<NetWork> m_network;
};
