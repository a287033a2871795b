#pragma once

#include "confhub_export.h"

#include <QObject>

// Per-lesson study facts: when the last screenshot was taken and how many
// coins the student earned. GUI thread only.
class CONFHUB_EXPORT StudyManager : public QObject
{
    Q_OBJECT
public:
    static StudyManager *getInstance();
    static void freeSingleton();

    explicit StudyManager(QObject *parent = nullptr);
    ~StudyManager() override;

    qint64 getShotTime() const { return m_shotTime; }
    void setShotTime(qint64 shotTime) { m_shotTime = shotTime; }
    int getAcquireCoin() const { return m_acquireCoin; }
    void setAcquireCoin(int coins) { m_acquireCoin = coins; }

private:
    qint64 m_shotTime = 0;
    int m_acquireCoin = 0;

    static StudyManager *m_sStudyManager;
};
