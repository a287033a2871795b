#pragma once

#include <QString>

// The application properties study reporting reads and writes, in one place.
// GUI thread only: the application object's properties take no lock.
namespace ReportProperties {

QString liveProgressUrl();
QString pacelogUrl();
QString liveActionReportUrl();
QString liveRoomId();
void setReportToken(const QString &token);

} // namespace ReportProperties
