#include "dualpaneliveplayer.h"

#include "appproperties.h"
#include "broadviewlogging.h"
#include "chatcefview.h"
#include "jsonhandler.h"
#include "modalbox.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QString textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}
} // namespace

bool DualpaneLivePlayer::initConfig(const QString &lessonInfo, const QString &chatUrl, const QString &liveInfo)
{
    QJsonObject lesson;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(lessonInfo, lesson, error)) {
        qCWarning(lcBroadview) << "lessonInfo error:" << error;
        return false;
    }
    AppProperties::lessonId.set(QString::number(lesson.value(QStringLiteral("lessonId")).toVariant().toLongLong()));

    QJsonObject live;
    if (!JsonHandler::Instance()->stringToObject(liveInfo, live, error)) {
        qCWarning(lcBroadview) << "lessonInfo error:" << error;
        return false;
    }
    AppProperties::liveRoomId.set(textOf(live, "liveRoomId"));
    AppProperties::subClassId.set(textOf(live, "subClassId"));
    AppProperties::userJoinLiveRoomId.set(textOf(live, "userJoinLiveRoomId"));

    const QJsonArray lines = live.value(QStringLiteral("conf")).toObject().value(QStringLiteral("pullConfs")).toArray();
    if (lines.isEmpty()) {
        ModalBox::information(this, QStringLiteral("提示"), QStringLiteral("没有可用的视频连接"));
        qCWarning(lcBroadview) << "在线视频流url为空";
        return false;
    }
    m_streamUrl = lines.first().toObject().value(QStringLiteral("rtmpUrl")).toString();
    setWindowTitle(lesson.value(QStringLiteral("liveRoomName")).toString());
    getCefView()->navigateToUrl(chatUrl);
    return true;
}
