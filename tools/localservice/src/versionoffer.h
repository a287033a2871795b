#pragma once
// The version the service offers, which the console sets so a run can show
// and test the client's update roads: none at first (the installed version is
// the newest the demo knows). Read on the HTTP threads, set from the console.

#include <QJsonObject>
#include <QString>

#include <mutex>

namespace localservice {

class VersionOffer
{
public:
    // The version reply's data: the offer, or "no offer" for the installed version.
    QJsonObject reply(const QString &installedVersion) const;

    // {"isUpgrade": false} or {} withdraws the offer. Otherwise "maxVersion"
    // (dotted numbers) and "downloadUrl" (text) are needed; "upgradeMode"
    // ("normal" unless given), "upgradeInstruction", "minVersion",
    // "targetVersion" (texts) and "showExpiration" (bool) may come. False with
    // the reason when a value has the wrong form; the offer is then unchanged.
    bool set(const QJsonObject &request, QString *error);

private:
    mutable std::mutex m_mutex;
    QJsonObject m_offer; // empty: none
};

} // namespace localservice
