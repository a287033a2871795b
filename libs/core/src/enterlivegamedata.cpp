/*
 * Copies an enter-live reply's game part into shared properties and the RTC user list, and passes
 * the room part on to EnterLiveSpread with the chosen road.
 */
#include "enterlivegamedata.h"

#include "agorartcinfo.h"
#include "appproperties.h"
#include "managerinvoke.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"

namespace {

void spreadText(const EnterLiveReply &reply, const AppProperty<QString> &property)
{
    // The property's own name is the key looked up in the reply, so renaming a property changes
    // which field it receives.
    property.set(reply.text(QLatin1String(property.name())));
}

} // namespace

void spreadEnterLiveGameData(EnterLiveReply &reply)
{
    ManagerInvoke::Instance().setEnterLiveRpbd(reply.text(QStringLiteral("rpbd")));
    spreadText(reply, AppProperties::interactionType);
    AppProperties::havePublishGame.set(reply.map()->value(QStringLiteral("havePublishGame")).toBool());
    spreadText(reply, AppProperties::publishGameId);
    spreadText(reply, AppProperties::gameUrl);
    spreadText(reply, AppProperties::gameTheme);

    bool present = false;
    // Taking the list removes it from the reply, so a second call would find no users. A list that
    // is there but empty still reaches setGameLinkUserList and clears the earlier users.
    const QList<QVariantMap> elements = reply.takeMapList(QStringLiteral("linkVideoUsers"), &present);
    // Without the key the users of the running game stay.
    if (!present)
        return;
    QList<GameLinkUser> users;
    for (const QVariantMap &element : elements) {
        GameLinkUser user;
        user.rtcUserId = element.value(QStringLiteral("rtcUserId")).toString();
        user.videoPosition = element.value(QStringLiteral("videoPosition")).toInt();
        user.userName = element.value(QStringLiteral("userName")).toString();
        user.userPortrait = element.value(QStringLiteral("userPortrait")).toString();
        users.append(user);
    }
    RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->setGameLinkUserList(users);
}

void spreadEnterLiveRoomData(EnterLiveReply &reply, LiveRoad road)
{
    EnterLiveSpread::Options options;
    options.road = road;
    EnterLiveSpread::spreadRoomData(reply, options);
}
