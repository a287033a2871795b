#pragma once

#include "webview_export.h"

#include "querytrust.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Exported: core fills the list at start and every layer that judges an address reads it.
//
// Which pages count as the client's own, and of which kind: local file pages
// under the given folders, and the configured service, login and game hosts.
// The client fills the process-wide list once at start (setCurrent); every
// layer that must judge an address reads it (current).
class WEBVIEW_EXPORT QCefTrustedOrigins
{
public:
    // file: pages whose path lies inside this folder (resolved, no "..").
    void addLocalRoot(const QString &folder);

    // One configured host, of the given kind. Accepted forms:
    //   "example.com"          http or https, any port
    //   "*.example.com"        any subdomain of example.com (not example.com itself)
    //   "example.com:8080"     http or https, that port only
    //   "https://example.com"  that scheme and its port (default port when none)
    // A full address with a path is reduced to its scheme, host and port.
    void addHost(const QString &entry, OriginKind kind = OriginKind::Service);
    // The origin of an address (its scheme, host and port), or the folder of a
    // local file; nothing for an empty one.
    void addAddress(const QString &address, OriginKind kind);

    // What the configuration names, each with its kind: the local pages under
    // WebResources of the application folder (never the working folder), and
    // the service's, the login page's and the classroom games' hosts. Every
    // program that shows the service's pages (the client, the frame's host)
    // trusts the same list.
    static QCefTrustedOrigins configured();

    QStringList localRoots() const { return m_localRoots; }
    QStringList hosts() const;

    // Every kind the address matches; OriginKind::OtherPage when none.
    OriginKinds kindsOf(const QUrl &origin) const;
    bool isTrusted(const QUrl &origin) const;

    // The process-wide list; empty until the client sets it.
    static void setCurrent(const QCefTrustedOrigins &origins);
    static const QCefTrustedOrigins &current();

private:
    struct Host
    {
        QString entry;
        OriginKind kind;
    };
    QStringList m_localRoots;
    QList<Host> m_hosts;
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

    // Privileged names only for trusted origins, every other name for any page.
    static Decision trustedOriginsPolicy(const QCefTrustedOrigins &trusted,
                                         const NameMatcher &isPrivileged);

    // The trust each command was registered with, against the kinds of the
    // page's origin in the process-wide trusted-origin list.
    using TrustOf = std::function<QueryTrust(const QString &funcName)>;
    static Decision registeredTrustPolicy(const TrustOf &trustOf);
};
