// The recorded-stream SEI reader on its two roads: a local MP4 read from its
// own sample tables, with no demuxer library loaded, and every other media
// through FFmpeg's demuxer. Both hand out the same messages at the same times,
// from the start and after a seek.

#include "seistreamreader.h"

#include "medialoader.h"
#include "tempappenvironment.h"
#include "testmedia.h"

#include <QFile>
#include <QTest>

#include <limits>
#include <memory>

namespace {

constexpr int kClipSeconds = 3;
constexpr int kReadTimeoutMs = 20000;

// The list is built on the first call and lives on, so the reference stays valid. Marks stand in
// rising order because expected() copies them in that order and the comparison is by position. The
// third one carries non-ASCII text to check the UTF-8 decoding.
const QList<TestMedia::SeiMark> &marks()
{
    using TestMedia::SeiKind;
    static const QList<TestMedia::SeiMark> all = {
        {3, R"({"type":"a","n":1})", SeiKind::Message},
        {20, R"({"type":"b","n":2})", SeiKind::UserData},
        {40, QByteArray(u8R"({"type":"c","text":"你好"})"), SeiKind::Message},
        {60, R"({"type":"d","last":true})", SeiKind::Message},
    };
    return all;
}

using Read = QList<QPair<qint64, QString>>;

// The bound is inclusive: a mark exactly at the seek time is still expected, which the "onto a
// mark" row relies on.
Read expected(qint64 fromMs = 0)
{
    Read read;
    for (const TestMedia::SeiMark &mark : marks()) {
        if (mark.timeMs() >= fromMs)
            read.append({mark.timeMs(), QString::fromUtf8(mark.text)});
    }
    return read;
}

// Everything the reader finds, from the start or from a seek.
Read readAll(const QString &source, qint64 seekMs = -1)
{
    SeiStreamReader reader;
    reader.start(source);
    // A negative value means no seek at all, so a seek to 0 is still carried out as a real seek.
    // It follows start() directly, without waiting for anything to be read.
    if (seekMs >= 0)
        reader.seek(seekMs);
    Read read;
    const auto take = [&](const QVector<SeiStreamReader::Message> &messages) {
        for (const SeiStreamReader::Message &message : messages)
            read.append({message.timeMs, message.text});
    };
    // The play time far ahead: the reader reads on to the end at once.
    const bool ended = QTest::qWaitFor([&] {
        // Half of the largest value counts as far ahead of any clip and still leaves room for
        // adding to it.
        take(reader.takeDue(std::numeric_limits<qint64>::max() / 2));
        // The end is asked for after taking, and qWaitFor processes events between the calls until
        // this is true or the time runs out.
        return reader.atEnd();
    }, kReadTimeoutMs);
    // Collects what is still queued, for instance messages that arrived between the last takeDue()
    // and the moment the end was seen.
    take(reader.takeAll());
    reader.stop();
    // A timeout becomes an entry of its own, so the comparison fails and shows the reason, even
    // where an empty list is expected.
    if (!ended)
        read.append({-1, QStringLiteral("the reader did not reach the end")});
    return read;
}

} // namespace

class TestSeiStreamReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // First: it checks that nothing before it loaded FFmpeg.
    void localMp4IsReadWithoutTheDemuxerLibrary();
    void localMp4Seeks_data();
    void localMp4Seeks();
    void remuxedMediaReadTheSame_data();
    void remuxedMediaReadTheSame();
    void unreadableMediaEnds_data();
    void unreadableMediaEnds();

private:
    QString remuxed(const QString &name, const QStringList &options);

    // Holds the folder for the clip and the files derived from it, so it has to exist before any
    // path is asked for.
    std::unique_ptr<TempAppEnvironment> m_env;
    QString m_clip;
};

void TestSeiStreamReader::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    m_clip = m_env->filePath(QStringLiteral("lesson.mp4"));
    QString error;
    // The later tests compare against marks(), so the clip is made from that same list.
    QVERIFY2(TestMedia::makeSeiClip(m_clip, kClipSeconds, marks(), &error), qPrintable(error));
}

void TestSeiStreamReader::cleanupTestCase()
{
    m_env.reset();
}

// Copies the encoded streams into another container, chosen by the file extension, so the SEI
// messages stay as they are and one expected list serves all formats. An existing file is reused
// by name; a failed run is only logged, and the caller checks for the file.
QString TestSeiStreamReader::remuxed(const QString &name, const QStringList &options)
{
    const QString path = m_env->filePath(name);
    QString error;
    if (!QFile::exists(path)
        && !TestMedia::runFfmpeg(QStringList{QStringLiteral("-i"), m_clip, QStringLiteral("-c"), QStringLiteral("copy")}
                                     + options + QStringList{path},
                                 &error))
        qWarning().noquote() << error;
    return path;
}

void TestSeiStreamReader::localMp4IsReadWithoutTheDemuxerLibrary()
{
    // The precondition: if anything earlier in the process had loaded the library, the second
    // check below would say nothing about this read.
    QVERIFY(!medialoader::ffmpegLoaded());
    QCOMPARE(readAll(m_clip), expected());
    QVERIFY(!medialoader::ffmpegLoaded());
}

void TestSeiStreamReader::localMp4Seeks_data()
{
    QTest::addColumn<qint64>("seekMs");
    QTest::newRow("to the start") << qint64(0);
    QTest::newRow("forward, between marks") << qint64(1000);
    QTest::newRow("onto a mark") << qint64(marks().at(2).timeMs());
    // Far beyond the three-second clip: no message is expected, yet the reader still has to report
    // its end.
    QTest::newRow("past the end") << qint64(60000);
}

void TestSeiStreamReader::localMp4Seeks()
{
    QFETCH(qint64, seekMs);
    QCOMPARE(readAll(m_clip, seekMs), expected(seekMs));
}

void TestSeiStreamReader::remuxedMediaReadTheSame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    // Tells whether the second, seeking read is made for this container.
    QTest::addColumn<bool>("seeks");
    QTest::newRow("MPEG-TS") << "lesson.ts" << QStringList() << true;
    QTest::newRow("Matroska") << "lesson.mkv" << QStringList() << true;
    QTest::newRow("MP4, moov first") << "moov-first.mp4"
                                     << QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")} << true;
    // With the sound the fragments' times start at the sound's priming: the video
    // alone. Fragments without an index cannot be sought in.
    QTest::newRow("fragmented MP4") << "fragmented.mp4"
                                    << QStringList{QStringLiteral("-an"), QStringLiteral("-movflags"),
                                                   QStringLiteral("frag_keyframe+empty_moov")}
                                    << false;
}

void TestSeiStreamReader::remuxedMediaReadTheSame()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(bool, seeks);
    const QString path = remuxed(name, options);
    QVERIFY(QFile::exists(path));
    // The full read comes first and applies to every row; the seek uses a new reader on the same
    // file.
    QCOMPARE(readAll(path), expected());
    if (seeks)
        QCOMPARE(readAll(path, 1000), expected(1000));
}

void TestSeiStreamReader::unreadableMediaEnds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("an MP4 header and nothing") << QByteArray("\x00\x00\x00\x10" "ftypisom\x00\x00\x02\x00", 16);
    QTest::newRow("text") << QByteArray("not a video at all\n");
}

void TestSeiStreamReader::unreadableMediaEnds()
{
    QFETCH(QByteArray, content);
    QVERIFY(m_env->writeFile(QStringLiteral("broken.mp4"), content));
    // An empty result also proves that the reader reached its end, because readAll() adds an entry
    // on a timeout.
    QCOMPARE(readAll(m_env->filePath(QStringLiteral("broken.mp4"))), Read());
    // No test writes this file, so a source that cannot be opened has to end in the same way.
    QCOMPARE(readAll(m_env->filePath(QStringLiteral("missing.mp4"))), Read());
}

QTEST_GUILESS_MAIN(TestSeiStreamReader)
#include "tst_seistreamreader.moc"
