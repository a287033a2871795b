#pragma once

#include "components_export.h"

#include <QObject>

class QPushButton;
class QWidget;

// The classroom control lock. While it is on, window commands (minimise,
// close, full screen) are refused: callers ask canBeOperated first.
class COMPONENTS_EXPORT SafetyLock : public QObject
{
    Q_OBJECT
public:
    SafetyLock(QWidget *window, QObject *parent = nullptr);
    ~SafetyLock() override;

    QPushButton *getBtn() const { return m_button; }
    // Shows the lock's current state again on its button.
    void testSafetyLock();

    // False while the lock is on. showTip asks for the refusal to be shown
    // to the user.
    static bool canBeOperated(bool showTip = true);
    static bool isLocked();
    static void setLocked(bool locked);
    // How many times a window command was refused since the start.
    static int refusedCount();

private:
    QPushButton *m_button = nullptr;
};
