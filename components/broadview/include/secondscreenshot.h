#pragma once

#include "broadview_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class MarkSlider;

// A second-screen player's screenshot becomes a binding on the service: what
// the second-screen windows and the standalone players share once the
// screenshot button (or the upload's signal) has answered. GUI thread; the
// binding request is synchronous.
namespace SecondScreenShot {

// Whose lesson a picture is bound to: decimal texts.
struct Lesson
{
    QString goodsId;
    QString subjectId;
    QString courseId;
};
// The signed-in class's product and subject, with courseId.
BROADVIEW_EXPORT Lesson classInfoLesson(const QString &courseId);

// The upload's reply as the screenshot button's callback gives it:
// {"imageUrl", "thumbnailUrl", "playType"}; false when it names no picture.
BROADVIEW_EXPORT bool fromUploadReply(const QByteArray *reply, int playType, QJsonObject *info);

// Binds the picture of info to the lesson, taken at shotTimeMs, in the one
// binding body (HttpUtil::screenShotBindBody) posted to the application
// property addScreenShotUrl; logs "绑定截图信息结果:" with the reply. True once
// the service kept it.
BROADVIEW_EXPORT bool bind(const QJsonObject &info, const Lesson &lesson, qint64 shotTimeMs);

// The shot's time: info's "shotTime" (the player's time at the capture) when
// it has one, else fallbackMs.
BROADVIEW_EXPORT qint64 shotTimeOf(const QJsonObject &info, qint64 fallbackMs);

// "标记成功" or "标记失败", as a toast of kind 20 without a parent.
BROADVIEW_EXPORT void tell(bool marked);

// A screenshot button's answer (code and info) made into a binding: nothing
// but "标记失败" unless the picture was uploaded; else bound at the shot's time
// (playTimeMs when the answer has none) and, once the service kept it and a
// slider is given, marked there as the student's at its moment of a video
// lengthMs long (no mark without a length). The student is told either way.
BROADVIEW_EXPORT bool bindAnswer(int code, const QJsonObject &info, const Lesson &lesson, qint64 playTimeMs,
                                 MarkSlider *markOn = nullptr, qint64 lengthMs = 0);

} // namespace SecondScreenShot
