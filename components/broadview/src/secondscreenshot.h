#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A second-screen player's screenshot becomes a binding on the service: what
// both windows share once the screenshot button (or the upload's signal) has
// answered. GUI thread; the binding request is synchronous.
namespace SecondScreenShot {

// The upload's reply as the screenshot button's callback gives it:
// {"imageUrl", "thumbnailUrl", "playType"}; false when it names no picture.
bool fromUploadReply(const QByteArray *reply, int playType, QJsonObject *info);

// Binds the picture of info to the lesson courseId, taken at shotTimeMs, in
// the one binding body (HttpUtil::screenShotBindBody); logs "绑定截图信息结果:"
// with the reply. True once the service kept it.
bool bind(const QJsonObject &info, const QString &courseId, qint64 shotTimeMs);

// The shot's time: info's "shotTime" (the player's time at the capture) when
// it has one, else fallbackMs.
qint64 shotTimeOf(const QJsonObject &info, qint64 fallbackMs);

// "标记成功" or "标记失败", as a toast of kind 20 without a parent.
void tell(bool marked);

} // namespace SecondScreenShot
