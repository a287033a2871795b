// A recorded lesson's SEI messages as the playback reader finds them: a small
// H.264 stream (fuzz/data/recorded.h264, five frames) with fuzzed SEI units put
// in front of chosen frames, as a raw stream or muxed into MPEG-TS, MP4 or FLV
// (MP4 and FLV carry length-prefixed units). The reader runs on its own thread
// while the input moves the play time on and seeks; whatever the units hold,
// it hands out messages in presentation order and stops when asked.
//
// An input: one byte choosing the container, the reader's steps up to a
// newline, then units, each a frame byte, a two-byte length and its bytes.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "seistreamreader.h"
#include "tempappenvironment.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QThread>

#include <limits>
#include <memory>

namespace {

constexpr int kFrameMs = 40; // the stream's 25 frames a second
constexpr int kReaderWaitMs = 2000;

struct Base
{
    QByteArray stream;
    QVector<int> frameStarts; // where each frame's first slice (with its start code) begins
};

// The first slice of each frame: a slice unit whose first_mb_in_slice is 0.
Base loadBase()
{
    Base base;
    QFile file(QStringLiteral(TAMSO_FUZZ_DATA_DIR "/recorded.h264"));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), "the recorded stream is missing");
    base.stream = file.readAll();
    const QByteArray &s = base.stream;
    for (int i = 0; i + 4 < s.size(); ++i) {
        if (s[i] != 0 || s[i + 1] != 0 || s[i + 2] != 1)
            continue;
        const int type = s[i + 3] & 0x1F;
        if ((type == 1 || type == 5) && (static_cast<uint8_t>(s[i + 4]) & 0x80))
            base.frameStarts.append(i > 0 && s[i - 1] == 0 ? i - 1 : i);
    }
    FUZZ_CHECK(!base.frameStarts.isEmpty(), "no frames in the recorded stream");
    return base;
}

const Base &base()
{
    static const Base loaded = loadBase();
    return loaded;
}

struct FormatInput {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct FormatOutput {
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// The raw stream copied into a container, one packet per frame, 25 a second.
// False when FFmpeg cannot make that container of these bytes.
bool mux(const QString &rawPath, const char *format, const QString &outPath)
{
    AVFormatContext *rawIn = nullptr;
    if (avformat_open_input(&rawIn, rawPath.toUtf8().constData(), av_find_input_format("h264"), nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatInput> in(rawIn);
    if (avformat_find_stream_info(in.get(), nullptr) < 0 || in->nb_streams < 1)
        return false;

    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, format, outPath.toUtf8().constData()) < 0)
        return false;
    std::unique_ptr<AVFormatContext, FormatOutput> out(rawOut);
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, in->streams[0]->codecpar) < 0)
        return false;
    stream->codecpar->codec_tag = 0;
    stream->time_base = AVRational{1, 25};
    if (avio_open(&out->pb, outPath.toUtf8().constData(), AVIO_FLAG_WRITE) < 0
        || avformat_write_header(out.get(), nullptr) < 0)
        return false;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (int64_t frame = 0; av_read_frame(in.get(), packet.get()) >= 0; ++frame) {
        packet->stream_index = 0;
        packet->pts = packet->dts = av_rescale_q(frame, AVRational{1, 25}, stream->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, 25}, stream->time_base);
        packet->pos = -1;
        const int written = av_interleaved_write_frame(out.get(), packet.get());
        av_packet_unref(packet.get());
        if (written < 0)
            return false;
    }
    return av_write_trailer(out.get()) == 0;
}

void checkOrder(const QVector<SeiStreamReader::Message> &messages, qint64 atMostMs)
{
    for (int i = 0; i < messages.size(); ++i) {
        FUZZ_CHECK(messages[i].timeMs <= atMostMs, "a message handed out before its time");
        FUZZ_CHECK(i == 0 || messages[i - 1].timeMs <= messages[i].timeMs, "messages out of presentation order");
    }
}

bool waitForEnd(const SeiStreamReader &reader)
{
    QElapsedTimer waited;
    waited.start();
    while (!reader.atEnd()) {
        if (waited.elapsed() > kReaderWaitMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::Core);
    av_log_set_level(AV_LOG_QUIET);
    base();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TempAppEnvironment folder;
    FUZZ_CHECK(folder.isValid(), "no application folder");
    FuzzInput input(data, size);
    const int container = input.takeChoice(4);
    const QByteArray steps = input.takeUntil('\n');

    // The units go in front of their frames.
    const Base &plain = base();
    QMap<int, QByteArray> unitsByFrame;
    while (!input.atEnd()) {
        const int frame = input.takeByte() % plain.frameStarts.size();
        const int length = input.takeUint16();
        unitsByFrame[frame] += QByteArray("\x00\x00\x00\x01", 4) + input.take(length);
    }
    QByteArray stream;
    int copied = 0;
    for (int frame = 0; frame < plain.frameStarts.size(); ++frame) {
        const int at = plain.frameStarts[frame];
        stream += plain.stream.mid(copied, at - copied) + unitsByFrame.value(frame);
        copied = at;
    }
    stream += plain.stream.mid(copied);

    const QString raw = folder.filePath(QStringLiteral("lesson.h264"));
    FUZZ_CHECK(folder.writeFile(QStringLiteral("lesson.h264"), stream), "cannot write the stream");
    QString media = raw;
    static const char *const kFormats[] = {nullptr, "mpegts", "mp4", "flv"};
    static const char *const kNames[] = {nullptr, "lesson.ts", "lesson.mp4", "lesson.flv"};
    if (container > 0) {
        media = folder.filePath(QLatin1String(kNames[container]));
        if (!mux(raw, kFormats[container], media))
            return 0; // not a stream FFmpeg can carry in that container
    }

    SeiStreamReader reader;
    reader.start(media);
    qint64 playMs = 0;
    for (const char step : steps) {
        const auto byte = static_cast<uint8_t>(step);
        const qint64 ms = qint64(byte >> 2) * kFrameMs;
        switch (byte & 3) {
        case 0:
            playMs += ms;
            checkOrder(reader.takeDue(playMs), playMs);
            break;
        case 1:
            reader.seek(ms);
            playMs = ms;
            break;
        case 2:
            waitForEnd(reader);
            break;
        case 3:
            checkOrder(reader.takeAll(), std::numeric_limits<qint64>::max());
            break;
        }
    }
    FUZZ_CHECK(waitForEnd(reader), "the reader did not reach the end of a small file");
    checkOrder(reader.takeAll(), std::numeric_limits<qint64>::max());
    reader.stop();
    return 0;
}
