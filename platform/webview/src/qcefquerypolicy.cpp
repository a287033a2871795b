/*
 * Decides whether a page may run a command, from the command's name and the page's address.
 * QCefTrustedOrigins holds local folders and host entries and turns an address into a set of
 * origin kinds. QCefQueryPolicy holds one replaceable decision function for the whole process,
 * which allows() consults for a query. Two ready-made policies connect both halves: one keeps its
 * own copy of the origins, the other reads the current origins at the time of the query.
 */
#include "qcefquerypolicy.h"

#include "configuremanager.h"
#include "path.h"
#include "webquery.h"

#include <QDir>
#include <QFileInfo>

namespace {

QCefQueryPolicy::Decision &currentPolicy()
{
    static QCefQueryPolicy::Decision policy;
    return policy;
}

QCefTrustedOrigins &currentOrigins()
{
    static QCefTrustedOrigins origins;
    return origins;
}

// Resolves links and ".." so that two spellings of a path compare equal. canonicalFilePath() is
// empty for a path that does not exist, which then falls back to the cleaned absolute path.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

struct HostRule
{
    QString scheme;    // empty: http or https
    QString host;      // lower case, without a leading "*."
    bool subdomains = false;
    int port = -1;     // -1: any port
};

HostRule parseHostRule(const QString &entry)
{
    HostRule rule;
    QString text = entry.trimmed();
    const bool hasScheme = text.contains(QLatin1String("://"));
    if (!hasScheme)
        text.prepend(QLatin1String("http://"));
    if (text.contains(QLatin1String("://*."))) {
        rule.subdomains = true;
        text.replace(QLatin1String("://*."), QLatin1String("://"));
    }
    const QUrl url(text);
    rule.host = url.host().toLower();
    if (hasScheme) {
        rule.scheme = url.scheme().toLower();
        rule.port = url.port(defaultPort(rule.scheme));
    } else {
        rule.port = url.port(-1);
    }
    return rule;
}

bool hostMatches(const HostRule &rule, const QUrl &origin)
{
    const QString scheme = origin.scheme().toLower();
    if (!isWebScheme(scheme) || rule.host.isEmpty())
        return false;
    if (!rule.scheme.isEmpty() && rule.scheme != scheme)
        return false;
    if (rule.port != -1 && rule.port != origin.port(defaultPort(scheme)))
        return false;
    const QString host = origin.host().toLower();
    // The leading dot keeps "badexample.com" from matching "*.example.com". The bare "example.com"
    // does not match that rule either and needs an entry of its own.
    if (rule.subdomains)
        return host.endsWith(QLatin1Char('.') + rule.host);
    return host == rule.host;
}

} // namespace

void QCefTrustedOrigins::addLocalRoot(const QString &folder)
{
    if (!folder.isEmpty())
        m_localRoots.append(folder);
}

void QCefTrustedOrigins::addHost(const QString &entry, OriginKind kind)
{
    if (!entry.trimmed().isEmpty())
        m_hosts.append(Host{entry.trimmed(), kind});
}

QStringList QCefTrustedOrigins::hosts() const
{
    QStringList entries;
    for (const Host &host : m_hosts)
        entries.append(host.entry);
    return entries;
}

// Collects the kinds of all matching hosts, so one host listed as both Service and LoginHost gets
// both flags. OtherPage is returned alone, when nothing matched or the address is invalid;
// isTrusted() relies on that.
OriginKinds QCefTrustedOrigins::kindsOf(const QUrl &origin) const
{
    OriginKinds kinds;
    if (!origin.isValid())
        return OriginKind::OtherPage;
    if (origin.isLocalFile()) {
        const QString path = resolvedPath(origin.toLocalFile());
        for (const QString &root : m_localRoots) {
            QString base = resolvedPath(root);
            // With the closing slash, the root "/app/WebResources" does not take in
            // "/app/WebResources2/page.html".
            if (!base.endsWith(QLatin1Char('/')))
                base.append(QLatin1Char('/'));
            if (path.startsWith(base)) {
                kinds |= OriginKind::ClientPage;
                break;
            }
        }
    } else {
        for (const Host &host : m_hosts) {
            if (hostMatches(parseHostRule(host.entry), origin))
                kinds |= host.kind;
        }
    }
    return kinds ? kinds : OriginKinds(OriginKind::OtherPage);
}

bool QCefTrustedOrigins::isTrusted(const QUrl &origin) const
{
    return !kindsOf(origin).testFlag(OriginKind::OtherPage);
}

void QCefTrustedOrigins::addAddress(const QString &address, OriginKind kind)
{
    if (address.trimmed().isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (url.isLocalFile()) {
        addLocalRoot(QFileInfo(url.toLocalFile()).absolutePath());
        return;
    }
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        QString origin = url.scheme() + QStringLiteral("://") + url.host();
        if (url.port() != -1)
            origin += QLatin1Char(':') + QString::number(url.port());
        addHost(origin, kind);
    } else if (!url.host().isEmpty()) {
        addHost(url.host(), kind);
    }
}

QCefTrustedOrigins QCefTrustedOrigins::configured()
{
    QCefTrustedOrigins trusted;
    // The shipped local pages, in the application folder only: the working
    // folder is whatever the program was started from.
    trusted.addLocalRoot(PATH::Instance().appDir() + QStringLiteral("/WebResources"));

    ConfigureManager &config = ConfigureManager::Instance();
    trusted.addAddress(config.getDoMainUrl(), OriginKind::Service);
    trusted.addAddress(config.getLoginUrl(), OriginKind::LoginHost);
    trusted.addAddress(config.getClassroomGameDomain(), OriginKind::GameHost);
    return trusted;
}

void QCefTrustedOrigins::setCurrent(const QCefTrustedOrigins &origins)
{
    currentOrigins() = origins;
}

// Returns a reference to the shared object, so a later setCurrent() shows through it.
const QCefTrustedOrigins &QCefTrustedOrigins::current()
{
    return currentOrigins();
}

void QCefQueryPolicy::setPolicy(const Decision &decision) { currentPolicy() = decision; }
void QCefQueryPolicy::clearPolicy() { currentPolicy() = nullptr; }
bool QCefQueryPolicy::hasPolicy() { return bool(currentPolicy()); }

// Without a policy each command is allowed from any address, so a policy has to be set before
// pages are to be limited.
bool QCefQueryPolicy::allows(const QString &funcName, const QUrl &origin)
{
    const Decision &policy = currentPolicy();
    return !policy || policy(funcName, origin);
}

QString QCefQueryPolicy::commandName(const QString &request)
{
    return WebQuery::parse(request).funcName();
}

QString QCefQueryPolicy::refusalText()
{
    return QStringLiteral("{\"return\":false,\"message\":\"permission denied\"}");
}

// An entry ending in a dot is a prefix, any other an exact name: "file." matches "file.open",
// while "file" matches just "file". The list is copied into the matcher, so the caller's list may
// go away.
QCefQueryPolicy::NameMatcher QCefQueryPolicy::namesAndPrefixes(const QStringList &entries)
{
    return [entries](const QString &funcName) {
        for (const QString &entry : entries) {
            if (entry.endsWith(QLatin1Char('.')) ? funcName.startsWith(entry) : funcName == entry)
                return true;
        }
        return false;
    };
}

QCefQueryPolicy::Decision QCefQueryPolicy::trustedOriginsPolicy(const QCefTrustedOrigins &trusted,
                                                                const NameMatcher &isPrivileged)
{
    return [trusted, isPrivileged](const QString &funcName, const QUrl &origin) {
        // Commands that are not privileged pass from any page. Without a matcher all commands
        // count as privileged and need a trusted origin.
        if (isPrivileged && !isPrivileged(funcName))
            return true;
        return trusted.isTrusted(origin);
    };
}

// Looks up the trust of a command by name on each query, so trustOf must be callable for as long
// as the policy is set. A later QCefTrustedOrigins::setCurrent() takes effect here, unlike in
// trustedOriginsPolicy().
QCefQueryPolicy::Decision QCefQueryPolicy::registeredTrustPolicy(const TrustOf &trustOf)
{
    return [trustOf](const QString &funcName, const QUrl &origin) {
        const QueryTrust trust = trustOf(funcName);
        // Most commands serve any page: no need to judge the address.
        return trust.admitsAnyPage() || trust.admits(QCefTrustedOrigins::current().kindsOf(origin));
    };
}
