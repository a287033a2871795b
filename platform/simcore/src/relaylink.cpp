/*
 * Holds the process-wide relay address and key, and turns engine calls into JSON messages for a
 * connection. configure() sets the address, open() copies it into a new link with its own
 * connection, and send() strips secret arguments before posting. The method name classifiers here
 * also decide which calls the connection repeats after an outage.
 */
#include "relaylink.h"

#include "relayconnection.h"
#include "secretmatcher.h"
#include "simcorelogging.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <mutex>

namespace simcore {

namespace {

// The address and key are read and written together under the mutex, so a link never gets one from
// an older configuration than the other.
struct RelaySettings {
    std::mutex mutex;
    QUrl url;
    QString key;
};

RelaySettings &settings()
{
    static RelaySettings instance;
    return instance;
}

// Byte arguments (SEI payloads, message bodies) travel as their text.
QJsonValue wireValue(const QVariant &value)
{
    // Bytes that are not valid UTF-8 become replacement characters, so the original cannot be
    // restored from the text.
    if (value.type() == QVariant::ByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (value.type() == QVariant::Map) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // send() passes its whole argument map through here, so secret keys are dropped at the
            // top level and in maps nested directly within it.
            if (!RelayLink::isSecretArgument(it.key()))
                object.insert(it.key(), wireValue(it.value()));
        }
        return object;
    }
    return QJsonValue::fromVariant(value);
}

} // namespace

void RelayLink::configure(const QString &url, const QString &key)
{
    RelaySettings &s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QUrl parsed(url.trimmed());
    const bool usable = parsed.isValid() && !parsed.host().isEmpty()
                        && (parsed.scheme() == QLatin1String("ws") || parsed.scheme() == QLatin1String("wss"));
    if (!url.trimmed().isEmpty() && !usable)
        qCWarning(lcSimcore, "simcore relay: the configured relay address is not a ws:// address; engines stay local");
    // An unusable address also clears an earlier good one. Links already open keep the copies they
    // were given.
    s.url = usable ? parsed : QUrl();
    s.key = usable ? key : QString();
}

bool RelayLink::isConfigured()
{
    RelaySettings &s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.url.isValid() && !s.url.isEmpty();
}

QString RelayLink::configuredUrl()
{
    RelaySettings &s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.url.toString();
}

std::unique_ptr<RelayLink> RelayLink::open(const QString &vendor, const QString &instance, FarSideHandler handler)
{
    QUrl url;
    QString key;
    {
        // Copied under the lock and used after it, so starting the connection does not hold up
        // other users of the settings.
        RelaySettings &s = settings();
        std::lock_guard<std::mutex> lock(s.mutex);
        url = s.url;
        key = s.key;
    }
    if (url.isEmpty())
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<RelayLink> link(new RelayLink(vendor, instance));
    link->m_connection = std::make_shared<RelayConnection>(url, key, vendor, instance, std::move(handler));
    link->m_connection->start();
    return link;
}

RelayLink::RelayLink(const QString &vendor, const QString &instance)
    : m_vendor(vendor)
    , m_instance(instance)
{
}

RelayLink::~RelayLink()
{
    // Must come before the connection is released, since its destructor does not stop the thread.
    if (m_connection)
        m_connection->stop();
}

void RelayLink::send(const QString &method, const QVariantMap &args)
{
    const QJsonObject call{{QStringLiteral("op"), QStringLiteral("call")},
                           {QStringLiteral("method"), method},
                           {QStringLiteral("args"), wireValue(args)}};
    // The method travels beside the message so that the connection can classify the call without
    // parsing the JSON again.
    m_connection->post(QJsonDocument(call).toJson(QJsonDocument::Compact), method);
}

// Role and channel switches count too, so a repeat restores the latest of them and not just the
// first entry. The prefixes cover variants such as joinChannel.
bool RelayLink::isPresenceCall(const QString &method)
{
    // Rooms entered and channels joined, and the sign-ins of the signalling engines.
    return method == QLatin1String("enterRoom") || method == QLatin1String("switchRole")
           || method == QLatin1String("setClientRole") || method == QLatin1String("switchChannel")
           || method.startsWith(QLatin1String("join")) || method.startsWith(QLatin1String("login"))
           || method == QLatin1String("TIMLogin") || method == QLatin1String("TIMGroupJoin");
}

// The connection asks this before isPresenceCall(). A name that ends presence but is neither a
// leave, exitRoom nor TIMGroupQuit also makes it forget the sign-ins.
bool RelayLink::endsPresence(const QString &method)
{
    return method == QLatin1String("exitRoom") || method.startsWith(QLatin1String("leave"))
           || method.startsWith(QLatin1String("logout")) || method == QLatin1String("TIMLogout")
           || method == QLatin1String("TIMGroupQuit") || method == QLatin1String("release");
}

bool RelayLink::isWelcomed() const
{
    // Reads an atomic flag, so any thread may ask; the answer can change right after.
    return m_connection->isWelcomed();
}

bool RelayLink::isSecretArgument(const QString &name)
{
    return SecretMatcher::isSecretKey(name);
}

} // namespace simcore
