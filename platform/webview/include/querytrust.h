#pragma once

#include "webview_export.h"

#include <QFlags>

// What kind of page an address is. One address can be several kinds: the
// service's host may serve the login page too.
enum class OriginKind : unsigned {
    OtherPage = 0x01,  // none of the kinds below: any page on the web
    ClientPage = 0x02, // the client's own local pages
    Service = 0x04,    // the configured service host
    LoginHost = 0x08,  // the login page's host
    GameHost = 0x10,   // the classroom-game host
};
Q_DECLARE_FLAGS(OriginKinds, OriginKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(OriginKinds)

// Exported for core, which registers each command with its trust.
//
// Which kinds of page may call a command. Each command is registered with
// its trust beside its handler; the query policy reads it.
class WEBVIEW_EXPORT QueryTrust
{
public:
    // Every page, the client's own or not.
    static QueryTrust anyPage();
    // The client's own pages and the configured service, login and game hosts.
    static QueryTrust trustedPages();
    static QueryTrust only(OriginKinds kinds) { return QueryTrust(kinds); }

    // True when a page of these kinds may call the command.
    bool admits(OriginKinds originKinds) const { return (m_kinds & originKinds) != 0; }
    bool admitsAnyPage() const { return m_kinds.testFlag(OriginKind::OtherPage); }
    OriginKinds kinds() const { return m_kinds; }

    bool operator==(const QueryTrust &other) const { return m_kinds == other.m_kinds; }
    bool operator!=(const QueryTrust &other) const { return m_kinds != other.m_kinds; }

private:
    explicit QueryTrust(OriginKinds kinds) : m_kinds(kinds) {}
    OriginKinds m_kinds;
};
