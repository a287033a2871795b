/*
 * Tells which role a stream id plays by searching two lists of RtcUser, the lecturer's and the
 * counselor's, whose entries each carry a host, a window and a video id. The narrow tests search
 * one list for one kind of id, and the wider ones join them with "or", so an id found in neither
 * list plays no role.
 */
#include "agorartcinfo.h"

namespace {

// The member pointer picks the id to compare, so one loop serves the narrow tests. An empty list
// matches nothing.
bool anyMatches(const QList<RtcUser> &list, int uid, int (RtcUser::*id)() const)
{
    for (const RtcUser &user : list) {
        if ((user.*id)() == uid)
            return true;
    }
    return false;
}

} // namespace

AgoraRtcInfo::AgoraRtcInfo(QObject *parent) : QObject(parent) {}

AgoraRtcInfo::~AgoraRtcInfo() = default;

bool AgoraRtcInfo::isLectureMainStream(int uid) const
{
    return anyMatches(m_lectureUserList, uid, &RtcUser::getHostUserId);
}

bool AgoraRtcInfo::isCounselorMainStream(int uid) const
{
    return anyMatches(m_counselorUserList, uid, &RtcUser::getHostUserId);
}

bool AgoraRtcInfo::isLectureWindowUser(int uid) const
{
    return anyMatches(m_lectureUserList, uid, &RtcUser::getWindowUserId);
}

bool AgoraRtcInfo::isLectureVideoUser(int uid) const
{
    return anyMatches(m_lectureUserList, uid, &RtcUser::getVideoUserId);
}

bool AgoraRtcInfo::isCounselorWindowUser(int uid) const
{
    return anyMatches(m_counselorUserList, uid, &RtcUser::getWindowUserId);
}

bool AgoraRtcInfo::isCounselorVideoUser(int uid) const
{
    return anyMatches(m_counselorUserList, uid, &RtcUser::getVideoUserId);
}

bool AgoraRtcInfo::isMainStream(int uid) const
{
    return isLectureMainStream(uid) || isCounselorMainStream(uid);
}

bool AgoraRtcInfo::isWindowUser(int uid) const
{
    return isLectureWindowUser(uid) || isCounselorWindowUser(uid);
}

bool AgoraRtcInfo::isVideoUser(int uid) const
{
    return isLectureVideoUser(uid) || isCounselorVideoUser(uid);
}

bool AgoraRtcInfo::isAssistantStream(int uid) const
{
    return isWindowUser(uid) || isVideoUser(uid);
}
