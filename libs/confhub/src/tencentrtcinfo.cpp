/*
 * Answers exact, case-sensitive questions about a user id: whether a given list holds it and
 * whether it equals m_userid.
 */
#include "tencentrtcinfo.h"

TencentRtcInfo::TencentRtcInfo(QObject *parent) : QObject(parent) {}

TencentRtcInfo::~TencentRtcInfo() = default;

bool TencentRtcInfo::isMainCamera(const QStringList &list, const QString &userId) const
{
    return list.contains(userId, Qt::CaseSensitive);
}

bool TencentRtcInfo::isOnselfUserid(const QString &userId) const
{
    return userId == m_userid;
}
