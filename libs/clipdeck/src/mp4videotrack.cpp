/*
 * Reads an MP4's moov box into compact sample tables and walks them to find each video sample's
 * place, size, time and sync flag. Mp4VideoTrack::read loads the moov, picks the single video
 * track, copies its tables with bounds checks, and accepts the result only after validate has
 * walked every sample. A Cursor then steps through the tables in decoding order, and seekTo
 * returns a cursor placed at a sync sample. Whatever does not fit this strict shape is reported as
 * Unsupported rather than read in part.
 */
#include "mp4videotrack.h"

#include <QIODevice>

#include <limits>

namespace {

// Packs four letters as they stand in a file, first letter highest, so a type from be32 compares
// directly: "moov" is 0x6D6F6F76. The uchar casts keep a negative char from spreading its sign
// bits.
constexpr quint32 fourcc(const char (&name)[5])
{
    return (quint32(uchar(name[0])) << 24) | (quint32(uchar(name[1])) << 16) | (quint32(uchar(name[2])) << 8)
           | quint32(uchar(name[3]));
}

quint32 be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 be64(const uchar *p)
{
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

// A box's payload inside the moov bytes.
struct Span {
    const uchar *data = nullptr;
    qint64 size = 0;
};

// Calls visit(type, payload) for each box in span; false when a box does not fit
// or visit refuses one. Fewer than 8 bytes left at the end are padding.
template <typename Visit>
bool forEachBox(Span span, Visit &&visit)
{
    qint64 at = 0;
    while (span.size - at >= 8) {
        quint64 size = be32(span.data + at);
        const quint32 type = be32(span.data + at + 4);
        qint64 header = 8;
        // A 32-bit size of 1 means the real size follows as 64 bits, and 0 means the box runs to
        // the end of its parent.
        if (size == 1) {
            if (span.size - at < 16)
                return false;
            size = be64(span.data + at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(span.size - at);
        }
        // Refusing a size below the header guarantees that the loop moves forward, and the upper
        // limit keeps the payload inside the span and the casts to qint64 in range.
        if (size < quint64(header) || size > quint64(span.size - at))
            return false;
        if (!visit(type, Span{span.data + at + header, qint64(size) - header}))
            return false;
        at += qint64(size);
    }
    return true;
}

// The first child of the given type, or an empty span.
Span child(Span parent, quint32 wanted, bool *wellFormed = nullptr)
{
    // A box that is present but empty still has a non-null data pointer, so callers test data for
    // presence and size before reading. If the type occurs twice, the first one counts.
    Span found;
    const bool ok = forEachBox(parent, [&](quint32 type, Span payload) {
        if (type == wanted && !found.data)
            found = payload;
        return true;
    });
    if (wellFormed)
        *wellFormed = ok;
    return found;
}

// A full box's entry count after its version and flags, with the entries' bytes
// checked to be there: false when the box claims more entries than it holds.
bool entries(Span box, qint64 headerBytes, qint64 entryBytes, quint32 *count)
{
    // The count is the last four bytes of the header. Dividing the room left avoids an overflowing
    // product: a 32-byte box with an 8-byte header and 12-byte entries holds 2, so a count of 3 is
    // refused. A missing box has size 0 and fails here too.
    if (box.size < headerBytes)
        return false;
    *count = be32(box.data + headerBytes - 4);
    return qint64(*count) <= (box.size - headerBytes) / entryBytes;
}

// Microseconds of pts, rounded to the nearest as the general demuxer rounds them.
qint64 microseconds(qint64 pts, quint32 timescale)
{
    // Whole seconds and the rest are converted apart, since pts * 1000000 could overflow. At
    // timescale 30000, pts 1001 gives (1001000000 + 15000) / 30000 = 33367. Negative values are
    // mirrored, so -1001 gives -33367.
    const qint64 whole = pts / timescale;
    const qint64 rest = pts % timescale;
    const qint64 half = timescale / 2;
    const qint64 restUs = rest >= 0 ? (rest * 1000000 + half) / timescale : -((-rest * 1000000 + half) / timescale);
    return whole * 1000000 + restUs;
}

// A third of a century is beyond any recording; times past it are not read.
constexpr qint64 kTimeLimitSeconds = 1000000000;

constexpr quint32 kFtyp = fourcc("ftyp");
constexpr quint32 kMoov = fourcc("moov");
constexpr quint32 kMoof = fourcc("moof");
constexpr quint32 kMdat = fourcc("mdat");

// The first eight bytes of any file can be read as a size and a type; requiring a known type first
// turns away files that are not MP4 before their sizes are followed.
bool isTopLevelStart(quint32 type)
{
    for (const quint32 known : {kFtyp, kMoov, kMdat, fourcc("free"), fourcc("skip"), fourcc("wide"), fourcc("pdin")}) {
        if (type == known)
            return true;
    }
    return false;
}

// The moov box's payload; empty when the file is not plainly a progressive MP4.
QByteArray readMoov(QIODevice &file, qint64 fileSize)
{
    // Only box headers are read on the way; media data is skipped by moving the position, so a
    // moov at the end of a large file costs few reads. A moof after the moov is not reached here,
    // which is why read also looks for mvex.
    qint64 at = 0;
    bool first = true;
    while (fileSize - at >= 8) {
        uchar header[16];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(header), 8) != 8)
            return QByteArray();
        quint64 size = be32(header);
        const quint32 type = be32(header + 4);
        if (first && !isTopLevelStart(type))
            return QByteArray();
        first = false;
        qint64 headerBytes = 8;
        if (size == 1) {
            if (file.read(reinterpret_cast<char *>(header + 8), 8) != 8)
                return QByteArray();
            size = be64(header + 8);
            headerBytes = 16;
        } else if (size == 0) {
            size = quint64(fileSize - at);
        }
        if (size < quint64(headerBytes) || size > quint64(fileSize - at))
            return QByteArray();
        if (type == kMoof)
            return QByteArray(); // fragments: their samples are not in the moov
        if (type == kMoov) {
            const qint64 payload = qint64(size) - headerBytes;
            // Checked before the read, so a huge claimed size does not lead to a huge allocation.
            if (payload > Mp4VideoTrack::kMaxMoovBytes)
                return QByteArray();
            QByteArray moov = file.read(payload);
            return moov.size() == payload ? moov : QByteArray();
        }
        at += qint64(size);
    }
    return QByteArray();
}

// The spans point into the moov bytes and own nothing, so they may be used only while that buffer
// lives.
struct TrackBoxes {
    quint32 handler = 0;
    Span mdhd;
    Span elst;
    Span stbl;
};

// False means that the box structure is broken or the handler is missing. A missing mdhd or stbl
// only leaves an empty span, which read checks for the video track alone, so an odd audio track
// does not spoil the file.
bool readTrack(Span trak, TrackBoxes *track)
{
    bool ok = true;
    Span edts = child(trak, fourcc("edts"), &ok);
    if (!ok)
        return false;
    if (edts.data)
        track->elst = child(edts, fourcc("elst"), &ok);
    const Span mdia = child(trak, fourcc("mdia"), &ok);
    if (!ok || !mdia.data)
        return false;
    track->mdhd = child(mdia, fourcc("mdhd"), &ok);
    const Span hdlr = child(mdia, fourcc("hdlr"));
    if (!ok || !hdlr.data || hdlr.size < 12)
        return false;
    track->handler = be32(hdlr.data + 8);
    const Span minf = child(mdia, fourcc("minf"), &ok);
    if (ok && minf.data)
        track->stbl = child(minf, fourcc("stbl"), &ok);
    return ok;
}

quint32 mediaTimescale(Span mdhd)
{
    if (!mdhd.data || mdhd.size < 4)
        return 0;
    // Version 1 stores the two times before the timescale as 64 bits each, so it lies at 4 + 8 + 8
    // = 20 instead of 4 + 4 + 4 = 12. The result 0 means unusable.
    const qint64 at = mdhd.data[0] == 1 ? 20 : 12;
    return mdhd.size >= at + 4 ? be32(mdhd.data + at) : 0;
}

// The length size of the one avc1/avc3 description, or 0.
int avcLengthSize(Span stsd)
{
    quint32 count = 0;
    // Exactly one description is accepted, because the cursor does not track which description a
    // chunk uses and one length size has to serve every sample.
    if (!entries(stsd, 8, 8, &count) || count != 1)
        return 0;
    int lengthSize = 0;
    bool seen = false;
    const bool ok = forEachBox(Span{stsd.data + 8, stsd.size - 8}, [&](quint32 type, Span entry) {
        if (seen)
            return false;
        seen = true;
        // The visual sample entry's fixed fields come before its boxes.
        constexpr qint64 kVisualEntryBytes = 78;
        if ((type != fourcc("avc1") && type != fourcc("avc3")) || entry.size < kVisualEntryBytes)
            return true;
        const Span avcC = child(Span{entry.data + kVisualEntryBytes, entry.size - kVisualEntryBytes}, fourcc("avcC"));
        if (avcC.data && avcC.size >= 7 && avcC.data[0] == 1) {
            // The field holds the size minus one, so its low bits give 1 to 4. A value of 3 is not
            // accepted and leaves 0, which the caller treats as unsupported.
            const int size = (avcC.data[4] & 0x03) + 1;
            if (size != 3)
                lengthSize = size;
        }
        return true;
    });
    return ok ? lengthSize : 0;
}

} // namespace

Mp4VideoTrack::Reading Mp4VideoTrack::read(QIODevice &file, Mp4VideoTrack *track)
{
    const qint64 fileSize = file.size();
    // This buffer must stay alive to the end of the function: moov and every span taken from it
    // point into it.
    const QByteArray moovBytes = readMoov(file, fileSize);
    if (moovBytes.isEmpty())
        return Reading::Unsupported;
    const Span moov{reinterpret_cast<const uchar *>(moovBytes.constData()), moovBytes.size()};

    quint32 movieTimescale = 0;
    int videoTracks = 0;
    TrackBoxes video;
    bool plain = true;
    const bool wellFormed = forEachBox(moov, [&](quint32 type, Span box) {
        if (type == fourcc("mvex") || type == fourcc("cmov"))
            plain = false; // fragments, or a compressed moov
        if (type == fourcc("mvhd") && box.size >= 4) {
            const qint64 at = box.data[0] == 1 ? 20 : 12;
            if (box.size >= at + 4)
                movieTimescale = be32(box.data + at);
        }
        if (type != fourcc("trak"))
            return true;
        TrackBoxes boxes;
        if (!readTrack(box, &boxes))
            return false;
        if (boxes.handler == fourcc("vide")) {
            ++videoTracks;
            video = boxes;
        }
        return true;
    });
    if (!wellFormed || !plain || videoTracks > 1)
        return Reading::Unsupported;
    if (videoTracks == 0)
        return Reading::NoVideo;

    // Filled as a local and moved out at the very end, so the caller's track is untouched unless
    // all checks pass.
    Mp4VideoTrack t;
    t.m_timescale = mediaTimescale(video.mdhd);
    if (t.m_timescale == 0 || !video.stbl.data)
        return Reading::Unsupported;

    bool ok = true;
    const Span stbl = video.stbl;
    t.m_lengthSize = avcLengthSize(child(stbl, fourcc("stsd"), &ok));
    if (!ok || t.m_lengthSize == 0)
        return Reading::Unsupported;

    // Sizes.
    const Span stsz = child(stbl, fourcc("stsz"));
    // A non-zero constant size applies to every sample and no table follows; m_sizes then stays
    // empty, and the cursor must test m_constantSize before indexing it.
    if (stsz.data) {
        if (stsz.size < 12)
            return Reading::Unsupported;
        t.m_constantSize = be32(stsz.data + 4);
        t.m_sampleCount = be32(stsz.data + 8);
        if (t.m_sampleCount > kMaxSamples)
            return Reading::Unsupported;
        if (t.m_constantSize == 0) {
            if (qint64(t.m_sampleCount) > (stsz.size - 12) / 4)
                return Reading::Unsupported;
            t.m_sizes.resize(int(t.m_sampleCount));
            for (quint32 i = 0; i < t.m_sampleCount; ++i)
                t.m_sizes[int(i)] = be32(stsz.data + 12 + 4 * qint64(i));
        }
    } else {
        const Span stz2 = child(stbl, fourcc("stz2"));
        if (!stz2.data || stz2.size < 12)
            return Reading::Unsupported;
        // Sizes may be packed in 4, 8 or 16 bits, so the room is checked in bits: five 4-bit sizes
        // need 20 bits, hence 3 bytes. In the 4-bit form the high half comes first, so the byte
        // 0xA3 holds sizes 10 and 3.
        const int field = stz2.data[7];
        t.m_sampleCount = be32(stz2.data + 8);
        if ((field != 4 && field != 8 && field != 16) || t.m_sampleCount > kMaxSamples
            || qint64(t.m_sampleCount) * field > (stz2.size - 12) * 8)
            return Reading::Unsupported;
        t.m_sizes.resize(int(t.m_sampleCount));
        for (quint32 i = 0; i < t.m_sampleCount; ++i) {
            const uchar *p = stz2.data + 12;
            if (field == 16)
                t.m_sizes[int(i)] = (quint32(p[2 * i]) << 8) | p[2 * i + 1];
            else if (field == 8)
                t.m_sizes[int(i)] = p[i];
            else
                t.m_sizes[int(i)] = (i % 2 == 0) ? (p[i / 2] >> 4) : (p[i / 2] & 0x0F);
        }
    }
    if (t.m_sampleCount == 0)
        return Reading::Unsupported;

    // Times.
    quint32 count = 0;
    const Span stts = child(stbl, fourcc("stts"));
    if (!entries(stts, 8, 8, &count))
        return Reading::Unsupported;
    t.m_stts.resize(int(count));
    for (quint32 i = 0; i < count; ++i)
        t.m_stts[int(i)] = {be32(stts.data + 8 + 8 * qint64(i)), qint64(be32(stts.data + 12 + 8 * qint64(i)))};
    const Span ctts = child(stbl, fourcc("ctts"));
    if (ctts.data) {
        // The offsets below go through qint32 to keep their sign: 0xFFFFFC18 is -1000, not a jump
        // of four billion ticks.
        if (!entries(ctts, 8, 8, &count))
            return Reading::Unsupported;
        t.m_ctts.resize(int(count));
        for (quint32 i = 0; i < count; ++i)
            t.m_ctts[int(i)] = {be32(ctts.data + 8 + 8 * qint64(i)), qint64(qint32(be32(ctts.data + 12 + 8 * qint64(i))))};
    }

    // Chunks.
    const Span stsc = child(stbl, fourcc("stsc"));
    if (!entries(stsc, 8, 12, &count) || count == 0)
        return Reading::Unsupported;
    t.m_stsc.resize(int(count));
    for (quint32 i = 0; i < count; ++i) {
        const quint32 firstChunk = be32(stsc.data + 8 + 12 * qint64(i));
        // Chunk numbers count from 1 in the file and from 0 here. They must begin at the first
        // chunk and rise strictly, because the cursor only moves forward through these entries: 1
        // and 5 are stored as 0 and 4, while a second 1 is refused.
        if (firstChunk == 0 || (i == 0 && firstChunk != 1) || (i > 0 && firstChunk - 1 <= t.m_stsc[int(i - 1)].firstChunk))
            return Reading::Unsupported;
        t.m_stsc[int(i)] = {firstChunk - 1, be32(stsc.data + 12 + 12 * qint64(i))};
    }
    const Span stco = child(stbl, fourcc("stco"));
    const Span co64 = child(stbl, fourcc("co64"));
    if (stco.data) {
        if (!entries(stco, 8, 4, &count))
            return Reading::Unsupported;
        t.m_chunkOffsets.resize(int(count));
        for (quint32 i = 0; i < count; ++i)
            t.m_chunkOffsets[int(i)] = be32(stco.data + 8 + 4 * qint64(i));
    } else {
        // With neither stco nor co64 the span is empty and entries refuses it, so a track without
        // chunk offsets ends here.
        if (!entries(co64, 8, 8, &count))
            return Reading::Unsupported;
        t.m_chunkOffsets.resize(int(count));
        for (quint32 i = 0; i < count; ++i) {
            const quint64 offset = be64(co64.data + 8 + 8 * qint64(i));
            if (offset > quint64(std::numeric_limits<qint64>::max()))
                return Reading::Unsupported;
            t.m_chunkOffsets[int(i)] = qint64(offset);
        }
    }

    // Sync samples; without the box every sample is one.
    const Span stss = child(stbl, fourcc("stss"));
    if (stss.data) {
        if (!entries(stss, 8, 4, &count) || count == 0)
            return Reading::Unsupported;
        t.m_allSync = false;
        t.m_syncSamples.resize(int(count));
        for (quint32 i = 0; i < count; ++i) {
            const quint32 number = be32(stss.data + 8 + 4 * qint64(i));
            // Strictly rising numbers let the cursor match them with a single forward index; a
            // repeated or smaller one would block every later match. They are kept counting from
            // 1.
            if (number == 0 || number > t.m_sampleCount || (i > 0 && number <= t.m_syncSamples[int(i - 1)]))
                return Reading::Unsupported;
            t.m_syncSamples[int(i)] = number;
        }
    }

    // The edit list: at most one empty edit (a delay, the same for every sample),
    // then one edit at normal rate that cuts nothing from the media.
    qint64 editMediaTime = std::numeric_limits<qint64>::min();
    // These two extremes let every sample time pass validate when there is no edit list.
    qint64 editEnd = std::numeric_limits<qint64>::max();
    if (video.elst.data) {
        const bool wide = video.elst.size >= 1 && video.elst.data[0] == 1;
        const qint64 entryBytes = wide ? 20 : 12;
        if (!entries(video.elst, 8, entryBytes, &count) || movieTimescale == 0)
            return Reading::Unsupported;
        int normal = 0;
        for (quint32 i = 0; i < count; ++i) {
            const uchar *e = video.elst.data + 8 + entryBytes * qint64(i);
            const quint64 duration = wide ? be64(e) : be32(e);
            const qint64 mediaTime = wide ? qint64(be64(e + 8)) : qint64(qint32(be32(e + 4)));
            const quint32 rate = be32(e + (wide ? 16 : 8));
            // The length of the leading empty edit is not used: it shifts all samples alike, and
            // times are later measured from the first sample.
            if (mediaTime == -1 && i == 0 && count > 1)
                continue;
            // The limits on mediaTime and duration also keep the sum below within 64 bits: each
            // part is at most 1000000000 seconds in media ticks, about 4.3e18.
            if (mediaTime < 0 || mediaTime > kTimeLimitSeconds * qint64(t.m_timescale) || rate != 0x00010000
                || ++normal > 1 || duration / movieTimescale > quint64(kTimeLimitSeconds))
                return Reading::Unsupported;
            editMediaTime = mediaTime;
            // A duration of 0 sets no end. Otherwise it is converted from movie to media ticks in
            // two parts: 10010 at 1000 per second becomes 300000 + 300 at 30000 per second, plus
            // 30 for one movie tick.
            if (duration != 0) {
                const qint64 durationInMedia = qint64(duration / movieTimescale) * t.m_timescale
                                               + qint64((duration % movieTimescale) * t.m_timescale / movieTimescale);
                // One tick of the movie's clock is the rounding the writer may have done.
                editEnd = mediaTime + durationInMedia + (t.m_timescale + movieTimescale - 1) / movieTimescale;
            }
        }
        // An edit list without a normal edit is refused too, including one with no entries.
        if (normal != 1)
            return Reading::Unsupported;
    }

    if (!t.validate(fileSize, editMediaTime, editEnd))
        return Reading::Unsupported;
    *track = std::move(t);
    return Reading::Track;
}

// Walks every sample once: each must lie inside the file after the one before it,
// with times in range, and the tables must end together.
bool Mp4VideoTrack::validate(qint64 fileSize, qint64 editMediaTime, qint64 editEnd)
{
    const qint64 timeLimit = qint64(m_timescale) * kTimeLimitSeconds;
    quint64 sttsTotal = 0;
    for (const Run &run : qAsConst(m_stts))
        sttsTotal += run.count;
    quint64 cttsTotal = 0;
    for (const Run &run : qAsConst(m_ctts))
        cttsTotal += run.count;
    // Each timing table must cover exactly the samples counted by the size table, or the cursor
    // would run out early or leave runs unused. The composition offsets may be absent altogether.
    if (sttsTotal != m_sampleCount || (!m_ctts.isEmpty() && cttsTotal != m_sampleCount))
        return false;

    // The walk uses nextRaw because next converts to milliseconds from m_basePts, which is only
    // set inside this loop.
    Cursor cursor(*this);
    Sample sample;
    qint64 pts = 0;
    qint64 duration = 0;
    qint64 previousEnd = 0;
    qint64 minPts = std::numeric_limits<qint64>::max();
    qint64 maxEnd = std::numeric_limits<qint64>::min();
    while (cursor.nextRaw(sample, pts, duration)) {
        // The order of the tests matters: the offset is known to be within the file before it is
        // subtracted from the size. In a file of 1100 bytes, a sample of 200 at offset 1000 is
        // refused since only 100 remain.
        if (sample.size == 0 || sample.size > kMaxSampleBytes || sample.offset < previousEnd || sample.offset > fileSize
            || qint64(sample.size) > fileSize - sample.offset || pts > timeLimit || pts < -timeLimit)
            return false;
        // The index has already moved on, so 1 means the first sample in decoding order; its time
        // becomes zero for the whole track.
        if (cursor.index() == 1)
            m_basePts = pts;
        previousEnd = sample.offset + sample.size;
        // Presentation times need not rise in decoding order, so both extremes are gathered over
        // all samples and compared with the edit at the end.
        minPts = qMin(minPts, pts);
        maxEnd = qMax(maxEnd, pts + duration);
    }
    return cursor.index() == m_sampleCount && minPts >= editMediaTime && maxEnd <= editEnd;
}

qint64 Mp4VideoTrack::toMs(qint64 pts) const
{
    // Both times are rounded to microseconds before subtracting. At timescale 30000 with a base of
    // 1001, pts 4004 gives 133467 - 33367 = 100100 µs, so 100 ms.
    return (microseconds(pts, m_timescale) - microseconds(m_basePts, m_timescale)) / 1000;
}

Mp4VideoTrack::Cursor Mp4VideoTrack::seekTo(qint64 timeMs) const
{
    // Starts as a cursor at the first sample, which is the answer when no sync sample lies at or
    // before timeMs.
    Cursor best(*this);
    Cursor walk(*this);
    Sample sample;
    qint64 pts = 0;
    qint64 duration = 0;
    for (;;) {
        // Copied before the step, so that the returned cursor yields the sync sample itself next.
        // With sync samples at 0, 2000 and 4000 ms, a seek to 3500 ends at the one at 2000. The
        // walk goes through the whole track on each seek.
        const Cursor before = walk;
        if (!walk.nextRaw(sample, pts, duration))
            break;
        if (sample.sync && toMs(pts) <= timeMs)
            best = before;
    }
    return best;
}

// Keeps only a pointer, so the track must outlive the cursor and stay at the same address.
Mp4VideoTrack::Cursor::Cursor(const Mp4VideoTrack &track)
    : m_track(&track)
{
}

bool Mp4VideoTrack::Cursor::next(Sample &sample)
{
    qint64 pts = 0;
    qint64 duration = 0;
    if (!nextRaw(sample, pts, duration))
        return false;
    sample.timeMs = m_track->toMs(pts);
    return true;
}

bool Mp4VideoTrack::Cursor::nextRaw(Sample &sample, qint64 &pts, qint64 &duration)
{
    const Mp4VideoTrack &t = *m_track;
    if (m_index >= t.m_sampleCount)
        return false;
    // A loop rather than a single test, so runs with a count of 0 are passed over. The entry index
    // already points past the current run, hence the -1 where its value is read.
    while (m_sttsLeft == 0) {
        if (m_sttsEntry >= t.m_stts.size())
            return false;
        m_sttsLeft = t.m_stts[m_sttsEntry++].count;
    }
    qint64 offset = 0;
    if (!t.m_ctts.isEmpty()) {
        while (m_cttsLeft == 0) {
            if (m_cttsEntry >= t.m_ctts.size())
                return false;
            m_cttsLeft = t.m_ctts[m_cttsEntry++].count;
        }
        offset = t.m_ctts[m_cttsEntry - 1].value;
    }
    // Entered when a chunk is used up; chunks with no samples are skipped.
    while (m_leftInChunk == 0) {
        if (++m_chunk >= t.m_chunkOffsets.size())
            return false;
        // An entry holds until the next one's first chunk, and the last holds to the end: with
        // entries {0, 3} and {4, 2}, chunks 0 to 3 have three samples each and later ones two.
        while (m_stscEntry + 1 < t.m_stsc.size() && t.m_stsc[m_stscEntry + 1].firstChunk <= m_chunk)
            ++m_stscEntry;
        m_leftInChunk = t.m_stsc[m_stscEntry].samplesPerChunk;
        m_offset = t.m_chunkOffsets[int(m_chunk)];
    }

    sample.offset = m_offset;
    sample.size = t.m_constantSize != 0 ? t.m_constantSize : t.m_sizes[int(m_index)];
    sample.sync = t.m_allSync;
    // m_index counts from 0 and sync numbers from 1, hence the + 1.
    if (!t.m_allSync && m_stssEntry < t.m_syncSamples.size() && t.m_syncSamples[m_stssEntry] == m_index + 1) {
        sample.sync = true;
        ++m_stssEntry;
    }
    duration = t.m_stts[m_sttsEntry - 1].value;
    // Decoding time plus offset: a second sample after a duration of 1000 with offset 2000 is
    // shown at 3000. m_dts moves on only afterwards.
    pts = m_dts + offset;

    m_dts += duration;
    // Samples of one chunk lie back to back, so the next starts where this one ends, until a new
    // chunk sets m_offset afresh.
    m_offset += sample.size;
    --m_leftInChunk;
    --m_sttsLeft;
    if (!t.m_ctts.isEmpty())
        --m_cttsLeft;
    ++m_index;
    return true;
}
