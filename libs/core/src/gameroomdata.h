#pragma once

#include <QJsonObject>
#include <QString>

// The room data the game page asks for (GET_USER_JOIN_ROOM_DATA): the "rpbd"
// text of the last three-split enter-live reply, kept as it came.
class GameRoomData
{
public:
    QString rpbd() const { return m_rpbd; }
    void setRpbd(const QString &rpbd) { m_rpbd = rpbd; }

    // The text read as a JSON object, as the game gets it; {} when it is
    // none (before the first class, or when the reply carried something else).
    static QJsonObject roomData(const QString &rpbd);

private:
    QString m_rpbd;
};
