// The MP4 sample tables as the SEI reader walks them: for the files our
// recordings come as, each sample where FFmpeg's demuxer finds it (place, size,
// presentation time counted as the reader counts it, sync flag); everything
// else is left to that demuxer, and damaged tables never lead outside the file.

#include "mp4videotrack.h"

#include "tempappenvironment.h"
#include "testmedia.h"

#include "lazyffmpeg.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// The demuxer's packets and the reader's samples are both reduced to this form, so one comparison
// covers place, size, time and sync flag together.
struct Expected {
    qint64 offset = 0;
    int size = 0;
    qint64 timeMs = 0;
    bool sync = false;
    bool operator==(const Expected &o) const
    {
        return offset == o.offset && size == o.size && timeMs == o.timeMs && sync == o.sync;
    }
};

// QCOMPARE finds this overload through the argument's type and frees the returned string with
// delete[], so it has to be allocated by qstrdup.
char *toString(const Expected &e)
{
    return qstrdup(QStringLiteral("{at %1, %2 bytes, %3 ms%4}")
                       .arg(e.offset).arg(e.size).arg(e.timeMs).arg(e.sync ? QStringLiteral(", sync") : QString())
                       .toUtf8().constData());
}

// The video packets as FFmpeg's demuxer reads them, timed the way the reader times them.
QVector<Expected> demuxed(const QString &path)
{
    // Stays empty when the file cannot be opened; the caller's minimum count turns that into a
    // failure instead of an empty match.
    QVector<Expected> packets;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return packets;
    // Packets of discarded streams are not handed out by av_read_frame, so the list holds video
    // only and can be compared index by index.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    AVPacket *packet = av_packet_alloc();
    // The zero point is the container's start time, which covers the sound as well. Where FFmpeg
    // has none at this stage, the first video packet sets it in the loop below.
    int64_t baseUs = format->start_time;
    while (av_read_frame(format, packet) >= 0) {
        const AVStream *stream = format->streams[packet->stream_index];
        // Timestamps come in the stream's own units: a pts of 1024 in a 1/12800 time base is 80000
        // µs, which with a base of 0 becomes 80 ms.
        const int64_t us = av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q);
        if (baseUs == AV_NOPTS_VALUE)
            baseUs = us;
        // Dividing after the subtraction drops the fraction once, on the difference. Rounding both
        // times to milliseconds first could be off by one from the reader.
        packets.append({packet->pos, packet->size, (us - baseUs) / 1000, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        // The same packet is filled again in the next round, so its data reference is released
        // here each time.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return packets;
}

// Drains a fresh cursor until next() returns false, keeping the order of the samples. Sizes are
// narrowed to int, the type of AVPacket::size.
QVector<Expected> walked(const Mp4VideoTrack &track)
{
    QVector<Expected> samples;
    Mp4VideoTrack::Cursor cursor(track);
    Mp4VideoTrack::Sample sample;
    while (cursor.next(sample))
        samples.append({sample.offset, int(sample.size), sample.timeMs, sample.sync});
    return samples;
}

// The QFile is closed on return while callers go on walking the track, so a Track has to carry
// what it needs from the tables and not the device. A file that cannot be opened counts as
// Unsupported.
Mp4VideoTrack::Reading readFile(const QString &path, Mp4VideoTrack *track)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Mp4VideoTrack::Reading::Unsupported;
    return Mp4VideoTrack::read(file, track);
}

// One generated picture input: 25 frames a second for 2 seconds make 50 frames. Input arguments
// have to stand before the codec arguments, which apply to the output.
QStringList video(const QString &size = QStringLiteral("160x90"))
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1:rate=25:duration=2").arg(size)};
}

QStringList sound()
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=2")};
}

// A key frame comes at least every 25 frames, that is every second, so a two-second clip has more
// than one sync sample to seek to. With B-frames the decoding order differs from the presentation
// order, so times do not simply rise from sample to sample.
QStringList x264(bool bFrames)
{
    QStringList arguments{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                          bFrames ? QStringLiteral("veryfast") : QStringLiteral("ultrafast"), QStringLiteral("-g"),
                          QStringLiteral("25"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    // Turns B-frames off explicitly, whatever the preset says.
    if (!bFrames)
        arguments << QStringLiteral("-bf") << QStringLiteral("0");
    return arguments;
}

// The output ends with its shorter stream, so neither picture nor sound runs on alone.
QStringList aac()
{
    return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")};
}

} // namespace

// Lets the enum travel through a test data column; it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Mp4VideoTrack::Reading)

class TestMp4VideoTrack : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the test slots and cleanupTestCase after them. Each _data slot
    // fills the rows for the slot whose name it extends.
    void initTestCase();
    void cleanupTestCase();

    void samplesWhereTheDemuxerFindsThem_data();
    void samplesWhereTheDemuxerFindsThem();
    void othersAreLeftToTheDemuxer_data();
    void othersAreLeftToTheDemuxer();
    void seekStartsAtTheSyncSampleBefore();
    void damagedTablesStayInsideTheFile_data();
    void damagedTablesStayInsideTheFile();

private:
    QString make(const QString &name, const QStringList &arguments);

    // The paths used by the tests come from this object, so it is created first and reset last.
    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_bFrames;
    QString m_bFramesMoovFirst;
};

// A file that already exists under the name is reused and the arguments are ignored, so one name
// has to stand for one set of arguments. A failed ffmpeg run is only logged here; callers notice
// it by the missing or unreadable file.
QString TestMp4VideoTrack::make(const QString &name, const QStringList &arguments)
{
    const QString path = m_env->filePath(name);
    QString error;
    if (!QFile::exists(path) && !TestMedia::runFfmpeg(arguments + QStringList{path}, &error))
        qWarning().noquote() << error;
    return path;
}

void TestMp4VideoTrack::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    m_bFrames = make(QStringLiteral("b-frames.mp4"), video() + sound() + x264(true) + aac());
    // The same streams as the clip above, but faststart puts the moov before the media data. The
    // damage test needs both layouts.
    m_bFramesMoovFirst = make(QStringLiteral("b-frames-moov-first.mp4"),
                              video() + sound() + x264(true) + aac()
                                  + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    QVERIFY(QFile::exists(m_bFrames) && QFile::exists(m_bFramesMoovFirst));
}

void TestMp4VideoTrack::cleanupTestCase()
{
    m_env.reset();
}

void TestMp4VideoTrack::samplesWhereTheDemuxerFindsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    const QStringList moovFirst{QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    QTest::newRow("no B-frames, with sound") << "plain.mp4" << video() + sound() + x264(false) + aac();
    // Name and arguments match the clip made in initTestCase, so make() returns that file without
    // encoding again.
    QTest::newRow("B-frames, with sound") << "b-frames.mp4" << video() + sound() + x264(true) + aac();
    QTest::newRow("B-frames, moov first") << "b-frames-moov-first.mp4" << video() + sound() + x264(true) + aac() + moovFirst;
    QTest::newRow("video only") << "video-only.mp4" << video() + x264(true) + QStringList{QStringLiteral("-an")};
    QTest::newRow("QuickTime") << "quicktime.mov" << video() + sound() + x264(true) + aac();
    // The offset applies only to the input that follows it: the picture is moved by half a second
    // while the sound still starts at zero.
    QTest::newRow("video starting late (an empty edit)")
        << "late.mp4"
        << QStringList{QStringLiteral("-itsoffset"), QStringLiteral("0.5")} + video() + sound() + x264(true) + aac();
    // The chunk duration is in microseconds, so 1000000 is one second. The tables store offsets
    // for chunks only: a sample's place is its chunk's offset plus the sizes of the samples before
    // it in that chunk, and long chunks put that sum to the test.
    QTest::newRow("odd size, one chunk a second")
        << "odd.mp4" << video(QStringLiteral("98x46")) + x264(true)
               + QStringList{QStringLiteral("-an"), QStringLiteral("-chunk_duration"), QStringLiteral("1000000")};
}

void TestMp4VideoTrack::samplesWhereTheDemuxerFindsThem()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    const QString path = make(name, arguments);
    const QVector<Expected> expected = demuxed(path);
    // About 50 frames are encoded. The lower bound keeps a failed demux from passing as two equal
    // empty lists.
    QVERIFY(expected.size() >= 25);

    Mp4VideoTrack track;
    QCOMPARE(readFile(path, &track), Mp4VideoTrack::Reading::Track);
    // FFmpeg writes H.264 into MP4 with a four-byte length before each unit; this is the width
    // needed to split a sample into units.
    QCOMPARE(track.lengthSize(), 4);
    const QVector<Expected> samples = walked(track);
    // Compared before the loop, because a failed QCOMPARE leaves the function and so keeps the
    // indexing of the expected list in range.
    QCOMPARE(samples.size(), expected.size());
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(samples.at(i), expected.at(i));
}

void TestMp4VideoTrack::othersAreLeftToTheDemuxer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // when not made by ffmpeg
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Mp4VideoTrack::Reading>("reading");
    const auto unsupported = Mp4VideoTrack::Reading::Unsupported;
    // With an empty moov the samples are described in the fragments, so the moov's own tables list
    // none.
    QTest::newRow("fragmented") << "fragmented.mp4" << QByteArray()
                                << video() + x264(true)
                                       + QStringList{QStringLiteral("-movflags"),
                                                     QStringLiteral("frag_keyframe+empty_moov")}
                                << unsupported;
    QTest::newRow("MPEG-TS") << "stream.ts" << QByteArray() << video() + x264(false) << unsupported;
    QTest::newRow("FLV") << "stream.flv" << QByteArray() << video() + x264(false) << unsupported;
    QTest::newRow("raw H.264") << "stream.h264" << QByteArray() << video() + x264(false) << unsupported;
    QTest::newRow("another codec") << "mpeg4.mp4" << QByteArray()
                                   << video() + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4")}
                                   << unsupported;
    // The one row with another result: NoVideo tells a file that was understood but has no picture
    // from one that was not understood.
    QTest::newRow("sound only") << "sound.m4a" << QByteArray() << sound() + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")}
                                << Mp4VideoTrack::Reading::NoVideo;
    QByteArray noise(4096, Qt::Uninitialized);
    // The fixed seed yields the same 4096 bytes in every run, so a failure can be repeated.
    QRandomGenerator random(11);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("noise") << "noise.mp4" << noise << QStringList() << unsupported;
    QTest::newRow("empty") << "empty.mp4" << QByteArray("") << QStringList() << unsupported;
    // The box claims 0x1000, or 4096, bytes in a file of 16. The literal is split because the f of
    // ftyp would otherwise be taken as a further hex digit, and the length is given because of the
    // zero bytes.
    QTest::newRow("a box larger than the file")
        << "large.mp4" << QByteArray("\x00\x00\x10\x00" "ftypisom\x00\x00\x02\x00", 16) << QStringList() << unsupported;
    // Here the size is right: 0x10 is 16, the whole file, so the walk over the boxes ends without
    // finding a moov.
    QTest::newRow("no moov") << "nomoov.mp4" << QByteArray("\x00\x00\x00\x10" "ftypisom\x00\x00\x02\x00", 16)
                             << QStringList() << unsupported;
}

void TestMp4VideoTrack::othersAreLeftToTheDemuxer()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(Mp4VideoTrack::Reading, reading);
    QString path = m_env->filePath(name);
    // Empty arguments mark the rows whose bytes are written as they stand, including the row with
    // no bytes at all.
    if (arguments.isEmpty())
        QVERIFY(m_env->writeFile(name, content));
    else
        path = make(name, arguments);
    Mp4VideoTrack track;
    QCOMPARE(readFile(path, &track), reading);
}

void TestMp4VideoTrack::seekStartsAtTheSyncSampleBefore()
{
    Mp4VideoTrack track;
    QCOMPARE(readFile(m_bFrames, &track), Mp4VideoTrack::Reading::Track);
    const QVector<Expected> all = walked(track);
    // The targets cover the very start, points on and between whole seconds, the last moments of
    // the clip and one far past its end.
    for (const qint64 targetMs : {0LL, 500LL, 1000LL, 1500LL, 1999LL, 10000LL}) {
        Mp4VideoTrack::Cursor cursor = track.seekTo(targetMs);
        Mp4VideoTrack::Sample sample;
        QVERIFY(cursor.next(sample));
        QVERIFY(sample.sync);
        QVERIFY(sample.timeMs <= targetMs);
        // No later sync sample is shown at or before the target.
        int at = 0;
        // Offsets identify samples, as no two share a place in the file, so this finds the index
        // of the sample the seek landed on.
        while (all.at(at).offset != sample.offset)
            ++at;
        // The whole rest is scanned, since with B-frames times are not in order. With sync samples
        // at 0 and 1000 ms, a target of 1500 has to land on the second: stopping at the first
        // would leave a sync sample at 1000 ms that is still in time.
        for (int i = at + 1; i < all.size(); ++i)
            QVERIFY(!(all.at(i).sync && all.at(i).timeMs <= targetMs));
    }
}

void TestMp4VideoTrack::damagedTablesStayInsideTheFile_data()
{
    QTest::addColumn<bool>("moovFirst");
    QTest::addColumn<int>("seed");
    // Four seeds for two layouts make eight rows of 150 rounds each, and every row can be rerun
    // alone with the same damage.
    for (int seed = 1; seed <= 4; ++seed) {
        QTest::addRow("moov last, damage %d", seed) << false << seed;
        QTest::addRow("moov first, damage %d", seed) << true << seed;
    }
}

// Bytes of the moov set to other values, one at a time, and the file cut short:
// whatever is read, every sample lies inside the file, after the one before it.
void TestMp4VideoTrack::damagedTablesStayInsideTheFile()
{
    QFETCH(bool, moovFirst);
    QFETCH(int, seed);
    QFile source(moovFirst ? m_bFramesMoovFirst : m_bFrames);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray original = source.readAll();
    // The search finds the box's type, and the size field takes the four bytes before it: a type
    // at 36 means a box at 32. A missing moov gives -5 and fails the check below.
    const int moovAt = original.indexOf("moov") - 4;
    QVERIFY(moovAt > 0);
    // With the moov first, damage stops before the size field of the mdat box; otherwise the moov
    // is taken to reach to the end of the file.
    const int moovEnd = moovFirst ? original.indexOf("mdat") - 4 : original.size();
    QRandomGenerator random{quint32(seed)};
    const QString path = m_env->filePath(QStringLiteral("damaged.mp4"));
    for (int round = 0; round < 150; ++round) {
        QByteArray damaged = original;
        const int at = moovAt + int(random.bounded(moovEnd - moovAt));
        damaged[at] = char(random.bounded(256));
        // Rounds 9, 19 and so on up to 149 also cut the file, at any length from zero to one byte
        // less than before.
        if (round % 10 == 9)
            damaged.truncate(int(random.bounded(damaged.size())));
        QVERIFY(m_env->writeFile(QStringLiteral("damaged.mp4"), damaged));
        Mp4VideoTrack track;
        // Giving up on damaged tables is a valid answer; only a file accepted as a Track has to
        // keep the rules below.
        if (readFile(path, &track) != Mp4VideoTrack::Reading::Track)
            continue;
        qint64 previousEnd = 0;
        for (const Expected &sample : walked(track)) {
            QVERIFY(sample.size > 0 && sample.offset >= previousEnd);
            // Measured against the damaged length, so in a shortened file no sample may reach past
            // the cut.
            QVERIFY(sample.offset + sample.size <= damaged.size());
            previousEnd = sample.offset + sample.size;
        }
        // The cursors are dropped: it is enough that the seek returns on damaged tables, even for
        // a time before the start.
        for (const qint64 targetMs : {0LL, 1000LL, -5LL})
            track.seekTo(targetMs);
    }
}

QTEST_GUILESS_MAIN(TestMp4VideoTrack)
#include "tst_mp4videotrack.moc"
