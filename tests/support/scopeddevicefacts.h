#pragma once

// The device facts a test chooses, given to DeviceInfo for the object's lifetime;
// afterwards DeviceInfo reads the machine again.

#include <QJsonObject>

class ScopedDeviceFacts
{
public:
    explicit ScopedDeviceFacts(const QJsonObject &facts);
    ~ScopedDeviceFacts();

    ScopedDeviceFacts(const ScopedDeviceFacts &) = delete;
    ScopedDeviceFacts &operator=(const ScopedDeviceFacts &) = delete;
};
