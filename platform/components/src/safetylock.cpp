/*
 * Keeps one lock state for the whole process and offers a checkable button to switch it. Callers
 * ask canBeOperated before an action, and each refusal is counted.
 */
#include "safetylock.h"

#include <QPushButton>
#include <QWidget>

namespace {
bool s_locked = false;
int s_refused = 0;
} // namespace

SafetyLock::SafetyLock(QWidget *window, QObject *parent)
    : QObject(parent), m_button(new QPushButton(window))
{
    m_button->setObjectName(QStringLiteral("btn_safetyLock"));
    m_button->setCheckable(true);
    connect(m_button, &QPushButton::toggled, this, [](bool on) { setLocked(on); });
    testSafetyLock();
}

SafetyLock::~SafetyLock() = default;

void SafetyLock::testSafetyLock()
{
    // Without the blocker, setChecked would emit toggled and write the state back through
    // setLocked while it is only being displayed.
    const QSignalBlocker blocker(m_button);
    m_button->setChecked(s_locked);
    m_button->setToolTip(s_locked ? QStringLiteral("已锁定") : QStringLiteral("未锁定"));
}

bool SafetyLock::canBeOperated(bool showTip)
{
    Q_UNUSED(showTip)
    if (!s_locked)
        return true;
    ++s_refused;
    return false;
}

bool SafetyLock::isLocked()
{
    return s_locked;
}

void SafetyLock::setLocked(bool locked)
{
    s_locked = locked;
}

int SafetyLock::refusedCount()
{
    return s_refused;
}
