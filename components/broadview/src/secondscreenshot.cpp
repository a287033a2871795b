#include "secondscreenshot.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "broadviewlogging.h"
#include "httputil.h"
#include "jsonutil.h"
#include "screenshotbtn.h"
#include "toast.h"

namespace SecondScreenShot {

namespace {
constexpr int kToastKind = 20;
} // namespace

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

qint64 shotTimeOf(const QJsonObject &info, qint64 fallbackMs)
{
    const QJsonValue value = info.value(QStringLiteral("shotTime"));
    const double number = value.toDouble(-1.0);
    // A time of the player: never negative, never beyond a 64-bit count.
    return value.isDouble() && number >= 0.0 && number < 9223372036854775808.0 ? qint64(number) : fallbackMs;
}

bool bind(const QJsonObject &info, const QString &courseId, qint64 shotTimeMs)
{
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    HttpUtil::ScreenShotBinding binding;
    binding.goodsId = QString::number(classInfo.productId);
    binding.subjectId = QString::number(classInfo.subjectId);
    binding.courseId = courseId;
    binding.playType = info.value(QStringLiteral("playType")).toString();
    binding.imageUrl = info.value(QStringLiteral("imageUrl")).toString();
    binding.thumbnailUrl = info.value(QStringLiteral("thumbnailUrl")).toString();
    binding.shotTimeMs = shotTimeMs;
    const QByteArray reply = HttpUtil::getInstance()->addScreenShot(AppProperties::addScreenShotUrl.get(),
                                                                   HttpUtil::screenShotBindBody(binding), false);
    qCInfo(lcBroadview).noquote() << "绑定截图信息结果:" << QString::fromUtf8(reply);
    return HttpUtil::screenShotBound(reply);
}

void tell(bool marked)
{
    Toast::showToast(kToastKind, marked ? QStringLiteral("标记成功") : QStringLiteral("标记失败"), nullptr);
}

} // namespace SecondScreenShot
