#pragma once

#include "classkit_export.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class RaindropLabel;

namespace Ui {
class RedEnvelopeRainWidget;
}

// The red-envelope rain over a classroom window: envelopes fall in waves of
// fifteen, one wave a second, while the label counts the seconds down; the
// overlay closes (and deletes itself with its envelopes) at the tick after
// the last second. A press anywhere posts the draw of the current batch once
// and closes it. Its reply reaches the driver through HttpUtil.
class CLASSKIT_EXPORT RedEnvelopeRainWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RedEnvelopeRainWidget(QWidget *parent = nullptr, int seconds = 10);
    ~RedEnvelopeRainWidget() override;

    // One wave now, then one at every tick of the wave timer.
    void start();
    // No new waves; the falling envelopes finish and the countdown goes on.
    void stop();

    // The pill-shaped countdown label and the dimmed background of the form.
    QLabel *countdownLabel() const;
    QWidget *background() const;

    // The seconds still to count down.
    int seconds() const { return m_seconds; }

    // The draw request's body: the batch, the room and the scene as a number.
    static QByteArray drawBody();

    static constexpr int kEnvelopesPerWave = 15;
    // The form's "#66000000" over the class.
    static constexpr QRgb kDimColour = 0x66000000;
    static constexpr int kEnvelopeSpacing = 400;

    // What a rain of another program does differently: the envelopes it lets
    // fall (made with the rain as parent) and the draw a press posts.
    struct Options
    {
        std::function<RaindropLabel *(QWidget *rain)> makeDrop;
        std::function<void()> draw;
    };

protected:
    RedEnvelopeRainWidget(QWidget *parent, int seconds, const Options &options);

    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void wave();
    void countdownTick();

    Options m_options;
    Ui::RedEnvelopeRainWidget *ui = nullptr;
    int m_seconds = 10;
    int m_waveTimerId = 0;
    QTimer *m_countdownTimer = nullptr;
    bool m_drawn = false;
};
