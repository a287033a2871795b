#pragma once

#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Reads the SEI message texts of a media on a thread of its own, next to the
// libvlc player that shows it. A local MP4 file is read from its sample tables
// (Mp4SeiSource), so playing one maps no demuxer library; anything else goes
// through FFmpeg's demuxer, loaded by the first such media. The reader runs at
// most LookAheadMs ahead of the play time the player reports, so a long
// recording is never held in memory and a paused player pauses the reader too.
class SeiStreamReader
{
public:
    struct Message {
        qint64 timeMs = 0; // presentation time of the frame that carried it
        QString text;
    };

    static constexpr qint64 LookAheadMs = 10000;

    SeiStreamReader() = default;
    ~SeiStreamReader();

    SeiStreamReader(const SeiStreamReader &) = delete;
    SeiStreamReader &operator=(const SeiStreamReader &) = delete;

    // Starts reading source (a local path or a URL FFmpeg can open) from its start.
    void start(const QString &source);
    // Stops the reader thread; waits for it (a blocked network read is interrupted).
    void stop();
    // Drops what was read and reads again from timeMs on.
    void seek(qint64 timeMs);

    // Messages whose time is at or before playTimeMs, oldest first; removed from the queue.
    QVector<Message> takeDue(qint64 playTimeMs);
    // Every queued message (used when the player reports the end).
    QVector<Message> takeAll();

    // True once the reader has reached the end of the media (or could not open it).
    bool atEnd() const;

private:
    void run(const std::string &source);
    void push(quint64 generation, qint64 timeMs, const QString &text);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Message> m_queue;
    std::atomic<bool> m_stopping{false};
    bool m_atEnd = false;
    bool m_gaveUp = false;      // the media did not open: the reader thread has ended
    bool m_seekPending = false;
    qint64 m_seekTargetMs = 0;
    qint64 m_floorMs = 0;       // messages before this time (the last seek) are dropped
    qint64 m_playTimeMs = 0;    // last play time the player reported
    qint64 m_readTimeMs = 0;    // time of the last packet read
    quint64 m_generation = 0;   // bumped by every seek; older reads are discarded
};
