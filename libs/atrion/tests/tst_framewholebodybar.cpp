// The frame's whole-body live bar: the send checks in their order with their
// toasts and maps, the 100-character cut, paste refused, Return sending and
// keypad Enter not, the barrage and lecture switches with the stored choice,
// the full-screen map, the volume pop-up opened by a click above the button
// and the volume steps on both vendors, stored under "volumValue"; and what the
// frame's form leaves out (the barrage settings, the mute).

#include "classroomtestsupport.h"
#include "livebartestsupport.h"

#include "logcapture.h"
#include "toast.h"
#include "userdatautil.h"
#include "volumebutton.h"
#include "volumwidget.h"
#include "wholebodyvideotoolbarwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSharedPointer>
#include <QTextEdit>
#include <QtTest>

namespace {

using Change = QMap<QString, QVariant>;

// Every test declares a Bar ahead of its toolbar, so the toolbar is destroyed first and the toast
// spy is already listening while the toolbar is constructed.
struct Bar
{
    ClassroomFixture fixture;
    QSignalSpy toasts{Toast::notifier(), &Toast::toastShown};

    // The clock is static and would outlive the test. sendChecks installs one that refers to a
    // local variable, so it has to be taken out before the next test builds a toolbar.
    ~Bar() { WholeBodyLiveBarBase::setClockForTest({}); }

    // Joins the two arguments of each toastShown into one string, the kind before the text, so
    // that one comparison covers number, wording, order and count: kind 25 with "禁言中!" reads "25
    // 禁言中!".
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &toast : toasts)
            texts << QStringLiteral("%1 %2").arg(toast.at(0).toInt()).arg(toast.at(1).toString());
        return texts;
    }
};

} // namespace

// Qt Test runs each private slot as a test and takes the slot of the same name ending in _data as
// its table of rows. A new Bar and a new toolbar are made for every row, so rows share no widget
// state.
class TestFrameWholeBodyBar : public QObject
{
    Q_OBJECT
private slots:
    void frameForm();
    void sendChecks_data();
    void sendChecks();
    void cutAtHundred();
    void pasteRefused();
    void returnSendsKeypadEnterDoesNot();
    void barrageClosedAtConstruction();
    void barrageSwitchStored();
    void lectureMaps();
    void fullScreenMap();
    void volumePopUpAboveTheButton();
    void volumeReadAtConstruction_data();
    void volumeReadAtConstruction();
    void volumeSteps_data();
    void volumeSteps();
};

void TestFrameWholeBodyBar::frameForm()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    // No barrage settings, no mute; the full-screen button is there.
    QVERIFY(!toolbar.danmuSettingButton());
    QVERIFY(!toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonDanmuSetting")));
    QVERIFY(!toolbar.fullScreenButton()->isHidden());
    // Qt::Dialog is made of more than one bit, so the masked flags are compared with the whole
    // mask. A plain & would already pass with one of the bits set.
    QCOMPARE(toolbar.windowFlags() & (Qt::FramelessWindowHint | Qt::Dialog), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(toolbar.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(toolbar.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("0/100"));
    QCOMPARE(toolbar.chatInput()->placeholderText(), QStringLiteral("输入文字"));
    QCOMPARE(toolbar.windowTitle(), QStringLiteral("WholeBodyVideoToolbarWidget"));

    // Refresh, and the pointer over the volume button, do nothing.
    ChangeRecorder changes(&toolbar);
    toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonRefresh"))->click();
    // volumeButton() is typed as a QPushButton, hence the cast to reach the enter and leave
    // signals. They are emitted by hand, which makes the check independent of where the real
    // pointer is.
    emit static_cast<VolumeButton *>(toolbar.volumeButton())->volumeButtonEnterEvent();
    emit static_cast<VolumeButton *>(toolbar.volumeButton())->volumeButtonLeaveEvent();
    QVERIFY(changes.maps.isEmpty());
    // The pop-up belongs to a click, as volumePopUpAboveTheButton shows; passing over the button
    // must not open it.
    QVERIFY(toolbar.getVolumWidget()->isHidden());
    QVERIFY(bar.toasts.isEmpty());
}

// Rows in which two reasons apply at once fix the order of the checks: the ban wins over the
// interval, and the interval wins over the empty text. An empty toast column means that the text
// is accepted.
void TestFrameWholeBodyBar::sendChecks_data()
{
    QTest::addColumn<bool>("banned");
    QTest::addColumn<qint64>("secondsSinceLastSend"); // -1: no earlier send
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    // In the order the bar checks them.
    QTest::newRow("banned") << true << qint64(-1) << "hi" << "禁言中!";
    QTest::newRow("banned, 1 s after a send") << true << qint64(1) << "hi" << "禁言中!";
    QTest::newRow("4 s after a send") << false << qint64(4) << "hi" << "发送消息过于频繁!";
    QTest::newRow("4 s after a send, empty") << false << qint64(4) << "" << "发送消息过于频繁!";
    // The boundary of the interval: 4 seconds after a send is refused, 5 seconds is already
    // enough.
    QTest::newRow("5 s after a send") << false << qint64(5) << "hi" << "";
    QTest::newRow("empty") << false << qint64(-1) << "" << "消息内容不能为空!";
    // Quotes and non-ASCII letters have to reach the map exactly as typed, without escaping.
    QTest::newRow("accepted") << false << qint64(-1) << "你好 \"x\"" << "";
}

void TestFrameWholeBodyBar::sendChecks()
{
    QFETCH(bool, banned);
    QFETCH(qint64, secondsSinceLastSend);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    Bar bar;
    qint64 now = 1700000000;
    // The lambda holds now by reference, so adding to now further down moves the bar's clock
    // without any real waiting.
    WholeBodyLiveBarBase::setClockForTest([&now] { return now; });
    WholeBodyVideoToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    // The earlier send goes through the button so that the bar notes its time itself. It has to
    // come before the ban is set, or the row "banned, 1 s after a send" would have no earlier send
    // at all.
    if (secondsSinceLastSend != -1) {
        toolbar.chatInput()->setText(QStringLiteral("earlier"));
        toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonSend"))->click();
        QCOMPARE(changes.maps, (QList<Change>{{{"sendMessage", "earlier"}}}));
        // The earlier map is dropped here, so the checks at the end see what the second click
        // alone produced.
        changes.maps.clear();
        now += secondsSinceLastSend;
    }
    // A ban reaches the bar as a disabled input field. setText() still works on a disabled field
    // and the send button stays clickable, so the click meets the ban check with a text in place.
    toolbar.chatInput()->setEnabled(!banned);
    toolbar.chatInput()->setText(text);
    // Toasts shown before the click under test are not part of the row.
    bar.toasts.clear();
    toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonSend"))->click();

    if (toast.isEmpty()) {
        QVERIFY(bar.toasts.isEmpty());
        QCOMPARE(changes.maps, (QList<Change>{{{"sendMessage", text}}}));
        // An accepted text leaves the field empty for the next message; a refused one is compared
        // with the typed text below.
        QCOMPARE(toolbar.chatInput()->toPlainText(), QString());
        return;
    }
    // A refused text stays where it was typed; the toast is the bar's kind 25.
    QCOMPARE(bar.toastTexts(), QStringList{QStringLiteral("25 ") + toast});
    QVERIFY(changes.maps.isEmpty());
    QCOMPARE(toolbar.chatInput()->toPlainText(), text);
}

// Starts one short of the limit, so that the two typed letters fall on either side of it: y makes
// 100 and stays, z would make 101 and is cut. One toast in the list proves that reaching 100
// exactly is not reported.
void TestFrameWholeBodyBar::cutAtHundred()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    auto *counter = toolbar.findChild<QLabel *>(QStringLiteral("label"));
    toolbar.chatInput()->setPlainText(QString(99, QLatin1Char('x')));
    QCOMPARE(counter->text(), QStringLiteral("99/100"));
    QVERIFY(bar.toasts.isEmpty());

    // The 101st character goes, with its toast; the count reads 100.
    toolbar.chatInput()->moveCursor(QTextCursor::End);
    // The letters go in as key presses at the end of the text. setPlainText() leaves the cursor at
    // the start, where they would land in front of the x's and the expected text would not match.
    QTest::keyClicks(toolbar.chatInput(), QStringLiteral("yz"));
    QCOMPARE(toolbar.chatInput()->toPlainText(), QString(99, QLatin1Char('x')) + QStringLiteral("y"));
    QCOMPARE(counter->text(), QStringLiteral("100/100"));
    QCOMPARE(bar.toastTexts(), QStringList{QStringLiteral("25 字符长度超出限制")});
}

void TestFrameWholeBodyBar::pasteRefused()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    // The clipboard needs a text of its own; with nothing to paste, the field would stay unchanged
    // even if Ctrl+V were let through.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    toolbar.chatInput()->setText(QStringLiteral("own"));
    toolbar.chatInput()->moveCursor(QTextCursor::End);
    // The key event is handed straight to the field and handled before sendEvent() returns. A
    // paste let through would leave "ownpasted", since the cursor stands at the end.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(toolbar.chatInput(), &paste);
    QCOMPARE(toolbar.chatInput()->toPlainText(), QStringLiteral("own"));
}

void TestFrameWholeBodyBar::returnSendsKeypadEnterDoesNot()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    toolbar.chatInput()->setText(QStringLiteral("one"));
    // Qt gives the keypad's Enter and the main Return different key codes, so a handler for one
    // does not catch the other.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(toolbar.chatInput(), &enter);
    QVERIFY(changes.maps.isEmpty());
    // The text is set again because the first half checks the maps alone; whatever the keypad key
    // did to the field must not reach the second half.
    toolbar.chatInput()->setText(QStringLiteral("one"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(toolbar.chatInput(), &ret);
    QCOMPARE(changes.maps, (QList<Change>{{{"sendMessage", "one"}}}));
    QCOMPARE(toolbar.chatInput()->toPlainText(), QString());
}

void TestFrameWholeBodyBar::barrageClosedAtConstruction()
{
    Bar bar;
    // The choice has to be stored before the toolbar exists, because it is the constructor's
    // reading of it that is tested here.
    UserDataUtil::getInstance()->setValue(QStringLiteral("barrageState"), QStringLiteral("close"));
    WholeBodyVideoToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    QVERIFY(!toolbar.barrageButton()->isChecked());
    QVERIFY(toolbar.barrageButton()->styleSheet().contains(QLatin1String("barrageClose.png")));
    QVERIFY(toolbar.chatBox()->isHidden());
    // The lecture switch stays until a click closes the barrage.
    QVERIFY(!toolbar.lectureButton()->isHidden());

    toolbar.barrageButton()->click();
    QVERIFY(!toolbar.chatBox()->isHidden());
    QVERIFY(!toolbar.lectureButton()->isHidden());
    // Closing by a click hides the lecture switch along with the chat box, whereas starting closed
    // hides the chat box alone. The first click above opens the barrage, so this second one is the
    // first to close it.
    toolbar.barrageButton()->click();
    QVERIFY(toolbar.chatBox()->isHidden());
    QVERIFY(toolbar.lectureButton()->isHidden());
    // One map per click in click order. The recorder was attached after construction, so these are
    // the maps of the two clicks.
    QCOMPARE(changes.maps, (QList<Change>{{{"danmu", "open"}}, {{"danmu", "close"}}}));
}

// The inner scope destroys the first toolbar before the second is built. What the second one shows
// can then come from the stored "barrageState" alone, not from a widget still alive.
void TestFrameWholeBodyBar::barrageSwitchStored()
{
    Bar bar;
    {
        WholeBodyVideoToolbarWidget toolbar;
        ChangeRecorder changes(&toolbar);
        // Without a stored choice the barrage is on.
        QVERIFY(toolbar.barrageButton()->isChecked());
        QVERIFY(!toolbar.chatBox()->isHidden());
        toolbar.barrageButton()->click();
        QCOMPARE(changes.maps, (QList<Change>{{{"danmu", "close"}}}));
        QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("barrageState")).toString(),
                 QStringLiteral("close"));
    }
    WholeBodyVideoToolbarWidget again;
    ChangeRecorder changes(&again);
    // The first toolbar was closed by its click, so this one starts unchecked and its first click
    // opens the barrage and stores "open".
    QVERIFY(!again.barrageButton()->isChecked());
    again.barrageButton()->click();
    QVERIFY(again.barrageButton()->styleSheet().contains(QLatin1String("barrageOpen.png")));
    QCOMPARE(changes.maps, (QList<Change>{{{"danmu", "open"}}}));
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("barrageState")).toString(), QStringLiteral("open"));
}

void TestFrameWholeBodyBar::lectureMaps()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    toolbar.lectureButton()->click();
    QVERIFY(toolbar.lectureButton()->styleSheet().contains(QLatin1String("LectureBarrageOpen.png")));
    toolbar.lectureButton()->click();
    QVERIFY(toolbar.lectureButton()->styleSheet().contains(QLatin1String("LectureBarrageClose.png")));
    // One heap map of one entry per click, the value an int.
    QCOMPARE(changes.maps, (QList<Change>{{{"messageType", 1}}, {{"messageType", 0}}}));
    // QVariant's equality converts between number types, so the comparison above would also pass
    // for a value of another numeric type; the type is therefore checked on its own.
    QCOMPARE(changes.maps.first().value("messageType").type(), QVariant::Int);
}

void TestFrameWholeBodyBar::fullScreenMap()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    toolbar.fullScreenButton()->click();
    // The second click sends the same map as the first: the button reports a request and carries
    // no on or off state.
    toolbar.fullScreenButton()->click();
    const Change map{{"type", "pushButtonFullScreen_clicked"}};
    QCOMPARE(changes.maps, (QList<Change>{map, map}));
}

void TestFrameWholeBodyBar::volumePopUpAboveTheButton()
{
    Bar bar;
    WholeBodyVideoToolbarWidget toolbar;
    // A fixed size and a place far down the screen leave room above the bar for the pop-up.
    toolbar.setFixedSize(1600, 60);
    toolbar.move(0, 940);
    toolbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
    QPushButton *button = toolbar.volumeButton();
    // geometry() is in the parent's coordinates, so it is the parent that maps the corner to the
    // screen, where the pop-up's position is measured. A pop-up 60 px wide over a button 20 px
    // wide would start 20 px to the left of this corner.
    const QPoint corner = button->parentWidget()->mapToGlobal(button->geometry().topLeft());
    VolumWidget *popUp = toolbar.getVolumWidget();
    button->click();
    QVERIFY(popUp->isVisible());
    // Centred over the button, its bottom 35 px above the button's top.
    QCOMPARE(popUp->pos(), QPoint(int(corner.x() - (popUp->width() - button->width()) * 0.5),
                                  corner.y() - popUp->height() - 35));
    // The click mutes nothing.
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolumMute(), 0);
}

void TestFrameWholeBodyBar::volumeReadAtConstruction_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("kept 40") << QVariant(40) << 40;
    // An invalid QVariant stands for nothing stored; it and a text that is no number both show 0.
    QTest::newRow("none kept") << QVariant() << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("loud")) << 0;
}

void TestFrameWholeBodyBar::volumeReadAtConstruction()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    Bar bar;
    // For the invalid value nothing is written at all, so that row meets a missing key rather than
    // an empty entry.
    if (stored.isValid())
        UserDataUtil::getInstance()->setValue(QStringLiteral("volumValue"), stored);
    WholeBodyVideoToolbarWidget toolbar;
    QCOMPARE(toolbar.getVolumWidget()->getVolumValue(), shown);
    // The slider and the toolbar's own reading of the stored volume have to agree from the start.
    QCOMPARE(toolbar.storedVolume(), shown);
}

void TestFrameWholeBodyBar::volumeSteps_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("applied"); // to the vendor and under "volumValue"
    // A step counts for ten, so 50 - 2 ends at 30. Every row runs for both vendors because the
    // volume goes out through a different one each time, while the arithmetic must stay the same.
    for (int vendor : {int(RtcManufacturerAgora), int(RtcManufacturerTencent)}) {
        const QString name = vendor == RtcManufacturerAgora ? QStringLiteral("Agora") : QStringLiteral("Tencent");
        // 95 + 10 is 105, over the limit, and falls back to 99 rather than 100, both on the slider
        // and at the vendor.
        QTest::newRow(qPrintable(name + ": 95 + 1")) << vendor << 95 << 1 << 99 << 99;
        // Exactly 100 stays 100; the slider ends at 99.
        QTest::newRow(qPrintable(name + ": 90 + 1")) << vendor << 90 << 1 << 99 << 100;
        // 5 - 10 is -5 and is raised to 0.
        QTest::newRow(qPrintable(name + ": 5 - 1")) << vendor << 5 << -1 << 0 << 0;
        QTest::newRow(qPrintable(name + ": 50 - 2")) << vendor << 50 << -2 << 30 << 30;
    }
}

void TestFrameWholeBodyBar::volumeSteps()
{
    QFETCH(int, vendor);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, shown);
    QFETCH(int, applied);
    Bar bar;
    // The vendor is chosen before the toolbar is built, so the toolbar lives under that vendor
    // from its construction on.
    setUpRoomVendor(RtcManufacturer(vendor));
    WholeBodyVideoToolbarWidget toolbar;
    toolbar.getVolumWidget()->setVolumValue(start);
    // Building the toolbar and setting the start value may already have sent a volume. Both
    // simulators are emptied here, so the calls found below come from the step.
    agora::sim::AgoraSimulator::instance()->clearCalls();
    trtc::sim::TrtcSimulator::instance()->clearCalls();

    toolbar.synchronizationVolumeValue(step);
    QCOMPARE(toolbar.getVolumWidget()->getVolumValue(), shown);
    // The class's vendor gets the volume last; the other none.
    const QList<int> volumes = appliedRoomVolumes(RtcManufacturer(vendor));
    QVERIFY(!volumes.isEmpty());
    // The last call counts, as the step may apply the volume more than once on its way.
    QCOMPARE(volumes.last(), applied);
    const RtcManufacturer other = vendor == RtcManufacturerAgora ? RtcManufacturerTencent : RtcManufacturerAgora;
    QVERIFY(appliedRoomVolumes(other).isEmpty());
    // What is stored is the applied volume, not the slider's: 90 + 1 keeps 100 although the slider
    // shows 99.
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("volumValue")).toInt(), applied);
}

QTEST_MAIN(TestFrameWholeBodyBar)
#include "tst_framewholebodybar.moc"
