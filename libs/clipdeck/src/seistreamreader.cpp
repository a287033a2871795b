#include "seistreamreader.h"

#include "clipdecklogging.h"
#include "seiunitparser.h"

#include "lazyffmpeg.h"

#include <chrono>
#include <memory>

namespace {

struct FormatContextClose {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct DictionaryFree {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};

// A network read that gets nothing for this long gives up instead of hanging.
constexpr const char *kNetworkReadTimeoutUs = "15000000";

void initNetworkOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { avformat_network_init(); });
}

bool isNetworkSource(const std::string &source)
{
    return source.find("://") != std::string::npos && source.compare(0, 5, "file:") != 0;
}

// Only the video carries SEI; the demuxer skips everything else.
void discardNonVideo(AVFormatContext *format, unsigned &handledStreams)
{
    for (; handledStreams < format->nb_streams; ++handledStreams) {
        AVStream *stream = format->streams[handledStreams];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            stream->discard = AVDISCARD_ALL;
    }
}

} // namespace

SeiStreamReader::~SeiStreamReader()
{
    stop();
}

void SeiStreamReader::start(const QString &source)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
        m_atEnd = false;
        m_gaveUp = false;
        m_seekPending = false;
        m_seekTargetMs = 0;
        m_floorMs = 0;
        m_playTimeMs = 0;
        m_readTimeMs = 0;
        ++m_generation;
        m_queue.clear();
    }
    const std::string path = source.toUtf8().toStdString();
    if (isNetworkSource(path))
        initNetworkOnce();
    m_thread = std::thread(&SeiStreamReader::run, this, path);
}

void SeiStreamReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

void SeiStreamReader::seek(qint64 timeMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seekPending = true;
        m_seekTargetMs = qMax<qint64>(0, timeMs);
        m_floorMs = m_seekTargetMs;
        m_playTimeMs = m_seekTargetMs;
        m_readTimeMs = m_seekTargetMs;
        m_atEnd = m_gaveUp;
        ++m_generation;
        m_queue.clear();
    }
    m_wake.notify_all();
}

QVector<SeiStreamReader::Message> SeiStreamReader::takeDue(qint64 playTimeMs)
{
    QVector<Message> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_playTimeMs = playTimeMs;
        while (!m_queue.empty() && m_queue.front().timeMs <= playTimeMs) {
            due.append(std::move(m_queue.front()));
            m_queue.pop_front();
        }
    }
    m_wake.notify_all();
    return due;
}

QVector<SeiStreamReader::Message> SeiStreamReader::takeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<Message> all;
    all.reserve(static_cast<int>(m_queue.size()));
    for (Message &message : m_queue)
        all.append(std::move(message));
    m_queue.clear();
    return all;
}

bool SeiStreamReader::atEnd() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_atEnd;
}

int SeiStreamReader::interruptRequested(void *reader)
{
    return static_cast<SeiStreamReader *>(reader)->m_stopping.load() ? 1 : 0;
}

void SeiStreamReader::push(quint64 generation, qint64 timeMs, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || timeMs < m_floorMs)
        return;
    // Frames arrive in decode order; keep the queue in presentation order.
    auto at = m_queue.end();
    while (at != m_queue.begin() && std::prev(at)->timeMs > timeMs)
        --at;
    m_queue.insert(at, Message{timeMs, text});
}

void SeiStreamReader::run(const std::string &source)
{
    auto markEnd = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_atEnd = true;
    };
    // Nothing more will be read: a later seek finds the end where it is.
    auto giveUp = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_atEnd = true;
        m_gaveUp = true;
    };

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw) {
        giveUp();
        return;
    }
    raw->interrupt_callback.callback = &SeiStreamReader::interruptRequested;
    raw->interrupt_callback.opaque = this;
    AVDictionary *rawOptions = nullptr;
    av_dict_set(&rawOptions, "rw_timeout", kNetworkReadTimeoutUs, 0);
    std::unique_ptr<AVDictionary, DictionaryFree> options;
    // avformat_open_input frees the context itself when it fails.
    const int opened = avformat_open_input(&raw, source.c_str(), nullptr, &rawOptions);
    options.reset(rawOptions);
    if (opened < 0) {
        qCDebug(lcClipdeck) << "no SEI reading, the media does not open:" << opened;
        giveUp();
        return;
    }
    std::unique_ptr<AVFormatContext, FormatContextClose> format(raw);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet) {
        giveUp();
        return;
    }

    unsigned handledStreams = 0;
    discardNonVideo(format.get(), handledStreams);
    int64_t baseUs = format->start_time; // may stay unknown until the first packet
    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }

    while (!m_stopping) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_stopping || m_seekPending
                       || (!m_atEnd && m_readTimeMs <= m_playTimeMs + LookAheadMs);
            });
            if (m_stopping)
                break;
            if (m_seekPending) {
                m_seekPending = false;
                generation = m_generation;
                const int64_t targetUs = m_seekTargetMs * 1000 + (baseUs == AV_NOPTS_VALUE ? 0 : baseUs);
                lock.unlock();
                // Live streams cannot seek; they just go on from where they are.
                av_seek_frame(format.get(), -1, targetUs, AVSEEK_FLAG_BACKWARD);
                continue;
            }
        }

        const int result = av_read_frame(format.get(), packet.get());
        if (result == AVERROR(EAGAIN)) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        if (result < 0) {
            markEnd();
            continue;
        }

        discardNonVideo(format.get(), handledStreams); // live streams add theirs as they go
        const AVStream *stream = format->streams[packet->stream_index];
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        qint64 timeMs = -1;
        if (ts != AV_NOPTS_VALUE) {
            const int64_t us = av_rescale_q(ts, stream->time_base, AV_TIME_BASE_Q);
            if (baseUs == AV_NOPTS_VALUE)
                baseUs = us;
            timeMs = (us - baseUs) / 1000;
        }

        if (stream->codecpar->codec_id == AV_CODEC_ID_H264) {
            const AVCodecParameters *codec = stream->codecpar;
            const bool lengthPrefixed = codec->extradata && codec->extradata_size >= 7 && codec->extradata[0] == 1;
            const int lengthSize = lengthPrefixed ? (codec->extradata[4] & 0x03) + 1 : 4;
            const QList<QByteArray> texts = SeiUnitParser::textsInAccessUnit(
                packet->data, static_cast<size_t>(packet->size),
                lengthPrefixed ? SeiUnitParser::Framing::LengthPrefixed : SeiUnitParser::Framing::AnnexB,
                lengthSize);
            if (!texts.isEmpty()) {
                qint64 messageTimeMs = timeMs;
                if (messageTimeMs < 0) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    messageTimeMs = m_readTimeMs;
                }
                for (const QByteArray &text : texts)
                    push(generation, messageTimeMs, QString::fromUtf8(text));
            }
        }
        if (timeMs >= 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (generation == m_generation)
                m_readTimeMs = timeMs;
        }
        av_packet_unref(packet.get());
    }
}
