#pragma once

#include <QFrame>

class QCheckBox;
class QSlider;

// The barrage's settings: how opaque the messages are and how fast they fly.
class DanmuSettingsPanel : public QFrame
{
    Q_OBJECT
public:
    DanmuSettingsPanel(int opacityPercent, int speed, int minSpeed, int maxSpeed, QWidget *owner);

    // Right above the anchor (global coordinates), centred on it.
    void showAbove(const QRect &anchor);

    // A third row: only the teachers' messages fly (a recorded lesson's barrage).
    void addLectureOnlyChoice(bool lectureOnly);

    QSlider *opacitySlider() const { return m_opacity; }
    QSlider *speedSlider() const { return m_speed; }
    QCheckBox *lectureOnlyBox() const { return m_lectureOnly; }

signals:
    void opacityChanged(int percent);
    void speedChanged(int pixelsPerSecond);
    void lectureOnlyChanged(bool lectureOnly);

private:
    QSlider *m_opacity = nullptr;
    QSlider *m_speed = nullptr;
    QCheckBox *m_lectureOnly = nullptr;
};
