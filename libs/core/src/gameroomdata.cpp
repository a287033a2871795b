/*
 * Parses the kept room-data text into a JSON object, logging a parse error and then returning an
 * empty object.
 */
#include "gameroomdata.h"

#include "corelogging.h"

#include <QJsonDocument>

QJsonObject GameRoomData::roomData(const QString &rpbd)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(rpbd.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qCDebug(lcCore) << "===> please check enterLiveRpbd ";
    return document.object();
}
