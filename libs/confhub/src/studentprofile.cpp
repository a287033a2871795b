/*
 * Assembles the student's identity record from application-wide state, reading it afresh on each
 * call and returning an independent value. One variant joins the logged-in user's record with the
 * engine and IM ids, the other uses stored properties alone.
 */
#include "studentprofile.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "rtcinfomanager.h"
#include "rtcmanager.h"
#include "rtminfomanager.h"
#include "rtmmanager.h"
#include "tencentiminfo.h"
#include "tencentrtcinfo.h"

StudentProfile StudentProfile::current()
{
    StudentProfile profile;
    profile.unifiedId = AppProperties::userJoinLiveRoomId.get();
    const UserInfo &user = AppDataManager::getInstance()->getUserInfo();
    profile.tmId = QString::number(user.tmId);
    profile.name = user.nickName;
    profile.avatar = AppProperties::avatar.get();
    profile.subClassId = AppProperties::subClassId.get();
    profile.subClassName = AppProperties::subClassName.get();
    // Either info manager or its Tencent record may be absent; the matching id then stays as the
    // new profile had it.
    if (RtcInfoManager *rooms = RtcManager::getInstance()->getRtcInfoManager()) {
        if (TencentRtcInfo *room = rooms->getTencentRtcInfo())
            profile.trtcId = room->getUserid();
    }
    if (RtmInfoManager *identities = RtmManager::getInstance()->getRtmInfoManager()) {
        if (TencentIMInfo *im = identities->getTencentIMInfo())
            profile.imUserId = im->getUserid();
    }
    return profile;
}

// Fills id and name from properties, not from the user record, and leaves trtcId and imUserId
// untouched.
StudentProfile StudentProfile::frame()
{
    StudentProfile profile;
    profile.unifiedId = AppProperties::userJoinLiveRoomId.get();
    profile.tmId = AppProperties::tmid.get();
    profile.avatar = AppProperties::avatar.get();
    profile.name = AppProperties::studentName.get();
    profile.subClassId = AppProperties::subClassId.get();
    profile.subClassName = AppProperties::subClassName.get();
    return profile;
}
