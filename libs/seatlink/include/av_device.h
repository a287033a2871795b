#pragma once
// One device of the audience engine's device lists.

#include <string>

struct AV_Device {
    std::string deviceId;
    std::string deviceName;
};
