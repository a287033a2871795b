#pragma once
// The recorded lesson every recorded entry and course download serves: a short
// H.264/AAC clip whose video carries SEI messages of in-class events (a
// question, a red envelope, a classroom test), as a recorded live class does.
// Made with ffmpeg the first time a data folder is used and kept there; made on
// a worker thread, so the service answers at once (media requests wait for it).

#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace localservice {

class LessonMedia
{
public:
    static constexpr const char *kClipPath = "media/lesson-clip.mp4";
    static constexpr int kClipSeconds = 20;
    static constexpr int kFramesPerSecond = 15;

    struct SeiEvent {
        int second;
        QString text; // the JSON message carried in the stream
    };
    // The in-class events of the clip, in time order.
    static QList<SeiEvent> events();

    LessonMedia() = default;
    ~LessonMedia();
    LessonMedia(const LessonMedia &) = delete;
    LessonMedia &operator=(const LessonMedia &) = delete;

    // Uses the clip of dataDir when it is there, else starts making it.
    void prepare(const QString &dataDir);
    // Waits up to timeoutMs for the clip; true when it is ready. Without
    // prepare() it is never ready.
    bool waitUntilReady(int timeoutMs) const;
    bool isReady() const;
    QString clipFile() const;
    QString error() const;

    // An Annex B H.264 stream with access unit delimiters, with one SEI unit
    // (payload type 243, the text) after the delimiter of each frame named.
    static QByteArray withSeiMessages(const QByteArray &stream, const QList<QPair<int, QByteArray>> &frameTexts);

private:
    bool make(QString *error);
    void finish(bool ready, const QString &error);

    QString m_clipFile;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_ready = false;
    bool m_finished = false;
    QString m_error;
    std::thread m_worker;
};

} // namespace localservice
