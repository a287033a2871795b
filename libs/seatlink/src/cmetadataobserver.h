#pragma once
// The one video-metadata observer of the process: it sends nothing and hands every
// packet it receives to the owner's onRecvBroadcastMsg. Metadata carries no sender
// the client could check; the packet goes on as it came.

#include "agorametadata.h"

#include <atomic>

class rtcSdkCallback;

class CMetadataObserver : public agora::rtc::IMetadataObserver
{
public:
    static CMetadataObserver &instance();

    // Written at each join, before the observer is registered again; null silences it.
    void setCallback(rtcSdkCallback *callback) { m_callback.store(callback); }
    rtcSdkCallback *callback() const { return m_callback.load(); }

    int getMaxMetadataSize() override;
    bool onReadyToSendMetadata(agora::rtc::Metadata &metadata) override;
    void onMetadataReceived(const agora::rtc::Metadata &metadata) override;

private:
    CMetadataObserver() = default;
    std::atomic<rtcSdkCallback *> m_callback{nullptr};
};
