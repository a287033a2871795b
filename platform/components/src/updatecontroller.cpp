/*
 * Builds, checks and launches the command line of the separate updater program. The arguments are
 * positional: updaterArguments writes them in the order of the Position enum, and checkArguments
 * reads them back by it. startUpdate runs that check itself before launching, whatever its caller
 * did, and emits updaterStarted only after a successful launch. A package address must use https
 * and lie on the configured service's host or within its domain.
 */
#include "updatecontroller.h"

#include "componentslogging.h"
#include "configuremanager.h"
#include "path.h"
#include "processlauncher.h"
#include "updateutil.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The order must match the list in updaterArguments. Count comes last and so equals the number of
// arguments, 8.
enum Position { ProductId, PackageUrl, Mode, InstalledVersion, OfferedVersion, ServerName, ProductName, Notes, Count };

// Returns false so that a check can store its reason and fail in one statement; reason may be
// null.
bool refuse(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

// Accepts "7" and "1.2.10"; refuses an empty text, "1..2" and "1.2-beta".
bool isDottedNumber(const QString &version)
{
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return dotted.match(version).hasMatch();
}

// The domain the service's host lies in (api.tamso.example: tamso.example),
// or the host itself when leaving out its first label would leave a
// registry's name (tamso.co.uk: not co.uk, which names no one service).
QString serviceDomain(const QString &service)
{
    const QStringList labels = service.split(QLatin1Char('.'));
    // With two labels, as in tamso.example, dropping the first would leave only the top-level
    // name, which would match far too much.
    if (labels.size() < 3)
        return service;
    const QStringList parent = labels.mid(1);
    static const QStringList registryLabels{QStringLiteral("ac"),  QStringLiteral("co"),  QStringLiteral("com"),
                                            QStringLiteral("edu"), QStringLiteral("go"),  QStringLiteral("gov"),
                                            QStringLiteral("ne"),  QStringLiteral("net"), QStringLiteral("or"),
                                            QStringLiteral("org")};
    // Only a parent of exactly two labels is a registry's name here: api.tamso.co.uk has the
    // parent tamso.co.uk, three labels, and so yields that.
    if (parent.size() == 2 && parent.last().size() == 2 && registryLabels.contains(parent.first()))
        return service;
    return parent.join(QLatin1Char('.'));
}

// The configured service's host, or a host of the domain it lies in
// (api.tamso.example: tamso.example and every host below it). An address
// given as a number matches only itself.
bool isServiceHost(const QString &host)
{
    // A configured address without a scheme, such as a bare tamso.example, parses with an empty
    // host, and then no package host matches.
    const QString service = QUrl(ConfigureManager::Instance().getDoMainUrl()).host().toLower();
    const QString candidate = host.toLower();
    if (service.isEmpty() || candidate.isEmpty())
        return false;
    if (candidate == service)
        return true;
    static const QRegularExpression ipv4(QStringLiteral("^[0-9.]+$"));
    if (service.contains(QLatin1Char(':')) || ipv4.match(service).hasMatch())
        return false;
    const QString domain = serviceDomain(service);
    // The dot put before the domain makes the match end at a label: cdn.tamso.example passes,
    // nottamso.example does not.
    return candidate == domain || candidate.endsWith(QLatin1Char('.') + domain);
}

} // namespace

UpdateController::UpdateController(QObject *parent) : QObject(parent) {}

UpdateController *UpdateController::getInstance()
{
    static UpdateController *instance = new UpdateController;
    return instance;
}

QStringList UpdateController::updaterArguments(const QString &packageUrl, const QString &mode,
                                               const QString &installedVersion, const QString &offeredVersion,
                                               const QString &notes)
{
    return {QString::fromLatin1(kProductId), packageUrl, mode, installedVersion, offeredVersion,
            QString::fromLatin1(kServerName), productName(), notes};
}

// Stops at the first rule broken and writes its reason; on success reason is left untouched.
bool UpdateController::checkArguments(const QStringList &arguments, QString *reason)
{
    // Must come first, as the at() calls below need every position to exist.
    if (arguments.size() != Count)
        return refuse(reason, QStringLiteral("%1 arguments, the updater takes %2").arg(arguments.size()).arg(int(Count)));
    if (arguments.at(ProductId) != QLatin1String(kProductId) || arguments.at(ServerName) != QLatin1String(kServerName)
        || arguments.at(ProductName) != productName())
        return refuse(reason, QStringLiteral("not this product's updater arguments"));
    // Strict parsing refuses a malformed address instead of repairing it, and an address that
    // carries a user name or password is refused too.
    const QUrl package(arguments.at(PackageUrl), QUrl::StrictMode);
    if (!package.isValid() || package.scheme() != QLatin1String("https") || !package.userInfo().isEmpty())
        return refuse(reason, QStringLiteral("the package address is no https address"));
    if (!isServiceHost(package.host()))
        return refuse(reason, QStringLiteral("the package lies on host %1, not the service's").arg(package.host()));
    const QString mode = arguments.at(Mode);
    if (mode != QLatin1String("update") && mode != QLatin1String("reminder"))
        return refuse(reason, QStringLiteral("mode \"%1\" is no update mode").arg(mode));
    if (!isDottedNumber(arguments.at(InstalledVersion)) || !isDottedNumber(arguments.at(OfferedVersion)))
        return refuse(reason, QStringLiteral("versions \"%1\" and \"%2\" must be dotted numbers")
                                  .arg(arguments.at(InstalledVersion), arguments.at(OfferedVersion)));
    return true;
}

// Refused means the arguments failed the check and nothing was launched; NotStarted means the
// launch itself failed. Started says only that the launch succeeded, not that the update is done.
int UpdateController::startUpdate(const QStringList &arguments)
{
    QString reason;
    if (!checkArguments(arguments, &reason)) {
        qCWarning(lcComponents) << "update not started:" << reason;
        return Refused;
    }
    // The user's own rights: the updater restarts the product as the user
    // who runs it, and asks for more itself where it needs them.
    const int result = ProcessLauncher::shellExecute(QStringLiteral("open"), UpdateUtil::stagedUpdaterProgram(),
                                                     arguments, PATH::Instance().tempDir());
    if (!ProcessLauncher::succeeded(result)) {
        qCWarning(lcComponents) << "update not started:" << ProcessLauncher::resultText(result);
        return NotStarted;
    }
    qCInfo(lcComponents) << "updater started in mode" << arguments.at(Mode) << "for version"
                         << arguments.at(OfferedVersion);
    emit updaterStarted(arguments);
    return Started;
}
