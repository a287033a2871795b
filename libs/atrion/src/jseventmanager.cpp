// The frame's course entry: reading a command, the line switch and the steps
// every course command shares (its parameters, the stored login's copy).
#include "atrion/jseventmanager.h"

#include "atrion/loginmanager.h"
#include "atrion/threesplitscreenwidget.h"
#include "appproperties.h"
#include "controller.h"
#include "coursecommand.h"
#include "httputil.h"
#include "jsonutil.h"
#include "rtcmanager.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace atrion {

// UTF-8 bytes, to be read with QString::fromUtf8(). The three-split entry tells a failed request
// from a refused one; the whole-body entry shows one text for both.
const char JsEventManager::kThreeSplitRequestFailed[] = "网络异常，进入直播间失败";
const char JsEventManager::kThreeSplitRefused[] = "请求服务返回的结果异常，进入直播间失败";
const char JsEventManager::kWholeBodyFailed[] = "进入直播间失败";

// With a parent that is no Controller the cast gives null, and processJsEvent() then drops each
// event.
JsEventManager::JsEventManager(QObject *parent) : QObject(parent), m_controller(qobject_cast<Controller *>(parent)) {}

JsEventManager::~JsEventManager() = default;

// Takes a map allocated with new, which the caller must not touch afterwards. False comes only
// from a live entry that failed or was refused; an unknown type, a null event and a missing
// controller all return true.
bool JsEventManager::processJsEvent(QMap<QString, QVariant> *event)
{
    // Ours from here on, whichever road returns.
    const std::unique_ptr<QMap<QString, QVariant>> owned(event);
    if (!event || !m_controller)
        return true;
    const QString type = event->value(QStringLiteral("type")).toString();
    const Command command(event->value(QStringLiteral("jsonBytes")).toByteArray());

    if (type == QLatin1String(CourseCommand::kSwitchLine))
        return switchLine(command);
    if (type == QLatin1String(CourseCommand::kLookLiveVideo3))
        return enterLive(command, true);
    if (type == QLatin1String(CourseCommand::kLookWholeBodyLive))
        return enterLive(command, false);
    if (CourseCommand::isPlayback(type))
        return openPlayback(type, command);
    return true;
}

bool JsEventManager::switchLine(const Command &command)
{
    const QString line = command.param(0);
    // The window is reset before the engine changes. A line name other than the two below still
    // resets it but keeps the current engine.
    if (ThreeSplitScreenWidget *window = m_controller->getThreeSplitScreenWidget())
        window->reInitUI();
    if (line == QLatin1String("tencent"))
        m_controller->getRtcManager()->switchRtcManufacturer(RtcManufacturerTencent);
    else if (line == QLatin1String("agora"))
        m_controller->getRtcManager()->switchRtcManufacturer(RtcManufacturerAgora);
    return true;
}

void JsEventManager::setCourseIds(const QJsonObject &course)
{
    // Each property's own name() is the JSON key it is read from, so renaming a property changes
    // the field it takes. A missing key passes on an invalid QVariant.
    for (const AppProperty<QString> *property :
         {&AppProperties::productId, &AppProperties::lessonId, &AppProperties::subjectId})
        property->setValue(course.value(QLatin1String(property->name())).toVariant());
}

void JsEventManager::copyLoginData()
{
    QString data;
    QString extra;
    LoginManager::Instance()->getLoginData(data, extra);
    const QByteArray record = data.toUtf8();
    // A key absent from this map is stored as empty text, or as 0 for grad, so no value of an
    // earlier login lingers in these properties.
    QMap<QString, QVariant> login;
    JsonUtil::getLoginData(&record, &login);
    const QString token = login.value(QStringLiteral("lgtk")).toString();
    AppProperties::lgtk.set(token);
    AppProperties::tmid.set(login.value(QStringLiteral("tmid")).toString());
    AppProperties::stage.set(login.value(QStringLiteral("stage")).toString());
    AppProperties::grad.set(login.value(QStringLiteral("grad")).toInt());
    // The class's requests go as this student.
    if (!token.isEmpty())
        HttpUtil::getInstance()->setLoginToken(token);
}

} // namespace atrion

namespace atrion {

JsEventManager::Command::Command(const QByteArray &jsonBytes)
{
    // Invalid JSON gives an empty object, hence no params. A "param" that is present but no array
    // still counts as params, and each one then reads as empty.
    const QJsonObject object = QJsonDocument::fromJson(jsonBytes).object();
    m_hasParams = object.contains(QLatin1String("param"));
    m_params = object.value(QLatin1String("param")).toArray();
}

QString JsEventManager::Command::param(int index) const
{
    // QJsonArray::at() gives an undefined value for an index out of range, so no bounds check is
    // needed. A number is not converted: 7 reads as empty, "7" as 7.
    const QJsonValue value = m_params.at(index);
    return value.isString() ? value.toString() : QString();
}

QJsonObject JsEventManager::Command::objectParam(int index) const
{
    // The parameter is a string that itself contains JSON, so it is parsed a second time.
    return QJsonDocument::fromJson(param(index).toUtf8()).object();
}

} // namespace atrion
