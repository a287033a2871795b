#pragma once

#include "confhub_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The class's Tencent room: application id, this client's user id and
// signature, the room id and the teachers' user ids. The signature is a
// credential: it is never written to a log.
class CONFHUB_EXPORT TencentRtcInfo : public QObject
{
    Q_OBJECT
public:
    // Every room entry joins as audience.
    static constexpr int kAudienceRole = 21;

    explicit TencentRtcInfo(QObject *parent = nullptr);
    ~TencentRtcInfo() override;

    int getAppId() const { return m_appId; }
    void setAppId(int appId) { m_appId = appId; }
    QString getUserid() const { return m_userid; }
    void setUserid(const QString &userid) { m_userid = userid; }
    QString getSignature() const { return m_signature; }
    void setSignature(const QString &signature) { m_signature = signature; }
    int getRole() const { return m_role; }
    void setRole(int role) { m_role = role; }
    QString getRoomId() const { return m_roomId; }
    void setRoomId(const QString &roomId) { m_roomId = roomId; }
    QString getChannel() const { return m_channel; }
    void setChannel(const QString &channel) { m_channel = channel; }
    QString getSubChannel() const { return m_subChannel; }
    void setSubChannel(const QString &subChannel) { m_subChannel = subChannel; }
    QStringList getTeacherUserid() const { return m_teacherUserid; }
    void setTeacherUserid(const QStringList &teacherUserid) { m_teacherUserid = teacherUserid; }

    // userId is one of list (exact, case-sensitive).
    bool isMainCamera(const QStringList &list, const QString &userId) const;
    // userId is this client's own Tencent user id.
    bool isOnselfUserid(const QString &userId) const;

private:
    int m_appId = 0;
    QString m_userid;
    QString m_signature;
    int m_role = kAudienceRole;
    QString m_roomId;
    QString m_channel;
    QString m_subChannel;
    QStringList m_teacherUserid;
};
