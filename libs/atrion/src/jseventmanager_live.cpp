// Entering a live class from the course page: the course kept, the service
// asked, its reply checked and spread (Confhub's one spread, the frame's
// options), the device check opened.
#include "atrion/jseventmanager.h"

#include "appproperties.h"
#include "atrionlogging.h"
#include "classroomnotice.h"
#include "controller.h"
#include "coursecommand.h"
#include "enterlivespread.h"
#include "httputil.h"
#include "jsonutil.h"
#include "secretmatcher.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace atrion {

namespace {

// The reply as it may be logged: every token and signature masked, in a JSON
// reply by its keys and anywhere by the values registered as secrets.
QString maskedReply(const QByteArray &reply)
{
    QJsonObject object;
    if (JsonUtil::parseObject(reply, object)) {
        SecretMatcher::redact(object);
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    return SecretMatcher::redact(QString::fromUtf8(reply));
}

} // namespace

bool JsEventManager::enterLive(const Command &command, bool threeSplit)
{
    if (threeSplit)
        m_controller->setStudyType(StudyThreeSplitLive);
    if (!command.hasParams())
        return true;

    const QJsonObject course = command.objectParam(0);
    setCourseIds(course);
    AppProperties::lessonName.set(course.value(QLatin1String("liveRoomName")).toString());
    AppProperties::classId.set(JsonUtil::toInt(course.value(QLatin1String("classId"))));
    AppProperties::answerScene.set(QStringLiteral("0"));
    AppProperties::liveChatUrl.set(command.param(1));
    AppProperties::liveRoomId.set(JsonUtil::toText(command.objectParam(2).value(QLatin1String("liveRoomId"))));
    copyLoginData();

    qCDebug(lcAtrion) << "Before enterLive ";
    QByteArray replyBytes;
    const int code = HttpUtil::getInstance()->enterLive(AppProperties::enterLiveUrl.get(), replyBytes);
    qCDebug(lcAtrion) << "Behind enterLive ";
    if (code != 0) {
        if (threeSplit) {
            qCCritical(lcAtrion).noquote() << QStringLiteral("进入服务进入直播间失败,错误代码code为(%1)").arg(code);
            ClassroomNotice::show(QString::fromUtf8(kThreeSplitRequestFailed));
        } else {
            qCCritical(lcAtrion).noquote() << QStringLiteral("进入直播间失败,code为:%1").arg(code);
            ClassroomNotice::show(QString::fromUtf8(kWholeBodyFailed));
        }
        return false;
    }
    qCDebug(lcAtrion).noquote() << "请求进入直播间结果:" << maskedReply(replyBytes);

    EnterLiveReply reply;
    JsonUtil::enterLive(replyBytes, reply.map());
    if (reply.refused()) {
        qCWarning(lcAtrion) << "进入直播间失败,参数异常";
        ClassroomNotice::show(QString::fromUtf8(threeSplit ? kThreeSplitRefused : kWholeBodyFailed));
        qCDebug(lcAtrion) << "进入直播间失败";
        return false;
    }

    EnterLiveSpread::Options options;
    options.road = threeSplit ? LiveRoad::ThreeSplit : LiveRoad::WholeBody;
    // The frame keeps the student in properties and signs in to IM as the shared user.
    options.student = EnterLiveSpread::Student::Properties;
    options.imIdentity = false;
    EnterLiveSpread::spreadRoomData(reply, options);

    qCDebug(lcAtrion) << "Before changeCameraBackground ";
    m_controller->changeCameraBackground(reply.number(QStringLiteral("defaultTheme")));
    qCDebug(lcAtrion) << "behind changeCameraBackground ";
    qCDebug(lcAtrion) << "Before showDeviceDetectionWidget ";
    m_controller->showDeviceDetectionWidget();
    qCDebug(lcAtrion) << "behind showDeviceDetectionWidget ";
    return true;
}

} // namespace atrion
