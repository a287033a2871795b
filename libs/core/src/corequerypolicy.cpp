#include "corequerypolicy.h"

#include "configuremanager.h"
#include "path.h"
#include "querycommands.h"

#include <QFileInfo>
#include <QUrl>

namespace {
// Adds the host of an address, with its scheme and port; local files add
// their folder.
void addOrigin(QCefTrustedOrigins &trusted, const QString &address, OriginKind kind)
{
    if (address.trimmed().isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isLocalFile()) {
        trusted.addLocalRoot(QFileInfo(url.toLocalFile()).absolutePath());
        return;
    }
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        QString origin = url.scheme() + QStringLiteral("://") + url.host();
        if (url.port() != -1)
            origin += QLatin1Char(':') + QString::number(url.port());
        trusted.addHost(origin, kind);
    } else if (!url.host().isEmpty()) {
        trusted.addHost(url.host(), kind);
    }
}
} // namespace

bool CoreQueryPolicy::isPrivileged(const QString &funcName)
{
    return !QueryCommands::instance().trustOf(funcName).admitsAnyPage();
}

QCefTrustedOrigins CoreQueryPolicy::trustedOrigins()
{
    QCefTrustedOrigins trusted;
    // The shipped local pages, in the application folder only: the working
    // folder is whatever the client was started from.
    trusted.addLocalRoot(PATH::Instance().appDir() + QStringLiteral("/WebResources"));

    ConfigureManager &config = ConfigureManager::Instance();
    addOrigin(trusted, config.getDoMainUrl(), OriginKind::Service);
    addOrigin(trusted, config.getLoginUrl(), OriginKind::LoginHost);
    addOrigin(trusted, config.getClassroomGameDomain(), OriginKind::GameHost);
    return trusted;
}

void CoreQueryPolicy::install()
{
    QCefTrustedOrigins::setCurrent(trustedOrigins());
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::registeredTrustPolicy(
        [](const QString &funcName) { return QueryCommands::instance().trustOf(funcName); }));
}
