/*
 * Hands the SEI texts of a media from a reader thread to the player's thread through a queue
 * sorted by presentation time. The owner's calls change state under m_mutex and notify m_wake;
 * run() sleeps on it until it must stop, seek or read on. A seek is only recorded by the caller
 * and carried out by run(), so the source is used by the reader thread alone. The generation
 * number ties a packet to the seek it was read after, and late results of an older one are
 * dropped. m_thread itself is not under the mutex, so start() and stop() belong on one thread.
 */
#include "seistreamreader.h"

#include "ffmpegseisource.h"
#include "mp4seisource.h"
#include "seiunitparser.h"

#include "lazyffmpeg.h"

#include <chrono>
#include <memory>

namespace {

void initNetworkOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { avformat_network_init(); });
}

bool isNetworkSource(const std::string &source)
{
    return source.find("://") != std::string::npos && source.compare(0, 5, "file:") != 0;
}

bool isPlainPath(const std::string &source)
{
    return source.find("://") == std::string::npos && source.compare(0, 5, "file:") != 0;
}

// A local MP4 is read by the reader of its own; anything else by FFmpeg's demuxer.
std::unique_ptr<SeiSource> openSource(const std::string &source, const std::atomic<bool> &stopping)
{
    if (isPlainPath(source)) {
        if (auto mp4 = Mp4SeiSource::open(QString::fromStdString(source)))
            return mp4;
    }
    return FfmpegSeiSource::open(source, stopping);
}

} // namespace

SeiStreamReader::~SeiStreamReader()
{
    stop();
}

void SeiStreamReader::start(const QString &source)
{
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // reader is joined first.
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
    // A reader that ended by itself because nothing opened is still joinable and is joined here
    // too.
    if (m_thread.joinable())
        m_thread.join();
    // Cleared only after the join, since the reader can still push until then.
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
        // After a failed open no thread is left to report the end again, so the flag must survive
        // the seek.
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
    // A later play time may have moved the look-ahead limit past what was read, so the reader
    // checks again.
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

void SeiStreamReader::push(quint64 generation, qint64 timeMs, const QString &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || timeMs < m_floorMs)
        return;
    // Frames arrive in decode order; keep the queue in presentation order.
    auto at = m_queue.end();
    // With 0 and 120 queued, a message for 40 goes between them; equal times keep their order of
    // arrival.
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
    const std::unique_ptr<SeiSource> media = openSource(source, m_stopping);
    if (!media) {
        // Nothing more will be read: a later seek finds the end where it is.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_atEnd = true;
        m_gaveUp = true;
        return;
    }

    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
    }

    SeiSource::Packet packet;
    while (!m_stopping) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With a play time of 5000, reading goes on until a packet later than 15000 has been
            // read.
            m_wake.wait(lock, [this] {
                return m_stopping || m_seekPending
                       || (!m_atEnd && m_readTimeMs <= m_playTimeMs + LookAheadMs);
            });
            if (m_stopping)
                break;
            if (m_seekPending) {
                m_seekPending = false;
                generation = m_generation;
                const qint64 targetMs = m_seekTargetMs;
                // The source may take long to seek, and callers must not wait for the mutex
                // meanwhile; a seek arriving now sets the pending flag again and is served in the
                // next round.
                lock.unlock();
                media->seek(targetMs);
                continue;
            }
        }

        const SeiSource::Read result = media->read(packet);
        if (result == SeiSource::Read::Again) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        if (result == SeiSource::Read::End) {
            markEnd();
            continue;
        }

        if (packet.h264) {
            const QList<QByteArray> texts =
                SeiUnitParser::textsInAccessUnit(packet.data, packet.size, packet.framing, packet.lengthSize);
            if (!texts.isEmpty()) {
                qint64 messageTimeMs = packet.timeMs;
                // A packet without a time takes that of the last timed packet, or the seek target
                // if none followed it.
                if (messageTimeMs < 0) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    messageTimeMs = m_readTimeMs;
                }
                for (const QByteArray &text : texts)
                    push(generation, messageTimeMs, QString::fromUtf8(text));
            }
        }
        if (packet.timeMs >= 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A seek made during the read has already set this to its target, which an old packet
            // must not overwrite.
            if (generation == m_generation)
                m_readTimeMs = packet.timeMs;
        }
    }
}
