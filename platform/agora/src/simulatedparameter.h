#pragma once
// The simulated engine's parameter interface: records what is set and answers as told.

#include "agorasimulator.h"

namespace agora {
namespace sim {

class SimulatedParameter : public rtc::IRtcEngineParameter
{
public:
    explicit SimulatedParameter(SimulatedRtcEngine *engine)
        : m_tag(engine->tag())
    {
    }
    ~SimulatedParameter() override = default;

    int setParameters(const char *parameters) override;
    int setInt(const char *key, int value) override;

private:
    const QString m_tag;
};

} // namespace sim
} // namespace agora
