/*
 * Publishes the command line as application properties, which the dialog, the controller and the
 * settings path read later, and turns the mode word into the dialog's first page. Defaults must be
 * set before the arguments are stored, since both write the package address and the two versions.
 */
#include "startarguments.h"

#include "packagename.h"
#include "versionupdatingwidget.h"

#include <QCoreApplication>

namespace updater {

void StartArguments::setDefaults()
{
    qApp->setProperty("packetUrl", QStringLiteral("https://download.tamso.example/client/Tamso.zip"));
    qApp->setProperty("nativeVersion", QStringLiteral("1.0.0.0"));
    qApp->setProperty("versionCode", QStringLiteral("1.0.0.12"));
}

void StartArguments::store(const QStringList &arguments)
{
    // QStringList::value gives an empty string for a missing index, so a short list clears
    // properties instead of failing.
    qApp->setProperty("productId", arguments.value(1));
    qApp->setProperty("packetUrl", arguments.value(2));
    qApp->setProperty("packetName", PackageName::fromAddress(arguments.value(2)));
    qApp->setProperty("nativeVersion", arguments.value(4));
    qApp->setProperty("versionCode", arguments.value(5));
    qApp->setProperty("serverName", arguments.value(6));
    QCoreApplication::setApplicationName(arguments.value(7));
    qApp->setProperty("updateLog", arguments.value(8));
}

int StartArguments::firstState(const QString &mode)
{
    if (mode == QLatin1String("check"))
        return VersionUpdatingWidget::StateCheck;
    if (mode == QLatin1String("update"))
        return VersionUpdatingWidget::StateForced;
    if (mode == QLatin1String("reminder"))
        return VersionUpdatingWidget::StateOffered;
    return -1;
}

} // namespace updater
