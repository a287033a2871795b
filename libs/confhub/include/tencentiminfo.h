#pragma once

#include "confhub_export.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

// The student's Tencent IM identity and class group, filled at class entry,
// and the teacher's IM user id, where the link-mic replies go. The signature
// is a credential: it is never written to a log.
//
// The teacher's id is also written on the IM thread, so it alone is guarded;
// the other fields are written on the GUI thread before IM starts.
class CONFHUB_EXPORT TencentIMInfo
{
public:
    quint64 getAppId() const { return m_appId; }
    void setAppId(quint64 appId) { m_appId = appId; }
    QString getUserid() const { return m_userid; }
    void setUserid(const QString &userid) { m_userid = userid; }
    QString getSignature() const { return m_signature; }
    void setSignature(const QString &signature) { m_signature = signature; }
    QString getGroupId() const { return m_groupId; }
    void setGroupId(const QString &groupId) { m_groupId = groupId; }

    QString getTeacherImUserid() const
    {
        QMutexLocker locker(&m_teacherLock);
        return m_teacherImUserid;
    }
    void setTeacherImUserid(const QString &userid)
    {
        QMutexLocker locker(&m_teacherLock);
        m_teacherImUserid = userid;
    }

private:
    quint64 m_appId = 0;
    QString m_userid;
    QString m_signature;
    QString m_groupId;
    mutable QMutex m_teacherLock;
    QString m_teacherImUserid;
};
