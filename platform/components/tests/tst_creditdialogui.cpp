/*
 * Checks that the credit dialog opens over its parent without being modal, shows its title and day
 * count, and goes away after its display time or on a click. Both tests hold it in a QPointer,
 * which turns null when the dialog deletes itself.
 */
#include "creditdialogui.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

class TestCreditDialogUi : public QObject
{
    Q_OBJECT

private slots:
    // The display time belongs to the class, not to one dialog, so a test's 200 ms would otherwise
    // carry over into the next.
    void cleanup() { CreditDialogUi::setDisplayMs(0); }

    void showsTitleAndCountOverItsParentAndClosesItself()
    {
        QWidget window;
        window.resize(1000, 640);
        window.show();
        CreditDialogUi::setDisplayMs(200);
        QPointer<CreditDialogUi> dialog = CreditDialogUi::showCredit(&window, QStringLiteral("连续登录奖励"), 3);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->titleText(), QStringLiteral("连续登录奖励"));
        QCOMPARE(dialog->countText(), QStringLiteral("已连续登录3天"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000); // closed and deleted
    }

    void clickCloses()
    {
        QPointer<CreditDialogUi> dialog = CreditDialogUi::showCredit(nullptr, QStringLiteral("t"), 1);
        QTest::mouseClick(dialog.data(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestCreditDialogUi)
#include "tst_creditdialogui.moc"
