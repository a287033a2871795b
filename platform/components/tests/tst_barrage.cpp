// The whole-body classroom's barrage and chat input as the toolbar and the
// window use them: messages handed to the layer fly as plain text in lanes,
// the lecture filter, the ban notice, a flood stays bounded; the emoji and
// colour-font pickers fill the input and the message that is sent.

#include "chatoption.h"
#include "colorfontinfo.h"
#include "danmulive.h"
#include "emojiinfo.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QtTest>

// Most tests step the flight by hand with advance(), so they need not wait for real time; where
// the layer's own timer is meant to do the work, QTRY_COMPARE polls instead. Layers and inputs are
// built per test, while ColorFontInfo and EmojiInfo are shared by the whole run.
class TestBarrage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void messagesFlyAcrossAndGo();
    void messageForms_data();
    void messageForms();
    void lectureMessagesOnly();
    void aFloodStaysBounded();
    void stopClearsAndStartResumes();
    void layerTakesNoInputAndFollowsTheWindow();
    void settingsButtonOpensThePanel();
    void banNoticeFollowsTheStatus();

    void emojiGoesInAsPictureAndOutAsCode();
    void pickersOpenOneAtATimeAndClose();
    void colourFontBecomesCurrent();

private:
    // Tall enough for at least two lanes, which the tests with two messages in flight at once
    // depend on.
    static QRect area() { return QRect(0, 0, 1000, 600); }
};

void TestBarrage::cleanup()
{
    // The chosen font outlives the test that picked it, and colourFontBecomesCurrent() expects to
    // start from id 0.
    ColorFontInfo::Instance()->setCurrentFont(0);
}

void TestBarrage::messagesFlyAcrossAndGo()
{
    QWidget window;
    window.setGeometry(50, 50, 1000, 600);
    window.show();
    QPushButton settings(&window);
    DanmuLive layer(area(), &window, &settings);
    layer.start(true);
    QVERIFY(layer.isVisible());

    emit layer.sigAppendDanmuData(QStringLiteral("老师好"));
    emit layer.sigAppendDanmuData(QStringLiteral("同学们好"));
    QCOMPARE(layer.pendingCount(), 2);
    // No time passes, but waiting messages still enter free lanes: the pending count goes from 2
    // to 0 without anything moving.
    layer.advance(0);
    // Both enter at the right edge, each in a lane of its own.
    QCOMPARE(layer.flyingTexts(), (QStringList{QStringLiteral("老师好"), QStringLiteral("同学们好")}));
    QCOMPARE(layer.pendingCount(), 0);

    // Long enough for the whole width at the layer's speed: gone.
    const int crossingMs = 1000 * (1000 + 400) / layer.speed();
    // The message has to travel the 1000 pixels of the area plus its own width, for which 400 is
    // allowed. At a speed of 140, for example, that makes 1000 * 1400 / 140 = 10000 ms.
    layer.advance(crossingMs);
    QVERIFY(layer.flyingTexts().isEmpty());

    // The layer's own timer does the same without help.
    emit layer.sigAppendDanmuData(QStringLiteral("再见"));
    // No advance() here: the polling runs the event loop, which lets the timer fire.
    QTRY_COMPARE(layer.flyingTexts(), QStringList{QStringLiteral("再见")});
}

// The first column is what is handed to the layer, the second what must fly after one advance(0).
// An empty list means the message is dropped, as for blank text or JSON that has no content.
void TestBarrage::messageForms_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("flying");
    QTest::newRow("plain text") << "你好" << QStringList{"你好"};
    QTest::newRow("chat page JSON") << R"({"content":"加油","colorFont":{"color":"#FF9933"}})" << QStringList{"加油"};
    QTest::newRow("markup stays text") << "<img src=x onerror=alert(1)>" << QStringList{"<img src=x onerror=alert(1)>"};
    // A run of line breaks becomes a single space, so the two breaks here do not leave two.
    QTest::newRow("lines joined") << "第一行\n\n第二行" << QStringList{"第一行 第二行"};
    QTest::newRow("blank") << "   " << QStringList();
    QTest::newRow("JSON without content") << R"({"colorFont":{}})" << QStringList();
    // 300 characters are cut to the first 100 and an ellipsis is added, which makes 101 in flight.
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << QStringList{QString(100, QLatin1Char('a')) + "…"};
}

void TestBarrage::messageForms()
{
    QFETCH(QString, data);
    QFETCH(QStringList, flying);
    // The layer has to work with neither a window to follow nor a settings button.
    DanmuLive layer(area(), nullptr, nullptr);
    layer.start(false);
    emit layer.sigAppendDanmuData(data);
    layer.advance(0);
    QCOMPARE(layer.flyingTexts(), flying);
}

void TestBarrage::lectureMessagesOnly()
{
    DanmuLive layer(area(), nullptr, nullptr);
    layer.start(false);
    emit layer.sigAppendDanmuData(QStringLiteral("学生甲"));
    layer.setShowMessage(DanmuLive::LectureMessages);
    QCOMPARE(layer.pendingCount(), 0); // what waited from students goes
    emit layer.sigAppendDanmuData(QStringLiteral("学生乙"));
    // Either mark is enough to pass the filter: the role "teacher" here, or messageType 1 in the
    // next message. Plain text carries neither, so the student's line before it is dropped.
    emit layer.sigAppendDanmuData(QStringLiteral(R"({"content":"请看黑板","role":"teacher"})"));
    emit layer.sigAppendDanmuData(QStringLiteral(R"({"content":"注意听讲","messageType":1})"));
    layer.advance(0);
    QCOMPARE(layer.flyingTexts(), (QStringList{QStringLiteral("请看黑板"), QStringLiteral("注意听讲")}));
    layer.setShowMessage(DanmuLive::AllMessages);
    emit layer.sigAppendDanmuData(QStringLiteral("学生丙"));
    layer.advance(0);
    // Looks for the one text instead of comparing the list, as the two lecture messages may still
    // be flying.
    QVERIFY(layer.flyingTexts().contains(QStringLiteral("学生丙")));
}

void TestBarrage::aFloodStaysBounded()
{
    // With a single lane, advance(0) lets just one message in, and that one shows which message is
    // at the head of the queue.
    DanmuLive layer(QRect(0, 0, 200, 40), nullptr, nullptr); // one lane
    for (int i = 0; i < 1000; ++i)
        emit layer.sigAppendDanmuData(QString::number(i));
    // Messages queue up even before start(), and the limit already holds then.
    QCOMPARE(layer.pendingCount(), DanmuLive::kMaxPending);
    layer.start(false);
    // The numbers sent are 0 to 999, so the head of the queue is 1000 minus the limit: a limit of
    // 200 would leave 800 to 999 waiting and 800 would fly first.
    layer.advance(0);
    // The newest wait, the oldest went first.
    QCOMPARE(layer.flyingTexts(), QStringList{QString::number(1000 - DanmuLive::kMaxPending)});
}

void TestBarrage::stopClearsAndStartResumes()
{
    DanmuLive layer(area(), nullptr, nullptr);
    layer.start(true);
    emit layer.sigAppendDanmuData(QStringLiteral("一"));
    layer.advance(0);
    emit layer.sigAppendDanmuData(QStringLiteral("二"));
    // Stopping without clearing hides the layer and halts it but keeps what was in flight.
    layer.stop(false);
    QVERIFY(!layer.isVisible());
    QVERIFY(!layer.isRunning());
    QCOMPARE(layer.flyingTexts(), QStringList{QStringLiteral("一")});
    // Clearing must also work on a layer that is already stopped, and it empties both the flying
    // messages and the queue.
    layer.stop(true);
    QVERIFY(layer.flyingTexts().isEmpty());
    QCOMPARE(layer.pendingCount(), 0);
    layer.start(true);
    QVERIFY(layer.isVisible());
    emit layer.sigAppendDanmuData(QStringLiteral("三"));
    QTRY_COMPARE(layer.flyingTexts(), QStringList{QStringLiteral("三")});
}

void TestBarrage::layerTakesNoInputAndFollowsTheWindow()
{
    QWidget window;
    window.setGeometry(100, 80, 1000, 600);
    window.show();
    DanmuLive layer(QRect(0, 0, 1000, 600), &window, nullptr);
    layer.start(true);
    QVERIFY(layer.isWindow());
    QVERIFY(layer.windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    // No window manager's frame around it to take the clicks it lets through.
    QVERIFY(layer.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    // The layer is a top-level window, so its geometry is in screen coordinates and the window's
    // corner has to be mapped before comparing.
    QCOMPARE(layer.geometry().topLeft(), window.mapToGlobal(QPoint(0, 0)));
    window.move(300, 200);
    // The window system may report the move later, so the new position is polled for.
    QTRY_COMPARE(layer.geometry().topLeft(), window.mapToGlobal(QPoint(0, 0)));
    QCOMPARE(layer.size(), QSize(1000, 600));
}

void TestBarrage::settingsButtonOpensThePanel()
{
    QWidget toolbar;
    toolbar.setGeometry(0, 700, 1000, 60);
    QPushButton settings(&toolbar);
    settings.setCheckable(true);
    toolbar.show();
    QWidget window;
    DanmuLive layer(area(), &window, &settings);
    // The panel exists as soon as the layer is built, before the button is first clicked, and is
    // found by its object name.
    QWidget *panel = layer.findChild<QWidget *>(QStringLiteral("DanmuSettingsPanel"));
    QVERIFY(panel);
    QTest::mouseClick(&settings, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Both sides are screen coordinates: the panel must end above the button's top edge, so that
    // it does not cover the toolbar.
    QVERIFY(panel->geometry().bottom() < settings.mapToGlobal(QPoint(0, 0)).y());
    auto *speed = panel->findChild<QSlider *>(QStringLiteral("danmuSpeed"));
    QVERIFY(speed);
    speed->setValue(300);
    // The slider acts at once, with no confirming step and no event loop run in between.
    QCOMPARE(layer.speed(), 300);
    auto *opacity = panel->findChild<QSlider *>(QStringLiteral("danmuOpacity"));
    opacity->setValue(10); // below the floor
    // The 10 set above is raised to the lowest opacity allowed, 20.
    QCOMPARE(layer.opacityPercent(), 20);
    // The same button closes the panel again.
    QTest::mouseClick(&settings, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestBarrage::banNoticeFollowsTheStatus()
{
    DanmuLive layer(area(), nullptr, nullptr);
    layer.setForbiddenStatus(true);
    // The status follows the last call in both directions, and needs neither window nor button.
    QVERIFY(layer.isForbidden());
    layer.setForbiddenStatus(false);
    QVERIFY(!layer.isForbidden());
}

void TestBarrage::emojiGoesInAsPictureAndOutAsCode()
{
    QWidget toolbar;
    QTextEdit input(&toolbar);
    QPushButton emoji(&toolbar), font(&toolbar);
    emoji.setCheckable(true);
    font.setCheckable(true);
    ChatOption options(&input, &emoji, &font);
    toolbar.show();

    input.setPlainText(QStringLiteral("你好"));
    // setPlainText() leaves the cursor at the start, and the emoji goes in at the cursor: without
    // this move its code would come before the text.
    input.moveCursor(QTextCursor::End);
    QTest::mouseClick(&emoji, Qt::LeftButton);
    QVERIFY(options.isEmojiDialogOpen());
    const QString code = EmojiInfo::Instance()->codes().first();
    // The buttons in the picker carry the emoji's code as their object name.
    auto *choice = options.emojiDialog()->findChild<QAbstractButton *>(code);
    QVERIFY(choice);
    QTest::mouseClick(choice, Qt::LeftButton);
    // A choice closes the picker and also releases its toolbar button, which would otherwise stay
    // pressed.
    QVERIFY(!options.isEmojiDialogOpen());
    QVERIFY(!emoji.isChecked());

    // In the input a picture, in the message its code.
    QVERIFY(!input.toPlainText().contains(code));
    // Qt's toPlainText() gives a placeholder character for a picture, so the message must be read
    // through EmojiInfo, which turns the picture back into its code.
    QCOMPARE(EmojiInfo::Instance()->getPlainText(&input), QStringLiteral("你好") + code);
    // The number is an index into codes(), as the comparison with codes().at(2) below shows.
    EmojiInfo::Instance()->insertEmoji(&input, 2);
    EmojiInfo::Instance()->insertEmoji(&input, 999); // not an emoji: nothing
    QTest::keyClicks(&input, QStringLiteral("ok"));  // typed after a picture: text
    QCOMPARE(EmojiInfo::Instance()->getPlainText(&input),
             QStringLiteral("你好") + code + EmojiInfo::Instance()->codes().at(2) + QStringLiteral("ok"));
    // Typed text that looks like markup stays text.
    input.setPlainText(QStringLiteral("<b>粗</b>"));
    QCOMPARE(EmojiInfo::Instance()->getPlainText(&input), QStringLiteral("<b>粗</b>"));
}

void TestBarrage::pickersOpenOneAtATimeAndClose()
{
    QWidget toolbar;
    QTextEdit input(&toolbar);
    QPushButton emoji(&toolbar), font(&toolbar);
    emoji.setCheckable(true);
    font.setCheckable(true);
    ChatOption options(&input, &emoji, &font);
    toolbar.show();

    QTest::mouseClick(&emoji, Qt::LeftButton);
    // Opening one picker closes the other and unchecks that one's button.
    QTest::mouseClick(&font, Qt::LeftButton);
    QVERIFY(options.isColorFontDialogOpen());
    QVERIFY(!options.isEmojiDialogOpen());
    QVERIFY(!emoji.isChecked());
    // Minimising the window closes both, as the toolbar asks.
    options.closeColorFontDialog();
    // This picker is already closed, so the call must do no harm.
    options.closeEmojiDialog();
    QVERIFY(!options.isColorFontDialogOpen());
    QVERIFY(!font.isChecked());
}

void TestBarrage::colourFontBecomesCurrent()
{
    QWidget toolbar;
    QTextEdit input(&toolbar);
    QPushButton emoji(&toolbar), font(&toolbar);
    font.setCheckable(true);
    ChatOption options(&input, &emoji, &font);
    toolbar.show();

    // The current font is handed out as JSON text, hence the parsing. Id 0 holds here because
    // cleanup() sets it after every test.
    QCOMPARE(QJsonDocument::fromJson(ColorFontInfo::Instance()->getCurrentFont().toUtf8()).object().value("id").toInt(), 0);
    QTest::mouseClick(&font, Qt::LeftButton);
    // The buttons are named "colorFont" followed by the font's id, so this one is id 1.
    auto *orange = options.colorFontDialog()->findChild<QAbstractButton *>(QStringLiteral("colorFont1"));
    QVERIFY(orange);
    QTest::mouseClick(orange, Qt::LeftButton);
    const QJsonObject current = QJsonDocument::fromJson(ColorFontInfo::Instance()->getCurrentFont().toUtf8()).object();
    QCOMPARE(current.value("id").toInt(), 1);
    QCOMPARE(current.value("color").toString(), QStringLiteral("#FF9933"));
    // One click has to reach two places: the font that goes with the message and the colour of the
    // input. 0xFF, 0x99, 0x33 is the same colour as the "#FF9933" above.
    QCOMPARE(input.textColor(), QColor(0xFF, 0x99, 0x33));
    QVERIFY(!options.isColorFontDialogOpen());
    ColorFontInfo::Instance()->setCurrentFont(42); // unknown: kept
    QCOMPARE(ColorFontInfo::Instance()->currentFontId(), 1);
}

QTEST_MAIN(TestBarrage)
#include "tst_barrage.moc"
