#pragma once

#include "classinfo.h"
#include "statehold_export.h"
#include "userinfo.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

// Grade id -> (label, value), e.g. 1 -> ("s1", "高一").
using GradTable = QMap<qint32, QPair<QString, QString>>;

// Process-wide record of the signed-in user and the current class. Every
// operation leaves a debug line and every change a dump of the changed record,
// so a log shows who was signed in and which class was open. The login token
// never reaches the log. GUI thread only.
class STATEHOLD_EXPORT AppDataManager : public QObject
{
    Q_OBJECT
public:
    static AppDataManager *getInstance();
    static void freeSingleton();

    explicit AppDataManager(QObject *parent = nullptr);
    ~AppDataManager() override;

    // Valid as long as the singleton lives.
    const UserInfo &getUserInfo();
    const ClassInfo &getClassInfo();

    // User text of the login page: only the keys it carries change.
    void setUserInfo(const QString &userJson);
    void setUserInfo(const UserInfo &userInfo);
    void setUserTmId(qint64 tmId);
    void setUserName(const QString &name);
    void setUserPortrait(const QString &portrait);

    // Class text of the course page: only the keys it carries change; never chatUrl.
    void setClassInfo(const QString &classJson);
    void setClassInfo(const ClassInfo &classInfo);
    void setClassChatUrl(const QString &chatUrl);

    void writeLogUserInfo();
    void writeLogClassInfo();

    const GradTable &getGradTable() const;

private:
    void initGradInfo();
    QString masked(const QString &text) const;

    UserInfo m_userInfo;
    ClassInfo m_classInfo;
    GradTable m_gradTable;

    static AppDataManager *m_sAppDataManager;
};
