#include "tencentvideorender.h"

#include "mediabridge.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The engine switch's rooms.
constexpr int kMainRoom = 1;
constexpr int kSubRoom = 2;

using Operation = int (Mediabridge::*)(const char *);

void request(Operation operation, const QJsonObject &json)
{
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    (Mediabridge::GetInstance()->*operation)(text.constData());
}

QJsonObject room(bool subChannel)
{
    return {{QStringLiteral("channelType"), subChannel ? kSubRoom : kMainRoom}};
}

QJsonObject userRoom(const QString &userId, bool subChannel)
{
    QJsonObject json = room(subChannel);
    json.insert(QStringLiteral("userId"), userId);
    return json;
}

QJsonObject userRoomWindow(const QString &userId, int renderWnd, bool subChannel)
{
    QJsonObject json = userRoom(userId, subChannel);
    json.insert(QStringLiteral("renderWnd"), renderWnd);
    return json;
}

void showUser(Operation operation, const QString &userId, int renderWnd, bool subChannel)
{
    if (!userId.isEmpty())
        request(operation, userRoomWindow(userId, renderWnd, subChannel));
}

void hideUser(Operation operation, const QString &userId, bool subChannel)
{
    if (!userId.isEmpty())
        request(operation, userRoom(userId, subChannel));
}

} // namespace

void TencentVideoRender::startLocalVideo(int renderWnd, bool subChannel)
{
    QJsonObject json = room(subChannel);
    json.insert(QStringLiteral("renderWnd"), renderWnd);
    request(&Mediabridge::StartLocalPreview, json);
}

void TencentVideoRender::stopLocalVideo(const QString &, bool) {}

void TencentVideoRender::startRemoteVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::StartRemoteView, userId, renderWnd, subChannel);
}

void TencentVideoRender::updateRemoteVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::UpdateRemoteView, userId, renderWnd, subChannel);
}

void TencentVideoRender::stopRemoteVideo(const QString &userId, bool subChannel)
{
    hideUser(&Mediabridge::StopRemoteView, userId, subChannel);
}

void TencentVideoRender::startRemoteSubVideo(const QString &userId, int renderWnd, bool subChannel)
{
    showUser(&Mediabridge::StartRemoteSubStreamView, userId, renderWnd, subChannel);
}

void TencentVideoRender::stopRemoteSubVideo(const QString &userId, bool subChannel)
{
    hideUser(&Mediabridge::StopRemoteSubStreamView, userId, subChannel);
}
