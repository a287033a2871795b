#pragma once
// Control side of the simulated IM service: the journal of calls (each named as
// the C function), the answers the calls give at once, the outcomes reported
// later, and the far side. Each delivered callback is announced as
// callbackDelivered (engine "tim", name: the function whose outcome it reports,
// or "TIMRecvNewMsg" for new messages) on the simulator's (GUI) thread after the
// callback returned.

#include "calljournal.h"
#include "enginesimulator.h"
#include "imfarside.h"
#include "tim_export.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <thread>

namespace tim {
namespace sim {

using simcore::RecordedCall;

class TIM_EXPORT TimSimulator : public simcore::EngineSimulator, public simcore::CallJournal<RecordedCall>
{
    Q_OBJECT
public:
    static TimSimulator *instance();

    // Uninitialised, default answers and outcomes, an empty journal.
    void reset();

    // What a function answers at once (0 unless set); a non-zero answer changes
    // nothing and reports nothing.
    void setResult(const QString &function, int result);
    // The code a function's callback reports later (0 unless set): "TIMLogin",
    // "TIMLogout", "TIMGroupJoin" (10013 also joins), "TIMGroupQuit",
    // "TIMMsgSendNewMsg", "TIMMsgReportReaded".
    void setOutcome(const QString &function, int code);

    bool initialized() const;
    quint64 sdkAppId() const;
    QString sdkConfig() const;
    bool loggedIn() const;
    QString userId() const;
    QStringList joinedGroups() const;
    int receiverCount() const;
    std::thread::id callbackThreadId() const;

    ImFarSide *farSide();
    // Returns once every callback posted so far has been delivered.
    void flush();
    // While held, callbacks wait until the next flush: a test sees first what its
    // calls did at once, then what they caused.
    void setEventsHeld(bool held);

    // Internal: the C functions.
    struct State;
    State &state();

private:
    TimSimulator();
    ~TimSimulator() override;
    std::unique_ptr<State> d;
};

} // namespace sim
} // namespace tim
