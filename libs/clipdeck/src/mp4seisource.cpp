/*
 * Feeds the samples of a local MP4's video track to the SEI reader. Opening parses the sample
 * tables once; each read then takes the next sample's place from the cursor and loads it into one
 * reused buffer, so a packet's data lasts until the next read.
 */
#include "mp4seisource.h"

std::unique_ptr<Mp4SeiSource> Mp4SeiSource::open(const QString &path)
{
    std::unique_ptr<Mp4SeiSource> source(new Mp4SeiSource);
    source->m_file.setFileName(path);
    if (!source->m_file.open(QIODevice::ReadOnly))
        return nullptr;
    switch (Mp4VideoTrack::read(source->m_file, &source->m_track)) {
    case Mp4VideoTrack::Reading::Unsupported:
        return nullptr;
    case Mp4VideoTrack::Reading::NoVideo:
        // m_hasVideo stays false, so read reports the end at once and seek does nothing.
        source->m_file.close();
        return source;
    case Mp4VideoTrack::Reading::Track:
        source->m_hasVideo = true;
        // The cursor points at the m_track member, so it is made after the track is filled.
        source->m_cursor = std::make_unique<Mp4VideoTrack::Cursor>(source->m_track);
        return source;
    }
    return nullptr;
}

SeiSource::Read Mp4SeiSource::read(Packet &packet)
{
    Mp4VideoTrack::Sample sample;
    if (!m_hasVideo || !m_cursor->next(sample))
        return Read::End;
    // The track was checked against the file's size; a file cut short since ends here.
    m_buffer.resize(int(sample.size));
    if (!m_file.seek(sample.offset) || m_file.read(m_buffer.data(), sample.size) != qint64(sample.size))
        return Read::End;
    packet.data = reinterpret_cast<const uint8_t *>(m_buffer.constData());
    packet.size = size_t(m_buffer.size());
    packet.timeMs = sample.timeMs;
    packet.h264 = true;
    packet.framing = SeiUnitParser::Framing::LengthPrefixed;
    packet.lengthSize = m_track.lengthSize();
    return Read::Packet;
}

void Mp4SeiSource::seek(qint64 timeMs)
{
    if (m_hasVideo)
        *m_cursor = m_track.seekTo(timeMs);
}
