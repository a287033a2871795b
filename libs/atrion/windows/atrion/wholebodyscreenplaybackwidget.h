#pragma once

#include "atrion_export.h"

#include "atrion/recordedcalls.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace atrion {

// The frame's whole-body playback window. This form records what it is asked,
// shows the native video area the player draws into and the relayed player's
// signals, and asks the program to close it with its close button.
// GUI thread only.
class ATRION_EXPORT WholeBodyScreenPlaybackWidget : public QWidget, public RecordedCalls
{
    Q_OBJECT
public:
    explicit WholeBodyScreenPlaybackWidget(QWidget *parent);
    ~WholeBodyScreenPlaybackWidget() override;

    // Shows the window (its barrage layer starts for the lesson).
    void showWholeBodyScreenPlaybackWidget();
    QWidget *getCameraWidget() const { return m_video; }
    void setLessonName(const QString &name);
    void setPlaybackMarked(bool marked);
    void hideWidgets();
    // A mark of that type at the position on the progress slider.
    void addMark(const QString &text, int position, int markType);
    // "text@position" of each mark added, in order.
    QStringList marks() const { return m_marks; }

    void onLoadingVideoFinish(qint64 lengthMs);
    void onCurrentTime(qint64 timeMs);
    void onPositionChanged(float position);
    void onVlcSeiData(const QString &text);

    bool playbackMarked() const { return m_marked; }
    qint64 lengthMs() const { return m_lengthMs; }
    qint64 timeMs() const { return m_timeMs; }
    float position() const { return m_position; }

signals:
    void videoLoaded();
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_video = nullptr;
    QPushButton *m_closeButton = nullptr;
    QStringList m_marks;
    bool m_marked = false;
    qint64 m_lengthMs = 0;
    qint64 m_timeMs = 0;
    float m_position = 0;
};

} // namespace atrion
