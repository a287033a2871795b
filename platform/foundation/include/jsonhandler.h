#pragma once

#include "foundation_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Text <-> JSON for every caller of the base library. The last error is kept
// per thread, so threads that parse at the same time do not see each other's.
class FOUNDATION_EXPORT JsonHandler
{
public:
    static JsonHandler *Instance();
    static JsonHandler *getInstance() { return Instance(); }

    // False when the text is not a JSON object or array; value then is undefined.
    bool stringToObject(const QString &text, QJsonValue &value, QString &error);
    // False also when the text is valid JSON but not an object.
    bool stringToObject(const QString &text, QJsonObject &object, QString &error);

    // Compact JSON text.
    QString objectToString(const QJsonObject &object);
    QString objectToString(const QJsonArray &array);

    QString lastError() const;

private:
    JsonHandler() = default;
    void setLastError(const QString &error);
};
