/*
 * Distributes the reply to entering a live class over the places that keep its data: the app
 * properties, the class manager, the engine records and the student's data. spreadRoomData does
 * this in one pass, and the road in its options decides some of the destinations. Several steps
 * read back what an earlier step stored, so their order matters, and the masking of the
 * credentials comes last. EnterLiveReply owns the lists inside its map until takeMapList hands one
 * over.
 */
#include "enterlivespread.h"

#include "agorartcinfo.h"
#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "interactionmanager.h"
#include "jsonutil.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "secretmatcher.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"

#include <QStringList>

namespace {

using TextProperty = AppProperty<QString>;
using IntProperty = AppProperty<int>;

// The reply's value under the property's own name.
void spreadText(const EnterLiveReply &reply, const TextProperty &property)
{
    // The property's own name is the key looked up in the reply, so renaming a property changes
    // which field is read.
    property.set(reply.text(QLatin1String(property.name())));
}

void spreadInt(const EnterLiveReply &reply, const IntProperty &property)
{
    property.set(reply.number(QLatin1String(property.name())));
}

// The engine credentials of the class entered last, masked in every log line, free text
// included. Those of an earlier class are dropped once nothing holds them any more.
void maskEngineSecrets()
{
    // Remembers across calls what was registered last time. With A and B registered and B and C
    // held now, A is unregistered, B and C are registered, and the list becomes B and C.
    static QStringList registered;
    RtcInfoManager *rtc = RtcManager::getInstance()->getRtcInfoManager();
    const QStringList held = {
        AppProperties::rtcToken.get(), AppProperties::rtcTokenSec.get(),
        AppProperties::rtmToken.get(), AppProperties::rtmTokenSec.get(),
        rtc->getTencentRtcInfo()->getSignature(),
        RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo()->getSignature(),
    };
    for (const QString &earlier : qAsConst(registered)) {
        if (!held.contains(earlier))
            SecretMatcher::unregisterSecret(earlier);
    }
    for (const QString &secret : held)
        SecretMatcher::registerSecret(secret);
    registered = held;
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
    return url.isEmpty() ? SubsidiaryViewHidden : SubsidiaryViewShown;
}

void spreadStudent(const EnterLiveReply &reply, EnterLiveSpread::Student student)
{
    const QString name = reply.text(QStringLiteral("name"));
    const QString portrait = reply.text(QStringLiteral("portrait"));
    // The student goes to one destination or the other, never both. The properties keep tmId as
    // text, while the app data takes a number, where unreadable or overflowing text becomes 0.
    if (student == EnterLiveSpread::Student::Properties) {
        AppProperties::portrait.set(portrait);
        AppProperties::avatar.set(portrait);
        AppProperties::studentName.set(name);
        AppProperties::tmId.set(reply.text(QStringLiteral("tmId")));
        return;
    }
    AppDataManager *appData = AppDataManager::getInstance();
    appData->setUserTmId(int64FromText(reply.text(QStringLiteral("tmId"))));
    appData->setUserName(name);
    appData->setUserPortrait(portrait);
}

} // namespace

EnterLiveReply::~EnterLiveReply()
{
    // Frees the lists nobody took. One handed out by takeMapList has already left the map, so it
    // is not freed again here.
    for (const QVariant &value : qAsConst(m_map))
        JsonUtil::deleteMapList(JsonUtil::mapList(value));
}

bool EnterLiveReply::refused() const
{
    // A missing or non-numeric code converts to 0 and so counts as refused, as does an empty map.
    // Only 200 passes.
    return m_map.isEmpty() || m_map.value(QStringLiteral("rpco")).toInt() != 200;
}

QList<QVariantMap> EnterLiveReply::takeMapList(const QString &key, bool *present)
{
    QList<QVariantMap> elements;
    VariantMapPtrList *list = JsonUtil::mapList(m_map.value(key));
    // Tells a missing list from an empty one: both return no elements, but only the missing one
    // sets this to false.
    if (present)
        *present = list != nullptr;
    if (!list)
        return elements;
    // The elements are copied because the list is deleted below. Null entries are dropped, so the
    // result can be shorter than the list.
    for (const QVariantMap *element : qAsConst(*list)) {
        if (element)
            elements.append(*element);
    }
    // The key has to leave the map along with the list. Otherwise the destructor would find the
    // old pointer and delete it a second time.
    m_map.remove(key);
    JsonUtil::deleteMapList(list);
    return elements;
}

void EnterLiveSpread::spreadRoomData(EnterLiveReply &reply, const Options &options)
{
    const bool threeSplit = options.road == LiveRoad::ThreeSplit;
    ClassManager *classManager = ClassManager::getInstance();
    RtcManager *rtcManager = RtcManager::getInstance();

    // Only the three-split road takes the mode from the reply. Any other road is whole body,
    // whatever the reply says.
    classManager->setLiveMode(threeSplit ? LiveMode(reply.number(QStringLiteral("liveMode"))) : LiveModeWholeBody);

    for (const TextProperty *property :
         {&AppProperties::rtmToken, &AppProperties::rtmTokenSec, &AppProperties::rtcToken,
          &AppProperties::rtcTokenSec, &AppProperties::rtcChannel, &AppProperties::rtcChannelSec,
          &AppProperties::rtmUserId, &AppProperties::rtmUserIdSec, &AppProperties::hostUserId,
          &AppProperties::hostUserIdSec, &AppProperties::windowUserId, &AppProperties::windowUserIdSec,
          &AppProperties::videoUserId, &AppProperties::videoUserIdSec})
        spreadText(reply, *property);

    spreadText(reply, AppProperties::lessonCategory);
    // Reads the property stored just above, so swapping the two lines would pass on the previous
    // class's category. The teacher type below depends on pushStreamStatus in the same way.
    classManager->setCurriculumType(AppProperties::lessonCategory.get());
    spreadText(reply, AppProperties::pushStreamStatus);
    rtcManager->setTeacherType(AppProperties::pushStreamStatus.get());

    for (const TextProperty *property : {&AppProperties::subClassId, &AppProperties::subClassName,
                                         &AppProperties::liveRoomId, &AppProperties::rtmChannel,
                                         &AppProperties::rtmChannelSec})
        spreadText(reply, *property);
    for (const IntProperty *property :
         {&AppProperties::rtcUserId, &AppProperties::rtcUserIdSec, &AppProperties::defaultTheme})
        spreadInt(reply, *property);

    const QString joinId = reply.text(QStringLiteral("userJoinLiveRoomId"));
    AppProperties::userJoinLiveRoomId.set(joinId);
    AppProperties::unifiedId.set(joinId);

    spreadStudent(reply, options.student);

    spreadInt(reply, AppProperties::teacherRtmUserId);
    spreadInt(reply, AppProperties::assistantRtmUserId);
    spreadText(reply, AppProperties::liveCameraSwitch);
    spreadText(reply, AppProperties::subclassLiveCameraSwitch);

    const QString lecturerUrl = reply.text(QStringLiteral("extTolvikLecturerUrl"));
    const QString tutorUrl = reply.text(QStringLiteral("extTolvikTutorUrl"));
    // On the three-split road the addresses go to the class manager, and an empty one hides its
    // subsidiary view. On the other road they go to properties, and the class manager's addresses
    // and view types are not touched.
    if (threeSplit) {
        spreadInt(reply, AppProperties::tolvikLecturerId);
        spreadInt(reply, AppProperties::tolvikTutorId);
        classManager->setLecturerPptUrl(lecturerUrl);
        classManager->setLectureSubsidiaryViewType(viewTypeFor(lecturerUrl));
        classManager->setCounselorPptUrl(tutorUrl);
        classManager->setCounselorSubsidiaryViewType(viewTypeFor(tutorUrl));
    } else {
        AppProperties::extTolvikLecturerUrl.set(lecturerUrl);
        AppProperties::extTolvikTutorUrl.set(tutorUrl);
        spreadInt(reply, AppProperties::tolvikLecturerId);
        spreadInt(reply, AppProperties::tolvikTutorId);
    }

    AgoraRtcInfo *agora = rtcManager->getRtcInfoManager()->getAgoraRtcInfo();
    QList<RtcUser> lecture;
    // Taking the list removes userList from the reply, so a later read of that key finds nothing.
    // A field missing from an element becomes the id 0.
    for (const QVariantMap &element : reply.takeMapList(QStringLiteral("userList"))) {
        lecture.append(RtcUser(element.value(QStringLiteral("hostUserId")).toInt(),
                               element.value(QStringLiteral("windowUserId")).toInt(),
                               element.value(QStringLiteral("videoUserId")).toInt()));
    }
    agora->setRtcUserList(lecture);
    // The counselor's side has no list in the reply: exactly one entry is built from the "Sec"
    // fields.
    agora->setRtcCounselorUserList({RtcUser(reply.number(QStringLiteral("hostUserIdSec")),
                                            reply.number(QStringLiteral("windowUserIdSec")),
                                            reply.number(QStringLiteral("videoUserIdSec")))});

    if (!threeSplit)
        rtcManager->getInteractionManager()->setVideoProportion(reply.text(QStringLiteral("wholeBodySize")));

    // Storing the vendor is also what chooses the class's engine. At this point the Tencent room
    // record still holds its earlier values, as it is filled just below.
    rtcManager->setRtcManufacturer(reply.text(QStringLiteral("rtcManufacturer")));

    TencentRtcInfo *tencent = rtcManager->getRtcInfoManager()->getTencentRtcInfo();
    tencent->setAppId(reply.number(QStringLiteral("tencentSdkAppId")));
    tencent->setUserid(reply.text(QStringLiteral("tencentUserId")));
    // The teachers' ids route their streams and let their commands through (the sender check).
    tencent->setTeacherUserid(reply.map()->value(QStringLiteral("tencentTeacherUserid")).toStringList());
    tencent->setSignature(reply.text(QStringLiteral("tencentSign")));
    tencent->setRoomId(reply.text(QStringLiteral("tencentChannel")));

    // Unless both conditions hold, the IM record keeps what it had, and the masking below still
    // treats its signature as held.
    if (threeSplit && options.imIdentity) {
        TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
        im->setAppId(reply.map()->value(QStringLiteral("tencentIMAppId")).toULongLong());
        im->setUserid(reply.text(QStringLiteral("tencentIMUserid")));
        im->setSignature(reply.text(QStringLiteral("tencentIMSig")));
        im->setGroupId(reply.text(QStringLiteral("tencentIMGroupId")));
    }

    // Runs last because it reads the tokens and signatures back from where the steps above stored
    // them. Any earlier, it would register the previous class's credentials and leave the new ones
    // unmasked.
    maskEngineSecrets();
}
