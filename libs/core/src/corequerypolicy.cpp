#include "corequerypolicy.h"

#include "configuremanager.h"
#include "path.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
// Adds the host of an address, with its scheme and port; local files add
// their folder.
void addOrigin(QCefTrustedOrigins &trusted, const QString &address)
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
        trusted.addHost(origin);
    } else if (!url.host().isEmpty()) {
        trusted.addHost(url.host());
    }
}
} // namespace

QStringList CoreQueryPolicy::privilegedNames()
{
    return {QStringLiteral("DB."), QStringLiteral("FILE."), QStringLiteral("APP."),
            QStringLiteral("LOGIN."), QStringLiteral("getUserInfo"), QStringLiteral("GAME.appInfo")};
}

bool CoreQueryPolicy::isPrivileged(const QString &funcName)
{
    static const QCefQueryPolicy::NameMatcher matcher = QCefQueryPolicy::namesAndPrefixes(privilegedNames());
    return matcher(funcName);
}

QCefTrustedOrigins CoreQueryPolicy::trustedOrigins()
{
    QCefTrustedOrigins trusted;
    // The shipped local pages, wherever the client resolves them.
    trusted.addLocalRoot(QDir::currentPath() + QStringLiteral("/WebResources"));
    trusted.addLocalRoot(PATH::Instance().appDir() + QStringLiteral("/WebResources"));

    ConfigureManager &config = ConfigureManager::Instance();
    addOrigin(trusted, config.getDoMainUrl());
    addOrigin(trusted, config.getLoginUrl());
    addOrigin(trusted, config.getClassroomGameDomain());
    return trusted;
}

void CoreQueryPolicy::install()
{
    QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
        trustedOrigins(), [](const QString &funcName) { return isPrivileged(funcName); }));
}
