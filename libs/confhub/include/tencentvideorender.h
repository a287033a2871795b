#pragma once

#include "confhub_export.h"

#include <QObject>
#include <QString>

// Draws the Tencent room's video into our windows: the local camera and the
// remote users' main and sub streams, each in the native window given as an
// integer handle, in the main room or (subChannel) the sub room. Each request
// goes to the engine switch, whose answer is not looked at. An operation with
// an empty user id does nothing. GUI thread only.
class CONFHUB_EXPORT TencentVideoRender : public QObject
{
    Q_OBJECT
public:
    static void startLocalVideo(int renderWnd, bool subChannel);
    // The preview keeps running: the classroom stops it with the engine itself.
    static void stopLocalVideo(const QString &userId, bool subChannel);
    static void startRemoteVideo(const QString &userId, int renderWnd, bool subChannel);
    // Moves a shown remote video to another window.
    static void updateRemoteVideo(const QString &userId, int renderWnd, bool subChannel);
    static void stopRemoteVideo(const QString &userId, bool subChannel);
    static void startRemoteSubVideo(const QString &userId, int renderWnd, bool subChannel);
    static void stopRemoteSubVideo(const QString &userId, bool subChannel);

private:
    TencentVideoRender() = default;
};
