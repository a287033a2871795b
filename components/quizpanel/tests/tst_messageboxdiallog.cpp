/*
 * Checks the modal message box from construction to its answer: look, page choice, result codes,
 * closing by itself, widening for long text, stage colours and dragging. Because exec() blocks,
 * the tests that run the box modally first leave a handler with ModalBoxRecorder, which then
 * presses a button or waits while the box is open. The other tests show the box without blocking,
 * or send it hand-made mouse events. The auto-close interval is shared by all boxes, so it is put
 * back after every test.
 */
#include "messageboxdiallog.h"
#include "modalboxrecorder.h"

#include <QtTest>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace {

// Looks a button up by its object name in the form and returns null if there is none. Callers use
// the result directly, so the names in the tables must match the form exactly.
QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class TestMessageBoxDiallog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void builtAsTheClassroomBox();
    void answers_data();
    void answers();
    void closesItselfWhenLeftAlone();
    void showingAgainRestartsTheOneTimer();
    void longMessageWidensTheLabel();
    void stageLook_data();
    void stageLook();
    void dragStopsAtTheBottomEdge_data();
    void dragStopsAtTheBottomEdge();
};

void TestMessageBoxDiallog::cleanup()
{
    // The interval is static and would leak from the test that shortens it to 50 ms into the next
    // one. Zero brings back the default, which the timer test relies on when it looks for
    // kAutoCloseMs.
    MessageBoxDiallog::setAutoCloseIntervalMs(0);
}

void TestMessageBoxDiallog::builtAsTheClassroomBox()
{
    MessageBoxDiallog box(nullptr, QStringLiteral("网络异常"));
    QCOMPARE(box.windowFlags(), Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint);
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(box.windowTitle(), QStringLiteral("MessageBox"));
    QCOMPARE(box.size(), QSize(767, 330));
    // The message is written into two labels at once, so switching the page later needs no new
    // text.
    QCOMPARE(box.findChild<QLabel *>("label_4")->text(), QStringLiteral("网络异常"));
    QCOMPARE(box.findChild<QLabel *>("label_8")->text(), QStringLiteral("网络异常"));

    auto *card = box.findChild<QStackedWidget *>("backgroundStackedWidget");
    QVERIFY(card);
    QCOMPARE(card->currentIndex(), 0);
    // The cast gives null for any other kind of effect, so the check below covers both a missing
    // and a wrong one.
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->color(), QColor(QStringLiteral("#ee000000")));
    QCOMPARE(shadow->blurRadius(), 10.0);
    QCOMPARE(shadow->offset(), QPointF(0, 0));

    box.setCurentIndex(1);
    QCOMPARE(card->currentIndex(), 1);
    box.setCurentIndex(5); // ignored by the stack
    QCOMPARE(card->currentIndex(), 1);
    // In milliseconds: a box nobody answers stays for 100 seconds.
    QCOMPARE(MessageBoxDiallog::autoCloseIntervalMs(), 100000);
}

void TestMessageBoxDiallog::answers_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action"); // a button name, or "escape"
    // 1 is QDialog::Accepted and 0 is QDialog::Rejected. Only the confirming button of a page
    // yields 1; closing and Escape both count as a refusal.
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << 0 << "pushButtonOk" << 1;
    QTest::newRow("cancel") << 0 << "pushButtonCancle" << 0;
    QTest::newRow("close page 0") << 0 << "pushButtonClose" << 0;
    QTest::newRow("escape page 0") << 0 << "escape" << 0;
    QTest::newRow("know") << 1 << "pushButtonKnow" << 1;
    // The second page has a close button of its own, with a different object name.
    QTest::newRow("close page 1") << 1 << "pushButtonClose_4" << 0;
    QTest::newRow("escape page 1") << 1 << "escape" << 0;
}

void TestMessageBoxDiallog::answers()
{
    QFETCH(int, page);
    QFETCH(QString, action);
    QFETCH(int, result);

    ModalBoxRecorder recorder;
    // This must be set before exec(), which doesn't return until the box is closed.
    recorder.answerNext([action](QDialog *dialog) {
        if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            button(dialog, action.toLatin1().constData())->click();
        // A box that is still open after the press gives -1, a value that no row expects as its
        // result.
        return dialog->isVisible() ? -1 : dialog->result();
    });

    MessageBoxDiallog box(nullptr, QStringLiteral("确定要退出吗"));
    box.setCurentIndex(page);
    QCOMPARE(box.exec(), result);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().className, QStringLiteral("MessageBoxDiallog"));
    QVERIFY(recorder.last().text.contains(QStringLiteral("确定要退出吗")));
    QVERIFY(!box.isVisible());
}

void TestMessageBoxDiallog::closesItselfWhenLeftAlone()
{
    // Set before the box is shown, so that its timer starts with 50 ms and not with the default.
    MessageBoxDiallog::setAutoCloseIntervalMs(50);
    ModalBoxRecorder recorder;
    bool closedByItself = false;
    recorder.answerNext([&closedByItself](QDialog *dialog) {
        QSignalSpy finished(dialog, &QDialog::finished);
        // Runs a nested event loop until the box finishes, for at most 5 seconds. It returns false
        // on a timeout, so the flag tells a box that closed itself from one that was closed by the
        // handler's return.
        closedByItself = finished.wait(5000);
        return dialog->result();
    });

    MessageBoxDiallog box(nullptr, QStringLiteral("请求服务结果异常"));
    box.setCurentIndex(1);
    QCOMPARE(box.exec(), 0);
    QVERIFY(closedByItself);
}

void TestMessageBoxDiallog::showingAgainRestartsTheOneTimer()
{
    MessageBoxDiallog box(nullptr, QStringLiteral("x"));
    box.show();
    box.hide();
    box.show();
    int running = 0;
    for (QTimer *timer : box.findChildren<QTimer *>()) {
        // Other timers may live under the box, so only running ones with the auto-close interval
        // count. A second show that added a timer would give 2, and one that failed to restart it
        // would give 0.
        if (timer->isActive() && timer->interval() == MessageBoxDiallog::kAutoCloseMs)
            ++running;
    }
    QCOMPARE(running, 1);
    box.hide();
}

void TestMessageBoxDiallog::longMessageWidensTheLabel()
{
    // Seven characters repeated twelve times make 84, far more than the form's label is designed
    // for.
    const QString text = QString(QStringLiteral("很长的提示文字")).repeated(12);
    MessageBoxDiallog box(nullptr, text);
    box.show();
    auto *label = box.findChild<QLabel *>("label_4");
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(text);
    QCOMPARE(label->width(), textWidth);
    box.hide();

    MessageBoxDiallog shortBox(nullptr, QStringLiteral("好"));
    shortBox.show();
    // Short text must leave the designed size alone: the box grows for long messages but doesn't
    // shrink.
    QCOMPARE(shortBox.size(), QSize(767, 330));
    shortBox.hide();
}

void TestMessageBoxDiallog::stageLook_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("colour");
    QTest::newRow("junior") << "junior" << "#45b233";
    QTest::newRow("senior") << "senior" << "#0099FF";
    QTest::newRow("empty") << "" << "#0099FF";
    // The stage is compared case-sensitively, so "Junior" gets the same blue as an empty or
    // unknown stage.
    QTest::newRow("capitals") << "Junior" << "#0099FF";
}

void TestMessageBoxDiallog::stageLook()
{
    QFETCH(QString, stage);
    QFETCH(QString, colour);
    MessageBoxDiallog box;
    box.setStage(stage);
    for (const char *name : {"pushButtonOk", "pushButtonCancle", "pushButtonKnow"}) {
        const QString style = button(&box, name)->styleSheet();
        QVERIFY2(style.contains(colour), name);
    }
}

void TestMessageBoxDiallog::dragStopsAtTheBottomEdge_data()
{
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<bool>("belowBottom");
    QTest::newRow("inside") << QPoint(300, 200) << false;
    QTest::newRow("far left and up") << QPoint(-500, -300) << false;
    QTest::newRow("far right") << QPoint(5000, 200) << false;
    // Only the bottom edge limits a drag. The other rows go past the left, top and right of the
    // screen and are still followed exactly.
    QTest::newRow("far below") << QPoint(300, 100000) << true;
}

void TestMessageBoxDiallog::dragStopsAtTheBottomEdge()
{
    QFETCH(QPoint, moveTo);
    QFETCH(bool, belowBottom);

    MessageBoxDiallog box;
    box.move(100, 100);
    const QPoint pressAt = box.frameGeometry().topLeft() + QPoint(50, 20);
    // The grip inside the box, (50, 20), which must stay under the pointer. A move to (300, 200)
    // therefore puts the corner at (250, 180).
    const QPoint offset = pressAt - box.frameGeometry().topLeft();

    QMouseEvent press(QEvent::MouseButtonPress, box.mapFromGlobal(pressAt), pressAt, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    QVERIFY(box.property("isPressed").toBool());

    // As in a real drag, a move event names no button of its own but lists the left one as held.
    // The box needs the held button to follow.
    QMouseEvent move(QEvent::MouseMove, box.mapFromGlobal(moveTo), moveTo, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&box, &move);

    QPoint expected = moveTo - offset;
    // Below the screen the pointer's y is replaced by the available height before the grip is
    // taken off. With 1040 available pixels the box stops at y = 1020, so its top strip stays
    // reachable, while x is still followed.
    if (belowBottom)
        expected.setY(QGuiApplication::primaryScreen()->availableGeometry().height() - offset.y());
    QCOMPARE(box.pos(), expected);

    QMouseEvent release(QEvent::MouseButtonRelease, box.mapFromGlobal(moveTo), moveTo, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &release);
    QVERIFY(!box.property("isPressed").toBool());

    // Without the button held nothing moves.
    const QPoint before = box.pos();
    // If the drag were still active, this move would take the box to (650, 680).
    QMouseEvent hover(QEvent::MouseMove, QPoint(1, 1), QPoint(700, 700), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&box, &hover);
    QCOMPARE(box.pos(), before);
}

QTEST_MAIN(TestMessageBoxDiallog)
#include "tst_messageboxdiallog.moc"
