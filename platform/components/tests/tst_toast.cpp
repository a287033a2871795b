/*
 * Shows short messages over a window, or on their own without one, and follows them until they
 * have faded and gone. showToast() returns nothing, so the tests find the label by its object
 * name: among the parent's children or, with no parent, among the top-level windows. Display and
 * fade times are static, and init() makes them short for each test and cleanup() sets them back.
 * The label deletes itself, so a QPointer holds it wherever its end is awaited.
 */
#include "toast.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Looks at direct children only, so a toast shown without a parent is not found here.
QList<QLabel *> toastsOf(QWidget *parent)
{
    QList<QLabel *> found;
    for (QLabel *label : parent->findChildren<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly))
        found << label;
    return found;
}
} // namespace

class TestToast : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Long enough for the checks right after showToast(), short enough that the fade and the
        // end come well within the waiting time of QTRY_VERIFY.
        Toast::setDisplayMs(200);
        Toast::setFadeMs(150);
    }
    void cleanup()
    {
        Toast::setDisplayMs(0);
        Toast::setFadeMs(0);
    }

    void showsItsTextOverTheParentThenFadesAndGoes()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // The spy has to be in place before the call, as the signal is already counted right after
        // it.
        QSignalSpy shown(Toast::notifier(), &Toast::toastShown);

        Toast::showToast(20, QStringLiteral("请升级至最新版本体验"), &window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toInt(), 20);
        QCOMPARE(shown.first().at(1).toString(), QStringLiteral("请升级至最新版本体验"));

        const QList<QLabel *> toasts = toastsOf(&window);
        QCOMPARE(toasts.size(), 1);
        QPointer<QLabel> toast = toasts.first();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->text(), QStringLiteral("请升级至最新版本体验"));
        QVERIFY(window.rect().contains(toast->geometry()));
        // Centres are whole pixels, so rounding may put the two one pixel apart.
        QVERIFY(qAbs(toast->geometry().center().x() - window.rect().center().x()) <= 1);
        // The toast lies over controls of the window, and clicks have to pass through to them.
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));

        // It fades before it goes.
        QTRY_VERIFY(toast && qobject_cast<QGraphicsOpacityEffect *>(toast->graphicsEffect()));
        // The toast may be deleted between two looks at it, so a null pointer counts as passed
        // here instead of being followed.
        QTRY_VERIFY(!toast || static_cast<QGraphicsOpacityEffect *>(toast->graphicsEffect())->opacity() < 1.0);
        QTRY_VERIFY(toast.isNull());
    }

    void bottomKindSitsNearTheBottom()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Toast::showToast(Toast::kBottomKind, QStringLiteral("发送太频繁"), &window);
        // value(0) gives null for an empty list, so a missing toast fails the check below, where
        // first() would not be allowed.
        QLabel *toast = toastsOf(&window).value(0);
        QVERIFY(toast);
        QVERIFY(toast->geometry().top() > window.height() / 2);
        QVERIFY(toast->geometry().bottom() < window.height());
    }

    void aNewToastReplacesTheOneShowing()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Longer than QTRY_VERIFY waits by default, so the first toast can only go in time because
        // the second replaces it.
        Toast::setDisplayMs(10000);
        Toast::showToast(20, QStringLiteral("一"), &window);
        QPointer<QLabel> first = toastsOf(&window).value(0);
        Toast::showToast(20, QStringLiteral("二"), &window);
        QTRY_VERIFY(first.isNull());
        const QList<QLabel *> toasts = toastsOf(&window);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first()->text(), QStringLiteral("二"));
    }

    void withoutParentItIsAWindowOfItsOwn()
    {
        Toast::showToast(20, QStringLiteral("手慢了，红包已经抢完了"), nullptr);
        QPointer<QLabel> toast;
        // Toasts without a parent are windows, which findChildren() on another widget can't reach.
        // Hidden ones are passed over.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("toast") && widget->isVisible())
                toast = qobject_cast<QLabel *>(widget);
        }
        QVERIFY(toast);
        QCOMPARE(toast->text(), QStringLiteral("手慢了，红包已经抢完了"));
        // A window of its own fades by its window opacity, where a child fades through a graphics
        // effect.
        QTRY_VERIFY(!toast || toast->windowOpacity() < 1.0);
        QTRY_VERIFY(toast.isNull());
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
