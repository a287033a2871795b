#pragma once

#include <QVector>

#include <cstdint>

class QIODevice;

// The H.264 video track of a progressive MP4 (or QuickTime) file, from its
// sample tables: where each sample lies in the file, how long it is, when it is
// shown and whether decoding can start there. Only the moov box is read; the
// samples are read by the caller.
//
// Read only what is plain: one video track, one avc1/avc3 sample description,
// tables that agree with each other and with the file (every sample inside the
// file, after the one before it, none empty), no fragments, and an edit list
// that cuts nothing. Anything else is Unsupported, and the caller leaves the
// file to a general demuxer, which knows the rest of the format.
class Mp4VideoTrack
{
public:
    enum class Reading {
        Track,       // the H.264 track is read
        NoVideo,     // a plain MP4 without video: it carries no SEI
        Unsupported, // not (plainly) MP4: leave it to a general demuxer
    };

    struct Sample {
        qint64 offset = 0;
        quint32 size = 0;
        qint64 timeMs = 0; // presentation time from the first sample's (in decode order)
        bool sync = false;
    };

    // Bounds of what is read: a larger moov, or more samples, is left to the general demuxer.
    static constexpr qint64 kMaxMoovBytes = 256 * 1024 * 1024;
    static constexpr quint32 kMaxSamples = 1u << 24;
    static constexpr quint32 kMaxSampleBytes = 64 * 1024 * 1024;

    static Reading read(QIODevice &file, Mp4VideoTrack *track);

    int lengthSize() const { return m_lengthSize; }
    quint32 sampleCount() const { return m_sampleCount; }

    // The samples in decode order (the order of the file).
    class Cursor
    {
    public:
        explicit Cursor(const Mp4VideoTrack &track);
        // The next sample; false past the last one.
        bool next(Sample &sample);
        quint32 index() const { return m_index; }

    private:
        friend class Mp4VideoTrack;
        // The same walk in the media's own units (pts before the first sample's is taken off).
        bool nextRaw(Sample &sample, qint64 &pts, qint64 &duration);

        const Mp4VideoTrack *m_track;
        quint32 m_index = 0;
        int m_sttsEntry = 0;
        quint32 m_sttsLeft = 0;
        qint64 m_dts = 0;
        int m_cttsEntry = 0;
        quint32 m_cttsLeft = 0;
        int m_stscEntry = 0;
        qint64 m_chunk = -1; // 0-based; before the first
        quint32 m_leftInChunk = 0;
        qint64 m_offset = 0;
        int m_stssEntry = 0;
    };

    // A cursor at the last sync sample shown at or before timeMs (the first sample if none).
    Cursor seekTo(qint64 timeMs) const;

private:
    struct Run {
        quint32 count = 0;
        qint64 value = 0; // a duration (stts) or a composition offset (ctts)
    };
    struct ChunkRun {
        quint32 firstChunk = 0; // 0-based
        quint32 samplesPerChunk = 0;
    };

    bool validate(qint64 fileSize, qint64 editMediaTime, qint64 editEnd);
    qint64 toMs(qint64 pts) const;

    int m_lengthSize = 4;
    quint32 m_timescale = 0;
    quint32 m_sampleCount = 0;
    quint32 m_constantSize = 0; // 0: sizes in m_sizes
    QVector<quint32> m_sizes;
    QVector<Run> m_stts;        // count, delta
    QVector<Run> m_ctts;        // count, offset
    QVector<ChunkRun> m_stsc;
    QVector<qint64> m_chunkOffsets;
    QVector<quint32> m_syncSamples; // 1-based, ascending; empty with m_allSync
    bool m_allSync = true;
    qint64 m_basePts = 0;
};
