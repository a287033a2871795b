#pragma once

#include <QTimer>
#include <QWidget>

// A small spinner over a widget. It covers the widget, follows its size and
// lets the mouse through, so a load that never reports its end cannot lock
// the page.
class LoadingOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 40;
    static constexpr int kStepDegrees = 30;
    static constexpr int kSpinnerSize = 40;

    explicit LoadingOverlay(QWidget *target);

    int angle() const { return m_angle; }
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
