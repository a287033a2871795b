/*
 * Keeps the study reporting settings as properties of the application object. Each getter reads
 * afresh, so a changed property shows at the next call. Without an application object the getters
 * return empty text and the setter does nothing.
 */
#include "reportproperties.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

QString textProperty(const char *name)
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(name).toString() : QString();
}

} // namespace

namespace ReportProperties {

QString liveProgressUrl()
{
    return textProperty("liveProgressUrl");
}

QString pacelogUrl()
{
    return textProperty("pacelogUrl");
}

QString liveActionReportUrl()
{
    return textProperty("liveActionReport");
}

QString liveRoomId()
{
    return textProperty("liveRoomId");
}

void setReportToken(const QString &token)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("reportToken", token);
}

} // namespace ReportProperties
