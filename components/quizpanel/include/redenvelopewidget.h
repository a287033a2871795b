#pragma once

#include "quizpanel_export.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace Ui {
class RedEnvelopeWidget;
}

// The red envelope the teacher hands out: a darkened screen with the
// envelope, an optional caption written on it and an "open" button below.
// Pressing the open button forgets the envelope in the interaction state,
// announces the draw, posts it and closes; left alone, the widget closes when
// its countdown has run out (N seconds close after N + 1 ticks). Hidden, both
// its timers stop; shown again, both start from the beginning. It reads the
// application properties "redEnvelopeId", "liveRoomId", "answerScene" and
// "redEnvelopeUrl" at the press.
class QUIZPANEL_EXPORT RedEnvelopeWidget : public QWidget
{
    Q_OBJECT
    // Where a press opens the envelope (empty until first painted).
    Q_PROPERTY(QRect openButtonRect READ openButtonRect)
public:
    explicit RedEnvelopeWidget(QWidget *parent = nullptr, int seconds = 10, QString text = QString());
    ~RedEnvelopeWidget() override;

    // The animation timer; showing starts it, hiding stops it.
    void start();
    void stop();
    // Sets the seconds left and the caption and shows the widget. A hidden
    // widget starts its countdown again from the constructor's seconds.
    void showRedPaceket(int seconds, const QString &text);
    QRect openButtonRect() const { return m_openButtonRect; }

public slots:
    void OnClockTimeOut();

signals:
    void separateRedEnvelopeFinish(QString redEnvelopeId);

protected:
    // The caption written on the envelope.
    const QString &caption() const { return m_caption; }

    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void advanceAnimation();
    void draw();

    Ui::RedEnvelopeWidget *ui;
    QPixmap m_envelopeImage;
    QPixmap m_openButtonImage;
    int m_tickCount = 0;
    int m_pulseStep = 0;
    double m_tiltAngle = 0;
    double m_scale = 1.0;
    int m_seconds = 10;
    int m_remainingSeconds = 10;
    QTimer m_countdownTimer;
    QString m_caption;
    QRect m_openButtonRect;
};
