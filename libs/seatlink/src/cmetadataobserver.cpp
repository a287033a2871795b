/*
 * Loads the callback once per packet, so the pointer tested is the one called even if another
 * thread changes it meanwhile, and declines each offer to send.
 */
#include "cmetadataobserver.h"

#include "rtcsdkcallback.h"

CMetadataObserver &CMetadataObserver::instance()
{
    static CMetadataObserver observer;
    return observer;
}

int CMetadataObserver::getMaxMetadataSize()
{
    return 0;
}

bool CMetadataObserver::onReadyToSendMetadata(agora::rtc::Metadata &metadata)
{
    (void)metadata;
    return false;
}

void CMetadataObserver::onMetadataReceived(const agora::rtc::Metadata &metadata)
{
    if (rtcSdkCallback *callback = m_callback.load())
        callback->onRecvBroadcastMsg(metadata.buffer, static_cast<int>(metadata.size));
}
