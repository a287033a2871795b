// The title bar's window buttons and the control lock that guards them.

#include "frametitle.h"
#include "safetylock.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestTitleBarLock : public QObject
{
    Q_OBJECT

private slots:
    void buttonsInOrder();
    void lockRefusesWhileOn();
};

void TestTitleBarLock::buttonsInOrder()
{
    FrameTitle title;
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

    const int refused = SafetyLock::refusedCount();
    lock.getBtn()->click();
    QVERIFY(SafetyLock::isLocked());
    QVERIFY(!SafetyLock::canBeOperated(true));
    QCOMPARE(SafetyLock::refusedCount(), refused + 1);

    // Another window's lock shows the same state.
    QWidget other;
    SafetyLock otherLock(&other);
    QVERIFY(otherLock.getBtn()->isChecked());

    lock.getBtn()->click();
    QVERIFY(SafetyLock::canBeOperated(true));
    otherLock.testSafetyLock();
    QVERIFY(!otherLock.getBtn()->isChecked());
}

QTEST_MAIN(TestTitleBarLock)
#include "tst_titlebarlock.moc"
