// Readers of the skin service's replies.
#include "jsonutil.h"

namespace {

// Stricter than isSuccess: the skin service's "code" is the number 0 (a text
// "0" is a refusal), and only that envelope counts.
bool codeIsZero(const QByteArray &reply, QJsonObject &object)
{
    if (!JsonUtil::parseObject(reply, object))
        return false;
    const QJsonValue code = object.value(QLatin1String("code"));
    return code.isDouble() && code.toDouble() == 0;
}

bool themeData(const QByteArray &reply, QJsonValue &data)
{
    QJsonObject object;
    if (!codeIsZero(reply, object) || !object.contains(QLatin1String("data")))
        return false;
    data = object.value(QLatin1String("data"));
    return true;
}

} // namespace

bool JsonUtil::themeList(const QByteArray &reply, QJsonArray *list)
{
    QJsonValue data;
    const bool ok = themeData(reply, data);
    if (list)
        *list = ok ? data.toArray() : QJsonArray();
    return ok;
}

bool JsonUtil::userTheme(const QByteArray &reply, QJsonObject *userSkin)
{
    QJsonValue data;
    const bool ok = themeData(reply, data);
    if (userSkin)
        *userSkin = ok ? data.toObject().value(QLatin1String("userSkin")).toObject() : QJsonObject();
    return ok;
}

bool JsonUtil::setUserSkin(const QByteArray &reply)
{
    QJsonObject object;
    return codeIsZero(reply, object);
}
