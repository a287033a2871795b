/*
 * Copies the fields of an enter-live reply to where the classroom code looks for them: properties
 * of the application object, the class and user managers, and the RTC and IM settings. The game
 * data and the room data are spread separately, and the road decides some of the room data's
 * targets. The reply owns the lists that its map holds by pointer. Taking a list copies its
 * elements out, frees it and drops its key, and the destructor frees the lists nobody took.
 */
#include "enterlivespread.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "classmanager.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "managerinvoke.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"

#include <QCoreApplication>

namespace {

void setProperty(const char *name, const QVariant &value)
{
    // These names are looked up at run time, so a misspelt one makes a new property instead of a
    // build error. The application object must exist by now.
    qApp->setProperty(name, value);
}

void textProperty(EnterLiveReply &reply, const char *key)
{
    // One key serves as both the reply's field and the property's name.
    setProperty(key, reply.text(QLatin1String(key)));
}

void intProperty(EnterLiveReply &reply, const char *key)
{
    setProperty(key, reply.number(QLatin1String(key)));
}

// 0 for anything that is not a decimal 64-bit number.
qint64 int64FromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

TolvikSubsidiaryViewType viewTypeFor(const QString &url)
{
    // The view shows only when there is an address to load.
    return url.isEmpty() ? SubsidiaryViewHidden : SubsidiaryViewShown;
}

} // namespace

EnterLiveReply::~EnterLiveReply()
{
    // Only lists still in the map are freed here; takeMapList removes the key of each list it
    // frees, so none is deleted twice.
    for (const QVariant &value : qAsConst(m_map))
        JsonUtil::deleteMapList(JsonUtil::mapList(value));
}

bool EnterLiveReply::refused() const
{
    // A reply without "rpco" reads as 0 and is refused like any other code than 200.
    return m_map.isEmpty() || m_map.value(QStringLiteral("rpco")).toInt() != 200;
}

QList<QVariantMap> EnterLiveReply::takeMapList(const QString &key, bool *present)
{
    QList<QVariantMap> elements;
    // A key whose value is not such a list counts as missing too: present tells whether a list was
    // found, not whether the key was there. That lets a caller tell an empty list from none.
    VariantMapPtrList *list = JsonUtil::mapList(m_map.value(key));
    if (present)
        *present = list != nullptr;
    if (!list)
        return elements;
    // Elements are copied by value and null ones skipped, so the result stays valid once the list
    // is deleted.
    for (const QVariantMap *element : qAsConst(*list)) {
        if (element)
            elements.append(*element);
    }
    // Key and list go together. If the key stayed, the destructor would free the same list again.
    m_map.remove(key);
    JsonUtil::deleteMapList(list);
    return elements;
}

void spreadEnterLiveGameData(EnterLiveReply &reply)
{
    ManagerInvoke::Instance().setEnterLiveRpbd(reply.text(QStringLiteral("rpbd")));
    textProperty(reply, "interactionType");
    setProperty("havePublishGame", reply.map()->value(QStringLiteral("havePublishGame")).toBool());
    textProperty(reply, "publishGameId");
    textProperty(reply, "gameUrl");
    textProperty(reply, "gameTheme");

    bool present = false;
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
    // Reached with an empty list as well, which replaces the earlier users with none.
    RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->setGameLinkUserList(users);
}

void spreadEnterLiveRoomData(EnterLiveReply &reply, LiveRoad road)
{
    const bool threeSplit = road == LiveRoad::ThreeSplit;
    ClassManager *classManager = ClassManager::getInstance();
    AppDataManager *appData = AppDataManager::getInstance();
    RtcManager *rtcManager = RtcManager::getInstance();

    // Only the three-split road takes its mode from the reply; the other road is whole-body by
    // definition.
    classManager->setLiveMode(threeSplit ? LiveMode(reply.number(QStringLiteral("liveMode"))) : LiveModeWholeBody);

    // Each name here is a reply field and an application property at once, so adding one to the
    // list is enough to spread it as text.
    for (const char *key : {"rtmToken", "rtmTokenSec", "rtcToken", "rtcTokenSec", "rtcChannel", "rtcChannelSec",
                            "rtmUserId", "rtmUserIdSec", "hostUserId", "hostUserIdSec", "windowUserId",
                            "windowUserIdSec", "videoUserId", "videoUserIdSec"})
        textProperty(reply, key);

    textProperty(reply, "lessonCategory");
    classManager->setCurriculumType(reply.text(QStringLiteral("lessonCategory")));
    textProperty(reply, "pushStreamStatus");
    rtcManager->setTeacherType(reply.text(QStringLiteral("pushStreamStatus")));

    for (const char *key : {"subClassId", "subClassName", "liveRoomId", "rtmChannel", "rtmChannelSec"})
        textProperty(reply, key);
    // These go out as numbers; a reader that expects text has to convert them.
    for (const char *key : {"rtcUserId", "rtcUserIdSec", "defaultTheme"})
        intProperty(reply, key);

    const QString userJoinLiveRoomId = reply.text(QStringLiteral("userJoinLiveRoomId"));
    setProperty("userJoinLiveRoomId", userJoinLiveRoomId);
    // The same id is published under two names, so a change to one must reach the other.
    setProperty("unifiedId", userJoinLiveRoomId);

    // A tmId that is not a decimal 64-bit number is stored as 0: "123" gives 123, "12a" gives 0.
    appData->setUserTmId(int64FromText(reply.text(QStringLiteral("tmId"))));
    appData->setUserName(reply.text(QStringLiteral("name")));
    appData->setUserPortrait(reply.text(QStringLiteral("portrait")));

    intProperty(reply, "teacherRtmUserId");
    intProperty(reply, "assistantRtmUserId");
    textProperty(reply, "liveCameraSwitch");
    textProperty(reply, "subclassLiveCameraSwitch");

    const QString lecturerUrl = reply.text(QStringLiteral("extTolvikLecturerUrl"));
    const QString tutorUrl = reply.text(QStringLiteral("extTolvikTutorUrl"));
    // The three-split road hands the two addresses to the class manager and shows or hides each
    // side view by whether its address is empty. The whole-body road publishes them as application
    // properties instead. Both roads publish the two ids.
    if (threeSplit) {
        intProperty(reply, "tolvikLecturerId");
        intProperty(reply, "tolvikTutorId");
        classManager->setLecturerPptUrl(lecturerUrl);
        classManager->setLectureSubsidiaryViewType(viewTypeFor(lecturerUrl));
        classManager->setCounselorPptUrl(tutorUrl);
        classManager->setCounselorSubsidiaryViewType(viewTypeFor(tutorUrl));
    } else {
        setProperty("extTolvikLecturerUrl", lecturerUrl);
        setProperty("extTolvikTutorUrl", tutorUrl);
        intProperty(reply, "tolvikLecturerId");
        intProperty(reply, "tolvikTutorId");
    }

    AgoraRtcInfo *agora = rtcManager->getRtcInfoManager()->getAgoraRtcInfo();
    QList<RtcUser> lecture;
    // Each element yields one RtcUser from its host, window and video ids, in that order. A
    // missing list leaves lecture empty, and the line after the loop then clears the users of the
    // previous class.
    for (const QVariantMap &element : reply.takeMapList(QStringLiteral("userList"))) {
        lecture.append(RtcUser(element.value(QStringLiteral("hostUserId")).toInt(),
                               element.value(QStringLiteral("windowUserId")).toInt(),
                               element.value(QStringLiteral("videoUserId")).toInt()));
    }
    agora->setRtcUserList(lecture);
    // The counselor list has exactly one entry, built from the reply's "Sec" ids and not from the
    // user list.
    agora->setRtcCounselorUserList({RtcUser(reply.number(QStringLiteral("hostUserIdSec")),
                                            reply.number(QStringLiteral("windowUserIdSec")),
                                            reply.number(QStringLiteral("videoUserIdSec")))});

    // The video proportion is set on the whole-body road only; on the three-split road the earlier
    // value stays.
    if (!threeSplit)
        rtcManager->getInteractionManager()->setVideoProportion(reply.text(QStringLiteral("wholeBodySize")));

    rtcManager->setRtcManufacturer(reply.text(QStringLiteral("rtcManufacturer")));

    TencentRtcInfo *tencent = rtcManager->getRtcInfoManager()->getTencentRtcInfo();
    tencent->setAppId(reply.number(QStringLiteral("tencentSdkAppId")));
    tencent->setUserid(reply.text(QStringLiteral("tencentUserId")));
    // This field is a list of texts, so it is read straight from the map instead of through
    // text().
    tencent->setTeacherUserid(reply.map()->value(QStringLiteral("tencentTeacherUserid")).toStringList());
    tencent->setSignature(reply.text(QStringLiteral("tencentSign")));
    tencent->setRoomId(reply.text(QStringLiteral("tencentChannel")));

    if (threeSplit) {
        // The IM identity is written on the three-split road only. Its app id is read as an
        // unsigned 64-bit number, and a value that cannot be converted becomes 0.
        TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
        im->setAppId(reply.map()->value(QStringLiteral("tencentIMAppId")).toULongLong());
        im->setUserid(reply.text(QStringLiteral("tencentIMUserid")));
        im->setSignature(reply.text(QStringLiteral("tencentIMSig")));
        im->setGroupId(reply.text(QStringLiteral("tencentIMGroupId")));
    }
}
