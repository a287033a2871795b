#pragma once
// The wire between one simulated engine instance and the simulated cloud's relay
// (tools/localservice). When the process is configured with a relay address, each
// engine instance opens a link: what the engine is asked to do (joins, publishes,
// signalling, messages) goes out as calls, and what the far side does comes back
// as far-side events, which the engine hands to its own far-side control so the
// client's callbacks still arrive on the engine's own thread.
//
// Without a relay address open() gives no link and engines stay purely local.
// The wire protocol is described in tools/localservice/README.md.

#include "simcore_export.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace simcore {

class RelayConnection;

class SIMCORE_EXPORT RelayLink
{
public:
    // Runs on the link's own thread; must not block for long. Besides the far
    // side's events it hears the link's own: kLinkLost once a welcomed link
    // drops (the cloud is gone: the engine reports a lost connection), and
    // kLinkRestored once it is welcomed again, after the calls that put the
    // engine in its rooms went out again (the engine reports it is back).
    using FarSideHandler = std::function<void(const QString &event, const QVariantMap &args)>;
    static constexpr const char *kLinkLost = "relayLost";
    static constexpr const char *kLinkRestored = "relayRestored";

    // A call that puts the engine into a room or signs it in, sent again when a
    // lost relay is reached anew; its leave or sign-out forgets it.
    static bool isPresenceCall(const QString &method);
    static bool endsPresence(const QString &method);

    // Where every engine of this process connects (ws://host:port/path) and the
    // per-run key the relay accepts. An empty url turns the relay off again.
    static void configure(const QString &url, const QString &key);
    static bool isConfigured();
    static QString configuredUrl();

    // A link for one engine instance ("trtc"/"main", "agora-rtm"/"rtm1", ...), or
    // null when no relay is configured. It connects in the background; calls sent
    // before the connection is up wait for it.
    static std::unique_ptr<RelayLink> open(const QString &vendor, const QString &instance,
                                           FarSideHandler handler);

    // Closes the link; once it returns the handler is no longer called.
    ~RelayLink();
    RelayLink(const RelayLink &) = delete;
    RelayLink &operator=(const RelayLink &) = delete;

    // One thing the engine was asked to do. Arguments under secret keys (user
    // signatures, tokens, private map keys, application ids) never leave the process.
    void send(const QString &method, const QVariantMap &args);

    QString vendor() const { return m_vendor; }
    QString instance() const { return m_instance; }
    // The relay accepted the link's key.
    bool isWelcomed() const;

    // Argument names that are dropped before a call leaves the process: the secret
    // keys of the log's SecretMatcher.
    static bool isSecretArgument(const QString &name);

private:
    RelayLink(const QString &vendor, const QString &instance);

    const QString m_vendor;
    const QString m_instance;
    std::shared_ptr<RelayConnection> m_connection;
};

} // namespace simcore
