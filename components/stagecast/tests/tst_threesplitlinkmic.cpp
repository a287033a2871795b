// The three-split window's link-mic side as a class goes: the pop-ups placed
// by the layout, the game cells on their grid with their names and photos, a
// second add that only moves, no more cells than places and no photo larger
// than a photo may be, full screen and back, and the two ways out of the class
// by link-mic status, the student answering the box either way.

#include "datapointreport.h"
#include "headphotos.h"
#include "classroomtestsupport.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "canclehandsupwidget.h"
#include "hangupwidget.h"
#include "headportraitutil.h"
#include "httputil.h"
#include "interactionlivemanager.h"
#include "interactionmanager.h"
#include "interactionwidget.h"
#include "interactivegamevideodlg.h"
#include "interactivegamewidget.h"
#include "agorartcinfo.h"
#include "rtcinfomanager.h"
#include "gamelinkuser.h"
#include "interactivegmaeusernamewidget.h"
#include "rtminfomanager.h"
#include "tencentiminfo.h"
#include "testhttpserver.h"
#include "threesplitscreenwidget.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "videointeractionlayout.h"
#include "toast.h"
#include "transparencywidget.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using HeadPhotos::filesUnder;
using HeadPhotos::pngOf;
using HeadPhotos::roundOf;
using HeadPhotos::shownPhoto;

// The student's own id in the class. Turned into a string it is also the uid of the student's own
// cell and the tm_id in the cancel command, so the literal "4242" in the expected commands has to
// change together with it.
const qint64 kTmId = 4242;

// Holds the link-mic status and the two initiative flags. The window writes to this same object,
// so the tests use it both to preset a status and to check what the window left behind.
InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

} // namespace

// Each test opens a class window through openClass, drives it by its public methods and signals,
// and then compares the widgets, the shared link-mic status, the requests the local server
// recorded and the commands sent to the teacher. The server lives as long as the test object,
// while the fixture and the live manager are renewed for each data row, so no row may count on a
// window left by an earlier one.
class TestThreeSplitLinkMic : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, but init and cleanup around each data row. What is set up
    // here has to survive cleanup, which is why cleanup removes only the replies that single tests
    // add.
    void initTestCase();
    void init();
    void cleanup();

    void popupPlacement_data();
    void popupPlacement();
    void popupsShownAndHidden_data();
    void popupsShownAndHidden();
    void hangUpConfirmation_data();
    void hangUpConfirmation();

    void gameCellGrid_data();
    void gameCellGrid();
    void gameCellsOnTheWindow();
    void reAddedUidOnlyMoves();
    void noMoreGameCellsThanPlaces();
    void oversizedPhotoIsNotKept();
    void pullCellAsksForTheUserAndShowsThePhoto_data();
    void pullCellAsksForTheUserAndShowsThePhoto();
    void userInfoIgnoredWithoutAGame();
    void pushCellFetchesOnlyThePhoto();
    void removingCells();
    void enteringWhileAGameRuns();

    void fullScreenAndBack();

    void closeByStatus_data();
    void closeByStatus();
    void forcedLeaveByStatus_data();
    void forcedLeaveByStatus();
    void classClosedFromOutsideOpensAgain();

private:
    InteractionLiveManager *live() { return InteractionLiveManager::getInstance(); }
    // Opens the class in the given layout and returns its window. The mode is given to
    // ClassManager before the window is shown and again as an argument, so both agree, and
    // about:blank keeps the page from loading anything over the network. The live manager owns the
    // window: callers must not delete it, and after a class has been left the same window comes
    // back.
    ThreeSplitScreenWidget *openClass(LiveMode mode)
    {
        ClassManager::getInstance()->setLiveMode(mode);
        live()->showThreeSplitWidget(QStringLiteral("about:blank"), mode, QString(), QString());
        return live()->getThreeSplitScreenWidget();
    }
    // Makes Tencent the channel for the commands that commandsToTeacher later returns. The app id
    // and the user id are set before initTencentIm, and the tests call this before openClass so
    // that the channel stands when the window opens.
    void useTencentIm()
    {
        RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
        TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
        im->setAppId(1400000002);
        im->setUserid(QStringLiteral("im-student"));
        RtcManager::getInstance()->initTencentIm();
    }

    // Rebuilt by init and dropped by cleanup for each row. Scripted message box answers, the main
    // window and the application folder belong to it, so none of them carries over.
    std::unique_ptr<ClassroomFixture> m_fixture;
    TestHttpServer m_server;
};

// These four paths answer success in every test. The paths that only some tests serve, such as the
// user info and the photos, are registered there and removed again in cleanup.
void TestThreeSplitLinkMic::initTestCase()
{
    QVERIFY(m_server.listen());
    for (const char *path : {"/signin", "/leave", "/action", "/progress"})
        m_server.setJsonReply(QString::fromLatin1(path), R"({"code":0})");
}

void TestThreeSplitLinkMic::init()
{
    // The fixture comes first, and the sign-in address and the class are set on top of it. The
    // room id holds a space and an ampersand on purpose: pullCellAsksForTheUserAndShowsThePhoto
    // checks that it reaches the server as one query value.
    m_fixture = std::make_unique<ClassroomFixture>();
    AppProperties::signInUrl.set(m_server.url(QStringLiteral("/signin")).toString());
    enterClassOn(m_server, QStringLiteral("room 9&x"), kTmId);
    // The long delay keeps the delayed sign-in from firing in the middle of a test. It has to be
    // set before openClass starts the class, and cleanup puts it back to zero.
    InteractionLiveManager::setSignInDelayForTest(3600 * 1000);
    m_fixture->mainWindow->show();
}

// The live manager goes first, while the fixture its window was opened under still stands, and the
// fixture follows. Requests are cleared only after both, so that those recorded during the
// teardown do not count in the next row.
void TestThreeSplitLinkMic::cleanup()
{
    InteractionLiveManager::freeSingleton();
    InteractionLiveManager::setSignInDelayForTest(0);
    AppDataManager::getInstance()->setUserInfo(UserInfo());
    m_fixture.reset();
    m_server.clearRequests();
    for (const QString &path : {QStringLiteral("/userinfo"), QStringLiteral("/p.png"), QStringLiteral("/big.png")})
        m_server.removeReply(path);
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// ---- link-mic pop-ups ----

void TestThreeSplitLinkMic::popupPlacement_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<int>>("ppt");  // courseware width, teacher width, courseware height
    QTest::addColumn<int>("overlayHeight");
    QTest::addColumn<QSize>("popup");
    QTest::addColumn<QPoint>("position");

    // Passed to the function as the current position. It matches no computed result in the table,
    // so a row that expects it shows that the position was left alone.
    const QPoint kept(7, 9);
    QTest::newRow("4, 1920x1080") << 4 << QSize(1920, 1080) << QList<int>{1440, 480, 1080} << 1080 << QSize(300, 100)
                                  << QPoint(1140, 920);
    // The courseware is lower than the overlay, so the space above it counts: (1024 - 720) / 2 =
    // 152, and 152 + 720 - 88 - 60 = 724. Horizontally there is no gap, which leaves 960 - 116 =
    // 844.
    QTest::newRow("4, 1280x1024") << 4 << QSize(1280, 1024) << QList<int>{960, 320, 720} << 1024 << QSize(116, 88)
                                  << QPoint(844, 724);
    // Courseware and teacher video take 1920 of 2560, so (2560 - 1920) / 2 = 320 lies to their
    // left, and x is 320 + 1440 - 116 = 1644.
    QTest::newRow("4, 2560x1080, gap right of the chat") << 4 << QSize(2560, 1080) << QList<int>{1440, 480, 1080}
                                                         << 1080 << QSize(116, 88) << QPoint(1644, 932);
    // Each half is cut before anything is added: (1920 - 1301) / 2 gives 309 and x = 309 + 1000 -
    // 116 = 1193; (1079 - 750) / 2 gives 164 and y = 164 + 750 - 88 - 60 = 766. Taking the lower
    // gap from the overlay height instead would give 767.
    QTest::newRow("4, halves truncated") << 4 << QSize(1920, 1080) << QList<int>{1000, 301, 750} << 1079
                                         << QSize(116, 88) << QPoint(1193, 766);
    // Nothing is clamped to the screen: x is 600 - 700 = -100, and y is 75 + 450 - 700 - 60 =
    // -235.
    QTest::newRow("4, pop-up wider than the gap") << 4 << QSize(800, 600) << QList<int>{600, 200, 450} << 600
                                                  << QSize(700, 700) << QPoint(-100, -235);
    // Layout 5 counts from the screen corner: 1920 - 300 - 40 = 1580 and 1080 - 100 - 100 = 880.
    QTest::newRow("5, 1920x1080") << 5 << QSize(1920, 1080) << QList<int>{1440, 480, 1080} << 1080 << QSize(300, 100)
                                  << QPoint(1580, 880);
    QTest::newRow("5, 1280x1024") << 5 << QSize(1280, 1024) << QList<int>{960, 320, 720} << 1024 << QSize(116, 88)
                                  << QPoint(1124, 836);
    QTest::newRow("6 keeps it") << 6 << QSize(1920, 1080) << QList<int>{1440, 480, 1080} << 1080 << QSize(116, 88)
                                << kept;
    QTest::newRow("no class keeps it") << 0 << QSize(1920, 1080) << QList<int>{1440, 480, 1080} << 1080
                                       << QSize(116, 88) << kept;
}

void TestThreeSplitLinkMic::popupPlacement()
{
    QFETCH(int, mode);
    QFETCH(QSize, screen);
    QFETCH(QList<int>, ppt);
    QFETCH(int, overlayHeight);
    QFETCH(QSize, popup);
    QFETCH(QPoint, position);
    // The function takes the courseware and teacher sizes from these shared properties and the
    // rest as arguments, so they have to be set before the call. No window is needed.
    AppProperties::widgetPptVideoWidth.set(ppt.at(0));
    AppProperties::widgetTeacherVideoWidth.set(ppt.at(1));
    AppProperties::widgetPptVideoHeight.set(ppt.at(2));
    QCOMPARE(ThreeSplitScreenWidget::linkMicPopupPosition(LiveMode(mode), popup, screen, overlayHeight, QPoint(7, 9)),
             position);
}

void TestThreeSplitLinkMic::popupsShownAndHidden_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("position");  // the 116 x 88 pop-ups on a 1920 x 1080 screen
    // The formulas of popupPlacement with real widgets: 1440 - 116 = 1324 and 1080 - 88 - 60 = 932
    // here, then 1920 - 116 - 40 = 1764 and 1080 - 88 - 100 = 892 for layout 5.
    QTest::newRow("4") << 4 << QPoint(1324, 932);
    QTest::newRow("5") << 5 << QPoint(1764, 892);
}

// Showing or hiding a pop-up is also what changes the link-mic status, so the widgets and the
// status have to move together. Both pop-ups depend on the transparency widget, which is shown and
// hidden along with them.
void TestThreeSplitLinkMic::popupsShownAndHidden()
{
    QFETCH(int, mode);
    QFETCH(QPoint, position);
    ThreeSplitScreenWidget *window = openClass(LiveMode(mode));
    QWidget *cancel = window->cancleHandsUpWidget();
    QWidget *hangUp = window->hangUpWidget();
    QVERIFY(!cancel->isVisible() && !hangUp->isVisible() && !window->transparencyWidget()->isVisible());

    window->showCancleHandsUpWidget();
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveHandUp);
    QCOMPARE(cancel->size(), QSize(116, 88));
    QCOMPARE(cancel->pos(), position);
    QVERIFY(window->transparencyWidget()->isVisible() && cancel->isVisible());
    // Set by hand so that the reset can be seen: hiding the cancel pop-up has to clear this flag
    // as well as the status.
    interaction()->setInitiativeHandUp(true);
    window->hideCancleHandsUpWidget();
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    QCOMPARE(interaction()->getInitiativeHandUp(), false);
    QVERIFY(!window->transparencyWidget()->isVisible() && !cancel->isVisible());

    window->showHangupWidget();
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveOnMic);
    QCOMPARE(hangUp->pos(), position);
    QVERIFY(window->transparencyWidget()->isVisible() && hangUp->isVisible());
    window->hideHangupWidget();
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    QVERIFY(!window->transparencyWidget()->isVisible() && !hangUp->isVisible());
}

void TestThreeSplitLinkMic::hangUpConfirmation_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::newRow("4, confirmed") << 4 << 1;
    QTest::newRow("5, confirmed") << 5 << 1;
    QTest::newRow("4, declined") << 4 << 0;
}

// Hanging up asks first. Only a yes sends the command, resets the status, hides the pop-up,
// removes the own cell and shows the toast; a no leaves all of it as it was, with the student
// still on the microphone.
void TestThreeSplitLinkMic::hangUpConfirmation()
{
    QFETCH(int, mode);
    QFETCH(int, answer);
    useTencentIm();
    ThreeSplitScreenWidget *window = openClass(LiveMode(mode));
    const QString own = QString::number(kTmId);
    // The own cell is put into both containers, although a layout uses just one, so that the
    // checks below can tell which of them lost it: the interaction widget in layout 4, the video
    // layout in layout 5.
    window->getInteractionWidget()->addWidget(PeopleTypeSelf, own, QStringLiteral("我"), QString());
    window->getVideoInteractionLayout()->addItem(own, QString(), QStringLiteral("我"), true, true);
    window->showHangupWidget();
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    // The answer is queued before the signal because the box opens and is answered while the
    // signal is being handled. By the time emit returns, everything can be compared without
    // waiting.
    m_fixture->boxes.answerNext(answer);

    emit window->hangUpWidget()->hangUp();

    QCOMPARE(m_fixture->boxes.count(), 1);
    QVERIFY(m_fixture->boxes.last().text.contains(QStringLiteral("确定要挂断吗？")));
    const bool hungUp = answer == 1;
    QCOMPARE(commandsToTeacher().size(), hungUp ? 1 : 0);
    if (hungUp)
        QVERIFY(commandsToTeacher().first().contains(QLatin1String("HANGUP")));
    QCOMPARE(interaction()->getVideoInteractiveStatus(), hungUp ? VideoInteractiveNone : VideoInteractiveOnMic);
    QCOMPARE(interaction()->getInitiativeHangup(), hungUp);
    QCOMPARE(window->hangUpWidget()->isVisible(), !hungUp);
    // The own cell goes from the container of the layout only.
    QCOMPARE(window->getInteractionWidget()->getCurrentWidget(own) == nullptr, hungUp && mode == 4);
    QCOMPARE(window->getVideoInteractionLayout()->getCurrentWidget(own) == nullptr, hungUp && mode == 5);
    QCOMPARE(toasts.size(), hungUp ? 1 : 0);
    if (hungUp)
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("您已挂断连麦"));
}

// ---- game cells ----

void TestThreeSplitLinkMic::gameCellGrid_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("expected");
    const QSize quarter(360, 270);  // a quarter of a 1440 x 1080 courseware area
    const QList<QPoint> grid{{0, 0},     {540, 0},     {1080, 0},   {0, 405},   {540, 405},
                             {1080, 405}, {0, 810},    {540, 810},  {1080, 810}};
    for (int position = 0; position < grid.size(); ++position)
        QTest::newRow(qPrintable(QStringLiteral("360x270 at %1").arg(position))) << quarter << position
                                                                                 << grid.at(position);
    // A position off the grid, above or below, falls back to the top left corner rather than to a
    // place outside the courseware.
    QTest::newRow("360x270 at 9") << quarter << 9 << QPoint(0, 0);
    QTest::newRow("360x270 at 100") << quarter << 100 << QPoint(0, 0);
    QTest::newRow("360x270 at -1") << quarter << -1 << QPoint(0, 0);
    QTest::newRow("360x270 at -3") << quarter << -3 << QPoint(0, 0);
    // Odd sizes: the middle row and column truncate, the far ones do not.
    QTest::newRow("341x255 at 4") << QSize(341, 255) << 4 << QPoint(511, 382);
    // Three times the cell is exact: 3 * 341 = 1023 and 3 * 255 = 765. Only halving loses
    // something, 1023 / 2 = 511 and 765 / 2 = 382, so the halving has to come after the
    // multiplication.
    QTest::newRow("341x255 at 8") << QSize(341, 255) << 8 << QPoint(1023, 765);
    QTest::newRow("341x255 at 7") << QSize(341, 255) << 7 << QPoint(511, 765);
}

void TestThreeSplitLinkMic::gameCellGrid()
{
    QFETCH(QSize, cell);
    QFETCH(int, position);
    QFETCH(QPoint, expected);
    QCOMPARE(ThreeSplitScreenWidget::gameCellPosition(cell, position), expected);
}

void TestThreeSplitLinkMic::gameCellsOnTheWindow()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u4"), QStringLiteral("四"), QString(),
                                          ThreeSplitScreenWidget::Position4);
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u8"), QStringLiteral("八"), QString(),
                                          ThreeSplitScreenWidget::Position8);
    // Position 9 does not exist on the grid, yet the cell is still created and lands in the
    // corner. A wrong position from a game moves a user but does not drop them.
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u9"), QStringLiteral("九"), QString(),
                                          ThreeSplitScreenWidget::VideoPosition(9));
    // The list keeps the order in which the cells were added, not the order of their places, and
    // the indexes below rely on that.
    const QList<InteractiveGameVideoDlg *> cells = window->gameCells();
    QCOMPARE(cells.size(), 3);
    QCOMPARE(cells.at(0)->size(), QSize(360, 270));
    QCOMPARE(cells.at(0)->pos(), QPoint(540, 405));
    QCOMPARE(cells.at(1)->pos(), QPoint(1080, 810));
    QCOMPARE(cells.at(2)->pos(), QPoint(0, 0));
    QCOMPARE(cells.at(0)->getUserNameWidget()->getUsername(), QStringLiteral("四"));
    QVERIFY(window->getCurrentInteractiveGameVideoWidget(QStringLiteral("u8")));
    QVERIFY(!window->getCurrentInteractiveGameVideoWidget(QStringLiteral("u5")));
    window->moveGameVideoWnd(nullptr, 3);  // nothing to move
}

void TestThreeSplitLinkMic::reAddedUidOnlyMoves()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    window->openPullStreamWnd(0, QStringLiteral("u1"));
    // Waiting for the first request matters: counted too early, a late first request could be
    // taken for a second one at the end of the test.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/userinfo")), 1);
    QPointer<InteractiveGameVideoDlg> cell = window->gameCells().value(0);
    QVERIFY(cell);
    QCOMPARE(cell->pos(), QPoint(0, 0));
    // Hidden so that the second add has to prove that it shows the cell again, not just that it
    // moves it.
    cell->hide();

    window->openPullStreamWnd(8, QStringLiteral("u1"));
    QCOMPARE(window->gameCells(), QList<InteractiveGameVideoDlg *>{cell.data()});
    QCOMPARE(cell->pos(), QPoint(1080, 810));
    QVERIFY(cell->isVisible());
    // The map is keyed by place, so moving a user has to drop the old key 0 as well as add key 8,
    // or the same uid would stand in two places.
    QCOMPARE(window->gameVideoWindows(), (QMap<int, QString>{{8, QStringLiteral("u1")}}));
    // Asks for nothing again.
    QTest::qWait(0);
    // Gives a request that was only queued the chance to go out before the count is compared,
    // since an unchanged count proves little if the event loop has not run.
    QCoreApplication::processEvents();
    QCOMPARE(m_server.requestCount(QStringLiteral("/userinfo")), 1);
}

// However many users a game names, one cell per place on the grid; a user
// already shown still moves, and a place freed takes a new user.
void TestThreeSplitLinkMic::noMoreGameCellsThanPlaces()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // The places repeat through i % 9, so from u9 on each user names a valid place that is already
    // taken. The limit therefore has to come from the number of cells, not from the position.
    for (int i = 0; i < 40; ++i)
        window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u%1").arg(i), QStringLiteral("n"),
                                              QString(), ThreeSplitScreenWidget::VideoPosition(i % 9));
    QCOMPARE(window->gameCells().size(), ThreeSplitScreenWidget::kMaxGameCells);
    QCOMPARE(ThreeSplitScreenWidget::kMaxGameCells, 9);
    // The first nine users stay and later ones are turned away, so the last cell is u8. The object
    // name of a cell is its uid.
    QCOMPARE(window->gameCells().last()->objectName(), QStringLiteral("u8"));
    // Looks among the window's children too, because a cell that was created and then left out of
    // the list would not show in gameCells.
    QCOMPARE(window->findChildren<InteractiveGameVideoDlg *>().size(), 9);

    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u3"), QStringLiteral("n"), QString(),
                                          ThreeSplitScreenWidget::Position0);
    // Place 0 belonged to u0. The user who moves there takes over the entry in the map, while the
    // number of cells stays the same.
    QCOMPARE(window->gameVideoWindows().value(0), QStringLiteral("u3"));
    // The student's own cell has no place either: nothing is published.
    window->openPushStreamWnd(4);
    // Publishing depends on getting a cell. With nine cells taken the push does nothing, and once
    // u5 has gone the same call succeeds and brings the count back to nine.
    QVERIFY(!window->isPublishing());
    QVERIFY(!window->getCurrentInteractiveGameVideoWidget(QString::number(kTmId)));

    window->removeInteractiveGameVideoWidget(QStringLiteral("u5"));
    window->openPushStreamWnd(5);
    QVERIFY(window->isPublishing());
    QCOMPARE(window->gameCells().size(), 9);
    QVERIFY(window->getCurrentInteractiveGameVideoWidget(QString::number(kTmId)));
}

// The far side names the photo's address: a photo larger than a head photo
// may be is not read to its end, not kept, and the cell keeps its default.
void TestThreeSplitLinkMic::oversizedPhotoIsNotKept()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // A picture that reads well, followed by more than the cap allows.
    const QByteArray big = pngOf(Qt::blue) + QByteArray(int(HttpUtil::kMaxHeadPhotoBytes), '\0');
    m_server.setFileReply(QStringLiteral("/big.png"), big, "image/png");
    AppProperties::avatar.set(m_server.url(QStringLiteral("/big.png")).toString());
    // The spy has to exist before the push starts the download, or the finished reply could be
    // missed.
    QSignalSpy finished(HttpUtil::getInstance(), &HttpUtil::requestFinished);

    window->openPushStreamWnd(4);
    InteractiveGameVideoDlg *cell = window->gameCells().value(0);
    QVERIFY(cell);
    // Taken before the event loop runs again, so this is the default picture, with no reply
    // handled yet.
    const QImage untouched = shownPhoto(cell);
    // Ends on a failed reply or on one that delivered the whole body. The second case is there so
    // that a missing size limit fails at the comparisons below and not as a timeout.
    QTRY_VERIFY([&] {
        for (const QList<QVariant> &reply : qAsConst(finished)) {
            if (reply.at(1).toInt() != HttpUtil::Ok || reply.at(2).toByteArray() == big)
                return true;
        }
        return false;
    }());
    // Delivers what is still queued after the reply, so that a photo about to be shown or written
    // would already be visible to the two checks.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(shownPhoto(cell), untouched);
    QVERIFY(filesUnder(m_fixture->env.appDir() + QStringLiteral("/tmp")).isEmpty());
}

void TestThreeSplitLinkMic::pullCellAsksForTheUserAndShowsThePhoto_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("fileName");  // empty: a hashed name
    // A plain uid becomes the file name as it stands. The other two hold characters that would
    // break a query or a path, and for them the test only requires that the name stays in place
    // and shows none of the raw text.
    QTest::newRow("plain uid") << QStringLiteral("rtc_55-a") << QStringLiteral("rtc_55-a.jpg");
    QTest::newRow("uid with delimiters") << QStringLiteral("5 5&live_room_id=x#y") << QString();
    QTest::newRow("uid climbing out") << QStringLiteral("../../evil/x") << QString();
}

// Follows the whole chain: opening the pull cell asks for the user, the reply gives name and photo
// address, the photo is fetched, drawn round in the cell and kept on disk.
void TestThreeSplitLinkMic::pullCellAsksForTheUserAndShowsThePhoto()
{
    QFETCH(QString, uid);
    QFETCH(QString, fileName);
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // Without a running game the user info reply is ignored, as userInfoIgnoredWithoutAGame shows,
    // and neither name nor photo would arrive.
    AppProperties::isInteractiveGaming.set(true);
    const QByteArray photo = pngOf(Qt::red);
    m_server.setFileReply(QStringLiteral("/p.png"), photo, "image/png");
    // The uid in the reply is "x" and not the one asked for, so the cell has to be found by the
    // uid of the request. The name has six characters, one more than is shown: five remain,
    // followed by three dots.
    m_server.setJsonReply(QStringLiteral("/userinfo"),
                          QStringLiteral(R"({"code":0,"data":[{"uid":"x","name":"王小二同学们","avatar":"%1"}]})")
                              .arg(m_server.url(QStringLiteral("/p.png")).toString())
                              .toUtf8());
    // The folder already holds files at this point. Taking them out of the later list leaves just
    // what this photo added, wherever it was written.
    const QStringList before = filesUnder(m_fixture->env.appDir());

    window->openPullStreamWnd(2, uid);
    InteractiveGameVideoDlg *cell = window->gameCells().value(0);
    QCOMPARE(cell->getUserNameWidget()->getUsername(), QString());
    // The photo's address comes from the user info reply, so once this request has arrived the
    // reply has been handled and both the query and the name can be checked without further
    // waiting.
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/p.png")), 1);
    const RecordedRequest request = m_server.lastRequest(QStringLiteral("/userinfo"));
    // Each value stays one item, whatever it holds.
    QCOMPARE(request.query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>>{{"uIds", uid}, {"live_room_id", "room 9&x"}}));
    QCOMPARE(cell->getUserNameWidget()->getUsername(), QStringLiteral("王小二同学..."));
    QTRY_COMPARE(shownPhoto(cell), roundOf(photo));

    // The photo lies directly in "tmp" of the application folder, under a name
    // made from the uid, and nowhere else.
    QStringList after = filesUnder(m_fixture->env.appDir());
    for (const QString &file : before)
        after.removeOne(file);
    QCOMPARE(after.size(), 1);
    const QString kept = after.first();
    QVERIFY2(kept.startsWith(QLatin1String("tmp/")) && kept.count(QLatin1Char('/')) == 1, qPrintable(kept));
    if (!fileName.isEmpty()) {
        // A picture that is not a JPEG is kept under its own suffix.
        QCOMPARE(QFileInfo(kept).completeBaseName() + QStringLiteral(".jpg"), fileName);
    } else {
        QVERIFY(!kept.contains(QLatin1String("evil")) && !kept.contains(QLatin1Char('&')));
    }
}

// Calls the handler directly with the same reply twice. Only the game flag differs, so it alone
// decides whether the name changes. The empty avatar keeps a download out of the test.
void TestThreeSplitLinkMic::userInfoIgnoredWithoutAGame()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("u1"), QStringLiteral("Old"), QString(),
                                          ThreeSplitScreenWidget::Position0);
    AppProperties::isInteractiveGaming.set(false);
    window->onUserInfo(QStringLiteral("u1"), R"({"code":0,"data":[{"name":"New","avatar":""}]})");
    QCOMPARE(window->gameCells().first()->getUserNameWidget()->getUsername(), QStringLiteral("Old"));
    AppProperties::isInteractiveGaming.set(true);
    window->onUserInfo(QStringLiteral("u1"), R"({"code":0,"data":[{"name":"New","avatar":""}]})");
    QCOMPARE(window->gameCells().first()->getUserNameWidget()->getUsername(), QStringLiteral("New"));
    window->onDownloadPhoto(QStringLiteral("u1"), nullptr);  // no buffer: nothing written
    QVERIFY(filesUnder(m_fixture->env.appDir() + QStringLiteral("/tmp")).isEmpty());
}

// The student's name and photo address are known locally, so the own cell takes the fixed name,
// downloads from the avatar property and asks the server for no user info.
void TestThreeSplitLinkMic::pushCellFetchesOnlyThePhoto()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    m_server.setFileReply(QStringLiteral("/p.png"), pngOf(Qt::green), "image/png");
    AppProperties::avatar.set(m_server.url(QStringLiteral("/p.png")).toString());
    window->openPushStreamWnd(4);
    QVERIFY(window->isPublishing());
    QCOMPARE(window->gameVideoWindows(), (QMap<int, QString>{{4, QString::number(kTmId)}}));
    QCOMPARE(window->gameCells().first()->getUserNameWidget()->getUsername(), QStringLiteral("我"));
    QTRY_COMPARE(m_server.requestCount(QStringLiteral("/p.png")), 1);
    QCOMPARE(m_server.requestCount(QStringLiteral("/userinfo")), 0);
    window->closePushStreamWnd();
    QVERIFY(!window->isPublishing());
    QVERIFY(window->gameCells().isEmpty());
}

void TestThreeSplitLinkMic::removingCells()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // Three users share one place, which is allowed: cells are told apart by uid, and removing one
    // must not take the others at the same place with it.
    for (const char *uid : {"a", "b", "c"})
        window->addInteractiveGameVideoWidget(PeopleTypeOther, QString::fromLatin1(uid), QStringLiteral("n"),
                                              QString(), ThreeSplitScreenWidget::Position1);
    QPointer<InteractiveGameVideoDlg> b = window->gameCells().at(1);
    window->removeInteractiveGameVideoWidget(QStringLiteral("b"));
    // The pointer is null straight after the call, with no event loop in between, so the cell is
    // deleted at once. Callers must not use a cell pointer after removing its uid.
    QVERIFY(!b);
    QCOMPARE(window->gameCells().size(), 2);
    // An unknown uid is ignored and leaves the list as it was.
    window->removeInteractiveGameVideoWidget(QStringLiteral("none"));
    QCOMPARE(window->gameCells().size(), 2);
    window->removeAllInteractiveGameVideoWidget();
    QVERIFY(window->gameCells().isEmpty());
    // The end of the class removes the cells too.
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("d"), QStringLiteral("n"), QString(),
                                          ThreeSplitScreenWidget::Position2);
    live()->hideThreeSplitWidget();
    // The window outlives the class and is used again, so cells left here would turn up in the
    // next class.
    QVERIFY(window->gameCells().isEmpty());
}

// A student can enter a class whose game has already begun. The game properties and the user list
// are filled before the window opens, and opening alone has to show the game view and place the
// cells.
void TestThreeSplitLinkMic::enteringWhileAGameRuns()
{
    AppProperties::interactionType.set(QStringLiteral("game"));
    AppProperties::havePublishGame.set(true);
    AppProperties::publishGameId.set(QStringLiteral("g-1"));
    GameLinkUser first;
    first.rtcUserId = QStringLiteral("r1");
    first.videoPosition = 2;
    first.userName = QStringLiteral("甲");
    GameLinkUser second;
    second.rtcUserId = QStringLiteral("r2");
    second.videoPosition = 6;
    second.userName = QStringLiteral("乙");
    RtcManager::getInstance()->getRtcInfoManager()->getAgoraRtcInfo()->setGameLinkUserList({first, second});

    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    QVERIFY(window->interactiveGameView());
    QVERIFY(window->interactiveGameView()->isVisible());
    QVERIFY(window->isInteractiveGameShown());
    QCOMPARE(window->getGameCefView(), window->interactiveGameView()->getCefViewPtr());
    QCOMPARE(window->gameVideoWindows(),
             (QMap<int, QString>{{2, QStringLiteral("r1")}, {6, QStringLiteral("r2")}}));
    // Position 6 is the first column of the last row, so x is 0 and y is 3 * 270 = 810.
    QCOMPARE(window->gameCells().at(1)->pos(), QPoint(0, 810));
    QCOMPARE(window->gameCells().at(0)->getUserNameWidget()->getUsername(), QStringLiteral("甲"));

    window->hideInteractiveGame();
    QVERIFY(!window->interactiveGameView()->isVisible());
    // Hiding the view also ends the game state, and user info replies that arrive later are then
    // ignored.
    QCOMPARE(AppProperties::isInteractiveGaming.get(), false);
}

// ---- full screen ----

void TestThreeSplitLinkMic::fullScreenAndBack()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // The overlay is created by the first full screen and kept afterwards, so this has to be
    // checked before anything asks for it.
    QVERIFY(!window->exitFullScreenOverlay());
    window->onFullScreenClicked(true);
    QWidget *overlay = window->exitFullScreenOverlay();
    QVERIFY(overlay && overlay->isVisible());
    QVERIFY(!window->titleBar()->isVisible() && !window->toolBar()->isVisible());
    auto *button = overlay->findChild<QPushButton *>();
    QCOMPARE(button->size(), QSize(40, 40));
    // The button's 40 pixels and margins of 30 and 10 are taken from 1919 and 1079, not 1920 and
    // 1080, because QRect's right and bottom are one less than left plus width and top plus
    // height. The result is (1849, 1029).
    QCOMPARE(overlay->pos(), QPoint(1919 - 40 - 30, 1079 - 40 - 10));

    button->click();
    QVERIFY(!overlay->isVisible());
    QVERIFY(window->titleBar()->isVisible() && window->toolBar()->isVisible());

    // A second full screen shows the same overlay; Esc leaves it.
    window->onFullScreenClicked(false);
    // This call passed false and still went to full screen: the argument does not choose between
    // entering and leaving, which is done by the button or the Esc action.
    QCOMPARE(window->exitFullScreenOverlay(), overlay);
    QVERIFY(overlay->isVisible());
    window->findChild<QAction *>(QStringLiteral("escFullScreenAction"))->trigger();
    QVERIFY(!overlay->isVisible());
    QVERIFY(window->titleBar()->isVisible());
}

// ---- leaving ----

void TestThreeSplitLinkMic::closeByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("command");
    // Compared character by character later, so the space after "type": and the order of the keys
    // are part of the expectation.
    const QString cancel = QStringLiteral(R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":)"
                                          R"({"unifiedId":"join-88","tm_id":"4242"}}})");
    // The title bar's close button, or a close from outside (the window manager's, Alt+F4): one road.
    QTest::addColumn<bool>("outside");
    // The same five cases run over both ways of closing, so each of them has to ask, send and
    // clean up alike. An answer of -1 means that no box is expected and none is scripted.
    for (const bool outside : {false, true}) {
        const QString road = outside ? QStringLiteral("window manager: ") : QStringLiteral("close button: ");
        QTest::newRow(qPrintable(road + "none")) << 0 << -1 << "" << true << "" << outside;
        QTest::newRow(qPrintable(road + "hand raised, confirmed"))
            << 1 << 1 << "举手中，确定要退出吗？" << true << cancel << outside;
        QTest::newRow(qPrintable(road + "hand raised, declined"))
            << 1 << 0 << "举手中，确定要退出吗？" << false << "" << outside;
        QTest::newRow(qPrintable(road + "on the microphone, confirmed"))
            << 2 << 1 << "连麦中，确定要退出吗？" << true << "HANGUP" << outside;
        QTest::newRow(qPrintable(road + "on the microphone, declined"))
            << 2 << 0 << "连麦中，确定要退出吗？" << false << "" << outside;
    }
}

// A confirmed close sends the command that fits the status, reports the leave, resets the link-mic
// state and removes the cells. A declined one must leave every one of these untouched.
void TestThreeSplitLinkMic::closeByStatus()
{
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, leaves);
    QFETCH(QString, command);
    QFETCH(bool, outside);
    useTencentIm();
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    window->addInteractiveGameVideoWidget(PeopleTypeOther, QStringLiteral("g"), QStringLiteral("n"), QString(),
                                          ThreeSplitScreenWidget::Position0);
    interaction()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    // Set in each row, even with no hand raised, so that leaving can be seen to clear it and
    // declining to keep it.
    interaction()->setInitiativeHandUp(true);
    if (answer >= 0)
        m_fixture->boxes.answerNext(answer);
    QSignalSpy left(window, &ThreeSplitScreenWidget::sigLeaveLive);

    if (outside) {
        // Not closed by Qt: the class's own road runs.
        QVERIFY(!window->close());
        // The close event is refused and the leaving happens later, hence the wait. The box count
        // is part of the condition because a declined close emits no signal: without it the test
        // would go on before the question had been asked.
        QTRY_VERIFY(left.size() == (leaves ? 1 : 0) && m_fixture->boxes.count() == (question.isEmpty() ? 0 : 1));
    } else {
        emit window->titleBar()->close();
    }

    QCOMPARE(m_fixture->boxes.count(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty())
        QVERIFY(m_fixture->boxes.last().text.contains(question));
    QCOMPARE(left.size(), leaves ? 1 : 0);
    QCOMPARE(window->isVisible(), !leaves);
    // Compared without waiting, so the leave request has to have reached the server by the time
    // the window reports that it has left.
    QCOMPARE(m_server.requestCount(QStringLiteral("/leave")), leaves ? 1 : 0);
    QCOMPARE(interaction()->getVideoInteractiveStatus(), leaves ? VideoInteractiveNone : VideoInteractiveStatus(status));
    QCOMPARE(interaction()->getInitiativeHandUp(), !leaves);
    QCOMPARE(live()->getClassStatus(), leaves ? ClassStatusOver : ClassStatusNotBegun);
    QCOMPARE(window->gameCells().isEmpty(), leaves);
    const QStringList sent = commandsToTeacher();
    if (command.isEmpty()) {
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join('\n')));
    } else {
        QCOMPARE(sent.size(), 1);
        // An expected command that starts with a brace is compared whole; any other is a word that
        // the command sent must contain.
        if (command.startsWith(QLatin1Char('{')))
            QCOMPARE(sent.first(), command);
        else
            QVERIFY(sent.first().contains(command));
    }
}

void TestThreeSplitLinkMic::classClosedFromOutsideOpensAgain()
{
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    QVERIFY(window->isVisible());
    // Closed by the window manager: the class is left, so the next class opens.
    QVERIFY(!window->close());
    // The refused close event does not hide the window itself. It disappears only when the class
    // has been left, which happens from the event loop.
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(m_server.requestCount(QStringLiteral("/leave")), 1);
    QVERIFY(!window->titleBar()->isVisible());
    // Getting the same window back means that the leave ended the class without destroying its
    // window, and that the window can start over from there.
    QCOMPARE(openClass(LiveModeThreeSplitStrip), window);
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->titleBar()->isVisible() && window->toolBar()->isVisible());
}

void TestThreeSplitLinkMic::forcedLeaveByStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("command");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("hand raised") << 1
                                 << QStringLiteral(R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":)"
                                                   R"({"unifiedId":"join-88","tm_id":"4242"}}})");
    QTest::newRow("on the microphone") << 2 << "HANGUP";
}

// A leave that the program orders takes effect without a question, yet tells the teacher the same
// as a confirmed close would. No answer is queued, so a box would show up in the count.
void TestThreeSplitLinkMic::forcedLeaveByStatus()
{
    QFETCH(int, status);
    QFETCH(QString, command);
    useTencentIm();
    ThreeSplitScreenWidget *window = openClass(LiveModeThreeSplitStrip);
    // The own cell is added in each row, including the one with no link-mic, because leaving has
    // to remove it whatever the status was.
    window->getInteractionWidget()->addWidget(PeopleTypeSelf, QString::number(kTmId), QStringLiteral("我"), QString());
    interaction()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    QSignalSpy left(window, &ThreeSplitScreenWidget::sigLeaveLive);

    window->leaveLive();

    QCOMPARE(m_fixture->boxes.count(), 0);  // the driver's leave asks nothing
    QCOMPARE(left.size(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->getInteractionWidget()->getCurrentWidget(QString::number(kTmId)));
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    const QStringList sent = commandsToTeacher();
    // With no link-mic under way nothing may be sent; otherwise exactly one command goes out, so a
    // cancel and a hang-up never appear together.
    QCOMPARE(sent.size(), command.isEmpty() ? 0 : 1);
    if (command.startsWith(QLatin1Char('{')))
        QCOMPARE(sent.first(), command);
    else if (!command.isEmpty())
        QVERIFY(sent.first().contains(command));
}

// Supplies main and the application object that widgets need. The .moc is included after it
// because the Q_OBJECT class is defined in a .cpp file, and without it the class would lack its
// meta-object code.
QTEST_MAIN(TestThreeSplitLinkMic)
#include "tst_threesplitlinkmic.moc"
