#include "playershortcutkey.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QWidget>

PlayerShortcutKey::PlayerShortcutKey(QWidget *window, QAbstractSlider *volumeSlider, StepCallback volumeStep)
    : QObject(window)
    , m_volumeSlider(volumeSlider)
    , m_volumeStep(std::move(volumeStep))
{
    // Key presses reach the window only when the focused control left them:
    // a text input keeps its arrows, the slider moves itself.
    if (window)
        window->installEventFilter(this);
}

PlayerShortcutKey::~PlayerShortcutKey() = default;

bool PlayerShortcutKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != parent())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    int step = 0;
    if (key->key() == Qt::Key_Up)
        step = kLouder;
    else if (key->key() == Qt::Key_Down)
        step = kSofter;
    if (step == 0 || !m_volumeStep)
        return false;
    m_volumeStep(step);
    return true;
}
