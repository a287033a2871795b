#include "cloudrelay.h"

#include "trtclogging.h"
#include "trtcsimulator.h"

#include <functional>

namespace trtc {
namespace sim {

namespace {

using FarSideAction = std::function<void(SimulatedCloud *, const QVariantMap &)>;

QString text(const QVariantMap &args, const char *key)
{
    return args.value(QLatin1String(key)).toString();
}

int number(const QVariantMap &args, const char *key, int fallback = 0)
{
    bool ok = false;
    const int value = args.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

bool flag(const QVariantMap &args, const char *key)
{
    return args.value(QLatin1String(key)).toBool();
}

// The far side's vocabulary, one line per event (tools/localservice/README.md).
const QHash<QString, FarSideAction> &farSideActions()
{
    static const QHash<QString, FarSideAction> actions{
        {QStringLiteral("remoteUserEnterRoom"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->remoteUserEnterRoom(text(a, "userId")); }},
        {QStringLiteral("remoteUserLeaveRoom"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->remoteUserLeaveRoom(text(a, "userId"), number(a, "reason")); }},
        {QStringLiteral("userVideoAvailable"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->userVideoAvailable(text(a, "userId"), flag(a, "available")); }},
        {QStringLiteral("userSubStreamAvailable"),
         [](SimulatedCloud *c, const QVariantMap &a) {
             c->userSubStreamAvailable(text(a, "userId"), flag(a, "available"));
         }},
        {QStringLiteral("userAudioAvailable"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->userAudioAvailable(text(a, "userId"), flag(a, "available")); }},
        {QStringLiteral("firstVideoFrame"),
         [](SimulatedCloud *c, const QVariantMap &a) {
             c->firstVideoFrame(text(a, "userId"), number(a, "streamType"), number(a, "width", 1280),
                                number(a, "height", 720));
         }},
        {QStringLiteral("recvSEIMsg"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->recvSEIMsg(text(a, "userId"), text(a, "message").toUtf8()); }},
        {QStringLiteral("recvCustomCmdMsg"),
         [](SimulatedCloud *c, const QVariantMap &a) {
             c->recvCustomCmdMsg(text(a, "userId"), number(a, "cmdId", 1), uint32_t(number(a, "seq")),
                                 text(a, "message").toUtf8());
         }},
        {QStringLiteral("error"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->error(number(a, "code", -1), text(a, "message")); }},
        {QStringLiteral("warning"),
         [](SimulatedCloud *c, const QVariantMap &a) { c->warning(number(a, "code"), text(a, "message")); }},
        {QStringLiteral("connectionLost"), [](SimulatedCloud *c, const QVariantMap &) { c->connectionLost(); }},
        {QStringLiteral("tryToReconnect"), [](SimulatedCloud *c, const QVariantMap &) { c->tryToReconnect(); }},
        {QStringLiteral("connectionRecovery"), [](SimulatedCloud *c, const QVariantMap &) { c->connectionRecovery(); }},
    };
    return actions;
}

// Events about a user need the user.
bool needsUser(const QString &event)
{
    return event.startsWith(QLatin1String("remoteUser")) || event.startsWith(QLatin1String("user"))
           || event.startsWith(QLatin1String("recv")) || event == QLatin1String("firstVideoFrame");
}

} // namespace

std::unique_ptr<CloudRelay> CloudRelay::attach(SimulatedCloud *cloud)
{
    // The handler runs on the link's thread; the cloud outlives its link.
    auto link = simcore::RelayLink::open(QStringLiteral("trtc"), cloud->tag(),
                                         [cloud](const QString &event, const QVariantMap &args) {
                                             applyFarSideEvent(cloud, event, args);
                                         });
    if (!link)
        return nullptr;
    return std::unique_ptr<CloudRelay>(new CloudRelay(std::move(link)));
}

CloudRelay::CloudRelay(std::unique_ptr<simcore::RelayLink> link)
    : m_link(std::move(link))
{
}

void CloudRelay::forward(const RecordedCall &call)
{
    m_link->send(call.method, call.args);
}

bool CloudRelay::applyFarSideEvent(SimulatedCloud *cloud, const QString &event, const QVariantMap &args)
{
    const auto action = farSideActions().constFind(event);
    if (action == farSideActions().constEnd()) {
        qCWarning(lcTrtc).noquote() << "trtc relay: unknown far-side event" << event << "ignored";
        return false;
    }
    if (needsUser(event) && text(args, "userId").isEmpty()) {
        qCWarning(lcTrtc).noquote() << "trtc relay: far-side event" << event << "without a user ignored";
        return false;
    }
    (*action)(cloud, args);
    return true;
}

} // namespace sim
} // namespace trtc
