#pragma once
// The pending SEI message of the engine's own writer and the encoded-frame listener
// that puts it in front of every encoded frame of one stream. The SEI unit is built
// once, when the message is set, so the encoder thread only sizes the outgoing
// buffer and copies twice per frame.

#include "trtcencodeddata.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace mediabridge {

// H.264 SEI payload type that carries the message.
constexpr uint8_t kSeiMessagePayloadType = 0xF3;

// The SEI unit for one message: start code 00 00 00 01, NAL header 06, payload type
// F3, the length in 255 steps (FF each, then length mod 255), the payload, 80.
// Emulation-prevention bytes (03 after two zero bytes, before a byte of 03 or less)
// are inserted, so a payload holding 00 00 0x neither fakes a start code nor ends
// the unit early; a payload without such runs gives exactly the plain layout.
std::vector<uint8_t> BuildSeiUnit(const uint8_t *payload, size_t length);

class SeiEncodeData : public liteav::ITXLiteAVEncodedDataProcessingListener
{
public:
    SeiEncodeData() = default;
    ~SeiEncodeData() override;
    SeiEncodeData(const SeiEncodeData &) = delete;
    SeiEncodeData &operator=(const SeiEncodeData &) = delete;

    // Replaces the pending message; absent bytes or a length of 0 leave none.
    void SetPayload(const uint8_t *bytes, uint32_t length, int streamType);
    void ClearPayload();

    uint32_t PayloadLength() const;
    int StreamType() const;

    // Encoder thread: frames of the stored stream type get the unit in front of them.
    bool onEncodedVideo(liteav::EncodedFrame &frame) override;

private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_unit; // the ready SEI unit; empty when no message is pending
    uint32_t m_payloadLength = 0;
    int m_streamType = 0;
};

} // namespace mediabridge
