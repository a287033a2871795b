/*
 * Turns the JSON text of a chat command into a change of one student's chat ban: Ban, Lift or
 * Nothing. Text that does not parse, is not an object or is not marked as a command gives Nothing.
 * The command's name then decides, and the two user commands also need the student in the list
 * they carry. Nothing is stored between calls; the result is only returned.
 */
#include "classchatban.h"

#include "classkitlogging.h"
#include "jsonhandler.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kCommandMessage = QStringLiteral("CommandMessage");

// A user id names this student when it reads as the same 64-bit id.
bool namesStudent(const QJsonValue &userId, const QString &studentId)
{
    // toLongLong gives 0 on failure, so without both flags two unreadable ids would count as
    // equal. Comparing numbers also lets "007" match "7".
    bool ok = false;
    const qint64 id = userId.toString().toLongLong(&ok, 10);
    bool studentOk = false;
    const qint64 student = studentId.toLongLong(&studentOk, 10);
    return ok && studentOk && id == student;
}

bool listsStudent(const QJsonObject &data, const QString &studentId)
{
    const QJsonArray users = data.value(QStringLiteral("users")).toArray();
    for (const QJsonValue &user : users) {
        if (namesStudent(user.toObject().value(QStringLiteral("userid")), studentId))
            return true;
    }
    return false;
}

} // namespace

ClassChatBan::Change ClassChatBan::read(const QString &command, const QString &studentId)
{
    QJsonValue value;
    QString error;
    if (!JsonHandler::Instance()->stringToObject(command, value, error)) {
        qCDebug(lcClasskit).noquote() << "弹幕数据不是有效的json格式" << command;
        return Change::Nothing;
    }
    if (!value.isObject())
        return Change::Nothing;
    const QJsonObject message = value.toObject();
    // One of the two fields is enough; the message is dropped only when both differ.
    if (message.value(QStringLiteral("messageName")).toString() != kCommandMessage
        && message.value(QStringLiteral("messageType")).toString() != kCommandMessage)
        return Change::Nothing;

    const QJsonObject content = message.value(QStringLiteral("content")).toObject();
    const QString name = content.value(QStringLiteral("name")).toString();
    const QJsonObject data = content.value(QStringLiteral("data")).toObject();
    // A user command without the list falls through to Nothing, and an empty list names nobody, so
    // neither touches the ban.
    const bool hasUsers = data.contains(QStringLiteral("users"));

    if (name == QLatin1String("FORBIDDEN_USER") && hasUsers)
        return listsStudent(data, studentId) ? Change::Ban : Change::Nothing;
    if (name == QLatin1String("RELIEVE_USER") && hasUsers)
        return listsStudent(data, studentId) ? Change::Lift : Change::Nothing;
    if (name == QLatin1String("FORBIDDEN_ALL") || name == QLatin1String("FORBIDDEN_CLASSROOM"))
        return Change::Ban;
    if (name == QLatin1String("RELIEVE_ALL") || name == QLatin1String("RELIEVE_CLASSROOM"))
        return Change::Lift;
    return Change::Nothing;
}
