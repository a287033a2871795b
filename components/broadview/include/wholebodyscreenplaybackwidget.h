#pragma once

#include "broadview_export.h"

#include <QWidget>

// The whole-body playback window: a seam that takes the facade's calls and
// the engine's ticks; it shows itself once its video has a length.
class BROADVIEW_EXPORT WholeBodyScreenPlaybackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackWidget(QWidget *parent = nullptr);
    ~WholeBodyScreenPlaybackWidget() override;

    void setMarked(bool marked) { m_marked = marked; }
    bool marked() const { return m_marked; }
    void setPlaybackMarked(bool marked) { m_marked = marked; }
    void setLessonName(const QString &lessonName) { m_lessonName = lessonName; }
    QString lessonName() const { return m_lessonName; }
    // Made ready for a lesson; the window shows once the video has a length.
    void showWholeBodyScreenPlaybackWidget() { m_lengthKnown = false; }
    // The area the video is drawn into.
    QWidget *getCameraWidget() { return this; }
    void hideWidgets() {}
    // A screenshot's mark (a marked playback only); the seam has no slider.
    void addMark(const QString &text, int x, int markType, const QString &note);

    // After the main window's state changed: the title bar, the toolbar and
    // the video layout, when there is one, are marked as mapped so they take
    // input again, and the window repaints.
    void setEventMap();

    // The last length, time and position the engine reported.
    qint64 totalTime() const { return m_totalTime; }
    qint64 currentTime() const { return m_currentTime; }
    float position() const { return m_position; }

public slots:
    // The video has a length: the loading dialog goes and the window shows.
    // No length before the first one: the video cannot play.
    void onLoadingVideoFinish(qint64 total);
    void onCurrentTime(qint64 currentTime);
    void onPositionChanged(float position);

signals:
    void sigEventMapped();

private:
    bool m_marked = false;
    bool m_lengthKnown = false;
    QString m_lessonName;
    qint64 m_totalTime = 0;
    qint64 m_currentTime = 0;
    float m_position = 0.0f;
};
