// The title bar's window buttons and the control lock that guards them.

#include "frametitle.h"
#include "safetylock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The lock's state and its count of refusals are static, so they outlive the widgets of a test. A
// test has to leave the lock off for those after it.
class TestTitleBarLock : public QObject
{
    Q_OBJECT

private slots:
    void buttonsInOrder();
    void lockRefusesWhileOn();
    void dragMovesTheWindowUnlessSwitchedOff_data();
    void dragMovesTheWindowUnlessSwitchedOff();
};

void TestTitleBarLock::buttonsInOrder()
{
    FrameTitle title;
    // The order is part of what is promised: index 0 minimises and index 2 closes, as the clicks
    // below confirm through the signals.
    const QList<QPushButton *> buttons = title.windowButtons();
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.at(2), title.closeButton());
    QVERIFY(title.contentWidget()->findChild<QPushButton *>(QStringLiteral("btn_changeTheme")));

    QSignalSpy closed(&title, &FrameTitle::sigClose);
    QSignalSpy minimised(&title, &FrameTitle::sigMinimize);
    buttons.at(2)->click();
    buttons.at(0)->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(minimised.count(), 1);
}

void TestTitleBarLock::lockRefusesWhileOn()
{
    QWidget window;
    SafetyLock lock(&window);
    QVERIFY(SafetyLock::canBeOperated(true));

    // The count runs on for the whole process, so the test compares with its value from before the
    // refusal, not with 0.
    const int refused = SafetyLock::refusedCount();
    lock.getBtn()->click();
    QVERIFY(SafetyLock::isLocked());
    // This one refused call is what raises the count by 1.
    QVERIFY(!SafetyLock::canBeOperated(true));
    QCOMPARE(SafetyLock::refusedCount(), refused + 1);

    // Another window's lock shows the same state.
    QWidget other;
    // Made while the lock is already on, so its button has to take up the shared state when it is
    // built, not on a later click.
    SafetyLock otherLock(&other);
    QVERIFY(otherLock.getBtn()->isChecked());

    lock.getBtn()->click();
    QVERIFY(SafetyLock::canBeOperated(true));
    // The lock was released through the first button. After this call the second one has to show
    // that too.
    otherLock.testSafetyLock();
    QVERIFY(!otherLock.getBtn()->isChecked());
}

void TestTitleBarLock::dragMovesTheWindowUnlessSwitchedOff_data()
{
    QTest::addColumn<bool>("drag");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("dragging on") << true << QPoint(40, 25);
    QTest::newRow("switched off") << false << QPoint(0, 0);
}

void TestTitleBarLock::dragMovesTheWindowUnlessSwitchedOff()
{
    QFETCH(bool, drag);
    QFETCH(QPoint, moved);
    // Without a frame there is no title bar from the window manager, so the FrameTitle child is
    // the one that has to move the window.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    auto *title = new FrameTitle(&window);
    title->setGeometry(0, 0, 400, 34);
    window.setGeometry(100, 100, 400, 300);
    QVERIFY(title->dragEnabled());
    title->setDrag(drag);
    QCOMPARE(title->dragEnabled(), drag);
    // Measured as a difference, so it doesn't matter whether the window was really placed at 100,
    // 100.
    const QPoint before = window.frameGeometry().topLeft();

    // A press on the bar itself, away from its buttons, then a move.
    const QPoint at(300, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, title->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    const QPoint to = at + QPoint(40, 25);
    // For a move Qt gives NoButton as the button that changed and the left one among those held.
    // The global position is the press point plus 40, 25, worked out before the window moves.
    QMouseEvent move(QEvent::MouseMove, to, title->mapToGlobal(at) + QPoint(40, 25), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // With dragging on, the window has moved by now, so mapToGlobal() already includes that shift.
    // The release must not move it further.
    QMouseEvent release(QEvent::MouseButtonRelease, to, title->mapToGlobal(at) + QPoint(40, 25), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(title, &release);
    QCOMPARE(window.frameGeometry().topLeft() - before, moved);
}

QTEST_MAIN(TestTitleBarLock)
#include "tst_titlebarlock.moc"
