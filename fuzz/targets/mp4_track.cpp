// A local MP4 file's moov as the recorded-stream SEI reader reads it before
// playing: the video track's sample tables (Mp4VideoTrack). The file is whatever
// was downloaded or copied there. Whatever the tables say, every sample read lies
// inside the file after the one before it, and walking and seeking end.

#include "fuzzapp.h"
#include "fuzztarget.h"

#include "mp4videotrack.h"
#include "seiunitparser.h"

#include <QBuffer>

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    Mp4VideoTrack track;
    if (Mp4VideoTrack::read(file, &track) != Mp4VideoTrack::Reading::Track)
        return 0;
    FUZZ_CHECK(track.sampleCount() > 0, "a track without samples");
    FUZZ_CHECK(track.lengthSize() == 1 || track.lengthSize() == 2 || track.lengthSize() == 4,
               "a size field the units cannot have");

    Mp4VideoTrack::Cursor cursor(track);
    Mp4VideoTrack::Sample sample;
    qint64 previousEnd = 0;
    quint32 walked = 0;
    while (cursor.next(sample)) {
        FUZZ_CHECK(sample.size > 0 && sample.offset >= previousEnd, "samples overlap or go backwards");
        FUZZ_CHECK(sample.offset + qint64(sample.size) <= bytes.size(), "a sample outside the file");
        previousEnd = sample.offset + sample.size;
        const auto *unit = reinterpret_cast<const uint8_t *>(bytes.constData() + sample.offset);
        SeiUnitParser::textsInAccessUnit(unit, sample.size, SeiUnitParser::Framing::LengthPrefixed,
                                         track.lengthSize());
        ++walked;
    }
    FUZZ_CHECK(walked == track.sampleCount(), "the walk ended before the last sample");

    for (const qint64 timeMs : {qint64(-1), qint64(0), qint64(1000), qint64(1) << 40}) {
        Mp4VideoTrack::Cursor sought = track.seekTo(timeMs);
        if (sought.next(sample))
            FUZZ_CHECK(sample.timeMs <= timeMs || sought.index() == 1, "a seek landed after its time");
    }
    return 0;
}
