#pragma once

#include "mp4videotrack.h"
#include "seisource.h"

#include <QByteArray>
#include <QFile>

#include <memory>

// A local MP4 file's H.264 samples, read straight from their places in the file
// (Mp4VideoTrack): no general demuxer is loaded for the commonest recording.
class Mp4SeiSource : public SeiSource
{
public:
    // A source for path, or null when the file is not one Mp4VideoTrack reads
    // (the general demuxer then reads it). A plain MP4 without video gives a
    // source that ends at once.
    static std::unique_ptr<Mp4SeiSource> open(const QString &path);

    Read read(Packet &packet) override;
    void seek(qint64 timeMs) override;

private:
    Mp4SeiSource() = default;

    QFile m_file;
    bool m_hasVideo = false;
    Mp4VideoTrack m_track;
    std::unique_ptr<Mp4VideoTrack::Cursor> m_cursor;
    QByteArray m_buffer;
};
