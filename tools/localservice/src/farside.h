#pragma once
// What the teacher's side does to the students' simulated engines, through the
// relay: one far-side event for the links of one vendor in one room.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace localservice {

class FarSide
{
public:
    virtual ~FarSide() = default;
    // Any thread. An empty room reaches every link of the vendor.
    virtual void deliver(const QString &vendor, const QString &room, const QString &event,
                         const QJsonObject &args) = 0;
    // One-to-one: only the links of the vendor signed in as `user`. Any thread.
    virtual void deliverToUser(const QString &vendor, const QString &user, const QString &event,
                               const QJsonObject &args) = 0;
    // The engines connected now: vendor, instance, room, user. Any thread.
    virtual QJsonArray links() const = 0;
};

} // namespace localservice
