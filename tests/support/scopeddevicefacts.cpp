/*
 * Swaps DeviceInfo's source for one returning a fixed JSON object and sets it to null at the end,
 * so lifetimes must not overlap.
 */
#include "scopeddevicefacts.h"

#include "deviceinfo.h"

namespace {

class FixedDeviceSource : public DeviceSource
{
public:
    explicit FixedDeviceSource(const QJsonObject &facts) : m_facts(facts) {}
    QJsonObject deviceFacts() const override { return m_facts; }

private:
    QJsonObject m_facts;
};

} // namespace

ScopedDeviceFacts::ScopedDeviceFacts(const QJsonObject &facts)
{
    DeviceInfo::Instance().setSource(std::make_shared<FixedDeviceSource>(facts));
}

ScopedDeviceFacts::~ScopedDeviceFacts()
{
    DeviceInfo::Instance().setSource(nullptr);
}
