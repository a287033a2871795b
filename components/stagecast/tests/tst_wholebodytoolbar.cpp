/*
 * Exercises WholeBodyToolbarWidget by itself: sending a chat line and its refusals, the barrage
 * switches, mute and volume, and the full-screen request. The toolbar restores its state from
 * UserDataUtil while it is built, so a test that checks restoring stores the settings first and
 * constructs the toolbar afterwards. The outcome is read from the maps a ChangeRecorder collected,
 * the toasts kept by the fixture, the stored settings and, for the volume, the captured log. Time
 * for the send limit comes from a replaceable clock, so no test has to wait.
 */
#include "wholebodytestsupport.h"

#include "logcapture.h"
#include "userdatautil.h"
#include "volumwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

class TestWholeBodyToolbar : public QObject
{
    Q_OBJECT
private slots:
    void sendChecks_data();
    void sendChecks();
    void emptySendLeavesTheLimitAlone();
    void counterAndCut();
    void pasteRefused();
    void returnSendsKeypadEnterDoesNot();
    void barrageSwitchStoredAndRestored();
    void lectureBarrage();
    void muteRestoredAndToggled_data();
    void muteRestoredAndToggled();
    void volumeSteps_data();
    void volumeSteps();
    void fullScreenRequest();
};

void TestWholeBodyToolbar::sendChecks_data()
{
    QTest::addColumn<bool>("banned");
    QTest::addColumn<qint64>("secondsSinceLastSend"); // -1: no earlier send
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::newRow("ban first") << true << qint64(-1) << "hi" << "禁言中!";
    // The checks have a fixed order: ban, then limit, then empty text. Rows that break two rules
    // at once pin it down, as here, where the toast is the ban's although 1 s is also too soon.
    QTest::newRow("ban beats the limit") << true << qint64(1) << "hi" << "禁言中!";
    QTest::newRow("4 s after the last") << false << qint64(4) << "hi" << "发送消息过于频繁!";
    QTest::newRow("same second") << false << qint64(0) << "hi" << "发送消息过于频繁!";
    QTest::newRow("limit before empty") << false << qint64(2) << "" << "发送消息过于频繁!";
    QTest::newRow("empty") << false << qint64(-1) << "" << "消息内容不能为空!";
    QTest::newRow("first send") << false << qint64(-1) << "hi" << "";
    // 5 s is accepted while 4 s is still refused, so the limit ends exactly at 5.
    QTest::newRow("5 s after the last") << false << qint64(5) << "hi" << "";
    // A negative gap is allowed, so a clock set back by 100 s does not lock the sender out. The
    // value must not be -1, which means no earlier send.
    QTest::newRow("clock set back") << false << qint64(-100) << "hi" << "";
}

void TestWholeBodyToolbar::sendChecks()
{
    QFETCH(bool, banned);
    QFETCH(qint64, secondsSinceLastSend);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    WholeBodyFixture fixture;
    qint64 now = 1700000000;
    // The clock reads now by reference, so adding to now later moves the toolbar's time.
    WholeBodyToolbarWidget::setClockForTest([&now] { return now; });
    WholeBodyToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    // The limit is started by a real send, whose map is checked and cleared. For "4 s after the
    // last" the clock then stands at 1700000004.
    if (secondsSinceLastSend != -1) {
        toolbar.chatInput()->setText(QStringLiteral("earlier"));
        toolbar.on_pushButtonSend_clicked();
        QCOMPARE(changes.maps.size(), 1);
        changes.maps.clear();
        now += secondsSinceLastSend;
    }
    // The ban is expressed as a disabled input box. It is set after the earlier send, which must
    // still go through. The slot is called directly, so the disabled box does not keep the call
    // from being made.
    toolbar.chatInput()->setEnabled(!banned);
    toolbar.chatInput()->setText(text);
    fixture.toasts.clear();
    toolbar.on_pushButtonSend_clicked();

    if (toast.isEmpty()) {
        QCOMPARE(fixture.toasts.count(), 0);
        QCOMPARE(changes.maps.size(), 1);
        QCOMPARE(changes.maps.first(), (QMap<QString, QVariant>{{"sendMessage", text}}));
        QCOMPARE(toolbar.chatInput()->toPlainText(), QString());
    } else {
        QCOMPARE(fixture.toasts.count(), 1);
        QCOMPARE(fixture.toasts.first().at(0).toInt(), 25);
        QCOMPARE(fixture.toasts.first().at(1).toString(), toast);
        QVERIFY(changes.maps.isEmpty());
        // A refused text stays in the box, so the user does not have to type it again.
        QCOMPARE(toolbar.chatInput()->toPlainText(), text);
    }
}

void TestWholeBodyToolbar::emptySendLeavesTheLimitAlone()
{
    WholeBodyFixture fixture;
    // The clock stands still, so if the refused send had started the limit, the second would come
    // 0 s after it and be refused as well.
    qint64 now = 1000;
    WholeBodyToolbarWidget::setClockForTest([&now] { return now; });
    WholeBodyToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    toolbar.on_pushButtonSend_clicked(); // empty: refused, starts nothing
    toolbar.chatInput()->setText(QStringLiteral("a"));
    toolbar.on_pushButtonSend_clicked();
    QCOMPARE(changes.maps.size(), 1);
}

void TestWholeBodyToolbar::counterAndCut()
{
    WholeBodyFixture fixture;
    WholeBodyToolbarWidget toolbar;
    auto *counter = toolbar.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(counter);
    toolbar.chatInput()->setPlainText(QString(42, QLatin1Char('x')));
    QCOMPARE(counter->text(), QStringLiteral("42/100"));
    QVERIFY(fixture.toasts.isEmpty());

    // Exactly 100 is still within the limit: no cut and no toast.
    toolbar.chatInput()->setPlainText(QString(100, QLatin1Char('x')));
    QCOMPARE(counter->text(), QStringLiteral("100/100"));
    QVERIFY(fixture.toasts.isEmpty());

    // The 101st character: the rest of the word from position 100 goes.
    toolbar.chatInput()->setPlainText(QString(98, QLatin1Char('x')) + QStringLiteral(" abcdef ghi"));
    // 98 + 11 makes 109 characters. Removing just the rest of the word, bcdef, would leave 104, so
    // the cutting has to go on until 100 are left. The number of toasts is left open, hence last()
    // below.
    QCOMPARE(toolbar.chatInput()->toPlainText().size(), 100);
    QCOMPARE(counter->text(), QStringLiteral("100/100"));
    QVERIFY(!fixture.toasts.isEmpty());
    QCOMPARE(fixture.toasts.last().at(1).toString(), QStringLiteral("字符长度超出限制"));
    QCOMPARE(fixture.toasts.last().at(0).toInt(), 25);
}

void TestWholeBodyToolbar::pasteRefused()
{
    WholeBodyFixture fixture;
    WholeBodyToolbarWidget toolbar;
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    toolbar.chatInput()->setText(QStringLiteral("own"));
    // With the cursor at the end, a paste that got through would give "ownpasted".
    toolbar.chatInput()->moveCursor(QTextCursor::End);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(toolbar.chatInput(), &paste);
    QCOMPARE(toolbar.chatInput()->toPlainText(), QStringLiteral("own"));
    QCOMPARE(toolbar.chatInput()->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestWholeBodyToolbar::returnSendsKeypadEnterDoesNot()
{
    WholeBodyFixture fixture;
    qint64 now = 1000;
    WholeBodyToolbarWidget::setClockForTest([&now] { return now; });
    WholeBodyToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    toolbar.chatInput()->setText(QStringLiteral("one"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(toolbar.chatInput(), &enter);
    QVERIFY(changes.maps.isEmpty()); // keypad Enter only breaks the line
    // Set again because keypad Enter may have changed the text, and the send below must report
    // exactly "one".
    toolbar.chatInput()->setText(QStringLiteral("one"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(toolbar.chatInput(), &ret);
    QCOMPARE(changes.maps.size(), 1);
    QCOMPARE(changes.maps.first().value("sendMessage").toString(), QStringLiteral("one"));
}

void TestWholeBodyToolbar::barrageSwitchStoredAndRestored()
{
    WholeBodyFixture fixture;
    {
        WholeBodyToolbarWidget toolbar;
        ChangeRecorder changes(&toolbar);
        QVERIFY(toolbar.barrageButton()->isChecked());
        // isHidden() instead of isVisible(): the toolbar is never shown, so isVisible() would be
        // false for its children whatever the switch says.
        QVERIFY(!toolbar.chatBox()->isHidden());
        toolbar.barrageButton()->click();
        QCOMPARE(changes.maps, (QList<QMap<QString, QVariant>>{{{"danmu", "close"}}}));
        QCOMPARE(UserDataUtil::getInstance()->getValue("barrageState").toString(), QStringLiteral("close"));
        QVERIFY(toolbar.chatBox()->isHidden());
        QVERIFY(toolbar.danmuSettingButton()->isHidden());
    }
    {
        // The first toolbar is gone by now; this one finds the stored "close" and starts switched
        // off.
        WholeBodyToolbarWidget toolbar;
        ChangeRecorder changes(&toolbar);
        QVERIFY(!toolbar.barrageButton()->isChecked());
        QVERIFY(toolbar.chatBox()->isHidden());
        QVERIFY(!toolbar.danmuSettingButton()->isHidden()); // until switched on and off once
        toolbar.barrageButton()->click();
        QCOMPARE(changes.maps, (QList<QMap<QString, QVariant>>{{{"danmu", "open"}}}));
        QCOMPARE(UserDataUtil::getInstance()->getValue("barrageState").toString(), QStringLiteral("open"));
        QVERIFY(!toolbar.chatBox()->isHidden());
    }
}

void TestWholeBodyToolbar::lectureBarrage()
{
    WholeBodyFixture fixture;
    WholeBodyToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    auto *lecture = toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonLectureBarrage"));
    lecture->click();
    lecture->click();
    // The button toggles: the first click reports 1, the second 0, each in a map of its own.
    QCOMPARE(changes.maps, (QList<QMap<QString, QVariant>>{{{"messageType", 1}}, {{"messageType", 0}}}));
}

void TestWholeBodyToolbar::muteRestoredAndToggled_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("storedMute");
    QTest::addColumn<bool>("checkedAtStart");
    QTest::addColumn<int>("muteAfterStart");
    // A stored 0 becomes 1, sound on, when the toolbar is built; 2 means muted.
    QTest::newRow("first run, Agora") << int(RtcManufacturerAgora) << 0 << false << 1;
    QTest::newRow("sound on, Tencent") << int(RtcManufacturerTencent) << 1 << false << 1;
    QTest::newRow("muted, Agora") << int(RtcManufacturerAgora) << 2 << true << 2;
    QTest::newRow("muted, Tencent") << int(RtcManufacturerTencent) << 2 << true << 2;
    // A value that is neither 1 nor 2 counts as sound on but is kept until the first click, which
    // here turns 7 into 2.
    QTest::newRow("unknown choice") << int(RtcManufacturerAgora) << 7 << false << 7;
}

void TestWholeBodyToolbar::muteRestoredAndToggled()
{
    QFETCH(int, vendor);
    QFETCH(int, storedMute);
    QFETCH(bool, checkedAtStart);
    QFETCH(int, muteAfterStart);
    WholeBodyFixture fixture;
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturer(vendor));
    UserDataUtil *settings = UserDataUtil::getInstance();
    settings->setAgoraVolum(35);
    settings->setAgoraVolumMute(storedMute);
    LogCapture agoraLog("tamso.confhub");
    WholeBodyToolbarWidget toolbar;
    auto *sound = toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonVolum"));
    QCOMPARE(sound->isChecked(), checkedAtStart);
    QCOMPARE(settings->getAgoraVolumMute(), muteAfterStart);
    agoraLog.clear(); // the pop-up applied the stored volume as it was built

    sound->click();
    const bool mutedNow = !checkedAtStart;
    QCOMPARE(settings->getAgoraVolumMute(), mutedNow ? 2 : 1);
    QCOMPARE(settings->getAgoraVolum(), 35); // the stored room volume is kept
    // The class's vendor is addressed: Agora logs its volume, Tencent does not.
    const QString agoraLine = QStringLiteral("正在设置声网的音量: %1").arg(mutedNow ? 0 : 35);
    QCOMPARE(agoraLog.lines().join('\n').contains(agoraLine), vendor == RtcManufacturerAgora);
}

void TestWholeBodyToolbar::volumeSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("vendor");
    const int agora = RtcManufacturerAgora;
    // One step is 10. 95 + 10 is 105, which is over 100 and is cut to 99, both on the slider and
    // in the settings.
    QTest::newRow("95 + 1") << 95 << 1 << 99 << 99 << agora;
    // Exactly 100 stays 100; the pop-up's slider ends at 99.
    QTest::newRow("90 + 1") << 90 << 1 << 99 << 100 << agora;
    // 5 - 10 would be -5, so the volume stops at 0.
    QTest::newRow("5 - 1") << 5 << -1 << 0 << 0 << agora;
    QTest::newRow("50 - 1") << 50 << -1 << 40 << 40 << agora;
    QTest::newRow("50 - 1, Tencent") << 50 << -1 << 40 << 40 << int(RtcManufacturerTencent);
}

void TestWholeBodyToolbar::volumeSteps()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, expected);
    QFETCH(int, stored);
    QFETCH(int, vendor);
    WholeBodyFixture fixture;
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturer(vendor));
    WholeBodyToolbarWidget toolbar;
    toolbar.getVolumWidget()->setVolumValue(start);
    // A volume step must leave the mute choice as it was, so the choice is read before and after.
    const int muteBefore = UserDataUtil::getInstance()->getAgoraVolumMute();
    // Created after the start volume was set, so that the log holds just what the step caused.
    LogCapture agoraLog("tamso.confhub");
    toolbar.synchronizationVolumeValue(step);
    // The step reaches the class's vendor: Agora logs its volume, Tencent does not.
    QCOMPARE(agoraLog.lines().join('\n').contains(QStringLiteral("正在设置声网的音量: %1").arg(stored)),
             vendor == RtcManufacturerAgora);
    QCOMPARE(toolbar.getVolumWidget()->getVolumValue(), expected);
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolumMute(), muteBefore);
    QCOMPARE(UserDataUtil::getInstance()->getAgoraVolum(), stored);
}

void TestWholeBodyToolbar::fullScreenRequest()
{
    WholeBodyFixture fixture;
    WholeBodyToolbarWidget toolbar;
    ChangeRecorder changes(&toolbar);
    // The button starts hidden, so the slot is called directly instead of through a click.
    QVERIFY(toolbar.findChild<QPushButton *>(QStringLiteral("pushButtonFullScreen"))->isHidden());
    toolbar.on_pushButtonFullScreen_clicked();
    QCOMPARE(changes.maps, (QList<QMap<QString, QVariant>>{{{"type", "pushButtonFullScreen_clicked"}}}));
}

QTEST_MAIN(TestWholeBodyToolbar)
#include "tst_wholebodytoolbar.moc"
