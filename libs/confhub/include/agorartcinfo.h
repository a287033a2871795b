#pragma once

#include "confhub_export.h"

#include "gamelinkuser.h"
#include "rtcuser.h"

#include <QList>
#include <QObject>

#include <utility>

// Who is who in the Agora rooms of the class: the stream users of the
// lecturer's room, of the assistant's room and of the game's video cells.
// The live-class driver classifies every remote uid with the tests below.
class CONFHUB_EXPORT AgoraRtcInfo : public QObject
{
    Q_OBJECT
public:
    explicit AgoraRtcInfo(QObject *parent = nullptr);
    ~AgoraRtcInfo() override;

    QList<RtcUser> getRtcUserList() const { return m_lectureUserList; }
    void setRtcUserList(QList<RtcUser> list) { m_lectureUserList = std::move(list); }
    QList<RtcUser> getRtcCounselorUserList() const { return m_counselorUserList; }
    void setRtcCounselorUserList(QList<RtcUser> list) { m_counselorUserList = std::move(list); }
    QList<GameLinkUser> getGameLinkUserList() const { return m_gameLinkUserList; }
    void setGameLinkUserList(QList<GameLinkUser> list) { m_gameLinkUserList = std::move(list); }

    bool isLectureMainStream(int uid) const;
    bool isCounselorMainStream(int uid) const;
    bool isLectureWindowUser(int uid) const;
    bool isLectureVideoUser(int uid) const;
    bool isCounselorWindowUser(int uid) const;
    bool isCounselorVideoUser(int uid) const;

    bool isMainStream(int uid) const;
    bool isWindowUser(int uid) const;
    bool isVideoUser(int uid) const;
    // A window or video stream of either room (not a camera).
    bool isAssistantStream(int uid) const;

private:
    QList<RtcUser> m_lectureUserList;
    QList<RtcUser> m_counselorUserList;
    QList<GameLinkUser> m_gameLinkUserList;
};
