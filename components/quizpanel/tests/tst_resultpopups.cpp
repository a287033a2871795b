// The right, wrong and question-ended pop-ups: their form and texts, the
// five-second countdown of every showing and its sound.
#include "correctdialog.h"
#include "mistakedialog.h"
#include "stopanswerdialog.h"

#include "logcapture.h"
#include "managerwindow.h"
#include "popuptiming.h"
#include "soundplayer.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Carried as a column value in the data tables, so one test body can run for every pop-up.
enum class Kind { Correct, Mistake, StopAnswer };

// Builds a new pop-up for each call, and the caller owns it. The tests see it only as a QDialog
// and reach its parts by object name and property, so those names are part of what is tested.
std::unique_ptr<QDialog> makePopup(Kind kind)
{
    switch (kind) {
    case Kind::Correct: return std::make_unique<CorrectDialog>();
    case Kind::Mistake: return std::make_unique<MistakeDialog>();
    case Kind::StopAnswer: return std::make_unique<StopAnswerDialog>();
    }
    return nullptr;
}

// Looked up by object name: a button renamed in one of the forms comes back as null here.
QPushButton *closeButton(QDialog *popup)
{
    return popup->findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
}

// One countdown second, delivered now.
void tick(QDialog *popup)
{
    // The id is read anew for every tick, because a later showing may run on another timer.
    // sendEvent delivers before it returns, so label, count and visibility can be checked on the
    // next line.
    QTimerEvent event(popup->property("timerId").toInt());
    QCoreApplication::sendEvent(popup, &event);
}

// Whether the process has a library of that name mapped.
bool mapped(const QByteArray &library)
{
    // Reads the process's own memory map, which Linux provides. Where the file cannot be opened
    // the answer is no.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

QList<int> runningTimers(QObject *object)
{
    QList<int> ids;
    // Asks the event dispatcher rather than the pop-up, so a timer that the pop-up has lost track
    // of would still show up.
    for (const QAbstractEventDispatcher::TimerInfo &info : QAbstractEventDispatcher::instance()->registeredTimers(object))
        ids << info.timerId;
    return ids;
}

} // namespace

// Lets a Kind travel in a QVariant, which QTest::addColumn and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Kind)

class TestResultPopups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void builtHiddenOverTheScreen_data();
    void builtHiddenOverTheScreen();
    void answerTexts();
    void countdownOfAShowing_data();
    void countdownOfAShowing();
    void closesItselfOnItsTimer();
    void closeButtonThenShowingAgainStartsAfresh();
    void hideFromOutsideLetsTheCountdownFinish();
    void secondShowWhileVisibleChangesNothing();
    void soundsShipAndPlay();

private:
    // Never shown. It gives ManagerWindow a main window, and the tests the screen to measure the
    // pop-ups against.
    QMainWindow m_mainWindow;
};

void TestResultPopups::initTestCase()
{
    // Silent output still emits playRequested, which is what the tests count, so no audio hardware
    // is needed.
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
    ManagerWindow::Instance().setMainWindow(&m_mainWindow);
}

void TestResultPopups::cleanupTestCase()
{
    // The window is a member of this object, so the singleton must let go of its pointer before
    // the object is destroyed.
    ManagerWindow::Instance().setMainWindow(nullptr);
}

void TestResultPopups::cleanup()
{
    // Runs after every test and data row, failed ones too, so neither the 10 ms step of
    // closesItselfOnItsTimer() nor the device output of soundsShipAndPlay() reaches another test.
    PopupTiming::restoreIntervals();
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
}

// An empty textLabel marks a pop-up without an answer text. The initial texts are compared
// exactly: the mistake pop-up starts with a full-width colon, the stop pop-up with an ASCII one.
void TestResultPopups::builtHiddenOverTheScreen_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("textLabel");
    QTest::addColumn<QString>("initialText");
    QTest::newRow("correct") << Kind::Correct << "CorrectDialog" << "correct.png" << QString() << QString();
    QTest::newRow("mistake") << Kind::Mistake << "MistakeDialog" << "mistake.png" << "label_2" << "正确答案：B";
    QTest::newRow("stop answer") << Kind::StopAnswer << "StopAnswerDialog" << "stopanswer.png" << "labelAnswer"
                                 << "正确答案:ABC";
}

void TestResultPopups::builtHiddenOverTheScreen()
{
    QFETCH(Kind, kind);
    QFETCH(QString, className);
    QFETCH(QString, picture);
    QFETCH(QString, textLabel);
    QFETCH(QString, initialText);

    std::unique_ptr<QDialog> popup = makePopup(kind);
    // The full screen geometry, panels included, not the available part of it. Equal minimum and
    // maximum sizes below mean that the pop-up cannot be resized.
    const QRect screen = m_mainWindow.screen()->geometry();
    QVERIFY(!popup->isVisible());
    QCOMPARE(popup->objectName(), className);
    QCOMPARE(popup->windowTitle(), className);
    QCOMPARE(popup->windowFlags(), Qt::FramelessWindowHint | Qt::Dialog);
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(popup->size(), screen.size());
    QCOMPARE(popup->minimumSize(), screen.size());
    QCOMPARE(popup->maximumSize(), screen.size());
    // The property appears with the first showing: building a pop-up must not start its countdown.
    QVERIFY(!popup->property("timerId").isValid());

    QVERIFY(popup->findChild<QWidget *>("backgroundWidget")->styleSheet().contains("background-color: rgba(0, 0, 0,150);"));
    QCOMPARE(popup->findChild<QLabel *>("label")->styleSheet(),
             "border-image: url(:/vureZiruroDedozoz/Resources/images/" + picture + ");");
    QCOMPARE(closeButton(popup.get())->text(), QStringLiteral("关闭(5s)"));
    QVERIFY(closeButton(popup.get())->styleSheet().contains("background-color:#0082F5;"));
    if (textLabel.isEmpty()) {
        // The single label is the picture, so a text label added to this form would fail here.
        QCOMPARE(popup->findChildren<QLabel *>().size(), 1);
    } else {
        auto *label = popup->findChild<QLabel *>(textLabel);
        QCOMPARE(label->text(), initialText);
        QCOMPARE(label->styleSheet(), QStringLiteral("color:#FFFFFFFF;"));
    }

    // Shown where it was put: over the screen, not centred on a parent.
    popup->show();
    QCOMPARE(popup->pos(), screen.topLeft());
    popup->hide();
}

void TestResultPopups::answerTexts()
{
    // setAnswer() puts its own prefix, with an ASCII colon, before the answer and replaces the
    // earlier text. StopAnswerDialog shows the given string as it is, so its caller supplies the
    // whole sentence.
    MistakeDialog mistake;
    mistake.setAnswer(QStringLiteral("B"));
    QCOMPARE(mistake.findChild<QLabel *>("label_2")->text(), QStringLiteral("正确答案:B"));
    mistake.setAnswer(QStringLiteral("A,C"));
    QCOMPARE(mistake.findChild<QLabel *>("label_2")->text(), QStringLiteral("正确答案:A,C"));

    StopAnswerDialog stop;
    stop.setLabelAnswerText(QStringLiteral("老师已结束答题，正确答案：D"));
    QCOMPARE(stop.findChild<QLabel *>("labelAnswer")->text(), QStringLiteral("老师已结束答题，正确答案：D"));
}

void TestResultPopups::countdownOfAShowing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("sound");
    QTest::newRow("correct") << Kind::Correct << "answerCorrect.wav";
    QTest::newRow("mistake") << Kind::Mistake << "answerMistake.wav";
    QTest::newRow("stop answer") << Kind::StopAnswer << "stopAnswer.wav";
}

void TestResultPopups::countdownOfAShowing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, sound);
    // The spy exists before the pop-up does, so a sound asked for during construction would be
    // counted too.
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    std::unique_ptr<QDialog> popup = makePopup(kind);
    QCOMPARE(sounds.count(), 0);

    popup->show();
    QCOMPARE(sounds.count(), 1);
    // The request carries an absolute path beside the executable, so the sound does not depend on
    // the working directory.
    QCOMPARE(sounds.first().first().toString(),
             QCoreApplication::applicationDirPath() + "/resources/musics/" + sound);
    const int timerId = popup->property("timerId").toInt();
    QVERIFY(runningTimers(popup.get()).contains(timerId));
    // Each tick writes the count to the button and then lowers it. The first tick therefore
    // repeats 5 and leaves 4, and the fifth writes 1 and leaves 0.
    QCOMPARE(popup->property("count").toInt(), 5);
    QCOMPARE(closeButton(popup.get())->text(), QStringLiteral("关闭(5s)"));

    // Five seconds read 5, 5, 4, 3, 2, 1: the sixth tick hides it.
    const QStringList texts{"关闭(5s)", "关闭(4s)", "关闭(3s)", "关闭(2s)", "关闭(1s)"};
    for (const QString &text : texts) {
        tick(popup.get());
        QVERIFY(popup->isVisible());
        QCOMPARE(closeButton(popup.get())->text(), text);
    }
    QCOMPARE(popup->property("count").toInt(), 0);
    // With the count at 0 the next accepted tick hides the pop-up, so this is the moment when
    // reacting to another timer's id would show.
    QTimerEvent foreign(timerId + 1000);
    QCoreApplication::sendEvent(popup.get(), &foreign);
    QVERIFY(popup->isVisible());

    QTimerEvent last(timerId);
    QCoreApplication::sendEvent(popup.get(), &last);
    QVERIFY(!popup->isVisible());
    // The tick that hides the pop-up also kills its timer; otherwise it would go on firing at a
    // hidden window.
    QVERIFY(!runningTimers(popup.get()).contains(timerId));
    QCOMPARE(sounds.count(), 1);
}

void TestResultPopups::closesItselfOnItsTimer()
{
    // Set before the pop-up is shown, so its timer starts with the short step. Six steps of 10 ms
    // finish well within the default five seconds of QTRY_VERIFY, which six steps of a second
    // would not.
    PopupTiming::setIntervalMs(PopupTiming::Interval::CountdownStep, 10);
    CorrectDialog popup;
    popup.show();
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&popup).size(), 1);
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&popup).first().interval, 10);
    QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(&popup).first().timerType, Qt::PreciseTimer);
    QTRY_VERIFY(!popup.isVisible());
    // The hiding tick writes no text, so the button keeps the last number and never reads 0.
    QCOMPARE(closeButton(&popup)->text(), QStringLiteral("关闭(1s)"));
    QVERIFY(runningTimers(&popup).isEmpty());
}

void TestResultPopups::closeButtonThenShowingAgainStartsAfresh()
{
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    MistakeDialog popup;
    popup.show();
    tick(&popup);
    tick(&popup);
    tick(&popup);
    QCOMPARE(closeButton(&popup)->text(), QStringLiteral("关闭(3s)"));

    // The button ends the countdown at once, unlike a plain hide(). Three ticks have taken the
    // count from 5 to 2, and it stays there until the next showing resets it.
    closeButton(&popup)->click();
    QVERIFY(!popup.isVisible());
    QVERIFY(runningTimers(&popup).isEmpty());
    QCOMPARE(popup.property("count").toInt(), 2);

    popup.show();
    QCOMPARE(closeButton(&popup)->text(), QStringLiteral("关闭(5s)"));
    QCOMPARE(popup.property("count").toInt(), 5);
    QCOMPARE(sounds.count(), 2);
    // Exactly one timer, and the one the property names: a leftover from the first showing would
    // make the countdown run too fast.
    QCOMPARE(runningTimers(&popup), QList<int>{popup.property("timerId").toInt()});
    popup.hide();
}

void TestResultPopups::hideFromOutsideLetsTheCountdownFinish()
{
    StopAnswerDialog popup;
    popup.show();
    tick(&popup);
    const int timerId = popup.property("timerId").toInt();

    popup.hide();
    // A hide() from outside leaves the timer alive. One tick came before it, so four more bring
    // the count from 4 to 0 and the next one kills the timer.
    QVERIFY(runningTimers(&popup).contains(timerId));
    for (int i = 0; i < 4; ++i)
        tick(&popup);
    QCOMPARE(closeButton(&popup)->text(), QStringLiteral("关闭(1s)"));
    tick(&popup);
    QVERIFY(!popup.isVisible());
    QVERIFY(runningTimers(&popup).isEmpty());

    // Shown again while the hidden countdown still runs: one timer only.
    LogCapture log;
    // The earlier timer has ended by now, so this showing must not kill its old id: Qt would log a
    // killTimer warning. The second showing does find a live timer and has to replace it.
    popup.show();
    tick(&popup);
    popup.hide();
    popup.show();
    QCOMPARE(runningTimers(&popup).size(), 1);
    // Back at 5, although one tick had lowered it to 4 before the hide.
    QCOMPARE(popup.property("count").toInt(), 5);
    QVERIFY(log.lines(QtWarningMsg).filter("killTimer").isEmpty());
    popup.hide();
}

void TestResultPopups::secondShowWhileVisibleChangesNothing()
{
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    CorrectDialog popup;
    popup.show();
    tick(&popup);
    tick(&popup);
    const int timerId = popup.property("timerId").toInt();

    // Qt sends no new show event to a widget that is already visible. Two ticks have left the
    // count at 3 under a button reading 4, and both must stay so.
    popup.show();
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(popup.property("timerId").toInt(), timerId);
    QCOMPARE(popup.property("count").toInt(), 3);
    QCOMPARE(closeButton(&popup)->text(), QStringLiteral("关闭(4s)"));
    popup.hide();
}

void TestResultPopups::soundsShipAndPlay()
{
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    for (Kind kind : {Kind::Correct, Kind::Mistake, Kind::StopAnswer}) {
        std::unique_ptr<QDialog> popup = makePopup(kind);
        popup->show();
        popup->hide();
    }
    QCOMPARE(sounds.count(), 3);
    // A missing file has size 0 and fails as well. The limit of 1000 bytes also catches an empty
    // or cut-off file.
    for (const QList<QVariant> &request : sounds)
        QVERIFY2(QFileInfo(request.first().toString()).size() > 1000, qPrintable(request.first().toString()));

    // On the device a missing file is only silence, and a warning. The sound
    // server is a network one here (nothing listens there): the player takes
    // it as there and lets Qt's backend find out.
    qputenv("PULSE_SERVER", "tcp:127.0.0.1:1");
    SoundPlayer::instance()->setOutput(SoundPlayer::Output::Device);
    LogCapture log("tamso.quizpanel");
    SoundPlayer::instance()->play(QStringLiteral("resources/musics/none.wav"));
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"sound missing: \"resources/musics/none.wav\""});
    // Qt Multimedia comes with the first sound heard, not with the library.
    QVERIFY(!mapped("libQt5Multimedia"));
    SoundPlayer::instance()->play(QStringLiteral("resources/musics/answerCorrect.wav"));
    QVERIFY(mapped("libQt5Multimedia"));
    SoundPlayer::instance()->play(QStringLiteral("resources/musics/answerCorrect.wav"));
    // Still only the line about the missing file: playing the same sound twice adds no warning.
    QCOMPARE(log.lines(QtWarningMsg).size(), 1);

    // The effects go while the application still runs, when its event loop ends.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // The zero timer fires once the loop runs; a quit() called before exec() would have no effect.
    QCOMPARE(qApp->exec(), 0);
    // Nothing is compared here: the point is that a request after the loop has ended still
    // returns.
    SoundPlayer::instance()->play(QStringLiteral("resources/musics/gold.wav"));
}

QTEST_MAIN(TestResultPopups)
#include "tst_resultpopups.moc"
