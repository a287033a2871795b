// The frame's three-split live window beside the client's: one table of
// screens laid out by both (areas, cells and the properties they write), the
// title bar's row by mode, the channel switch, the partner courseware of
// layout 5, full screen and Esc, the classroom test's and the question
// order's queries from the frame's properties, the water mark, and the
// monitor, bars and cells being the frame's classes.
#include "frametestsupport.h"

#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "cefview.h"
#include "classroomtest.h"
#include "configuremanager.h"
#include "deviceinfo.h"
#include "managerwindow.h"
#include "pagetest.h"
#include "path.h"
#include "questionorderbtn.h"
#include "safetylock.h"
#include "screenshotbtn.h"
#include "threesplitscreenwidget.h"
#include "userdatautil.h"
#include "watermarktip.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Builds the live window of either program on a screen of chosen size and checks its geometry,
// parts and reactions. Both windows share a base class, so makeWindow() returns that base and the
// common tests run the same checks on each; steps the base lacks are reached by a cast chosen with
// the same value. A test first calls frameOn(), which sets up the fixture and the screen, and then
// makes its window, which takes its size from that screen. Live mode, lock and application
// properties are shared by the whole process, so the tests set what they depend on before acting.
enum class Program { Frame, Client };

// The two classes have the same name, one in the atrion namespace and one in the global one, hence
// the leading "::". The caller owns the result, and a local window is destroyed at the end of its
// test, before cleanup() takes away the main window passed as its parent.
std::unique_ptr<ThreeSplitLiveClassroom> makeWindow(Program program, QWidget *parent, LiveMode mode)
{
    if (program == Program::Frame)
        return std::make_unique<atrion::ThreeSplitScreenWidget>(parent, QStringLiteral("about:blank"), mode, QString(),
                                                                QString(), QString());
    return std::make_unique<::ThreeSplitScreenWidget>(parent, QStringLiteral("about:blank"), mode);
}

// The items of the title bar's row from the theme button on, by what they are.
QStringList rowAfterTheme(ThreeSplitLiveClassroom &window)
{
    QHBoxLayout *row = window.titleBar()->horizontalLayout;
    QStringList items;
    // The theme button has to be in this row: indexOf() would give -1 without it, and itemAt(-1)
    // is null.
    for (int i = row->indexOf(window.titleBar()->btn_changeTheme); i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (QWidget *widget = item->widget()) {
            // Tested before the object name is used, so the screenshot button reads the same in
            // both programs whatever it is called.
            if (widget == window.screenShotButton()->getBtn())
                items << QStringLiteral("screenshot");
            else if (qobject_cast<QuestionOrderBtn *>(widget))
                items << QStringLiteral("question order");
            else
                items << widget->objectName();
        } else if (item->spacerItem() == window.screenShotSpacer()) {
            // Recognised by identity and not by width, because its width is what changes with the
            // mode: 30 when open, 0 when closed.
            items << QStringLiteral("screenshot spacer");
        } else if (QSpacerItem *spacer = item->spacerItem()) {
            // Other spacers are told by their width, which is how the expected row comes to
            // contain "30". An item that is neither widget nor spacer adds nothing.
            items << QString::number(spacer->sizeHint().width());
        }
        // Seven is the length of the expected row; what follows the question order button is not
        // looked at.
        if (items.size() == 7)
            break;
    }
    return items;
}

// Takes the signal's second argument. last() needs at least one recorded signal, so callers check
// the spy's size first.
QCefEvent lastChatEvent(const QSignalSpy &chat)
{
    return chat.last().at(1).value<QCefEvent>();
}

} // namespace

// Needed for the enum to travel through the QVariant-based data columns.
Q_DECLARE_METATYPE(Program)

class TestFrameThreeSplit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void layoutOnBothWindows_data();
    void layoutOnBothWindows();
    void theFramesPartsAndTitle();
    void titleRowByMode_data();
    void titleRowByMode();
    void closeLeavesTheClass();
    void switchChannel_data();
    void switchChannel();
    void partnerCoursewareOnShowing();
    void fullScreenAndEsc();
    void queriesFromTheFramesProperties();
    void waterMarkIsTheStudentsId();
    void logFolderOpensAsALocalFile();

private:
    // Gives the fixture back to the caller, who stores it in m_frame so that it outlives the
    // window built on it.
    std::unique_ptr<FrameFixture> frameOn(const QSize &screen);

    // Empty until a test fills it and emptied again by cleanup(), also when a check has ended the
    // test early.
    std::unique_ptr<FrameFixture> m_frame;
};

std::unique_ptr<FrameFixture> TestFrameThreeSplit::frameOn(const QSize &screen)
{
    auto frame = std::make_unique<FrameFixture>();
    // The geometry must be in place before a window is constructed, since its layout is compared
    // before it is even shown.
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    return frame;
}

void TestFrameThreeSplit::cleanup()
{
    // The class manager is a singleton and would carry the mode into the next test. It is reset
    // while the fixture still exists.
    ClassManager::getInstance()->setLiveMode(LiveModeNone);
    m_frame.reset();
}

void TestFrameThreeSplit::layoutOnBothWindows_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("courseware");
    QTest::addColumn<QRect>("teacher");
    QTest::addColumn<QRect>("chat");
    QTest::addColumn<QSize>("cell");
    // The chat area is given once for each program because it is the one rectangle in which the
    // two windows may differ.
    struct Row
    {
        const char *name;
        QSize screen;
        QSize courseware;
        QRect teacher;
        QRect frameChat;
        QRect clientChat;
        QSize cell;
    };
    // The chat view stops above the live toolbar (60 px) in both windows; on a
    // narrow screen the frame's ends at the courseware's bottom edge, the
    // client's at the screen's.
    const Row rows[] = {
        {"1920x1080, standard", {1920, 1080}, {1440, 1080}, {1440, 0, 480, 360}, {1440, 360, 480, 660},
         {1440, 360, 480, 660}, {226, 170}},
        {"1920x1200, narrow", {1920, 1200}, {1440, 1080}, {1440, 0, 480, 360}, {1440, 360, 480, 720},
         {1440, 360, 480, 780}, {266, 200}},
        {"2560x1080, wide", {2560, 1080}, {1440, 1080}, {1440, 0, 480, 360}, {1440, 360, 480, 660},
         {1440, 360, 480, 660}, {226, 170}},
        {"1700x1000, exactly 1.7", {1700, 1000}, {1333, 1000}, {1333, 0, 367, 275}, {1333, 275, 367, 665},
         {1333, 275, 367, 665}, {200, 150}},
        {"1360x800, exactly 1.7", {1360, 800}, {1066, 800}, {1066, 0, 294, 220}, {1066, 220, 294, 520},
         {1066, 220, 294, 520}, {133, 100}},
        {"1790x1000, 1.79", {1790, 1000}, {1333, 1000}, {1333, 0, 457, 342}, {1333, 342, 457, 598},
         {1333, 342, 457, 598}, {200, 150}},
        {"1699x1000, just below 1.7", {1699, 1000}, {1274, 955}, {1274, 0, 425, 318}, {1274, 318, 425, 622},
         {1274, 318, 425, 622}, {200, 150}},
    };
    // Seven screens become fourteen rows. The two chat values differ on 1920x1200 alone: 1080 -
    // 360 = 720 for the frame, 1200 - 60 - 360 = 780 for the client. On 1699x1000 the toolbar is
    // the nearer limit for both, 1000 - 60 - 318 = 622.
    for (const Row &row : rows) {
        QTest::addRow("%s, frame", row.name)
            << Program::Frame << row.screen << row.courseware << row.teacher << row.frameChat << row.cell;
        QTest::addRow("%s, client", row.name)
            << Program::Client << row.screen << row.courseware << row.teacher << row.clientChat << row.cell;
    }
}

void TestFrameThreeSplit::layoutOnBothWindows()
{
    QFETCH(Program, program);
    QFETCH(QSize, screen);
    QFETCH(QSize, courseware);
    QFETCH(QRect, teacher);
    QFETCH(QRect, chat);
    QFETCH(QSize, cell);
    // Comes before makeWindow(), which needs the main window as parent and the chosen screen for
    // its sizes.
    m_frame = frameOn(screen);
    auto window = makeWindow(program, m_frame->fixture->mainWindow.get(), LiveModeThreeSplitStrip);

    QCOMPARE(window->size(), screen);
    QCOMPARE(window->getWidgetPptVideo()->geometry(), QRect(QPoint(0, 0), courseware));
    // Just the size is compared at this point; the position is settled by the form's layout once
    // the window is shown.
    QCOMPARE(window->getWidgetTeacherVideo()->size(), teacher.size());
    // Where the form places it, once the window is laid out on the screen.
    window->show();
    // Mapped to the window because geometry() would be relative to the area's direct parent.
    QCOMPARE(QRect(window->getWidgetTeacherVideo()->mapTo(window.get(), QPoint(0, 0)),
                   window->getWidgetTeacherVideo()->size()),
             teacher);
    QCOMPARE(window->chatView()->geometry(), chat);
    // The four cells exist from the start with their final size but hidden, so a link needs no new
    // layout.
    QCOMPARE(window->linkCells().size(), 4);
    for (QWidget *linkCell : window->linkCells()) {
        QCOMPARE(linkCell->size(), cell);
        QVERIFY(linkCell->isHidden());
    }
    // Other code reads the sizes from these application-wide properties, so they must agree with
    // the widgets just measured.
    QCOMPARE(AppProperties::widgetPptVideoWidth.get(), courseware.width());
    QCOMPARE(AppProperties::widgetPptVideoHeight.get(), courseware.height());
    QCOMPARE(AppProperties::widgetTeacherVideoWidth.get(), teacher.width());
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), cell.width());
    QCOMPARE(AppProperties::linkVideoAvailableHeight.get(), cell.height());
    // The bars along the edges, the monitor above the toolbar at the left.
    QCOMPARE(window->titleBar()->geometry(), QRect(0, 0, screen.width(), 60));
    QCOMPARE(window->toolBar()->geometry(), QRect(0, screen.height() - 60, screen.width(), 60));
    // The monitor's bottom edge lies 10 pixels above the toolbar. On a screen 1080 high its top is
    // at 1010 less its own height, so the check holds for whatever height the monitor has.
    QCOMPARE(window->systemMonitor()->pos(),
             QPoint(20, screen.height() - 60 - window->systemMonitor()->height() - 10));
    // The video layout's tiles below the teacher, as wide as the teacher's area.
    QCOMPARE(window->getVideoInteractionLayout()->pos(), QPoint(teacher.x(), teacher.height()));
}

void TestFrameThreeSplit::theFramesPartsAndTitle()
{
    m_frame = frameOn(QSize(1600, 1000));
    // Raised beforehand so that the check further down proves the window's construction lowers it,
    // and does not merely find it unset.
    AppProperties::handsUp.set(true);
    auto window = makeWindow(Program::Frame, m_frame->fixture->mainWindow.get(), LiveModeThreeSplitStrip);
    QCOMPARE(window->windowTitle(), QStringLiteral("Vantor学生端"));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(window->titleBar()));
    QVERIFY(qobject_cast<atrion::ThreeSplitScreenToolBarWidget *>(window->toolBar()));
    QVERIFY(qobject_cast<atrion::SystemMonitoringWidget *>(window->systemMonitor()));
    for (QWidget *cell : window->linkCells())
        QVERIFY(qobject_cast<atrion::VideoLinkWheatWidget *>(cell));
    QVERIFY(!AppProperties::handsUp.get());
    // The chat page must be found by name in the registry, and the entry must be this window's
    // view.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("m_chatCefView")), window->chatView());
    // Engines and the browser draw by window handle, so these widgets need native windows of their
    // own instead of sharing an ancestor's.
    for (QWidget *native : {window->getWidgetPptVideo(), window->getWidgetTeacherVideo(), window->chatView()})
        QVERIFY(native->testAttribute(Qt::WA_NativeWindow));

    // The client's window keeps its own parts.
    auto client = makeWindow(Program::Client, m_frame->fixture->mainWindow.get(), LiveModeThreeSplitStrip);
    // A failed cast is the expected result: it shows that the shared base did not give the
    // client's window the frame's classes.
    QVERIFY(!qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(client->titleBar()));
    QVERIFY(!qobject_cast<atrion::SystemMonitoringWidget *>(client->systemMonitor()));
    QVERIFY(!qobject_cast<atrion::VideoLinkWheatWidget *>(client->linkCells().first()));
}

void TestFrameThreeSplit::titleRowByMode_data()
{
    QTest::addColumn<Program>("program");
    QTest::newRow("frame") << Program::Frame;
    QTest::newRow("client") << Program::Client;
}

void TestFrameThreeSplit::titleRowByMode()
{
    QFETCH(Program, program);
    m_frame = frameOn(QSize(1600, 1000));
    // The name is read from a temporary lock and not written out. The string is copied before the
    // temporary dies at the end of the statement.
    const QString lock = SafetyLock(nullptr, nullptr).getBtn()->objectName();
    // Built in layout 5: no screenshot button, its spacer closed.
    auto window = makeWindow(program, m_frame->fixture->mainWindow.get(), LiveModeThreeSplitInteraction);
    // The hidden screenshot button still counts as an item of the row, so the list has the same
    // length in both modes.
    QCOMPARE(rowAfterTheme(*window), (QStringList{"btn_changeTheme", "30", "screenshot", "screenshot spacer", lock, "30",
                                                  "question order"}));
    QVERIFY(window->screenShotButton()->getBtn()->isHidden());
    QCOMPARE(window->screenShotSpacer()->sizeHint().width(), 0);
    // A class of layout 4 restores them; layout 5 closes them again.
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    // showThreeSplitWidget() is reached through the concrete class, picked by the same value
    // makeWindow() used, so the cast matches the object.
    if (program == Program::Frame)
        static_cast<atrion::ThreeSplitScreenWidget *>(window.get())
            ->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    else
        static_cast<::ThreeSplitScreenWidget *>(window.get())
            ->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // isHidden() looks at the button's own flag and does not depend on whether its parents are on
    // screen.
    QVERIFY(!window->screenShotButton()->getBtn()->isHidden());
    QCOMPARE(window->screenShotSpacer()->sizeHint().width(), 30);
    // An open spacer takes the button's height along with its 30 pixels of width.
    QCOMPARE(window->screenShotSpacer()->sizeHint().height(), window->screenShotButton()->getBtn()->sizeHint().height());
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitInteraction);
    if (program == Program::Frame)
        static_cast<atrion::ThreeSplitScreenWidget *>(window.get())
            ->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QString(), QString());
    else
        static_cast<::ThreeSplitScreenWidget *>(window.get())
            ->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QString(), QString());
    QVERIFY(window->screenShotButton()->getBtn()->isHidden());
    QCOMPARE(window->screenShotSpacer()->sizeHint().width(), 0);
}

void TestFrameThreeSplit::closeLeavesTheClass()
{
    m_frame = frameOn(QSize(1600, 1000));
    // The lock is static and may be left over from elsewhere, so the test begins from a known
    // state.
    SafetyLock::setLocked(false);
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    Controller *controller = FrameFixture::controller();
    // The window is made through the controller here, not by makeWindow(), because closing has to
    // act on the controller's class state as well.
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    atrion::ThreeSplitScreenWidget *window = controller->getThreeSplitScreenWidget();
    QVERIFY(window->isVisible());
    // Attached after the showing, so events sent while the window opened are not recorded.
    QSignalSpy chat(window, &ThreeSplitClassroom::sigChatEvent);
    // Locked, the close button does nothing.
    SafetyLock::setLocked(true);
    window->titleBar()->pushButtonClose->click();
    QVERIFY(window->isVisible());
    SafetyLock::setLocked(false);
    window->titleBar()->pushButtonClose->click();
    QVERIFY(!window->isVisible());
    QVERIFY(!controller->getInClassroom());
    // The leave request went out and the chat page heard that the room is left.
    QTRY_COMPARE(m_frame->server->requestCount(FrameTest::kLeavePath), 1);
    QVERIFY(!chat.isEmpty());
    // Just the last event is fixed; closing may send others before it.
    QCOMPARE(lastChatEvent(chat).eventName(), QStringLiteral("EXIT_ROOM"));
}

// The rows vary the starting room, the target, the layout and the view type. Target 1 is the
// tutor's room and 0 the lecturer's, as the expected pages show. A real switch in layout 5 loads
// the target's address with "&os=pc" added, so "/tutor?a=2" becomes "/tutor?a=2&os=pc".
void TestFrameThreeSplit::switchChannel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("viewType");
    QTest::addColumn<bool>("withView");
    QTest::addColumn<bool>("chatReleased");
    QTest::addColumn<QString>("loaded");   // the courseware view's page after, "" none made
    QTest::addColumn<bool>("viewShown");
    const QString lecturer = QStringLiteral("/lecturer?a=1");
    const QString tutor = QStringLiteral("/tutor?a=2&os=pc");
    // Room 1 to room 1 is no switch: no chat event, and the page keeps its address without the
    // added parameter.
    QTest::newRow("same room") << int(LiveModeThreeSplitInteraction) << 1 << 1 << 0 << true << false << lecturer << true;
    QTest::newRow("to the tutor, layout 5, view type 0")
        << int(LiveModeThreeSplitInteraction) << 0 << 1 << 0 << true << true << tutor << true;
    // The target's view type hides the view, so its old page is kept and not replaced.
    QTest::newRow("to the tutor, layout 5, view type 1")
        << int(LiveModeThreeSplitInteraction) << 0 << 1 << 1 << true << true << lecturer << false;
    // No view is made on a switch.
    QTest::newRow("to the tutor, layout 5, no view")
        << int(LiveModeThreeSplitInteraction) << 0 << 1 << 0 << false << true << QString() << false;
    // Layout 4 still releases the chat but leaves the courseware view as it was.
    QTest::newRow("to the tutor, layout 4") << int(LiveModeThreeSplitStrip) << 0 << 1 << 0 << true << true << lecturer
                                            << true;
    QTest::newRow("to the lecturer, layout 5, view type 0")
        << int(LiveModeThreeSplitInteraction) << 1 << 0 << 0 << true << true << QStringLiteral("/lecturer?a=1&os=pc")
        << true;
}

void TestFrameThreeSplit::switchChannel()
{
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, target);
    QFETCH(int, viewType);
    QFETCH(bool, withView);
    QFETCH(bool, chatReleased);
    QFETCH(QString, loaded);
    QFETCH(bool, viewShown);
    m_frame = frameOn(QSize(1600, 1000));
    TestHttpServer &server = *m_frame->server;
    // Replies are registered by path, so the differing query strings reach the same page.
    for (const char *path : {"/lecturer", "/tutor"})
        server.setReply(QLatin1String(path), scriptedReply(200, "<html><body>courseware</body></html>"));
    AppProperties::extTolvikLecturerUrl.set(server.url(QStringLiteral("/lecturer?a=1")).toString());
    AppProperties::extTolvikTutorUrl.set(server.url(QStringLiteral("/tutor?a=2")).toString());
    ClassManager *classes = ClassManager::getInstance();
    // The window is first shown in layout 5 whatever the row's mode, since that showing creates
    // the view which the switch then finds.
    classes->setLiveMode(LiveModeThreeSplitInteraction);
    classes->setLectureSubsidiaryViewType(withView ? SubsidiaryViewShown : SubsidiaryViewHidden);
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitInteraction, QString(), QString(), QString());
    // Shown in the lecturer's room: the view is made on the first showing only.
    window.showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, AppProperties::extTolvikLecturerUrl.get(),
                                AppProperties::extTolvikTutorUrl.get());
    QCOMPARE(bool(window.coursewareView()), withView);
    // From here on the row's own values apply; they must not be set earlier, or they would
    // influence whether the view is made.
    classes->setLiveMode(LiveMode(mode));
    // Both rooms get the same view type, so the row need not say which of the two a switch
    // consults.
    classes->setLectureSubsidiaryViewType(TolvikSubsidiaryViewType(viewType));
    classes->setCounselorSubsidiaryViewType(TolvikSubsidiaryViewType(viewType));
    RtcManager::getInstance()->setTeacherType(TeacherType(from));
    // Created after the first showing, so the count below covers the switch alone.
    QSignalSpy chat(&window, &ThreeSplitClassroom::sigChatEvent);

    // The result is 0 in every row, including the one in which nothing has to change.
    QCOMPARE(window.switchChannel(TeacherType(target)), 0);
    QCOMPARE(chat.size(), chatReleased ? 1 : 0);
    // The body is compared as text, so the order of its keys and the absence of spaces matter too.
    if (chatReleased)
        QCOMPARE(lastChatEvent(chat).stringProperty(QStringLiteral("body")),
                 QStringLiteral(R"({"data":1,"type":"SET_IS_DISABLED_CHAT"})"));
    // The caller moves the room.
    QCOMPARE(int(RtcManager::getInstance()->getTeacherType()), from);
    auto *view = qobject_cast<QCefView *>(window.coursewareView());
    QCOMPARE(bool(view), !loaded.isEmpty());
    // The row without a view ends here, after the check above has confirmed that none was
    // expected.
    if (!view)
        return;
    // Loading is asynchronous, hence the polling. Scheme and authority are dropped because the
    // server's host and port are not part of the expectation.
    QTRY_COMPARE(view->currentUrl().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), loaded);
    // Asks whether the view would be seen if the window were, so the answer does not hang on the
    // window's own state.
    QCOMPARE(view->isVisibleTo(&window), viewShown);
}

void TestFrameThreeSplit::partnerCoursewareOnShowing()
{
    m_frame = frameOn(QSize(1600, 1000));
    ClassManager *classes = ClassManager::getInstance();
    classes->setLiveMode(LiveModeThreeSplitInteraction);
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitInteraction, QString(), QString(), QString());
    // The tutor's room ("pushStreamStatus"), its view type hidden: nothing is made.
    AppProperties::pushStreamStatus.set(QStringLiteral("sub_class_manager"));
    // The lecturer's type says shown and the tutor's says hidden, so a window that consulted the
    // wrong one would make a view and fail.
    classes->setLectureSubsidiaryViewType(SubsidiaryViewShown);
    classes->setCounselorSubsidiaryViewType(SubsidiaryViewHidden);
    window.showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QStringLiteral("about:blank#lecturer"),
                                QStringLiteral("about:blank#tutor"));
    QVERIFY(!window.coursewareView());
    classes->setCounselorSubsidiaryViewType(SubsidiaryViewShown);
    // A showing that made no view does not rule out a later one: the second call creates it once
    // the tutor's type allows it.
    window.showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QStringLiteral("about:blank#lecturer"),
                                QStringLiteral("about:blank#tutor"));
    QWidget *view = window.coursewareView();
    QVERIFY(view);
    QCOMPARE(view->size(), window.getWidgetPptVideo()->size());
    // The view is also registered by name, so code without the window's pointer gets the same
    // object.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("m_pptWebView")), view);
    QVERIFY(view->isVisibleTo(&window));
    // Layout 4 hides it.
    window.showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // The view is kept and merely hidden, so the pointer taken above is still valid here.
    QVERIFY(view->isHidden());
}

void TestFrameThreeSplit::fullScreenAndEsc()
{
    m_frame = frameOn(QSize(1600, 1000));
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
    window.showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // Full screen depends on real window geometry and visibility, so the test waits until the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.titleBar()->isVisible() && window.toolBar()->isVisible());
    auto *esc = window.findChild<QAction *>(QStringLiteral("escFullScreenAction"));
    QVERIFY(esc);
    QCOMPARE(esc->shortcut(), QKeySequence(Qt::Key_Escape));
    // Esc outside the full-screen view does nothing.
    esc->trigger();
    QVERIFY(window.titleBar()->isVisible());
    // The overlay is not made before the first full screen, so null is right at this point.
    QVERIFY(!window.exitFullScreenOverlay());

    window.toolBar()->pushButtonFullScreen->click();
    QVERIFY(window.titleBar()->isHidden());
    QVERIFY(window.toolBar()->isHidden());
    QWidget *overlay = window.exitFullScreenOverlay();
    QVERIFY(overlay && overlay->isVisible());
    // QRect's bottomRight() is one less than position plus size. A 1600x1000 window at the origin
    // gives (1599, 999), and taking off (70, 50) puts the overlay at (1529, 949).
    QCOMPARE(overlay->pos(), window.geometry().bottomRight() - QPoint(40 + 30, 40 + 10));
    esc->trigger();
    QVERIFY(overlay->isHidden());
    QVERIFY(window.titleBar()->isVisible());
    QVERIFY(window.toolBar()->isVisible());

    // Again, left through its exit button.
    window.toolBar()->pushButtonFullScreen->click();
    // Uses the overlay pointer from the first round: leaving full screen hides the overlay without
    // destroying it.
    overlay->findChild<QPushButton *>(QStringLiteral("exitFullScreenButton"))->click();
    QVERIFY(overlay->isHidden());
    QVERIFY(window.titleBar()->isVisible());
}

void TestFrameThreeSplit::queriesFromTheFramesProperties()
{
    m_frame = frameOn(QSize(1600, 1000));
    // The frame's class lives in its properties; the client's class data says otherwise.
    ClassInfo clientClass;
    clientClass.lessonId = 1;
    clientClass.productId = 2;
    AppDataManager::getInstance()->setClassInfo(clientClass);
    // The room holds a space and "&", the sub-class "=". Left unescaped, the room would be cut to
    // "room 7" and an extra key "x" would appear.
    AppProperties::liveRoomId.set(QStringLiteral("room 7&x"));
    AppProperties::subClassId.set(QStringLiteral("s=1"));
    AppProperties::lessonId.set(QStringLiteral("42"));
    AppProperties::productId.set(QStringLiteral("9"));
    // The question order names the stored login's user.
    UserDataUtil::Instance().setUserId(QStringLiteral("5005"));

    QUrlQuery test(ThreeSplitClassroom::classroomQuery(false, ClassProgram::frame()));
    // Full decoding is asked for because the default form may leave some characters
    // percent-encoded.
    QCOMPARE(test.queryItemValue(QStringLiteral("liveRoomId"), QUrl::FullyDecoded), QStringLiteral("room 7&x"));
    QCOMPARE(test.queryItemValue(QStringLiteral("subClassId"), QUrl::FullyDecoded), QStringLiteral("s=1"));
    QCOMPARE(test.queryItemValue(QStringLiteral("lessonId")), QStringLiteral("42"));
    QCOMPARE(test.queryItemValue(QStringLiteral("goodsId")), QStringLiteral("9"));
    QCOMPARE(test.queryItemValue(QStringLiteral("videoType")), QStringLiteral("live"));

    QUrlQuery order(ThreeSplitLiveClassroom::questionOrderQuery(ClassProgram::frame()));
    // The room's id is sent under two keys, channelNum and liveRoomId, and both must escape it.
    QCOMPARE(order.queryItemValue(QStringLiteral("channelNum"), QUrl::FullyDecoded), QStringLiteral("room 7&x"));
    QCOMPARE(order.queryItemValue(QStringLiteral("liveRoomId"), QUrl::FullyDecoded), QStringLiteral("room 7&x"));
    QCOMPARE(order.queryItemValue(QStringLiteral("lessonId")), QStringLiteral("42"));
    QCOMPARE(order.queryItemValue(QStringLiteral("uid")), QStringLiteral("5005"));
    QCOMPARE(order.queryItemValue(QStringLiteral("windowsVersion"), QUrl::FullyDecoded),
             DeviceInfo::Instance().getDeviceValue(QStringLiteral("os")));
    // The five keys checked above are the whole query; an added one has to be entered here too.
    QCOMPARE(order.queryItems().size(), 5);

    // Missing or unreadable numbers read as 0.
    AppProperties::lessonId.set(QStringLiteral("not a number"));
    // Setting an invalid QVariant removes a dynamic property, so this is the missing case, while
    // the lesson's text is the unreadable one.
    qApp->setProperty("productId", QVariant());
    QUrlQuery missing(ThreeSplitClassroom::classroomQuery(false, ClassProgram::frame()));
    QCOMPARE(missing.queryItemValue(QStringLiteral("lessonId")), QStringLiteral("0"));
    QCOMPARE(missing.queryItemValue(QStringLiteral("goodsId")), QStringLiteral("0"));

    // The window's classroom test takes the frame's query.
    AppProperties::lessonId.set(QStringLiteral("42"));
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
    window.showClassroomTest(QStringLiteral("about:blank"));
    QVERIFY(window.classroomTestView());
    // The registry holds the inner browser view and not the widget around it, hence
    // getCefViewPtr().
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("ThreeSplitScreenWidgetClassroomTest")),
             window.classroomTestView()->getCefViewPtr());
}

void TestFrameThreeSplit::waterMarkIsTheStudentsId()
{
    m_frame = frameOn(QSize(1600, 1000));
    AppProperties::tmid.set(QStringLiteral("5005"));
    UserInfo clientUser;
    // A decoy in the client's user data: a mark reading 77 would mean the wrong source was used.
    clientUser.tmId = 77;
    AppDataManager::getInstance()->setUserInfo(clientUser);
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
    window.show();
    QVERIFY(WaterMarkTip::current());
    QCOMPARE(WaterMarkTip::current()->text(), QStringLiteral("5005"));
    // The cast gives both sides the same pointer type, which QCOMPARE requires.
    QCOMPARE(WaterMarkTip::current()->window(), static_cast<QWidget *>(&window));
    window.hide();
    // Hiding the window may either destroy the mark or hide it; both are accepted, and the null
    // test comes first to guard the second.
    QVERIFY(!WaterMarkTip::current() || WaterMarkTip::current()->isHidden());
}

// Takes the addresses the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by name through the meta-object, so it must remain a slot that
    // takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

void TestFrameThreeSplit::logFolderOpensAsALocalFile()
{
    m_frame = frameOn(QSize(1600, 1000));
    // A folder whose name holds what an address reads otherwise.
    const QString folder = QDir(PATH::Instance().appDir()).filePath(QStringLiteral("log #1 %20?x"));
    // The property holds the log file's path, while the action is expected to open its folder, so
    // "/run.log" has to be cut off.
    AppProperties::logFileNamePath.set(folder + QStringLiteral("/run.log"));
    UrlCatcher catcher;
    // From here on file addresses go to the catcher for the whole process, so no file manager
    // opens during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // Declared after the catcher and therefore run before its destruction, so the handler cannot
    // outlive its object. It also runs when a failed check returns early.
    const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    atrion::ThreeSplitScreenWidget window(m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
    auto *openLog = window.findChild<QAction *>(QStringLiteral("openLogAction"));
    QVERIFY(openLog);
    QCOMPARE(openLog->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    openLog->trigger();
    QCOMPARE(catcher.opened.size(), 1);
    QVERIFY(catcher.opened.first().isLocalFile());
    // The round trip through the address must give back the exact name, with "#", "%20" and "?"
    // unchanged.
    QCOMPARE(catcher.opened.first().toLocalFile(), folder);
}

// Takes the place of QTEST_MAIN and hands the run to PageTest. Constructing the test object makes
// no window, since m_frame is empty until a test fills it.
int main(int argc, char **argv)
{
    TestFrameThreeSplit test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_framethreesplit.moc"
