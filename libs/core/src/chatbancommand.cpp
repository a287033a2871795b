#include "chatbancommand.h"

#include "appdatamanager.h"
#include "corelogging.h"
#include "interactionlivemanager.h"
#include "jsonhandler.h"
#include "wholebodyscreenwidget.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kCommandMessage = QStringLiteral("CommandMessage");

void setForbidden(bool forbidden)
{
    // During a three-split class there is no native chat input to ban.
    if (WholeBodyScreenWidget *window = InteractionLiveManager::getInstance()->getWholeBodyScreenWidget())
        window->setDanmuForbiddenStatus(forbidden);
}

// A user id names this student when it reads as the student's 64-bit id.
bool namesThisStudent(const QJsonValue &userId)
{
    bool ok = false;
    const qint64 id = userId.toString().toLongLong(&ok, 10);
    return ok && id == AppDataManager::getInstance()->getUserInfo().tmId;
}

void forEachUserOfThisStudent(const QJsonObject &data, bool forbidden)
{
    const QJsonArray users = data.value(QStringLiteral("users")).toArray();
    for (const QJsonValue &user : users) {
        if (namesThisStudent(user.toObject().value(QStringLiteral("userid"))))
            setForbidden(forbidden);
    }
}

} // namespace

void ChatBanCommand::apply(const QString &command)
{
    qCDebug(lcCore).noquote() << "接收到融云指令=>" << command;
    QJsonValue value;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(command, value, error)) {
        qCDebug(lcCore).noquote() << "弹幕数据不是有效的json格式" << command;
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject message = value.toObject();
    if (message.value(QStringLiteral("messageName")).toString() != kCommandMessage
        && message.value(QStringLiteral("messageType")).toString() != kCommandMessage)
        return;

    const QJsonObject content = message.value(QStringLiteral("content")).toObject();
    const QString name = content.value(QStringLiteral("name")).toString();
    const QJsonObject data = content.value(QStringLiteral("data")).toObject();
    const bool hasUsers = data.contains(QStringLiteral("users"));

    if (name == QLatin1String("FORBIDDEN_USER") && hasUsers)
        forEachUserOfThisStudent(data, true);
    else if (name == QLatin1String("RELIEVE_USER") && hasUsers)
        forEachUserOfThisStudent(data, false);
    else if (name == QLatin1String("FORBIDDEN_ALL") || name == QLatin1String("FORBIDDEN_CLASSROOM"))
        setForbidden(true);
    else if (name == QLatin1String("RELIEVE_ALL") || name == QLatin1String("RELIEVE_CLASSROOM"))
        setForbidden(false);
}
