#pragma once

#include "foundation_export.h"

// Eye-protection colouring of the screen through its gamma ramp. This platform offers no
// gamma control to the client, so support is reported as absent and the setters change
// nothing; callers already hide the feature when protectEyesIsSupport() is false.
class FOUNDATION_EXPORT DeviceGammaRamp
{
public:
    static DeviceGammaRamp &Instance();
    static DeviceGammaRamp *getInstance();

    bool protectEyesIsSupport() const;
    bool protectEyesIsEnable() const;
    // False: nothing was changed.
    bool setProtectEyesGammaRamp();
    // Back to the normal ramp; true, since the normal ramp is always in place here.
    bool setDefaultGammaRamp(bool force = false);

    // Test hook: a display whose gamma can be set, its ramp kept in memory
    // (starting normal); false brings back this platform's answers.
    void setSimulatedDisplay(bool simulated);
    // Test hook: puts the simulated display's ramp in the protection state.
    void setSimulatedProtection(bool enabled);

private:
    DeviceGammaRamp() = default;

    bool m_simulated = false;
    bool m_simulatedProtection = false;
};
