#pragma once

#include "webview_export.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Which pages count as the client's own: local file pages under the given
// folders, and the configured service and game hosts.
class WEBVIEW_EXPORT QCefTrustedOrigins
{
public:
    // file: pages whose path lies inside this folder (resolved, no "..").
    void addLocalRoot(const QString &folder);

    // One configured host. Accepted forms:
    //   "example.com"          http or https, any port
    //   "*.example.com"        any subdomain of example.com (not example.com itself)
    //   "example.com:8080"     http or https, that port only
    //   "https://example.com"  that scheme and its port (default port when none)
    // A full address with a path is reduced to its scheme, host and port.
    void addHost(const QString &entry);

    QStringList localRoots() const { return m_localRoots; }
    QStringList hosts() const { return m_hosts; }

    bool isTrusted(const QUrl &origin) const;

private:
    QStringList m_localRoots;
    QStringList m_hosts;
};

// Decides per command name and page origin whether a query may reach its
// handler. Set once by the client at start; every view applies it to every
// query before onQCefQueryRequest. A refused query is answered at once with
// success false and refusalText(): {"return":false,"message":"permission denied"}.
class WEBVIEW_EXPORT QCefQueryPolicy
{
public:
    using Decision = std::function<bool(const QString &funcName, const QUrl &origin)>;
    using NameMatcher = std::function<bool(const QString &funcName)>;

    static void setPolicy(const Decision &decision);
    // Back to no policy: every query passes (for tests).
    static void clearPolicy();
    static bool hasPolicy();

    // The decision for one query; true when no policy is set.
    static bool allows(const QString &funcName, const QUrl &origin);

    // "funcName" of a web query text; empty when the text is not a JSON
    // object or the name is missing or not a string.
    static QString commandName(const QString &request);

    // The reply text of a refused query.
    static QString refusalText();

    // Matches names listed whole ("getUserInfo") or by prefix: an entry
    // ending with "." ("DB.") matches every name that starts with it.
    static NameMatcher namesAndPrefixes(const QStringList &entries);

    // The usual policy: privileged names only for trusted origins, every
    // other name for any page.
    static Decision trustedOriginsPolicy(const QCefTrustedOrigins &trusted,
                                         const NameMatcher &isPrivileged);
};
