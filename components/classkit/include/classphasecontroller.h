#pragma once

#include "classkit_export.h"

#include "classstatus.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class ClassroomHost;
class QTimer;
class RtcManager;
class StreamRouting;

// The class's phases and the room's events: the lecture begins, the lecturer
// leaves (class over, or a head-teacher class moves to the assistant's room
// with its named waits), the counselor comes and goes, other students join and
// leave, and the engine's network, CPU and connection reports. Keeps the
// class status. GUI thread only.
class CLASSKIT_EXPORT ClassPhaseController : public QObject
{
    Q_OBJECT
public:
    // After the lecturer handed a head-teacher class over: how long the
    // student waits in the assistant's room for the counselor before leaving.
    static constexpr int kCounselorWaitMs = 36000;
    // One more class-status request when the first did not yet hand over.
    static constexpr int kClassStatusRetryMs = 5000;
    // Test hooks: values below 1 restore the defaults.
    static void setCounselorWaitForTest(int waitMs);
    static void setClassStatusRetryForTest(int retryMs);
    static int counselorWaitMs();
    static int classStatusRetryMs();

    // The named waits are children of this object: "counselorWaitTimer",
    // "classStatusRetryTimer".
    ClassPhaseController(ClassroomHost *host, RtcManager *rtc, StreamRouting *streams, QObject *parent);
    ~ClassPhaseController() override;

    ClassStatus classStatus() const { return m_classStatus; }
    void setClassStatus(ClassStatus status) { m_classStatus = status; }
    bool counselorPresent() const { return m_counselorPresent; }
    void setCounselorPresent(bool present) { m_counselorPresent = present; }

    // A class closed by the student (or over) is entered anew: its end is
    // still to come for this entry.
    void startClassEntry();
    // The class closed: its head-teacher road reaches into no next class.
    void stopWaits();

    void beginClass();
    // The lecturer's or counselor's leaving asks the service for the room's or
    // class's status and acts on the answer when it comes; the window goes on meanwhile.
    void userOffline(const QVariantMap &event);
    void userJoined(const QVariantMap &event);
    void lastmileQuality(const QVariantMap &event);
    void networkQuality(const QVariantMap &event);
    void cpuOccupy(const QVariantMap &event);
    void networkDisconnected();
    // The teacher left: asks the room status without waiting, and ends the
    // class when it is over.
    void endClassIfOver();

    // One level from the uplink and downlink qualities: with one not measured
    // yet (0) the other counts, else the better of the two.
    static int combinedQuality(int tx, int rx);

private:
    using StatusReader = std::function<void(const QByteArray *reply, QMap<QString, QVariant> *status)>;
    using StatusHandler = std::function<void(const QMap<QString, QVariant> &status)>;
    // GETs url without waiting and hands what read made of the reply (of
    // nothing, when the exchange failed) to then, unless the class has changed.
    void askStatus(const QString &url, StatusReader read, StatusHandler then);
    void requestClassStatus(StatusHandler then);
    void lecturerLeft(const QMap<QString, QVariant> &roomStatus);
    void counselorLeft(const QMap<QString, QVariant> &classStatus);
    void classOverSteps();
    // The class-over road: background, the teacher's video gone, the
    // assessment offer, the room left and reporting ended (once per class entry).
    void endClass();
    void moveToCounselor();
    void onCounselorWaitOver();
    void onClassStatusRetry();

    ClassroomHost *m_host;
    RtcManager *m_rtc;
    StreamRouting *m_streams;
    ClassStatus m_classStatus = ClassStatusNotBegun;
    bool m_counselorPresent = false;
    QTimer *m_counselorWaitTimer = nullptr;
    QTimer *m_classStatusRetryTimer = nullptr;
};
