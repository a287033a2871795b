#pragma once

#include <QFrame>

class QSlider;

// The barrage's settings: how opaque the messages are and how fast they fly.
class DanmuSettingsPanel : public QFrame
{
    Q_OBJECT
public:
    DanmuSettingsPanel(int opacityPercent, int speed, int minSpeed, int maxSpeed, QWidget *owner);

    // Right above the anchor (global coordinates), centred on it.
    void showAbove(const QRect &anchor);

    QSlider *opacitySlider() const { return m_opacity; }
    QSlider *speedSlider() const { return m_speed; }

signals:
    void opacityChanged(int percent);
    void speedChanged(int pixelsPerSecond);

private:
    QSlider *m_opacity = nullptr;
    QSlider *m_speed = nullptr;
};
