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
    return false;
}

bool DeviceGammaRamp::protectEyesIsEnable() const
{
    return false;
}

bool DeviceGammaRamp::setProtectEyesGammaRamp()
{
    return false;
}

bool DeviceGammaRamp::setDefaultGammaRamp(bool)
{
    return true;
}
