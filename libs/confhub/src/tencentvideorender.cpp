/*
 * Turns requests to show or hide a user's video into Mediabridge calls. The public methods choose
 * a member-function pointer, and request() fills one VideoRequest and runs the pointer on the
 * singleton. Remote requests pass showUser() or hideUser(), which drop an empty user id; the local
 * preview skips that check and goes with an empty id.
 */
#include "tencentvideorender.h"

#include "mediabridge.h"

namespace {

// The engine switch's rooms.
constexpr int kMainRoom = 1;
constexpr int kSubRoom = 2;

using Operation = int (Mediabridge::*)(const Mediabridge::VideoRequest &);

// The typed entries of the engine switch: no request text is built here only for
// the switch to parse it back.
void request(Operation operation, const QString &userId, int renderWnd, bool subChannel)
{
    // Has to stay a named variable: video.userId only points into these bytes, which must live
    // until the bridge call returns.
    const QByteArray user = userId.toUtf8();
    Mediabridge::VideoRequest video;
    video.userId = user.constData();
    video.renderWnd = renderWnd;
    video.channelType = subChannel ? kSubRoom : kMainRoom;
    (Mediabridge::GetInstance()->*operation)(video);
}

void showUser(Operation operation, const QString &userId, int renderWnd, bool subChannel)
{
    if (!userId.isEmpty())
        request(operation, userId, renderWnd, subChannel);
}

// A stop request names no window, so it carries 0; an empty id sends nothing.
void hideUser(Operation operation, const QString &userId, bool subChannel)
{
    if (!userId.isEmpty())
        request(operation, userId, 0, subChannel);
}

} // namespace

void TencentVideoRender::startLocalVideo(int renderWnd, bool subChannel)
{
    request(&Mediabridge::StartLocalPreviewWith, QString(), renderWnd, subChannel);
}

void TencentVideoRender::stopLocalVideo(const QString &, bool) {}

void TencentVideoRender::startRemoteVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::StartRemoteViewWith, userId, renderWnd, subChannel);
}

void TencentVideoRender::updateRemoteVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::UpdateRemoteViewWith, userId, renderWnd, subChannel);
}

void TencentVideoRender::stopRemoteVideo(const QString &userId, bool subChannel)
{
    hideUser(&Mediabridge::StopRemoteViewWith, userId, subChannel);
}

void TencentVideoRender::startRemoteSubVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::StartRemoteSubStreamViewWith, userId, renderWnd, subChannel);
}

void TencentVideoRender::stopRemoteSubVideo(const QString &userId, bool subChannel)
{
    hideUser(&Mediabridge::StopRemoteSubStreamViewWith, userId, subChannel);
}
