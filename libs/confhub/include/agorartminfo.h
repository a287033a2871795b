#pragma once

#include "confhub_export.h"

#include <QString>

// The teacher's Agora RTM user id: where the student's link-mic replies go.
class CONFHUB_EXPORT AgoraRtmInfo
{
public:
    QString getTeacherRtmUserid() const { return m_teacherRtmUserid; }
    void setTeacherRtmUserid(const QString &userid) { m_teacherRtmUserid = userid; }

private:
    QString m_teacherRtmUserid;
};
