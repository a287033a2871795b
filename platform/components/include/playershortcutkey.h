#pragma once

#include "components_export.h"

#include <QAbstractSlider>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keyboard volume shortcuts over a window: Up raises the volume one step,
// Down lowers it, through the callback (1 louder, -1 softer), which moves the
// volume slider and the sound. Keys the focused control uses itself (a text
// input's cursor, the slider) stay with it. Lives as long as the window.
class COMPONENTS_EXPORT PlayerShortcutKey : public QObject
{
    Q_OBJECT
public:
    using StepCallback = std::function<void(int step)>;

    PlayerShortcutKey(QWidget *window, QAbstractSlider *volumeSlider, StepCallback volumeStep);
    ~PlayerShortcutKey() override;

    QAbstractSlider *volumeSlider() const { return m_volumeSlider; }

    static constexpr int kLouder = 1;
    static constexpr int kSofter = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractSlider> m_volumeSlider;
    StepCallback m_volumeStep;
};
