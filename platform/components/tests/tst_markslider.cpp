// The progress slider with marks: labels at their places, tips with a play
// button, a card's result, an envelope's removal, and the player's presses.
#include "customslider.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Looks the label up by object name, so these names must stay the same in the slider's tip. A null
// tip gives null.
QLabel *tipLabel(QWidget *tip, const char *name)
{
    return tip ? tip->findChild<QLabel *>(QLatin1String(name)) : nullptr;
}

// In global coordinates, as hideTipPlus() takes its point and as the tip's geometry is compared
// with it.
QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

// Each test builds its own slider, so no mark or tip carries over. Marks and tips are tried on
// MarkSlider, presses on CustomSlider, which takes marks too and reports through sigMousePressed
// and sigMouseReleased.
class TestMarkSlider : public QObject
{
    Q_OBJECT
private slots:
    void labelsSitAtTheirPlaces_data();
    void labelsSitAtTheirPlaces();
    void aMarkIsAddedOnce();
    void aPlusMarkWithTheSameIdIsReplaced();
    void cardStatus();
    void envelopeRemoval();
    void clearingRemovesEveryMark();

    void tipShowsTheMarkAndPlays();
    void tipOfAMarkWithoutTimeHasNoPlayButton();
    void tipClosesOnceThePointerIsOutside();
    void tipFollowsTheCardStatus();

    void pressReportsTheValueAtThePoint_data();
    void pressReportsTheValueAtThePoint();
    void dragAndRelease();
    void aPressOnAMarkMovesTheSlider();
    void otherButtonsDoNotSeek();
};

void TestMarkSlider::labelsSitAtTheirPlaces_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("left"); // the label's left edge: centred on x, kept inside
    QTest::addColumn<QString>("name");
    // Half the label's width is taken off x: 993 - 4 = 989. The wider card and envelope labels
    // take off 7, so 500 gives 493.
    QTest::newRow("teacher at 993") << int(MarkTeacher) << 993 << 989 << "teacherMark";
    QTest::newRow("student at 100") << int(MarkStudent) << 100 << 96 << "studentMark";
    QTest::newRow("card at 500") << int(MarkQuestionCard) << 500 << 493 << "questionCardMark";
    QTest::newRow("envelope at 960") << int(MarkRedEnvelope) << 960 << 953 << "redEnvelopeMark";
    QTest::newRow("at the start") << int(MarkTeacher) << 0 << 0 << "teacherMark";
    // Centred, the label would start at 1920 - 4 = 1916 and stick out. It is 8 px wide, so it
    // stops at 1920 - 8 = 1912.
    QTest::newRow("at the end") << int(MarkStudent) << 1920 << 1912 << "studentMark";
    QTest::newRow("beyond the end") << int(MarkStudent) << 5000 << 1912 << "studentMark";
    // Held at the left edge in the same way: -40 - 4 is below 0, so the label sits at 0.
    QTest::newRow("before the start") << int(MarkStudent) << -40 << 0 << "studentMark";
}

void TestMarkSlider::labelsSitAtTheirPlaces()
{
    QFETCH(int, type);
    QFETCH(int, x);
    QFETCH(int, left);
    QFETCH(QString, name);
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1920, 30);
    slider.show();
    // Relies on the enum's order: the card and envelope kinds come after the teacher and student
    // ones. Only the former carry a subtitle and an id and so go through addMarkPlus().
    QLabel *label = type >= MarkQuestionCard
        ? slider.addMarkPlus(QStringLiteral("答题卡1"), QStringLiteral("未作答"), x, MarkType(type), 1000, QStringLiteral("q"))
        : slider.addMark(QStringLiteral("01:02:05"), x, MarkType(type));
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &slider);
    QCOMPARE(label->objectName(), name);
    QCOMPARE(label->x(), left);
    QCOMPARE(label->y(), (30 - label->height()) / 2);
    QCOMPARE(slider.marks().size(), 1);
    // The mark keeps x as it was given, even 5000 or -40; only the label is held inside the
    // slider. That lets a later resize place it afresh from the true value.
    QCOMPARE(slider.marks().first().x, x);
    QCOMPARE(int(slider.marks().first().type), type);

    // A taller slider keeps the mark on its middle line and at its place.
    slider.resize(1920, 60);
    QCOMPARE(label->x(), left);
    QCOMPARE(label->y(), (60 - label->height()) / 2);
}

// A mark counts as the same when text, x and kind all agree; the label already there is then
// returned. Four calls thus leave three marks, as a change of kind or of x alone is enough for a
// new one.
void TestMarkSlider::aMarkIsAddedOnce()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    QLabel *first = slider.addMark(QStringLiteral("01:02:03"), 100, MarkStudent);
    QCOMPARE(slider.addMark(QStringLiteral("01:02:03"), 100, MarkStudent), first);
    QVERIFY(slider.addMark(QStringLiteral("01:02:03"), 100, MarkTeacher) != first);
    QVERIFY(slider.addMark(QStringLiteral("01:02:03"), 101, MarkStudent) != first);
    QCOMPARE(slider.marks().size(), 3);
}

// Marks added with an id are told apart by id and kind, not by text or place as in
// aMarkIsAddedOnce().
void TestMarkSlider::aPlusMarkWithTheSameIdIsReplaced()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    QLabel *card = slider.addMarkPlus("答题卡1", "未作答", 10, MarkQuestionCard, 2000, "q-1");
    // The label pointer stays the same while subtitle, x and time take the new values, so whoever
    // holds the label can go on using it.
    QCOMPARE(slider.addMarkPlus("答题卡1", "正确", 20, MarkQuestionCard, 3000, "q-1"), card);
    // Same id, other kind: a mark of its own. No id: never merged.
    QVERIFY(slider.addMarkPlus("红包1", "未领取", 20, MarkRedEnvelope, 3000, "q-1") != card);
    QLabel *noId = slider.addMarkPlus("答题卡2", "", 30, MarkQuestionCard, 4000, QString());
    QVERIFY(slider.addMarkPlus("答题卡2", "", 30, MarkQuestionCard, 4000, QString()) != noId);
    // Five calls, four marks: only the second one for q-1 was merged.
    QCOMPARE(slider.marks().size(), 4);
    // The replaced mark keeps its place in the list, so it is still the first.
    const MarkSlider::Mark replaced = slider.marks().first();
    QCOMPARE(replaced.subtitle, QStringLiteral("正确"));
    QCOMPARE(replaced.x, 20);
    QCOMPARE(replaced.timeMs, qint64(3000));
    // The label has moved with its mark, from around 10 to around 20.
    QCOMPARE(card->x(), 20 - card->width() / 2);
}

// The result goes to the card with that id. The envelope shares q-1 with the first card and must
// keep its own subtitle, and the unknown q-9 changes nothing.
void TestMarkSlider::cardStatus()
{
    MarkSlider slider(Qt::Horizontal);
    slider.addMarkPlus("答题卡1", "未作答", 10, MarkQuestionCard, 2000, "q-1");
    slider.addMarkPlus("答题卡2", "未作答", 20, MarkQuestionCard, 3000, "q-2");
    slider.addMarkPlus("红包1", "未领取", 30, MarkRedEnvelope, 4000, "q-1");
    slider.setQuestionCardStatus("q-1", true);
    slider.setQuestionCardStatus("q-2", false);
    slider.setQuestionCardStatus("q-9", true);
    QCOMPARE(slider.marks().at(0).subtitle, QStringLiteral("正确"));
    QCOMPARE(slider.marks().at(1).subtitle, QStringLiteral("错误"));
    QCOMPARE(slider.marks().at(2).subtitle, QStringLiteral("未领取"));
}

// The card and the first envelope share e-1 on purpose: removal has to look at the kind as well as
// the id, or the card would go too.
void TestMarkSlider::envelopeRemoval()
{
    MarkSlider slider(Qt::Horizontal);
    slider.addMarkPlus("答题卡1", "未作答", 10, MarkQuestionCard, 2000, "e-1");
    QPointer<QLabel> envelope = slider.addMarkPlus("红包1", "未领取", 20, MarkRedEnvelope, 10000, "e-1");
    slider.addMarkPlus("红包2", "未领取", 30, MarkRedEnvelope, 12000, "e-2");
    slider.removeRedEnvelopeMark("e-1");
    // Null straight after the call, with no event loop run in between, so the label is deleted at
    // once and not by deleteLater().
    QVERIFY(envelope.isNull());
    QCOMPARE(slider.marks().size(), 2);
    QCOMPARE(slider.marks().at(0).type, MarkQuestionCard);
    QCOMPARE(slider.marks().at(1).id, QStringLiteral("e-2"));
    // An id that no envelope has is ignored.
    slider.removeRedEnvelopeMark("none");
    QCOMPARE(slider.marks().size(), 2);
}

void TestMarkSlider::clearingRemovesEveryMark()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(400, 30);
    slider.show();
    QPointer<QLabel> mark = slider.addMark("集合", 10, MarkTeacher, 1000);
    slider.addMarkPlus("红包1", "未领取", 20, MarkRedEnvelope, 10000, "e-1");
    // A tip is opened first because clearing must close it as well; otherwise it would be left
    // showing a mark that is gone.
    slider.showTip(mark);
    QVERIFY(slider.openTip());
    slider.clearMarks();
    QVERIFY(slider.marks().isEmpty());
    QVERIFY(mark.isNull());
    QVERIFY(!slider.openTip());
    // Counts only labels that sit directly on the slider, as the marks' labels do, so one left
    // behind without its entry in marks() would show up here.
    QCOMPARE(slider.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

void TestMarkSlider::tipShowsTheMarkAndPlays()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    slider.show();
    // The tip's place is checked in screen coordinates, so the window must really be up first.
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QLabel *card = slider.addMarkPlus("答题卡1", "未作答", 500, MarkQuestionCard, 65000, "q-1");
    // Resting on the mark opens its tip above it.
    QEvent enter(QEvent::Enter);
    // Sent straight to the label, so the test does not depend on where the real pointer is.
    QApplication::sendEvent(card, &enter);
    QWidget *tip = slider.openTip();
    QVERIFY(tip);
    QCOMPARE(tipLabel(tip, "markTipTitle")->text(), QStringLiteral("答题卡1"));
    QCOMPARE(tipLabel(tip, "markTipSubtitle")->text(), QStringLiteral("未作答"));
    // Screen y grows downwards, so a tip above the mark has its bottom at a smaller y than the
    // mark's centre.
    QVERIFY(tip->geometry().bottom() < centreOf(card).y());
    auto *play = tip->findChild<QPushButton *>(QStringLiteral("markTipPlay"));
    QVERIFY(play && play->isVisible());

    QSignalSpy plays(&slider, &MarkSlider::playButtonClicked);
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(plays.count(), 1);
    // The signal carries the mark's own time in milliseconds, 65000, not a value worked out from
    // its x of 500.
    QCOMPARE(plays.first().first().toULongLong(), quint64(65000));
    // Pressing play also closes the tip.
    QVERIFY(!slider.openTip());
}

void TestMarkSlider::tipOfAMarkWithoutTimeHasNoPlayButton()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    slider.show();
    // No time is passed here, and that is what takes the play button away; the note further down
    // passes 1000 and gets it.
    QLabel *shot = slider.addMark("01:02:03", 100, MarkStudent);
    slider.showTip(shot);
    QWidget *tip = slider.openTip();
    QVERIFY(tip);
    QCOMPARE(tipLabel(tip, "markTipTitle")->text(), QStringLiteral("01:02:03"));
    // The subtitle label and the button exist in the tip even when unused, so findChild() still
    // finds them. isHidden() tells that they were hidden themselves, whatever the state of the tip
    // around them.
    QVERIFY(tipLabel(tip, "markTipSubtitle")->isHidden());
    QVERIFY(tip->findChild<QPushButton *>(QStringLiteral("markTipPlay"))->isHidden());

    // A note that looks like markup stays text.
    QLabel *note = slider.addMark("<b>重点</b>", 200, MarkTeacher, 1000);
    slider.showTip(note);
    // A QLabel left at its default guesses the format and would draw this note in bold without its
    // tags.
    QCOMPARE(tipLabel(slider.openTip(), "markTipTitle")->textFormat(), Qt::PlainText);
    // openTip() is asked again after showTip(), so nothing here depends on whether the earlier tip
    // widget is reused.
    QVERIFY(!slider.openTip()->findChild<QPushButton *>(QStringLiteral("markTipPlay"))->isHidden());
}

void TestMarkSlider::tipClosesOnceThePointerIsOutside()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    slider.show();
    QLabel *mark = slider.addMark("集合", 500, MarkTeacher, 4000);
    slider.showTip(mark);
    QWidget *tip = slider.openTip();
    QVERIFY(tip);
    // On the tip or on its mark: it stays.
    slider.hideTipPlus(tip->geometry().center());
    QVERIFY(slider.openTip());
    // The mark counts as inside because the pointer has to get from it to the tip's play button
    // without the tip closing on the way.
    slider.hideTipPlus(centreOf(mark));
    QVERIFY(slider.openTip());
    // Anywhere else: it closes.
    slider.hideTipPlus(slider.mapToGlobal(QPoint(10, 15)));
    QVERIFY(!slider.openTip());
    // Nothing open: nothing happens.
    slider.hideTipPlus(QPoint(0, 0));
    QVERIFY(!slider.openTip());

    // Hiding the slider closes its tip too.
    slider.showTip(mark);
    // The tip is opened anew first, since the steps above have closed it.
    slider.hide();
    QVERIFY(!slider.openTip());
}

void TestMarkSlider::tipFollowsTheCardStatus()
{
    MarkSlider slider(Qt::Horizontal);
    slider.resize(1000, 30);
    slider.show();
    QLabel *card = slider.addMarkPlus("答题卡1", "未作答", 500, MarkQuestionCard, 2000, "replay-1");
    slider.showTip(card);
    slider.setQuestionCardStatus("replay-1", false);
    // The open tip is changed in place: there is no second showTip() between the new status and
    // this check.
    QCOMPARE(tipLabel(slider.openTip(), "markTipSubtitle")->text(), QStringLiteral("错误"));
    // The envelope's tip goes with its mark.
    QLabel *envelope = slider.addMarkPlus("红包1", "未领取", 700, MarkRedEnvelope, 10000, "e-1");
    slider.showTip(envelope);
    slider.removeRedEnvelopeMark("e-1");
    QVERIFY(!slider.openTip());
}

// The ends must be exact so that the whole range can be reached. In between, 1% of the range
// either way leaves room for how the slider allows for its handle.
void TestMarkSlider::pressReportsTheValueAtThePoint_data()
{
    QTest::addColumn<double>("fraction"); // of the slider's width
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("left edge") << 0.0 << 0 << 0;
    QTest::newRow("right edge") << 1.0 << 1000000 << 1000000;
    QTest::newRow("middle") << 0.5 << 490000 << 510000;
    QTest::newRow("a quarter") << 0.25 << 240000 << 260000;
}

void TestMarkSlider::pressReportsTheValueAtThePoint()
{
    QFETCH(double, fraction);
    QFETCH(int, low);
    QFETCH(int, high);
    CustomSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000000);
    slider.resize(1000, 30);
    slider.show();
    QSignalSpy pressed(&slider, &CustomSlider::sigMousePressed);
    QSignalSpy released(&slider, &CustomSlider::sigMouseReleased);
    // For the right edge 1.0 * 1000 gives 1000, one past the last pixel, so it is held to 999; a
    // press there must still report the full 1000000. A quarter gives 250.
    const QPoint point(qBound(0, int(fraction * slider.width()), slider.width() - 1), 15);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(pressed.count(), 1);
    const int value = pressed.first().first().toInt();
    QVERIFY2(value >= low && value <= high, qPrintable(QString::number(value)));
    // The signal, the slider's own value and valueAt() must agree, so a listener may use whichever
    // is at hand.
    QCOMPARE(slider.value(), value);
    QCOMPARE(slider.valueAt(point), value);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(released.count(), 1);
    // Released where it was pressed, the slider reports the same value again and does not drift.
    QCOMPARE(released.first().first().toInt(), value);
}

void TestMarkSlider::dragAndRelease()
{
    CustomSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000000);
    slider.resize(1000, 30);
    slider.show();
    QSignalSpy pressed(&slider, &CustomSlider::sigMousePressed);
    QSignalSpy released(&slider, &CustomSlider::sigMouseReleased);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(250, 15));
    // The press has to put the slider into its dragging state, so that code which asks
    // isSliderDown() can tell a drag from a value set by the program.
    QVERIFY(slider.isSliderDown());
    // Built by hand: a move has no button of its own, so the first argument is NoButton and the
    // held left button goes into the buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(750, 15), slider.mapToGlobal(QPoint(750, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(750, 15));
    // The move adds no press of its own: a whole drag is one press and one release.
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QVERIFY(released.first().first().toInt() > pressed.first().first().toInt());
    // The release reports the place it happened at, 750, and not the 250 of the press.
    QCOMPARE(released.first().first().toInt(), slider.valueAt(QPoint(750, 15)));
    QVERIFY(!slider.isSliderDown());
}

void TestMarkSlider::aPressOnAMarkMovesTheSlider()
{
    CustomSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000000);
    slider.resize(1000, 30);
    slider.show();
    QLabel *mark = slider.addMark("集合", 600, MarkTeacher, 4000);
    QSignalSpy pressed(&slider, &CustomSlider::sigMousePressed);
    // The press lands on the label, which covers the slider at that place, in the label's own
    // coordinates. It has to reach the slider, or marks would be dead spots.
    QTest::mousePress(mark, Qt::LeftButton, Qt::NoModifier, mark->rect().center());
    QCOMPARE(pressed.count(), 1);
    // geometry() gives the same point in the slider's coordinates, which valueAt() expects.
    QCOMPARE(pressed.first().first().toInt(), slider.valueAt(mark->geometry().center()));
    // Ends the press on the slider itself.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, mark->geometry().center());
}

void TestMarkSlider::otherButtonsDoNotSeek()
{
    CustomSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(400, 30);
    slider.show();
    QSignalSpy pressed(&slider, &CustomSlider::sigMousePressed);
    QSignalSpy released(&slider, &CustomSlider::sigMouseReleased);
    // A click is a press and a release, so both signals are watched: a right button must set off
    // neither.
    QTest::mouseClick(&slider, Qt::RightButton, Qt::NoModifier, QPoint(300, 15));
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(released.count(), 0);
}

QTEST_MAIN(TestMarkSlider)
#include "tst_markslider.moc"
