// The frame's alternative three-split window as a host would make it beside a
// class of the frame: the courseware view of layout 5 made at construction by
// "pushStreamStatus", made by a later showing for another layout, and keeping
// its page; the title bar's row and the screenshot kinds, whose clicks reach
// the controller; the row of four cells on the kit's pool; the link-mic
// pop-ups placed without the live mode, with the state in properties; the
// exit frame at the screen's corner; the channel switch in any layout; the
// hide log and the classroom test's name; and both ways out by the frame's
// link-mic state, every cell freed.

#include "frametestsupport.h"

#include "atrion/canclehandsupwidget.h"
#include "atrion/hangupwidget.h"
#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/threesplitscreenwidgetplus.h"
#include "atrion/videolinkwheatwidget.h"
#include "cefview.h"
#include "classroomintents.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "peopletype.h"
#include "screenshotbtn.h"
#include "signalcommand.h"
#include "studentprofile.h"
#include "transparencywidget.h"
#include "usernamewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>

namespace {

// The expected pixels below rest on this size: 1440 for the courseware plus 480 beside it make
// 1920, and the full-screen overlay is measured back from 1920 and 1080. Changing it means working
// out those numbers again.
const QRect kScreen(0, 0, 1920, 1080);
// With this push status the data rows expect layout 5 to open the second address, "/c". An empty
// or different status gives the first, "/l".
const char kStatusAssistant[] = "sub_class_manager";

} // namespace

// Each test function, and each row of its data, gets a new class and a new window: init builds the
// class with its scripted server, the test calls makeWindow, and cleanup destroys both. State that
// lives outside them, such as the application properties, is set again before the window that
// reads it is made.
class TestFramePlus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coursewareAtConstruction_data();
    void coursewareAtConstruction();
    void coursewareAtTheFirstShowingOfLayoutFive();
    void titleRowAndScreenshotKinds_data();
    void titleRowAndScreenshotKinds();
    void rowOfCells();
    void popupsWithoutTheLiveMode_data();
    void popupsWithoutTheLiveMode();
    void exitFrameAtTheScreensCorner();
    void switchChannelInAnyLayout_data();
    void switchChannelInAnyLayout();
    void hideLogAndTestViewName();
    void waysOut_data();
    void waysOut();

private:
    atrion::ThreeSplitScreenWidgetPlus *makeWindow(int mode, const QString &pushStatus = QString());
    QString page(const char *path) const;

    // Declared before the window, so that implicit destruction, which runs in reverse, also takes
    // the window first.
    std::unique_ptr<FrameClass> m_class;
    std::unique_ptr<atrion::ThreeSplitScreenWidgetPlus> m_window;
};

void TestFramePlus::initTestCase()
{
    // A pointer type has to be registered before Qt can carry it in a queued signal or look it up
    // by name.
    qRegisterMetaType<QMap<QString, QVariant> *>();
    // The long delay keeps the sign-in out of the short tests, which count requests and questions
    // asked.
    Controller::setSignInDelayForTest(60000);
}

// Runs before each data row as well as each plain test. The screen and the addresses are set here
// because the windows are made later, in the test bodies.
void TestFramePlus::init()
{
    m_class = std::make_unique<FrameClass>();
    // A constructor cannot report a failed check to the test, so the class leaves its result in a
    // flag. A failure here keeps the test body from running on a half-made class.
    QVERIFY(m_class->ready);
    ClassroomScreen::setGeometryForTest(kScreen);
    for (const char *path : {"/l", "/c", "/l2", "/c2"})
        m_class->frame->server->setReply(QLatin1String(path), scriptedReply(200, "<html>courseware</html>"));
    // Both addresses carry a query on purpose: the channel switch is expected to append "&os=pc",
    // which extends "?room=tutor" to "?room=tutor&os=pc".
    AppProperties::extTolvikLecturerUrl.set(page("/l?room=lecturer"));
    AppProperties::extTolvikTutorUrl.set(page("/c?room=tutor"));
}

// The window goes first because it was built with the main window and the server addresses that
// belong to the class.
void TestFramePlus::cleanup()
{
    m_window.reset();
    m_class.reset();
}

// The path must begin with a slash. The server's root address ends with one, which is chopped off,
// so "/l" follows the port directly and not as "//l".
QString TestFramePlus::page(const char *path) const
{
    QString address = m_class->frame->server->url(QStringLiteral("/")).toString();
    address.chop(1);
    return address + QLatin1String(path);
}

// The returned pointer is borrowed: m_window owns the window, and it lasts until the next
// makeWindow or the cleanup. The status goes in both as the property and as an argument, since a
// later showing goes by the property as it is then.
atrion::ThreeSplitScreenWidgetPlus *TestFramePlus::makeWindow(int mode, const QString &pushStatus)
{
    AppProperties::pushStreamStatus.set(pushStatus);
    // Cleared so that a value from an earlier test cannot hide whether this window sets the
    // property; rowOfCells expects it to stay unset.
    AppProperties::linkVideoAvailableHeight.clear();
    m_window = std::make_unique<atrion::ThreeSplitScreenWidgetPlus>(
        m_class->frame->fixture->mainWindow.get(), QStringLiteral("about:blank"), mode, page("/l"), page("/c"),
        pushStatus);
    return m_window.get();
}

void TestFramePlus::coursewareAtConstruction_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("pushStatus");
    QTest::addColumn<QString>("shown"); // the courseware page; empty: no view
    // The status chooses between the two addresses makeWindow passes, "/l" and "/c". The last row
    // keeps the same status in layout 4 to show that the layout alone decides whether there is a
    // view.
    QTest::newRow("5, the class manager's room") << 5 << kStatusAssistant << "/c";
    QTest::newRow("5, no status") << 5 << "" << "/l";
    QTest::newRow("5, another status") << 5 << "main_class" << "/l";
    QTest::newRow("4") << 4 << kStatusAssistant << "";
}

// The first half looks at the window as built, before it is asked to show anything; the second
// half shows it twice, in layout 5 and then in 4, and follows the same view through both.
void TestFramePlus::coursewareAtConstruction()
{
    QFETCH(int, mode);
    QFETCH(QString, pushStatus);
    QFETCH(QString, shown);
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(mode, pushStatus);
    QCOMPARE(window->windowTitle(), QStringLiteral("Vantor学生端"));
    QCOMPARE(window->size(), kScreen.size());
    auto *courseware = qobject_cast<CefView *>(window->coursewareView());
    // The cast gives null for a missing view and for one of another type, so both fail in the rows
    // that expect a page.
    QCOMPARE(bool(courseware), !shown.isEmpty());
    // isHidden reads the button's own flag. Before the window is shown isVisible would be false in
    // every layout and would tell nothing.
    QCOMPARE(window->screenShotButton()->getBtn()->isHidden(), mode == 5);
    if (!courseware)
        return;
    // The load is asynchronous, hence the wait. Just the path is compared, because the server's
    // replies are the same for all four pages.
    QTRY_COMPARE(courseware->currentUrl().path(), shown);
    // Code elsewhere can reach the view by this name, so the registry must hold this very object.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("m_pptWebView")), courseware);
    // In the courseware's place, at its size.
    QCOMPARE(courseware->geometry(), QRect(QPoint(0, 0), window->getWidgetPptVideo()->size()));

    // A later showing of layout 5 with other addresses keeps the page.
    window->showThreeSplitWidget(QString(), 5, page("/l2"), page("/c2"));
    // The same pointer rules out a second view, and the path two lines on rules out a reload to
    // "/l2" or "/c2".
    QCOMPARE(window->coursewareView(), courseware);
    QVERIFY(courseware->isVisible());
    QCOMPARE(courseware->currentUrl().path(), shown);
    QVERIFY(window->screenShotButton()->getBtn()->isHidden());
    // Another layout hides it and brings the screenshot back.
    window->showThreeSplitWidget(QString(), 4, QString(), QString());
    // Hidden but not destroyed: the pointer is still used here, and another showing of layout 5
    // can bring the page back.
    QVERIFY(!courseware->isVisible());
    QVERIFY(!window->screenShotButton()->getBtn()->isHidden());
}

// Covers the other moment at which the view can be made: the window starts in layout 4 with an
// empty status, and the first showing of layout 5 comes later.
void TestFramePlus::coursewareAtTheFirstShowingOfLayoutFive()
{
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(4);
    window->showThreeSplitWidget(QString(), 4, page("/l"), page("/c"));
    // A showing in layout 4 is given both addresses and still makes no view.
    QVERIFY(!window->coursewareView());
    // Made with the addresses of that showing, by the status then.
    AppProperties::pushStreamStatus.set(QLatin1String(kStatusAssistant));
    window->showThreeSplitWidget(QString(), 5, page("/l2"), page("/c2"));
    auto *courseware = qobject_cast<CefView *>(window->coursewareView());
    QVERIFY(courseware);
    // "/c2" proves two things at once. "/l2" would mean that the empty status of the construction
    // was used, and "/c" that the addresses of the construction or of the earlier showing were
    // kept.
    QTRY_COMPARE(courseware->currentUrl().path(), QStringLiteral("/c2"));
    QCOMPARE(courseware->size(), window->getWidgetPptVideo()->size());
    // From here on the view exists, so this showing must change neither the object nor its page.
    window->showThreeSplitWidget(QString(), 5, page("/l"), page("/c"));
    QCOMPARE(window->coursewareView(), courseware);
    QCOMPARE(courseware->currentUrl().path(), QStringLiteral("/c2"));
}

void TestFramePlus::titleRowAndScreenshotKinds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    // Layout 2 is the one row with another kind, 4; layouts 4 and 5 share kind 2.
    QTest::newRow("2: second screen") << 2 << 4;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("5") << 5 << 2;
}

void TestFramePlus::titleRowAndScreenshotKinds()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(mode);
    // The frame's own bars and monitor.
    auto *titleBar = qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(window->titleBar());
    QVERIFY(titleBar);
    QVERIFY(qobject_cast<atrion::ThreeSplitScreenToolBarWidget *>(window->toolBar()));
    QVERIFY(qobject_cast<atrion::SystemMonitoringWidget *>(window->systemMonitor()));
    // …, screenshot, 25 px, control lock, 30 px, theme.
    QHBoxLayout *row = titleBar->horizontalLayout;
    const int shot = row->indexOf(window->screenShotButton()->getBtn());
    const int theme = row->indexOf(titleBar->btn_changeTheme);
    // A spacer stands directly before the theme button, so the lock is two places back. With the
    // screenshot at place n the row runs n, spacer n+1, lock n+2, spacer n+3, theme n+4.
    const int lock = theme - 2;
    // indexOf gives -1 for a widget that is not in the row, and the places read below would then
    // mean nothing.
    QVERIFY(shot >= 0);
    QCOMPARE(lock, shot + 2);
    // The control lock's button between them.
    QVERIFY(qobject_cast<QPushButton *>(row->itemAt(lock)->widget()));
    QCOMPARE(row->itemAt(shot + 1)->spacerItem()->sizeHint().width(), 25);
    QCOMPARE(row->itemAt(lock + 1)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->stretch(shot), 2);
    QCOMPARE(row->stretch(lock), 2);

    QCOMPARE(window->screenShotButton()->kind(), kind);
    // The controller takes the picture it asks for.
    QString mark;
    // The request is emitted directly instead of by a click. The controller's record of the kind
    // then shows that the window's intents are connected to it.
    emit window->intents()->screenShotRequested(kind, mark);
    QCOMPARE(FrameClass::controller()->screenShotType(), kind);
}

// Follows the pool of four cells through its cycle: all made in advance and hidden, two taken, one
// given back with the rest moving up, then all given back.
void TestFramePlus::rowOfCells()
{
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(4);
    window->showThreeSplitWidget(QString(), 4, QString(), QString());
    // The courseware takes 1440 of the 1920 pixels, and four cells share that width: 1440 / 4 =
    // 360 each, at a height of 270.
    QCOMPARE(AppProperties::widgetPptVideoWidth.get(), 1440);
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), 360);
    // Valid would mean that the construction or the showing had set it, since makeWindow cleared
    // it.
    QVERIFY(!qApp->property("linkVideoAvailableHeight").isValid());
    QCOMPARE(window->linkCells().size(), 4);
    for (::VideoLinkWheatWidget *cell : window->linkCells()) {
        QVERIFY(qobject_cast<atrion::VideoLinkWheatWidget *>(cell));
        QCOMPARE(cell->size(), QSize(360, 270));
        QVERIFY(cell->isHidden());
    }

    window->addVideoWidget(PeopleTypeOther, 6006, QStringLiteral("6006"), QStringLiteral("Li"), QString());
    window->addVideoWidget(PeopleTypeOther, 6007, QStringLiteral("6007"), QStringLiteral("Wu"), QString());
    // The row's height on the screen is taken from the window itself, so the checks fix the
    // horizontal places: cell 0 at 0, cell 1 at 360.
    const int y = window->rowCellPlace(0).y();
    QCOMPARE(window->linkCells().at(0)->pos(), QPoint(0, y));
    QCOMPARE(window->linkCells().at(1)->pos(), QPoint(360, y));
    QVERIFY(window->linkCells().at(1)->isVisible());
    QCOMPARE(window->linkCells().at(0)->getUserNameWidget()->getUsername(), QStringLiteral("Li"));
    QVERIFY(window->getCurrentWId(QStringLiteral("6007")));
    // A free cell carries this object name. A lookup with it must find nothing, or an unused cell
    // would pass for a student's.
    QVERIFY(!window->getCurrentWId(QStringLiteral("VideoCellWidget")));

    // The first leaves: the other closes ranks at x 0.
    window->removeVideoWidget(QStringLiteral("6006"));
    // The list itself is reordered: index 0 now holds the cell of 6007, not an emptied cell of
    // 6006.
    QCOMPARE(window->linkCells().at(0)->objectName(), QStringLiteral("6007"));
    QCOMPARE(window->linkCells().at(0)->pos(), QPoint(0, y));
    window->removeAllVideoWidget();
    for (::VideoLinkWheatWidget *cell : window->linkCells()) {
        QVERIFY(cell->isHidden());
        // The object name marks a cell as free, so returning to it matters as much as hiding.
        QCOMPARE(cell->objectName(), QStringLiteral("VideoCellWidget"));
    }
}

void TestFramePlus::popupsWithoutTheLiveMode_data()
{
    QTest::addColumn<int>("classMode");
    QTest::newRow("class of layout 4") << int(LiveModeThreeSplitStrip);
    QTest::newRow("class of layout 5") << int(LiveModeThreeSplitInteraction);
}

void TestFramePlus::popupsWithoutTheLiveMode()
{
    QFETCH(int, classMode);
    // The live mode is set to a real three-split layout before the window is made, so the places
    // below are shown not to follow from it: both rows expect the same formula.
    ClassManager::getInstance()->setLiveMode(LiveMode(classMode));
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(classMode);
    QVERIFY(qobject_cast<atrion::CancleHandsUpWidget *>(window->cancleHandsUpWidget()));
    QVERIFY(qobject_cast<atrion::HangUpWidget *>(window->hangUpWidget()));
    const int overlayHeight = window->transparencyWidget()->geometry().height();
    // Right edge at the overlay's width (the courseware and half the space beside it).
    const auto placeOf = [&](const QWidget *popup) {
        // The first term is zero here, (1920 - 1440 - 480) * 0.5, so a pop-up 200 wide stands at x
        // 1240. With an overlay 1080 high, one 100 high stands at y 1080 - 100 - 60 = 920. The
        // sizes are read at each call, after the pop-up has been shown.
        return QPoint(int((1920 - 1440 - 480) * 0.5 + 1440 - popup->width()),
                      int((overlayHeight + 1080) * 0.5 - popup->height() - 60));
    };

    window->showCancleHandsUpWidget();
    QVERIFY(AppProperties::handsUp.get());
    QVERIFY(window->cancleHandsUpWidget()->isVisible());
    QCOMPARE(window->cancleHandsUpWidget()->pos(), placeOf(window->cancleHandsUpWidget()));
    window->hideCancleHandsUpWidget();
    QVERIFY(!AppProperties::handsUp.get());

    window->showHangupWidget();
    QVERIFY(AppProperties::communication.get());
    QCOMPARE(window->hangUpWidget()->pos(), placeOf(window->hangUpWidget()));
    window->hideHangupWidget();
    QVERIFY(!AppProperties::communication.get());
}

void TestFramePlus::exitFrameAtTheScreensCorner()
{
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(4);
    window->showThreeSplitWidget(QString(), 4, QString(), QString());
    // The host placed the window elsewhere: the frame still stands at the screen's corner.
    window->move(200, 100);
    window->onFullScreenClicked(true);
    QWidget *overlay = window->exitFullScreenOverlay();
    QVERIFY(overlay && overlay->isVisible());
    // That is (1850, 1030). Had the overlay followed the window moved by (200, 100), it would
    // stand at (2050, 1130), off the screen.
    QCOMPARE(overlay->pos(), QPoint(1920 - 40 - 30, 1080 - 40 - 10));
    QVERIFY(!window->titleBar()->isVisible());
    window->onFullScreenButtonClicked();
    QVERIFY(!overlay->isVisible());
}

void TestFramePlus::switchChannelInAnyLayout_data()
{
    QTest::addColumn<int>("shownMode");
    QTest::newRow("shown in layout 5") << 5;
    QTest::newRow("shown in layout 4") << 4;
}

// The window is made in layout 5 in both rows, so the view exists even where the showing in layout
// 4 then hides it.
void TestFramePlus::switchChannelInAnyLayout()
{
    QFETCH(int, shownMode);
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(5);
    window->showThreeSplitWidget(QString(), shownMode, QString(), QString());
    auto *courseware = qobject_cast<CefView *>(window->coursewareView());
    QVERIFY(courseware);
    // The no-op below depends on this starting type; from another one the same call would be a
    // real switch.
    QCOMPARE(RtcManager::getInstance()->getTeacherType(), TeacherTypeTeacher);
    // In the lecturer's room already: nothing.
    QCOMPARE(window->switchChannel(TeacherTypeTeacher), 0);
    // Waiting for the lecturer's page first makes sure that the next address comes from the switch
    // and not from a load still under way.
    QTRY_COMPARE(courseware->currentUrl().path(), QStringLiteral("/l"));
    QCOMPARE(window->switchChannel(TeacherTypeAssistant), 0);
    QTRY_COMPARE(courseware->currentUrl().toString(), AppProperties::extTolvikTutorUrl.get() + QStringLiteral("&os=pc"));
    // The switch changes the page of a hidden view too, without bringing it to the front.
    QCOMPARE(courseware->isVisible(), shownMode == 5);
}

void TestFramePlus::hideLogAndTestViewName()
{
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(4);
    window->showThreeSplitWidget(QString(), 4, QString(), QString());
    window->showClassroomTest(QStringLiteral("{}"));
    QVERIFY(ManagerWindow::Instance().getCefByName(QStringLiteral("ThreeSplitScreenWidgetPlusClassroomTest")));
    // Capturing starts after the showing, so lines written while the window opened are not
    // counted.
    LogCapture log("tamso.classkit");
    window->hide();
    QCOMPARE(log.lines(QtDebugMsg).filter(QStringLiteral("三分屏窗口影藏了")).size(), 1);
    QVERIFY(!window->titleBar()->isVisible());
    QVERIFY(!window->toolBar()->isVisible());
}

// The box answer matters just where a question comes, on the title bar's close with a state set.
// The leaveLive rows hold 0, a refusal, and still leave, which shows that nobody is asked.
void TestFramePlus::waysOut_data()
{
    QTest::addColumn<bool>("close"); // the title bar's close, or leaveLive
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("boxAnswer");
    QTest::addColumn<QString>("command"); // "", "cancel", "hangUp"
    QTest::addColumn<bool>("left");
    QTest::newRow("close, nothing") << true << "" << 0 << "" << true;
    QTest::newRow("close, hand raised, yes") << true << "handsUp" << 1 << "cancel" << true;
    QTest::newRow("close, hand raised, no") << true << "handsUp" << 0 << "" << false;
    QTest::newRow("close, on the microphone, yes") << true << "communication" << 1 << "hangUp" << true;
    QTest::newRow("close, on the microphone, no") << true << "communication" << 0 << "" << false;
    QTest::newRow("leaveLive, hand raised") << false << "handsUp" << 0 << "cancel" << true;
    QTest::newRow("leaveLive, on the microphone") << false << "communication" << 0 << "hangUp" << true;
}

void TestFramePlus::waysOut()
{
    QFETCH(bool, close);
    QFETCH(QString, state);
    QFETCH(int, boxAnswer);
    QFETCH(QString, command);
    QFETCH(bool, left);
    atrion::ThreeSplitScreenWidgetPlus *window = makeWindow(4);
    window->showThreeSplitWidget(QString(), 4, QString(), QString());
    // The bars show after the window, from its show event.
    QTRY_VERIFY(window->titleBar()->isVisible());
    window->addVideoWidget(PeopleTypeOther, 6006, QStringLiteral("6006"), QStringLiteral("Li"), QString());
    window->addVideoWidget(PeopleTypeOther, 6007, QStringLiteral("6007"), QStringLiteral("Wu"), QString());
    // The frame's flags alone: the class's status knows nothing of them.
    AppProperties::handsUp.set(state == QLatin1String("handsUp"));
    AppProperties::communication.set(state == QLatin1String("communication"));
    // The answer is queued before the way out because the box is answered while the close is still
    // running.
    m_class->frame->fixture->boxes.answerNext(boxAnswer);
    // Cleared last, after the cells and flags are set, so that what is counted below comes from
    // the way out alone.
    FrameClass::clearJournals();
    m_class->frame->server->clearRequests();

    if (close)
        emit window->titleBar()->close();
    else
        window->leaveLive();
    FrameClass::settle();

    const int asked = m_class->frame->fixture->boxes.count();
    QCOMPARE(asked, close && !state.isEmpty() ? 1 : 0);
    const QStringList sent = FrameClass::peerMessages();
    // A refusal must leave no half-done exit: no command, both cells still taken, no leave
    // request, the channel kept.
    if (!left) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(window->linkCells().at(1)->objectName(), QStringLiteral("6007"));
        QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 0);
        QVERIFY(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).isEmpty());
        return;
    }
    QString expected;
    if (command == QLatin1String("cancel"))
        expected = SignalCommand::cancelHandUp(StudentProfile::frame());
    else if (command == QLatin1String("hangUp"))
        expected = ClassProgram::frame().hangUpCommand();
    // With no command expected the list must be empty; a peer prefix without text would also be a
    // message sent.
    QCOMPARE(sent, expected.isEmpty() ? QStringList() : QStringList{FrameData::kTeacherPeer + ": " + expected});
    QCOMPARE(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).size(), 1);
    QVERIFY(!AppProperties::handsUp.get());
    QVERIFY(!AppProperties::communication.get());
    // The controller closes its class: the leave request goes out; the host hides this window.
    QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 1);
    // Leaving closes the class but not this window, whose bars are gone while it stays up.
    QVERIFY(window->isVisible());
    QVERIFY(!window->titleBar()->isVisible());
    // Every cell freed.
    for (::VideoLinkWheatWidget *cell : window->linkCells()) {
        QVERIFY(cell->isHidden());
        QCOMPARE(cell->objectName(), QStringLiteral("VideoCellWidget"));
    }
}

QTEST_MAIN(TestFramePlus)
#include "tst_frameplus.moc"
