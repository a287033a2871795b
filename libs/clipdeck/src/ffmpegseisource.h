#pragma once

#include "seisource.h"

#include <atomic>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVPacket;

// Any media FFmpeg's demuxer opens (network streams, MPEG-TS, FLV, fragmented
// MP4...): the library is loaded by the first such media.
class FfmpegSeiSource : public SeiSource
{
public:
    // A source for source (a path or URL), or null when it does not open. A
    // blocked network read gives up once stopping is set.
    static std::unique_ptr<FfmpegSeiSource> open(const std::string &source, const std::atomic<bool> &stopping);
    ~FfmpegSeiSource() override;

    Read read(Packet &packet) override;
    void seek(qint64 timeMs) override;

private:
    explicit FfmpegSeiSource(const std::atomic<bool> &stopping);
    static int interruptRequested(void *source);
    void discardNonVideo();

    const std::atomic<bool> &m_stopping;
    AVFormatContext *m_format = nullptr;
    AVPacket *m_packet = nullptr;
    bool m_packetHeld = false;
    unsigned m_handledStreams = 0;
    int64_t m_baseUs = 0; // may stay unknown until the first packet
};
