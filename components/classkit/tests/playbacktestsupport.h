#pragma once

// What the recorded-lesson tests share: a host that records what a playback
// window asks of it (as the facade would do it), a lesson video inside the
// download folder the play check admits, and a headless player.

#include "playbackhost.h"
#include "playbackvideo.h"
#include "playbackwindowcore.h"
#include "testmedia.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Every call as "name" or "name arguments", in order.
class RecordingPlaybackHost : public PlaybackHost
{
public:
    void hideProgressDlg() override { record(QStringLiteral("hideProgressDlg")); }
    void showMainWidget() override { record(QStringLiteral("showMainWidget")); }
    void hidePlaybackWindow(QWidget *window) override
    {
        record(QStringLiteral("hidePlaybackWindow"));
        if (onHide)
            onHide(window);
    }
    void videoCannotPlay(QWidget *) override { record(QStringLiteral("videoCannotPlay")); }
    void takeScreenShot(int playerType, QWidget *) override
    {
        record(QStringLiteral("takeScreenShot %1").arg(playerType));
    }
    void beginReport(StudyType studyType) override
    {
        reporting = true;
        record(QStringLiteral("beginReport %1").arg(int(studyType)));
    }
    void endPlaybackProgress() override
    {
        reporting = false;
        record(QStringLiteral("endPlaybackProgress"));
    }
    void endPlaybackProgressAt(quint64 endMs) override
    {
        reporting = false;
        // Whether the player still knew its time when the range closed.
        VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
        playerOpenAtEnd = player && player->IsOpen();
        record(QStringLiteral("endPlaybackProgressAt %1").arg(endMs));
    }
    quint64 getLastDuration() const override { return lastDuration; }
    void setLastDuration(quint64 startMs) override
    {
        lastDuration = startMs;
        record(QStringLiteral("setLastDuration %1").arg(startMs));
    }
    void appendSection(quint64 startMs, quint64 endMs) override
    {
        lastDuration = endMs;
        record(QStringLiteral("appendSection %1 %2").arg(startMs).arg(endMs));
    }
    qint64 lessonId() const override { return lesson; }
    qint64 resumePositionMs() const override { return resumeMs; }
    int rightAnswerCoins(const QDialog *) const override { return coins; }

    QStringList callsNamed(const QString &name) const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (call == name || call.startsWith(name + QLatin1Char(' ')))
                found << call;
        }
        return found;
    }
    int count(const QString &name) const { return callsNamed(name).size(); }

    void record(const QString &call) { calls << call; }

    QStringList calls;
    quint64 lastDuration = 0;
    qint64 lesson = 0;
    qint64 resumeMs = 0;
    int coins = 0;
    bool reporting = false;
    bool playerOpenAtEnd = false;
    // What the facade's hide road does with the window.
    std::function<void(QWidget *)> onHide;
};

namespace PlaybackTest {

// A lesson clip of that length with its SEI marks, in the "视频" folder of a
// download folder the user setting names (so the play check admits it).
inline QString makeLesson(const QString &downloads, int seconds, QString *error,
                          const QList<TestMedia::SeiMark> &marks = {})
{
    QDir().mkpath(downloads + QStringLiteral("/视频"));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), downloads);
    const QString path = downloads + QStringLiteral("/视频/lesson-%1s.mp4").arg(seconds);
    const bool made = marks.isEmpty() ? TestMedia::makeClip(path, seconds, error)
                                      : TestMedia::makeSeiClip(path, seconds, marks, error);
    return made ? path : QString();
}

// Opens the clip into the window's video area, the engine's lengths going to
// the window as the facade's relay hands them on; the first length, or 0.
inline qint64 openInto(PlaybackWindowCore *window, const QString &clip, int timeoutMs = 15000)
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    QSignalSpy durations(engine, &VideoEngineManager::duration);
    QObject::connect(engine, &VideoEngineManager::duration, window, &PlaybackWindowCore::onLoadingVideoFinish,
                     Qt::UniqueConnection);
    if (!PlaybackVideo::open(clip, window->videoArea()))
        return 0;
    if (durations.isEmpty() && !durations.wait(timeoutMs))
        return 0;
    return durations.first().first().toLongLong();
}

} // namespace PlaybackTest
