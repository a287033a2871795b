#pragma once

#include <QString>
#include <QtGlobal>

// The signed-in user. lgtk is the login token: it is never logged.
struct UserInfo
{
    qint64 tmId = 0;
    QString nickName;
    QString stage;
    QString mobile;
    QString lgtk;
    qint32 gradId = 0;
    QString grad;      // label of gradId in the grade table, e.g. "s1"
    QString portrait;
};
