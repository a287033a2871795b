/*
 * Holds two flags that stand for a display's eye protection, one for a simulated display and one
 * for protection on it; no gamma table is written here. The rule the methods keep is that
 * protection is on only while a display is simulated.
 */
#include "devicegammaramp.h"

DeviceGammaRamp &DeviceGammaRamp::Instance()
{
    static DeviceGammaRamp instance;
    return instance;
}

DeviceGammaRamp *DeviceGammaRamp::getInstance()
{
    return &Instance();
}

bool DeviceGammaRamp::protectEyesIsSupport() const
{
    return m_simulated;
}

bool DeviceGammaRamp::protectEyesIsEnable() const
{
    return m_simulated && m_simulatedProtection;
}

bool DeviceGammaRamp::setProtectEyesGammaRamp()
{
    if (!m_simulated)
        return false;
    m_simulatedProtection = true;
    return true;
}

bool DeviceGammaRamp::setDefaultGammaRamp(bool)
{
    m_simulatedProtection = false;
    return true;
}

void DeviceGammaRamp::setSimulatedDisplay(bool simulated)
{
    m_simulated = simulated;
    // Switching the simulated display on or off starts again with protection off.
    m_simulatedProtection = false;
}

void DeviceGammaRamp::setSimulatedProtection(bool enabled)
{
    // Asking for protection without a simulated display leaves it off.
    m_simulatedProtection = m_simulated && enabled;
}
