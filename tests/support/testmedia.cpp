/*
 * Makes small video clips for tests by running ffmpeg on its synthetic picture and tone sources,
 * and can plant SEI messages at chosen frames. For the latter, makeSeiClip() encodes a raw H.264
 * stream, finds its units with nalUnits(), splices in units built by messageUnit() or
 * userDataUnit(), and muxes the result with a separately encoded tone without encoding it again.
 * runFfmpeg() is the one place that starts the tool and turns a failure into an error text.
 */
#include "testmedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>

namespace TestMedia {

namespace {

// Contains 00 00 01 and 00 00 00, so a writer must escape it.
const char kUserDataUuid[16] = {0x00, 0x00, 0x01, 0x11, 0x00, 0x00, 0x00, 0x22,
                                0x33, 0x44, 0x55, 0x66, 0x77, 0x00, 0x00, 0x02};

QStringList sourceArguments(int seconds)
{
    const QString length = QString::number(seconds);
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                .arg(FrameWidth).arg(FrameHeight).arg(FramesPerSecond).arg(length)};
}

QStringList videoCodecArguments()
{
    // Without B-frames the stream holds frames in display order, so makeSeiClip() can number them
    // by counting; -g puts a keyframe at least once per second.
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"), QString::number(FramesPerSecond),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

QStringList audioArguments(int seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)};
}

struct NalSpan {
    int begin = 0; // first byte of the start code
    int payload = 0; // first byte after the start code
};

QList<NalSpan> nalUnits(const QByteArray &stream)
{
    QList<NalSpan> units;
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            // A start code is 00 00 01, often with one more zero before it, which belongs to it.
            // For 00 00 00 01 65 the match is at 1, so begin is 0 and payload is 4.
            const int begin = (i > 0 && stream[i - 1] == 0) ? i - 1 : i;
            units.append({begin, i + 3});
            i += 2;
        }
    }
    return units;
}

} // namespace

QStringList headlessLibvlcArguments()
{
    return {QStringLiteral("--vout=dummy"), QStringLiteral("--aout=dummy"), QStringLiteral("--no-video-title-show"),
            QStringLiteral("--quiet")};
}

void setLibvlcArguments(const QStringList &arguments)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Player/libvlcArguments"), arguments.join(QLatin1Char(' ')));
    // Written at once, so that settings objects opened later find it in storage.
    settings.sync();
}

bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-nostdin"), QStringLiteral("-y")}
                     + arguments);
    // A missing ffmpeg, a run over 60 seconds, a crash and a non-zero exit code all count as
    // failure. On a timeout the QProcess destructor kills the process.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ffmpeg %1 failed: %2 %3")
                         .arg(arguments.join(QLatin1Char(' ')), ffmpeg.errorString(),
                              QString::fromLocal8Bit(ffmpeg.readAll()));
        return false;
    }
    return true;
}

bool makeClip(const QString &path, int seconds, QString *error)
{
    // Both inputs come before the codec options, because ffmpeg applies options to the next file
    // named; here that is the output.
    return runFfmpeg(sourceArguments(seconds) + audioArguments(seconds) + videoCodecArguments()
                         + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path},
                     error);
}

bool makeStillClip(const QString &path, int seconds, QString *error)
{
    const int framesPerSecond = 5;
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=gray:size=64x48:rate=%1:duration=%2").arg(framesPerSecond).arg(seconds),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-bf"), QStringLiteral("0"), QStringLiteral("-g"),
                      QString::number(framesPerSecond), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path},
                     error);
}

QByteArray escape(const QByteArray &rbsp)
{
    QByteArray out;
    int zeros = 0;
    for (char c : rbsp) {
        const auto byte = static_cast<uint8_t>(c);
        // After two zeros a byte of 0 to 3 could pass for a start code or an escape, so 03 goes in
        // between: 00 00 01 becomes 00 00 03 01. The count restarts, so 00 00 00 00 becomes 00 00
        // 03 00 00.
        if (zeros >= 2 && byte <= 3) {
            out.append('\x03');
            zeros = 0;
        }
        out.append(c);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

QByteArray messageUnit(const QByteArray &payload)
{
    QByteArray unit("\x00\x00\x00\x01\x06\xF3", 6);
    // SEI sizes are coded as one FF per full 255 plus a last byte below 255: 300 gives FF 2D, and
    // 510 gives FF FF 00.
    unit.append(QByteArray(payload.size() / 255, '\xFF'));
    unit.append(static_cast<char>(payload.size() % 255));
    unit.append(payload);
    unit.append('\x80');
    return unit;
}

QByteArray userDataUnit(const QByteArray &text)
{
    // The UUID counts towards the size: 250 bytes of text make 266, coded FF 0B. The size is that
    // of the unescaped payload, so escape() runs after it is written, and it leaves out the start
    // code and unit header, which must stay as they are.
    const QByteArray payload = QByteArray(kUserDataUuid, 16) + text;
    QByteArray rbsp;
    rbsp.append('\x05');
    rbsp.append(QByteArray(payload.size() / 255, '\xFF'));
    rbsp.append(static_cast<char>(payload.size() % 255));
    rbsp.append(payload);
    rbsp.append('\x80');
    return QByteArray("\x00\x00\x00\x01\x06", 5) + escape(rbsp);
}

bool makeSeiClip(const QString &path, int seconds, const QList<SeiMark> &marks, QString *error)
{
    const QString work = QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).completeBaseName();
    const QString plainVideo = work + QStringLiteral(".plain.h264");
    const QString markedVideo = work + QStringLiteral(".sei.h264");
    const QString audio = work + QStringLiteral(".m4a");
    // x264's own SEI is dropped so the clip carries only the marks.
    if (!runFfmpeg(sourceArguments(seconds) + videoCodecArguments()
                       + QStringList{QStringLiteral("-bsf:v"), QStringLiteral("filter_units=remove_types=6"),
                                     QStringLiteral("-f"), QStringLiteral("h264"), plainVideo},
                   error))
        return false;
    if (!runFfmpeg(audioArguments(seconds) + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), audio}, error))
        return false;

    QFile in(plainVideo);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(plainVideo);
        return false;
    }
    const QByteArray stream = in.readAll();
    in.close();

    // Several marks on one frame are joined in the order of the list.
    QMap<int, QByteArray> unitsByFrame;
    for (const SeiMark &mark : marks)
        unitsByFrame[mark.frame] += mark.kind == SeiKind::Message ? messageUnit(mark.text) : userDataUnit(mark.text);

    QByteArray out;
    int frame = -1;
    int copied = 0;
    for (const NalSpan &unit : nalUnits(stream)) {
        if (unit.payload + 1 >= stream.size())
            continue;
        const int type = stream[unit.payload] & 0x1F;
        // The low five bits are the unit type (0x65 gives 5, a keyframe slice; 1 is another
        // slice). A slice starting at macroblock 0 has the top bit of its next byte set, so a
        // frame cut into several slices is counted once.
        const bool firstSliceOfFrame = (type == 1 || type == 5) && (stream[unit.payload + 1] & 0x80);
        if (!firstSliceOfFrame)
            continue;
        ++frame;
        if (!unitsByFrame.contains(frame))
            continue;
        // Copies up to the slice's start code and puts the marks right before it, after any
        // parameter sets of the frame. Marks for frames the stream does not reach are never
        // inserted.
        out.append(stream.mid(copied, unit.begin - copied));
        out.append(unitsByFrame.value(frame));
        copied = unit.begin;
    }
    out.append(stream.mid(copied));

    QFile marked(markedVideo);
    if (!marked.open(QIODevice::WriteOnly) || marked.write(out) != out.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(markedVideo);
        return false;
    }
    marked.close();

    // A raw stream has no timestamps, so the frame rate is given and they are generated. Copying
    // the streams keeps the planted units, which a new encode would not preserve as they are.
    const bool muxed = runFfmpeg({QStringLiteral("-fflags"), QStringLiteral("+genpts"), QStringLiteral("-framerate"),
                                  QString::number(FramesPerSecond), QStringLiteral("-i"), markedVideo,
                                  QStringLiteral("-i"), audio, QStringLiteral("-map"), QStringLiteral("0:v"),
                                  QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-c"),
                                  QStringLiteral("copy"), path},
                                 error);
    QFile::remove(plainVideo);
    QFile::remove(markedVideo);
    QFile::remove(audio);
    return muxed;
}

} // namespace TestMedia
