/*
 * Opens a path or URL with FFmpeg's demuxer and hands out its packets one by one, with times in
 * milliseconds from the start of the media and, for H.264, the framing needed to split them into
 * units. The static open either returns a source ready to read or null. Each read lends the bytes
 * of the one packet held here, so they last only until the next read. The stop flag is kept by
 * reference and polled while FFmpeg blocks, so it must outlive the source.
 */
#include "ffmpegseisource.h"

#include "clipdecklogging.h"

#include "lazyffmpeg.h"

namespace {

// A network read that gets nothing for this long gives up instead of hanging.
constexpr const char *kNetworkReadTimeoutUs = "15000000";

struct DictionaryFree {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};

} // namespace

std::unique_ptr<FfmpegSeiSource> FfmpegSeiSource::open(const std::string &source, const std::atomic<bool> &stopping)
{
    std::unique_ptr<FfmpegSeiSource> reader(new FfmpegSeiSource(stopping));
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    // Set before the open call, so that a blocked open can be interrupted as well as a blocked
    // read.
    raw->interrupt_callback.callback = &FfmpegSeiSource::interruptRequested;
    raw->interrupt_callback.opaque = reader.get();
    AVDictionary *rawOptions = nullptr;
    av_dict_set(&rawOptions, "rw_timeout", kNetworkReadTimeoutUs, 0);
    std::unique_ptr<AVDictionary, DictionaryFree> options;
    // avformat_open_input frees the context itself when it fails.
    const int opened = avformat_open_input(&raw, source.c_str(), nullptr, &rawOptions);
    // The open call swaps the dictionary for one of the options it did not use, so ownership is
    // taken only now.
    options.reset(rawOptions);
    if (opened < 0) {
        qCDebug(lcClipdeck) << "no SEI reading, the media does not open:" << opened;
        return nullptr;
    }
    // From here the destructor closes the input, also on the early return below.
    reader->m_format = raw;
    reader->m_packet = av_packet_alloc();
    if (!reader->m_packet)
        return nullptr;
    reader->discardNonVideo();
    reader->m_baseUs = raw->start_time;
    return reader;
}

FfmpegSeiSource::FfmpegSeiSource(const std::atomic<bool> &stopping)
    : m_stopping(stopping)
{
}

FfmpegSeiSource::~FfmpegSeiSource()
{
    if (m_packet)
        av_packet_free(&m_packet);
    if (m_format)
        avformat_close_input(&m_format);
}

int FfmpegSeiSource::interruptRequested(void *source)
{
    return static_cast<FfmpegSeiSource *>(source)->m_stopping.load() ? 1 : 0;
}

// Only the video carries SEI; the demuxer skips everything else.
void FfmpegSeiSource::discardNonVideo()
{
    // The counter persists between calls, so each stream is looked at once, even those that appear
    // later.
    for (; m_handledStreams < m_format->nb_streams; ++m_handledStreams) {
        AVStream *stream = m_format->streams[m_handledStreams];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            stream->discard = AVDISCARD_ALL;
    }
}

SeiSource::Read FfmpegSeiSource::read(Packet &packet)
{
    if (m_packetHeld) {
        av_packet_unref(m_packet);
        m_packetHeld = false;
    }
    const int result = av_read_frame(m_format, m_packet);
    if (result == AVERROR(EAGAIN))
        return Read::Again;
    if (result < 0)
        return Read::End;
    m_packetHeld = true;

    discardNonVideo(); // live streams add theirs as they go
    const AVStream *stream = m_format->streams[m_packet->stream_index];
    const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    packet.timeMs = -1;
    if (ts != AV_NOPTS_VALUE) {
        const int64_t us = av_rescale_q(ts, stream->time_base, AV_TIME_BASE_Q);
        // With no start time from the container, the first packet that has a time becomes zero.
        if (m_baseUs == AV_NOPTS_VALUE)
            m_baseUs = us;
        packet.timeMs = (us - m_baseUs) / 1000;
    }
    packet.data = m_packet->data;
    packet.size = static_cast<size_t>(m_packet->size);
    packet.h264 = stream->codecpar->codec_id == AV_CODEC_ID_H264;
    if (packet.h264) {
        const AVCodecParameters *codec = stream->codecpar;
        // Extradata starting with 1 is an avcC record, whose fifth byte holds the length size
        // minus one in its low two bits: 0xFF gives 4.
        const bool lengthPrefixed = codec->extradata && codec->extradata_size >= 7 && codec->extradata[0] == 1;
        packet.framing = lengthPrefixed ? SeiUnitParser::Framing::LengthPrefixed : SeiUnitParser::Framing::AnnexB;
        packet.lengthSize = lengthPrefixed ? (codec->extradata[4] & 0x03) + 1 : 4;
    }
    return Read::Packet;
}

void FfmpegSeiSource::seek(qint64 timeMs)
{
    // Adds back the base that read subtracts: 2000 ms with a base of 1400000 µs becomes 3400000
    // µs.
    const int64_t targetUs = timeMs * 1000 + (m_baseUs == AV_NOPTS_VALUE ? 0 : m_baseUs);
    // Live streams cannot seek; they just go on from where they are.
    av_seek_frame(m_format, -1, targetUs, AVSEEK_FLAG_BACKWARD);
}
