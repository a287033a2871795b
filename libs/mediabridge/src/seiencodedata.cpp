#include "seiencodedata.h"

#include <cstring>

namespace mediabridge {

namespace {

const uint8_t kStartCode[] = {0x00, 0x00, 0x00, 0x01};
constexpr uint8_t kSeiNalHeader = 0x06; // nal_ref_idc 0, type 6
constexpr uint8_t kRbspTrailingBits = 0x80;
constexpr uint8_t kEmulationPrevention = 0x03;

// Appends RBSP bytes to a NAL unit, escaping as it goes. `zeros` counts the zero
// bytes just written.
void appendEscaped(std::vector<uint8_t> &unit, uint8_t byte, int &zeros)
{
    if (zeros >= 2 && byte <= kEmulationPrevention) {
        unit.push_back(kEmulationPrevention);
        zeros = 0;
    }
    unit.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
}

} // namespace

std::vector<uint8_t> BuildSeiUnit(const uint8_t *payload, size_t length)
{
    std::vector<uint8_t> unit;
    // The plain layout's size; escapes are rare and grow it on demand.
    unit.reserve(8 + length / 255 + length);
    for (uint8_t byte : kStartCode)
        unit.push_back(byte);
    unit.push_back(kSeiNalHeader);
    int zeros = 0;
    appendEscaped(unit, kSeiMessagePayloadType, zeros);
    for (size_t rest = length; rest >= 255; rest -= 255)
        appendEscaped(unit, 0xFF, zeros);
    appendEscaped(unit, static_cast<uint8_t>(length % 255), zeros);
    for (size_t i = 0; i < length; ++i)
        appendEscaped(unit, payload[i], zeros);
    appendEscaped(unit, kRbspTrailingBits, zeros);
    return unit;
}

SeiEncodeData::~SeiEncodeData()
{
    ClearPayload();
}

void SeiEncodeData::ClearPayload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unit.clear();
    m_unit.shrink_to_fit();
    m_payloadLength = 0;
}

void SeiEncodeData::SetPayload(const uint8_t *bytes, uint32_t length, int streamType)
{
    if (!bytes || length == 0) {
        ClearPayload();
        return;
    }
    // Built outside the lock, swapped in at once: the encoder thread waits only for
    // the swap, and each frame carries the old message or the new one.
    std::vector<uint8_t> unit = BuildSeiUnit(bytes, length);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unit.swap(unit);
    m_payloadLength = length;
    m_streamType = streamType;
}

uint32_t SeiEncodeData::PayloadLength() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_payloadLength;
}

int SeiEncodeData::StreamType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streamType;
}

bool SeiEncodeData::onEncodedVideo(liteav::EncodedFrame &frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (frame.streamType != m_streamType || m_unit.empty() || !frame.originData || !frame.processedData)
        return false;
    const uint8_t *encoded = frame.originData->cdata();
    const size_t frameSize = frame.originData->size();
    if (!encoded && frameSize > 0)
        return false;

    const size_t total = m_unit.size() + frameSize;
    liteav::EncodedBuffer &out = *frame.processedData;
    out.setSize(total);
    out.ensureCapacity(total);
    uint8_t *target = out.data();
    if (!target)
        return false;
    std::memcpy(target, m_unit.data(), m_unit.size());
    if (frameSize > 0)
        std::memcpy(target + m_unit.size(), encoded, frameSize);
    return true;
}

} // namespace mediabridge
