#pragma once
// Hook into the encoder: a listener may rewrite every encoded frame before it is
// sent. The engine calls it on its encoder thread.

#include "trtc_export.h"

#include <cstddef>
#include <cstdint>

namespace liteav {

class TRTC_EXPORT EncodedBuffer
{
public:
    virtual ~EncodedBuffer() = default;
    virtual uint8_t *data() = 0;
    virtual const uint8_t *cdata() const = 0;
    virtual size_t size() const = 0;
    virtual void setSize(size_t size) = 0;
    virtual void ensureCapacity(size_t capacity) = 0;
};

struct EncodedFrame {
    int streamType = 0;
    const EncodedBuffer *originData = nullptr;
    // Filled by a listener that answers true; sent in place of originData.
    EncodedBuffer *processedData = nullptr;
    uint64_t timestamp = 0;
    bool keyFrame = false;
};

class TRTC_EXPORT ITXLiteAVEncodedDataProcessingListener
{
public:
    virtual ~ITXLiteAVEncodedDataProcessingListener() = default;
    virtual bool onEncodedVideo(EncodedFrame &frame) { (void)frame; return false; }
    virtual bool onDecodingVideo(EncodedFrame &frame) { (void)frame; return false; }
    virtual bool onEncodedAudio(EncodedFrame &frame) { (void)frame; return false; }
    virtual bool onDecodingAudio(EncodedFrame &frame) { (void)frame; return false; }
};

} // namespace liteav
