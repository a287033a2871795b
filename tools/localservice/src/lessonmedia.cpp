/*
 * Builds the recorded lesson clip with ffmpeg, or takes over one already in the data folder.
 * prepare() decides which: a clip with a matching stamp is published at once, otherwise a worker
 * thread runs make(). make() renders video and audio separately, splices the event messages into
 * the raw H.264 stream through withSeiMessages(), and muxes both into one MP4. Either path ends in
 * finish(), which stores the outcome under m_mutex and wakes the threads blocked in
 * waitUntilReady().
 */
#include "lessonmedia.h"

#include "localservicelogging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace localservice {

namespace {

// Below 255, so seiUnit() can write the type as a single byte; a larger type would need 0xFF
// extension bytes in front.
constexpr int kSeiMessagePayloadType = 243;
// The H.264 NAL unit type, as found in the low five bits of the byte after a start code.
constexpr int kAccessUnitDelimiter = 9;
// Bumped when the clip's content changes, so cached clips are made again.
const char kClipStamp[] = "lesson-clip 1";

// Blocks the calling thread for up to two minutes. The caller's arguments follow the common ones,
// and -y lets ffmpeg overwrite files left by an earlier run.
bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-nostdin"),
                                                       QStringLiteral("-y")}
                                               + arguments);
    // waitForFinished() is false both when ffmpeg cannot be started and when it times out; in the
    // second case the QProcess destructor kills it on return. Merged channels put ffmpeg's own
    // messages into the error text.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: %1 %2").arg(ffmpeg.errorString(), QString::fromLocal8Bit(ffmpeg.readAll()));
        return false;
    }
    return true;
}

QByteArray seiUnit(const QByteArray &text)
{
    // Text carries no zero byte, so no emulation-prevention byte is ever needed.
    QByteArray unit("\x00\x00\x00\x01\x06", 5);
    unit.append(char(kSeiMessagePayloadType));
    // The size is a run of 0xFF bytes, each worth 255, then a last byte below 255: 300 bytes of
    // text give one 0xFF and then 45, and exactly 255 give 0xFF and then 0.
    unit.append(QByteArray(text.size() / 255, '\xFF'));
    unit.append(char(text.size() % 255));
    unit.append(text);
    // The stop bit and its zero padding, which close the unit's payload.
    unit.append('\x80');
    return unit;
}

// Offsets where NAL units begin (after their start code) and where their start code begins.
QList<QPair<int, int>> nalUnits(const QByteArray &stream)
{
    QList<QPair<int, int>> units;
    const char *data = stream.constData();
    for (int i = 0; i + 2 < stream.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            // A start code has three or four bytes. For 00 00 00 01 at offset 10 the match is at
            // 11, so the pair is {10, 14}; counting the extra zero as part of the code keeps an
            // insertion from splitting it.
            const int codeStart = (i > 0 && data[i - 1] == 0) ? i - 1 : i;
            units.append({codeStart, i + 3});
            i += 2;
        }
    }
    return units;
}

QString jsonText(const char *type, const char *data)
{
    // data goes in unquoted, so it must be valid JSON itself. The two-argument arg() fills both
    // places in one pass, so a percent sign in data is not taken for a placeholder.
    return QStringLiteral("{\"type\":\"%1\",\"data\":%2}").arg(QLatin1String(type), QString::fromUtf8(data));
}

} // namespace

// Seconds must stay below kClipSeconds: make() turns them into frame numbers, and
// withSeiMessages() silently drops a text whose frame is not in the stream.
QList<LessonMedia::SeiEvent> LessonMedia::events()
{
    return {
        {2, jsonText("PROBLEM_START", R"({"problemType":"0","problemId":"replay-1","options":["A","B","C","D"],"correct":["B"]})")},
        {8, jsonText("PROBLEM_END", "{}")},
        {10, jsonText("START_SEND_COIN", R"({"id":"replay-envelope-1"})")},
        {13, jsonText("END_SEND_COIN", "{}")},
        {15, jsonText("START_TEST_PAPER", R"({"testId":"replay-test-1","title":"课堂小测"})")},
        {18, jsonText("END_TEST_PAPER", "{}")},
    };
}

// Waits for a running make(), since the worker uses this object and destroying a joinable
// std::thread ends the program.
LessonMedia::~LessonMedia()
{
    if (m_worker.joinable())
        m_worker.join();
}

QByteArray LessonMedia::withSeiMessages(const QByteArray &stream, const QList<QPair<int, QByteArray>> &frameTexts)
{
    // Texts for the same frame are joined in the order given, each as a unit of its own.
    QMap<int, QByteArray> unitsByFrame;
    for (const auto &entry : frameTexts)
        unitsByFrame[entry.first] += seiUnit(entry.second);
    const QList<QPair<int, int>> units = nalUnits(stream);
    QByteArray out;
    int copied = 0;
    int frame = -1;
    for (int n = 0; n < units.size(); ++n) {
        // Only delimiters advance the frame count, so the first one is frame 0 and a stream
        // without delimiters comes back unchanged.
        if ((stream.at(units.at(n).second) & 0x1F) != kAccessUnitDelimiter)
            continue;
        ++frame;
        if (!unitsByFrame.contains(frame))
            continue;
        // Right after the delimiter, before the frame's other units.
        const int insertAt = n + 1 < units.size() ? units.at(n + 1).first : stream.size();
        out.append(stream.mid(copied, insertAt - copied));
        out.append(unitsByFrame.value(frame));
        // copied marks how much of the input is already in out, so each later piece starts where
        // the last insertion was made and the tail is added after the loop.
        copied = insertAt;
    }
    out.append(stream.mid(copied));
    return out;
}

// Call it once, before other threads use the object: m_clipFile is set without the lock, and
// assigning m_worker over a running thread would end the program.
void LessonMedia::prepare(const QString &dataDir)
{
    m_clipFile = dataDir + QLatin1Char('/') + QLatin1String(kClipPath);
    QFile stamp(m_clipFile + QStringLiteral(".stamp"));
    if (QFileInfo::exists(m_clipFile) && stamp.open(QIODevice::ReadOnly) && stamp.readAll() == kClipStamp) {
        finish(true, QString());
        return;
    }
    m_worker = std::thread([this] {
        QString error;
        QElapsedTimer timer;
        timer.start();
        const bool made = make(&error);
        if (made)
            qCInfo(lcLocalservice, "localservice: recorded lesson made in %lld ms", timer.elapsed());
        else
            qCWarning(lcLocalservice, "localservice: the recorded lesson could not be made: %s", qPrintable(error));
        finish(made, error);
    });
}

// m_finished is set on failure too, so waiters return at once with false instead of sitting out
// their timeout.
void LessonMedia::finish(bool ready, const QString &error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready = ready;
        m_finished = true;
        m_error = error;
    }
    m_done.notify_all();
}

bool LessonMedia::isReady() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ready;
}

bool LessonMedia::waitUntilReady(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
    return m_ready;
}

QString LessonMedia::clipFile() const
{
    return m_clipFile;
}

QString LessonMedia::error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

bool LessonMedia::make(QString *error)
{
    const QString folder = QFileInfo(m_clipFile).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QString work = folder + QStringLiteral("/work-");
    const QString plain = work + QStringLiteral("plain.h264");
    const QString marked = work + QStringLiteral("marked.h264");
    const QString audio = work + QStringLiteral("audio.m4a");
    const QString seconds = QString::number(kClipSeconds);
    const QString fps = QString::number(kFramesPerSecond);

    // Delimiters mark each frame; the encoder's own SEI banner is left out.
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=640x360:rate=%1:duration=%2").arg(fps, seconds),
                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                    QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("-g"), fps, QStringLiteral("-bf"), QStringLiteral("0"),
                    QStringLiteral("-x264-params"), QStringLiteral("aud=1"), QStringLiteral("-bsf:v"),
                    QStringLiteral("filter_units=remove_types=6"), QStringLiteral("-f"), QStringLiteral("h264"), plain},
                   error))
        return false;
    if (!runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:a"),
                    QStringLiteral("aac"), audio},
                   error))
        return false;

    QFile in(plain);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(plain);
        return false;
    }
    QList<QPair<int, QByteArray>> frameTexts;
    // An event at second 2 lands on frame 2 * 15 = 30.
    for (const SeiEvent &event : events())
        frameTexts.append({event.second * kFramesPerSecond, event.text.toUtf8()});
    const QByteArray stream = withSeiMessages(in.readAll(), frameTexts);
    in.close();
    QFile out(marked);
    if (!out.open(QIODevice::WriteOnly) || out.write(stream) != stream.size()) {
        *error = QStringLiteral("cannot write %1").arg(marked);
        return false;
    }
    // Closed before muxing, so that buffered bytes are on disk when ffmpeg opens the file.
    out.close();

    // Muxed under another name in the same folder, so a half-written file never has the clip's
    // name; the .mp4 ending lets ffmpeg choose the container.
    const QString partial = m_clipFile + QStringLiteral(".part.mp4");
    // A raw H.264 stream has no timestamps, so the frame rate is given again for the input.
    // Copying the streams keeps the inserted SEI units, which encoding again could lose.
    const bool muxed = runFfmpeg({QStringLiteral("-fflags"), QStringLiteral("+genpts"), QStringLiteral("-r"), fps,
                                  QStringLiteral("-i"), marked, QStringLiteral("-i"), audio, QStringLiteral("-map"),
                                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                                  QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
                                  QStringLiteral("+faststart"), partial},
                                 error);
    QFile::remove(plain);
    QFile::remove(marked);
    QFile::remove(audio);
    if (!muxed)
        return false;
    // QFile::rename() does not replace an existing file, so an outdated clip has to go first.
    QFile::remove(m_clipFile);
    if (!QFile::rename(partial, m_clipFile)) {
        *error = QStringLiteral("cannot move the clip into place");
        return false;
    }
    // Written last, so a run cut short before this point is made again by the next prepare(). A
    // stamp that cannot be written does not fail this run.
    QFile stamp(m_clipFile + QStringLiteral(".stamp"));
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write(kClipStamp);
    return true;
}

} // namespace localservice
