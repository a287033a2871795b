// The three-split variant with four link-mic cells, as a host would run it:
// its regions, the cells taken, laid out in one row and released by screen
// size, their names and photos, and the two ways out of the class by link-mic
// status with the cancel text.

#include "datapointreport.h"
#include "headphotos.h"
#include "classroomtestsupport.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "interactionlivemanager.h"
#include "hangupwidget.h"
#include "interactionmanager.h"
#include "rtminfomanager.h"
#include "tencentiminfo.h"
#include "testhttpserver.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreenwidgetplus.h"
#include "transparencywidget.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

using HeadPhotos::filesUnder;

// The cancel text expected in leaveByStatus_data spells this number out as the string "4242" in
// its tm_id field, so the two have to change together.
const qint64 kTmId = 4242;

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

} // namespace

// Each test builds its own window through makeWindow, because the screen size differs from row to
// row. What outlives a test is m_server and the process-wide singletons, and cleanup() puts those
// back before the next row runs.
class TestThreeSplitPlus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void regions_data();
    void regions();
    void cellsTakenAndReleased_data();
    void cellsTakenAndReleased();
    void releasingAllKeepsTheOrder();
    void nameAndPhoto();
    void popupsPlacedAsInTheStrip();
    void leaveByStatus_data();
    void leaveByStatus();

private:
    // The fixture comes first because the window is built on its main window, and the class
    // properties are set before the window is constructed and shown. The caller owns the result:
    // as a local of the test it dies when the test function returns, before cleanup() drops
    // m_fixture.
    std::unique_ptr<ThreeSplitScreenWidgetPlus> makeWindow(const QSize &screen)
    {
        m_fixture = std::make_unique<ClassroomFixture>(screen);
        setProperties();
        auto window = std::make_unique<ThreeSplitScreenWidgetPlus>(m_fixture->mainWindow.get(),
                                                                   QStringLiteral("about:blank"));
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        return window;
    }
    // Points the class at m_server, so initTestCase must have made the server listen before any
    // window is made.
    void setProperties()
    {
        enterClassOn(m_server, QStringLiteral("r-1"), kTmId);
    }
    // Names of the cells in list order, and where the visible ones stand.
    static QStringList names(const ThreeSplitScreenWidgetPlus &window)
    {
        // The object name tells who holds a cell: a taken cell carries its user's id, a free one
        // is called "VideoCellWidget".
        QStringList list;
        for (const VideoLinkWheatWidget *cell : window.linkCells())
            list << cell->objectName();
        return list;
    }
    static QList<QPoint> shownAt(const ThreeSplitScreenWidgetPlus &window)
    {
        // isVisible() is also false while a parent is hidden, so this list stays empty unless the
        // window itself has been shown. Positions are relative to the cell's parent and come in
        // list order, not sorted by x.
        QList<QPoint> points;
        for (const VideoLinkWheatWidget *cell : window.linkCells())
            if (cell->isVisible())
                points << cell->pos();
        return points;
    }

    // Empty between tests: makeWindow fills it and cleanup() resets it. Call makeWindow only once
    // per test, since the new fixture would be built while the old one is still alive.
    std::unique_ptr<ClassroomFixture> m_fixture;
    TestHttpServer m_server;
};

void TestThreeSplitPlus::initTestCase()
{
    QVERIFY(m_server.listen());
    // All four paths answer with success and an empty data array. The /userinfo reply therefore
    // names nobody, and the name checked in nameAndPhoto has to come from its own setUserInfo
    // call.
    for (const char *path : {"/leave", "/action", "/progress", "/userinfo"})
        m_server.setJsonReply(QString::fromLatin1(path), R"({"code":0,"data":[]})");
}

// Left empty because the fixture depends on the row's screen size, which only the test function
// can fetch.
void TestThreeSplitPlus::init()
{
}

void TestThreeSplitPlus::cleanup()
{
    InteractionLiveManager::freeSingleton();
    AppDataManager::getInstance()->setUserInfo(UserInfo());
    m_fixture.reset();
    // The server records requests for the whole run. Without this, the users asked for in one row
    // of cellsTakenAndReleased would show up in the list of the next.
    m_server.clearRequests();
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

void TestThreeSplitPlus::regions_data()
{
    // Courseware, teacher video and cells are all 4:3. On 1920x1080 the courseware takes
    // 1440x1080, the teacher gets the remaining 480 by 360, a cell is a quarter of the
    // courseware's width, 360 by 270, and the chat runs from 360 to 1020, which leaves 60 below
    // it.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("courseware");
    QTest::addColumn<QSize>("teacher");
    QTest::addColumn<QRect>("chat");
    QTest::addColumn<QSize>("cell");
    // The chat stops above the hover toolbar.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1440, 1080) << QSize(480, 360)
                               << QRect(1440, 360, 480, 660) << QSize(360, 270);
    // Narrow: the chat ends at the courseware's bottom edge.
    QTest::newRow("1920x1200") << QSize(1920, 1200) << QSize(1440, 1080) << QSize(480, 360)
                               << QRect(1440, 360, 480, 720) << QSize(360, 270);
    // Width is the limit here: three quarters of 1280 is 960, and 960 at 4:3 is 720 high. The chat
    // starts under the teacher at 240 and is 480 high, so it ends at 720 as well.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QSize(960, 720) << QSize(320, 240)
                               << QRect(960, 240, 320, 480) << QSize(240, 180);
    // Height is the limit here: 1080 at 4:3 gives 1440, not three quarters of 2560. The teacher
    // stays at a third of the courseware's width, so the regions match those of the 1920x1080 row.
    QTest::newRow("2560x1080") << QSize(2560, 1080) << QSize(1440, 1080) << QSize(480, 360)
                               << QRect(1440, 360, 480, 660) << QSize(360, 270);
    // Fractions are cut off, not rounded: 1023 * 3 / 4 = 767.25 gives 767, 341 * 3 / 4 = 255.75
    // gives 255, 1023 / 4 = 255.75 gives 255, and 255 * 3 / 4 = 191.25 gives 191. The chat takes
    // what is left, 767 - 255 = 512.
    QTest::newRow("1364x900, courseware 1023") << QSize(1364, 900) << QSize(1023, 767) << QSize(341, 255)
                                                << QRect(1023, 255, 341, 512) << QSize(255, 191);
}

void TestThreeSplitPlus::regions()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, courseware);
    QFETCH(QSize, teacher);
    QFETCH(QRect, chat);
    QFETCH(QSize, cell);
    auto window = makeWindow(screen);
    QCOMPARE(window->getWidgetPptVideo()->size(), courseware);
    QCOMPARE(window->getWidgetTeacherVideo()->size(), teacher);
    QCOMPARE(window->chatView()->geometry(), chat);
    // The window also publishes its measures as shared properties, which must agree with the
    // widgets' real sizes.
    QCOMPARE(AppProperties::widgetPptVideoWidth.get(), courseware.width());
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), cell.width());
    QCOMPARE(window->linkCells().size(), 4);
    for (const VideoLinkWheatWidget *linkCell : window->linkCells()) {
        QCOMPARE(linkCell->size(), cell);
        // The four cells exist from the start and stay hidden until a user takes one.
        QVERIFY(linkCell->isHidden());
    }
}

void TestThreeSplitPlus::cellsTakenAndReleased_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<int>>("xs");  // the row's left edges
    QTest::addColumn<int>("y");
    // The left edges step by the cell width of 360. The y value is half of what the screen has
    // over the courseware: nothing here, (1200 - 1080) / 2 = 60 in the next row, and (900 - 767) /
    // 2 = 66.5, cut to 66, in the last, where x starts at (1023 - 4 * 255) / 2 = 1.5, cut to 1.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QList<int>{0, 360, 720, 1080} << 0;
    QTest::newRow("1920x1200, row centred on the overlay") << QSize(1920, 1200) << QList<int>{0, 360, 720, 1080} << 60;
    // 1023 wide: cells of 255, the row starts at 1.
    QTest::newRow("courseware 1023 wide") << QSize(1364, 900) << QList<int>{1, 256, 511, 766} << 66;
}

void TestThreeSplitPlus::cellsTakenAndReleased()
{
    QFETCH(QSize, screen);
    QFETCH(QList<int>, xs);
    QFETCH(int, y);
    auto window = makeWindow(screen);
    for (const char *uid : {"a", "b", "c"})
        window->takeVideoWidget(QString::fromLatin1(uid), QStringLiteral("n"));
    // Each taken cell asks for its user once.
    const auto asked = [this]() {
        QStringList users;
        for (const RecordedRequest &request : m_server.requests(QStringLiteral("/userinfo")))
            users << request.query.queryItemValue(QStringLiteral("uIds"));
        // Requests may reach the server in any order, so they are sorted before comparing. A cell
        // that asked twice would leave its user in the list twice and fail the comparison.
        users.sort();
        return users;
    };
    // The requests arrive over HTTP after takeVideoWidget has returned, hence the retrying
    // comparison.
    QTRY_COMPARE(asked(), (QStringList{"a", "b", "c"}));
    QCOMPARE(names(*window).mid(0, 3), (QStringList{"a", "b", "c"}));
    QCOMPARE(shownAt(*window), (QList<QPoint>{{xs[0], y}, {xs[1], y}, {xs[2], y}}));
    const VideoLinkWheatWidget *first = window->linkCells().first();
    QVERIFY(first->getUserNameWidget()->isVisible());
    // The name strip's own position is in screen coordinates, so the expected point, the cell's
    // bottom-left corner less the strip's height, is mapped to global first.
    QCOMPARE(first->getUserNameWidget()->pos(),
             first->mapToGlobal(QPoint(0, first->height() - first->getUserNameWidget()->height())));
    QVERIFY(window->getCurrentWId(QStringLiteral("b")));
    QVERIFY(!window->getCurrentWId(QStringLiteral("z")));

    // The middle one leaves: it goes to the end, the others close ranks.
    window->removeVideoWidget(QStringLiteral("b"));
    QCOMPARE(names(*window).mid(0, 2), (QStringList{"a", "c"}));
    QCOMPARE(names(*window).last(), QStringLiteral("VideoCellWidget"));
    QCOMPARE(shownAt(*window), (QList<QPoint>{{xs[0], y}, {xs[1], y}}));
    // The released cell is the same widget moved to the end of the list. Its name strip is gone
    // altogether, not just hidden, so callers must expect a null pointer from a free cell.
    const VideoLinkWheatWidget *released = window->linkCells().last();
    QVERIFY(!released->getUserNameWidget());
    QCOMPARE(released->property("visiable").toBool(), false);

    // A new user takes the first free cell, fourth in the row at most.
    window->takeVideoWidget(QStringLiteral("d"), QStringLiteral("n"));
    window->takeVideoWidget(QStringLiteral("e"), QStringLiteral("n"));
    window->takeVideoWidget(QStringLiteral("f"), QStringLiteral("n"));  // no cell left
    // With a and c in place, d and e fill the last two cells and f is turned away without
    // disturbing the row.
    QCOMPARE(shownAt(*window).size(), 4);
    QCOMPARE(shownAt(*window).last(), QPoint(xs[3], y));
    QVERIFY(!names(*window).contains(QStringLiteral("f")));
    // The list covers the whole test, so b is still in it although it has left. A user who got no
    // cell is not asked for, so f is missing.
    QTRY_COMPARE(asked(), (QStringList{"a", "b", "c", "d", "e"}));
}

void TestThreeSplitPlus::releasingAllKeepsTheOrder()
{
    auto window = makeWindow(QSize(1920, 1080));
    for (const char *uid : {"a", "b", "c", "d"})
        window->takeVideoWidget(QString::fromLatin1(uid), QStringLiteral("n"));
    // Comparing these pointers later proves that the widgets keep their places: releasing all
    // leaves the list alone, whereas removing a single user moves that cell to the end.
    const QList<VideoLinkWheatWidget *> before = window->linkCells();
    window->removeAllVideoWidget();
    QCOMPARE(window->linkCells(), before);
    for (const VideoLinkWheatWidget *cell : before) {
        QVERIFY(cell->isHidden());
        QCOMPARE(cell->objectName(), QStringLiteral("VideoCellWidget"));
        QVERIFY(!cell->getUserNameWidget());
    }
}

void TestThreeSplitPlus::nameAndPhoto()
{
    auto window = makeWindow(QSize(1920, 1080));
    // The id holds path separators and a parent step on purpose: the photo's file must not be
    // placed by it.
    QString uid = QStringLiteral("../up/x");
    window->takeVideoWidget(uid, QString());
    QByteArray reply = R"({"code":0,"data":[{"name":"Ann","avatar":""}]})";
    window->setUserInfo(uid, &reply);
    QCOMPARE(reply, QByteArray(R"({"code":0,"data":[{"name":"Ann","avatar":""}]})"));  // the caller's still
    QCOMPARE(window->linkCells().first()->getUserNameWidget()->getUsername(), QStringLiteral("Ann"));

    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Files are listed before and after, and the difference has to be exactly one new file,
    // whatever the fixture had already put there.
    const QStringList before = filesUnder(m_fixture->env.appDir());
    window->setPhoto(uid, &png);
    QStringList after = filesUnder(m_fixture->env.appDir());
    for (const QString &file : before)
        after.removeOne(file);
    QCOMPARE(after.size(), 1);
    // One slash in all means that the file lies directly in tmp/, so no part of the id became a
    // folder.
    QVERIFY2(after.first().startsWith(QLatin1String("tmp/")) && after.first().count(QLatin1Char('/')) == 1,
             qPrintable(after.first()));
    QVERIFY(!after.first().contains(QLatin1String("up")));
}

void TestThreeSplitPlus::popupsPlacedAsInTheStrip()
{
    auto window = makeWindow(QSize(1920, 1080));
    // Set after makeWindow, which has just shown the window in the strip layout.
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitInteraction);  // the rule ignores the layout
    interaction()->setInitiativeHandUp(true);
    window->showHangupWidget();
    QCOMPARE(window->hangUpWidget()->pos(), QPoint(1324, 932));
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveOnMic);
    // Hiding resets the link-mic status but must not touch the raised-hand flag, which was set to
    // true above so that a reset would be noticed.
    window->hideHangupWidget();
    QCOMPARE(interaction()->getVideoInteractiveStatus(), VideoInteractiveNone);
    QCOMPARE(interaction()->getInitiativeHandUp(), true);  // left as it was
}

void TestThreeSplitPlus::leaveByStatus_data()
{
    // "close" picks the title bar's close over leaveLive(). "status" is cast to
    // VideoInteractiveStatus: 0 none, 1 hand raised, 2 on the microphone. "answer" is the reply to
    // the confirmation box, and -1 means that no box may appear.
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QString>("command");
    // Compared character for character, including the single space after "type":, so a change in
    // how the text is built shows up here.
    const QString cancel = QStringLiteral(R"({"type": "MICROPHONE_CANCEL_HANDUP","data":{"userprofile":)"
                                          R"({"unifiedId":"join-88","tm_id":"4242"}}})");
    QTest::newRow("leave, none") << false << 0 << -1 << true << "";
    QTest::newRow("leave, hand raised") << false << 1 << -1 << true << cancel;
    QTest::newRow("leave, on the microphone") << false << 2 << -1 << true << "HANGUP";
    QTest::newRow("close, none") << true << 0 << -1 << true << "";
    QTest::newRow("close, hand raised, confirmed") << true << 1 << 1 << true << cancel;
    // Declining keeps everything: the status stays, the cell stays taken and nothing is sent to
    // the teacher.
    QTest::newRow("close, hand raised, declined") << true << 1 << 0 << false << "";
    QTest::newRow("close, on the microphone, confirmed") << true << 2 << 1 << true << "HANGUP";
    QTest::newRow("close, on the microphone, declined") << true << 2 << 0 << false << "";
}

void TestThreeSplitPlus::leaveByStatus()
{
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(bool, leaves);
    QFETCH(QString, command);
    auto window = makeWindow(QSize(1920, 1080));
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    TencentIMInfo *im = RtmManager::getInstance()->getRtmInfoManager()->getTencentIMInfo();
    // initTencentIm() takes no arguments, so the app id and user id have to be in place before it
    // is called.
    im->setAppId(1400000002);
    im->setUserid(QStringLiteral("im-student"));
    RtcManager::getInstance()->initTencentIm();
    // A taken cell shows afterwards whether the class was really left: its name falls back to
    // "VideoCellWidget" only if the cells were released.
    window->takeVideoWidget(QStringLiteral("a"), QStringLiteral("n"));
    interaction()->setVideoInteractiveStatus(VideoInteractiveStatus(status));
    // The answer must be queued before leaving, because the box opens and is answered inside the
    // call below.
    if (answer >= 0)
        m_fixture->boxes.answerNext(answer);

    if (close)
        emit window->titleBar()->close();
    else
        window->leaveLive();

    QCOMPARE(m_fixture->boxes.count(), answer >= 0 ? 1 : 0);
    QCOMPARE(interaction()->getVideoInteractiveStatus(), leaves ? VideoInteractiveNone : VideoInteractiveStatus(status));
    QCOMPARE(window->linkCells().first()->objectName(), leaves ? QStringLiteral("VideoCellWidget") : QStringLiteral("a"));
    const QStringList sent = commandsToTeacher();
    QCOMPARE(sent.size(), command.isEmpty() ? 0 : 1);
    // The cancel text must match as a whole. The hang-up command is only searched for its keyword,
    // so its other fields may change without failing this test.
    if (command.startsWith(QLatin1Char('{')))
        QCOMPARE(sent.first(), command);
    else if (!command.isEmpty())
        QVERIFY(sent.first().contains(command));
}

// The Q_OBJECT class is declared in this source file, so the moc include has to follow it.
QTEST_MAIN(TestThreeSplitPlus)
#include "tst_threesplitplus.moc"
