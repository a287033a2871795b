#pragma once
// Metadata carried in a video stream: small packets a broadcaster sends beside its
// frames. The observer is asked what it wants to send and told what arrives, on
// the engine's callback thread.

#include "agora_export.h"
#include "agorartc.h"

namespace agora {
namespace rtc {

enum MetadataType { VideoMetadata = 0 };

struct Metadata {
    uid_t uid = 0;             // the sender; 0 for what is sent
    unsigned int size = 0;     // bytes at buffer
    unsigned char *buffer = nullptr;
    long long timeStampMs = 0; // of the video frame it travels with
};

class AGORA_EXPORT IMetadataObserver
{
public:
    virtual ~IMetadataObserver() = default;
    // The largest packet this observer sends, in bytes.
    virtual int getMaxMetadataSize() = 0;
    // Fills metadata (at most getMaxMetadataSize bytes) and answers true to send it.
    virtual bool onReadyToSendMetadata(Metadata &metadata) = 0;
    // The packet is valid only during the call.
    virtual void onMetadataReceived(const Metadata &metadata) = 0;
};

} // namespace rtc
} // namespace agora
