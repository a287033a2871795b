/*
 * Turns a finished screenshot upload into a mark on a lesson. fromUploadReply takes the picture's
 * addresses from the upload's reply, and bindAnswer later checks them, picks the shot's time and
 * has bind send the request. Once the service has accepted it, the same time places a mark on the
 * slider. Each path through bindAnswer ends in one toast, for success or failure.
 */
#include "secondscreenshot.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "markslider.h"
#include "playbackmarks.h"
#include "screenshotbtn.h"
#include "toast.h"

namespace SecondScreenShot {

namespace {
constexpr int kToastKind = 20;
} // namespace

// The info is replaced in either case: after false it still holds the play type, but no picture.
bool fromUploadReply(const QByteArray *reply, int playType, QJsonObject *info)
{
    QMap<QString, QVariant> upload;
    JsonUtil::uploadFile(reply, &upload);
    const QString imageUrl = upload.value(QStringLiteral("url")).toString();
    *info = QJsonObject{{QStringLiteral("playType"), ScreenShotBtn::playTypeText(playType)}};
    if (imageUrl.isEmpty())
        return false;
    info->insert(QStringLiteral("imageUrl"), imageUrl);
    info->insert(QStringLiteral("thumbnailUrl"), upload.value(QStringLiteral("thumbnailUrl")).toString());
    return true;
}

// The fraction is cut off, so 1500.9 gives 1500. A missing time, a text or a negative number such
// as -5 gives the fallback.
qint64 shotTimeOf(const QJsonObject &info, qint64 fallbackMs)
{
    const QJsonValue value = info.value(QStringLiteral("shotTime"));
    const double number = value.toDouble(-1.0);
    // A time of the player: never negative, never beyond a 64-bit count.
    return value.isDouble() && number >= 0.0 && number < 9223372036854775808.0 ? qint64(number) : fallbackMs;
}

// Goods and subject come from the current class info at the time of the call; the course is the
// caller's to name.
Lesson classInfoLesson(const QString &courseId)
{
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    return Lesson{QString::number(classInfo.productId), QString::number(classInfo.subjectId), courseId};
}

// Missing texts in info are sent as empty ones, so the caller checks for a picture first, as
// bindAnswer does.
bool bind(const QJsonObject &info, const Lesson &lesson, qint64 shotTimeMs)
{
    HttpUtil::ScreenShotBinding binding;
    binding.goodsId = lesson.goodsId;
    binding.subjectId = lesson.subjectId;
    binding.courseId = lesson.courseId;
    binding.playType = info.value(QStringLiteral("playType")).toString();
    binding.imageUrl = info.value(QStringLiteral("imageUrl")).toString();
    binding.thumbnailUrl = info.value(QStringLiteral("thumbnailUrl")).toString();
    binding.shotTimeMs = shotTimeMs;
    const QByteArray reply = HttpUtil::getInstance()->addScreenShot(AppProperties::addScreenShotUrl.get(),
                                                                   HttpUtil::screenShotBindBody(binding), false);
    qCInfo(lcBroadview).noquote() << "绑定截图信息结果:" << QString::fromUtf8(reply);
    return HttpUtil::screenShotBound(reply);
}

bool bindAnswer(int code, const QJsonObject &info, const Lesson &lesson, qint64 playTimeMs, MarkSlider *markOn,
                qint64 lengthMs)
{
    // Both tests are needed: the code says how the upload ended, the address says there is a
    // picture to bind.
    if (code != ScreenShotBtn::kUploaded || info.value(QStringLiteral("imageUrl")).toString().isEmpty()) {
        tell(false);
        return false;
    }
    const qint64 shotTimeMs = shotTimeOf(info, playTimeMs);
    const bool bound = bind(info, lesson, shotTimeMs);
    // The mark counts once the service kept it, and only where the video has a length.
    int x = 0;
    // The order matters: position is asked only after a successful binding and with a slider
    // present, and it fills x before addMark reads it. A null slider binds without drawing a mark.
    if (bound && markOn && PlaybackMarks::position(shotTimeMs, lengthMs, markOn->width(), &x))
        markOn->addMark(PlaybackMarks::timeLabel(shotTimeMs), x, MarkStudent);
    tell(bound);
    return bound;
}

void tell(bool marked)
{
    Toast::showToast(kToastKind, marked ? QStringLiteral("标记成功") : QStringLiteral("标记失败"), nullptr);
}

} // namespace SecondScreenShot
