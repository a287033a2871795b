// The frame's column of link-mic cells: a user added with and without a name
// (the user's information or the head photo asked of the local service), an
// id that has a cell, a fifth user, the first of three removed, all removed;
// the service's answers reaching the cells; hostile ids; the name label's
// elision, plates and microphone mark; the head photo's suffix swap.
#include "frametestsupport.h"

#include "atrion/threesplitscreenwidget.h"
#include "atrion/usernamewidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "headphoto.h"
#include "headphotos.h"
#include "logcapture.h"
#include "pagetest.h"
#include "path.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Two paths of the fixture's local server. init() joins them: the answer at the first carries the
// URL of the second, so one lookup leads on to a photo download.
const QString kUserInfoPath = QStringLiteral("/user-info");
const QString kPhotoPath = QStringLiteral("/photo.png");

// The format, not a file name, decides the encoding, which lets suffixSwap() put PNG bytes in a
// file called .jpg. One flat colour is enough, since the tests tell photos apart by their centre
// pixel.
QByteArray pictureBytes(const char *format, const QColor &colour)
{
    return HeadPhotos::pictureOf(colour, format);
}

// Found by object name, so renaming the label in the widget makes this return null, and
// nameElision() uses the result without a check.
QLabel *nameLabelOf(const QWidget *label)
{
    return label->findChild<QLabel *>(QStringLiteral("labelUsername"));
}

// The colour in the middle of the shown head photo.
QColor photoCentre(QWidget *cell)
{
    // While no photo is shown yet, a null image would give an invalid colour here, which equals no
    // expected one; callers can therefore poll this with QTRY_COMPARE until the photo arrives.
    const QImage image = HeadPhotos::shownPhoto(cell);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Takes the expected picture from HeadPhoto itself by showing an empty path on a scratch label.
// Comparisons are thus of whole images, and stay right if the default picture is replaced.
QImage defaultPhoto()
{
    QLabel label;
    HeadPhoto::show(&label, QString());
    return label.pixmap(Qt::ReturnByValue).toImage();
}

using HeadPhotos::filesUnder;

} // namespace

// Drives a real classroom window against a local HTTP server. Users go in and out through
// addVideoWidget() and removeVideoWidget(), and answers come in over HTTP or are handed straight
// to setUserInfo() and setPhoto(). The checks then read the four cells in the order linkCells()
// gives them, where index 0 is the bottom of the column. A free cell is recognised by the object
// name "VideoCellWidget", a used one by its user's id.
class TestFrameLinkCells : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addWithoutANameAsksForTheUser();
    void addWithANameDownloadsThePhoto();
    void anIdWithACellChangesNothing();
    void aFifthUserGetsNoCell();
    void removingTheFirstOfThreeMovesTheOthersDown();
    void removeAllFreesInPlace();
    void cellsInUseWhileTheWindowIsHidden();
    void answersForUnknownIdsChangeNothing();
    void unreadableAnswers();
    void photoBytesLoggedBySize();
    void hostileIds_data();
    void hostileIds();
    void theWindowsOwnAnswersKeepTheBuffer();

    void nameElision_data();
    void nameElision();
    void plateStyles();
    void microphoneMark();
    void suffixSwap_data();
    void suffixSwap();

private:
    atrion::ThreeSplitScreenWidget *window() const { return m_window.get(); }
    QWidget *cellAt(int index) const { return m_window->linkCells().at(index); }
    QPoint placeOf(int position) const;
    QStringList usedNames() const;

    // Declared before the window so that it is destroyed after it: the window is built on this
    // fixture's main window and talks to its server.
    std::unique_ptr<FrameFixture> m_frame;
    std::unique_ptr<atrion::ThreeSplitScreenWidget> m_window;
};

void TestFrameLinkCells::init()
{
    // Everything is built anew for each test and each data row, so cells, recorded requests and
    // replies never carry over from one to the next.
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    TestHttpServer &server = *m_frame->server;
    // Set before the window exists, so that each lookup it makes goes to the local server.
    AppProperties::userInfoUrl.set(server.url(kUserInfoPath).toString());
    // The %1 becomes the photo's URL. A cell that gets this answer should take the name and then
    // fetch that URL as a second request.
    server.setJsonReply(kUserInfoPath,
                        QStringLiteral(R"({"code":0,"data":{"name":"李雷","avatar":"%1"}})")
                            .arg(server.url(kPhotoPath).toString())
                            .toUtf8());
    server.setFileReply(kPhotoPath, pictureBytes("PNG", Qt::red), "image/png");
    m_window = std::make_unique<atrion::ThreeSplitScreenWidget>(
        m_frame->fixture->mainWindow.get(), QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(),
        QString(), QString());
    m_window->show();
    // The position checks use mapToGlobal() and isVisible(), which mean little until the window is
    // really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestFrameLinkCells::cleanup()
{
    // The window goes first, while the main window and the server it was given are still alive.
    m_window.reset();
    m_frame.reset();
}

// Position 0 is the bottom cell and higher positions stand above it. With cells 150 px high,
// position 0 gives 1000 - 150 - 200 = 650 and position 1 gives 1000 - 300 - 200 = 500. The height
// of cell 0 stands for every cell, so the formula holds only while all are equally high.
QPoint TestFrameLinkCells::placeOf(int position) const
{
    // The column's bottom cell 200 px above the screen's bottom edge (1600 x 1000 here).
    return QPoint(0, 1000 - (position + 1) * cellAt(0)->height() - 200);
}

// Despite the name, free cells are listed too, as "VideoCellWidget". The list is in column order,
// so comparing it whole checks both who has a cell and where.
QStringList TestFrameLinkCells::usedNames() const
{
    QStringList names;
    for (QWidget *cell : m_window->linkCells())
        names << cell->objectName();
    return names;
}

void TestFrameLinkCells::addWithoutANameAsksForTheUser()
{
    TestHttpServer &server = *m_frame->server;
    server.clearRequests();
    // The empty name is what calls for the lookup. The photo URL passed here is not the one
    // expected in the end: the cell must show the picture named by the service's answer.
    window()->addVideoWidget(PeopleTypeOther, 77, QStringLiteral("u77"), QString(), QStringLiteral("http://x/a.png"));
    QWidget *cell = cellAt(0);
    QCOMPARE(cell->objectName(), QStringLiteral("u77"));
    QCOMPARE(cell->property("unifiedId").toString(), QStringLiteral("u77"));
    QVERIFY(cell->property("visiable").toBool());
    QVERIFY(cell->isVisible());
    QVERIFY(qobject_cast<atrion::VideoLinkWheatWidget *>(cell));
    QCOMPARE(cell->pos(), placeOf(0));
    // Its own native window, inside the classroom.
    QCOMPARE(cell->parentWidget(), static_cast<QWidget *>(window()));
    // The window id comes back as a native handle type, so both sides are turned into integers to
    // compare them.
    QCOMPARE(reinterpret_cast<quintptr>(window()->getCurrentWId(QStringLiteral("u77"))), quintptr(cell->winId()));

    // The leading :: picks the global class of this name, not the one in atrion; the qobject_cast
    // above has already shown that the cell is the atrion one.
    auto *atrionCell = static_cast<::VideoLinkWheatWidget *>(cell);
    ::UsernameWidget *label = atrionCell->getUserNameWidget();
    QVERIFY(qobject_cast<atrion::UsernameWidget *>(label));
    QCOMPARE(label->parentWidget(), static_cast<QWidget *>(window()));
    QVERIFY(label->isVisible());
    // The label is a child of the window, not of the cell, so it has to be placed by screen
    // coordinates. Its bottom left corner meets the cell's: for a cell 150 px high and a label of
    // 30, that is the cell's point (0, 120).
    QCOMPARE(label->pos(), cell->mapToGlobal(QPoint(0, cell->height() - label->height())));

    // The user's information, with encoded values; no photo yet.
    QTRY_COMPARE(server.requestCount(kUserInfoPath), 1);
    const RecordedRequest request = server.lastRequest(kUserInfoPath);
    QCOMPARE(request.method, QByteArray("GET"));
    const QUrlQuery query(request.query);
    QCOMPARE(query.queryItemValue(QStringLiteral("uIds"), QUrl::FullyDecoded), QStringLiteral("77"));
    QCOMPARE(query.queryItemValue(QStringLiteral("live_room_id"), QUrl::FullyDecoded), FrameTest::kRoomId);
    // The room id holds a space and an ampersand. Left raw, the ampersand would end the value and
    // start another parameter; the decoded comparison above shows that the id also arrives whole.
    QVERIFY(request.query.toString(QUrl::FullyEncoded).contains(QLatin1String("room%207%26x")));
    // The answer names the cell and asks for its photo, which the cell shows.
    QTRY_COMPARE(label->getUsername(), QStringLiteral("李雷"));
    QTRY_COMPARE(server.requestCount(kPhotoPath), 1);
    QTRY_COMPARE(photoCentre(cell), QColor(Qt::red));
}

void TestFrameLinkCells::addWithANameDownloadsThePhoto()
{
    TestHttpServer &server = *m_frame->server;
    server.clearRequests();
    // With a name given there is nothing to look up, so the passed URL is fetched directly.
    window()->addVideoWidget(PeopleTypeSelf, 5, QStringLiteral("u5"), QStringLiteral("我"),
                             server.url(kPhotoPath).toString());
    QTRY_COMPARE(server.requestCount(kPhotoPath), 1);
    // Once the photo shows, its file must already be on disk, so the check below does not wait. It
    // takes either suffix because a file kept as .jpg with PNG bytes is renamed, as suffixSwap()
    // shows.
    QTRY_COMPARE(photoCentre(cellAt(0)), QColor(Qt::red));
    // Kept in "tmp" of the application folder under the id.
    QVERIFY(QFile::exists(PATH::Instance().appDir() + QStringLiteral("/tmp/u5.jpg"))
            || QFile::exists(PATH::Instance().appDir() + QStringLiteral("/tmp/u5.png")));
    // Read only after the photo has arrived, which gave an unwanted lookup time to reach the
    // server.
    QCOMPARE(server.requestCount(kUserInfoPath), 0);
    QCOMPARE(static_cast<::VideoLinkWheatWidget *>(cellAt(0))->getUserNameWidget()->getUsername(), QStringLiteral("我"));
}

void TestFrameLinkCells::anIdWithACellChangesNothing()
{
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("甲"), QString());
    QWidget *cell = cellAt(0);
    cell->move(300, 300);  // a later stacking would put it back
    m_frame->server->clearRequests();
    // Same id, other name: the first name must stay, as the id alone decides whether the user is
    // already there.
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("乙"), QString());
    QCOMPARE(cell->pos(), QPoint(300, 300));
    QCOMPARE(usedNames().count(QStringLiteral("a")), 1);
    QCOMPARE(static_cast<::VideoLinkWheatWidget *>(cell)->getUserNameWidget()->getUsername(), QStringLiteral("甲"));
    // One pass of the event loop lets work that the call only queued run before the requests are
    // counted.
    QTest::qWait(0);
    QCOMPARE(m_frame->server->requests().size(), 0);
}

void TestFrameLinkCells::aFifthUserGetsNoCell()
{
    for (int i = 1; i <= 4; ++i)
        window()->addVideoWidget(PeopleTypeOther, i, QStringLiteral("u%1").arg(i), QStringLiteral("n%1").arg(i), QString());
    for (int k = 0; k < 4; ++k)
        QCOMPARE(cellAt(k)->pos(), placeOf(k));
    // Moved out of place on purpose: the refused fifth user must still cause a stacking, and only
    // a displaced cell can show it. For an id that already has a cell the opposite holds, see
    // anIdWithACellChangesNothing().
    cellAt(3)->move(500, 10);
    m_frame->server->clearRequests();
    window()->addVideoWidget(PeopleTypeOther, 5, QStringLiteral("u5"), QString(), QString());
    QCOMPARE(usedNames(), (QStringList{"u1", "u2", "u3", "u4"}));
    // An id without a cell has no window id, so the call gives a null one.
    QVERIFY(!window()->getCurrentWId(QStringLiteral("u5")));
    // Only stacked again, nothing asked.
    QCOMPARE(cellAt(3)->pos(), placeOf(3));
    QTest::qWait(0);
    QCOMPARE(m_frame->server->requestCount(kUserInfoPath), 0);
}

void TestFrameLinkCells::removingTheFirstOfThreeMovesTheOthersDown()
{
    // All three share the numeric id 1, so only the string id can tell their cells apart.
    for (const char *id : {"a", "b", "c"})
        window()->addVideoWidget(PeopleTypeOther, 1, QLatin1String(id), QLatin1String(id), QString());
    QWidget *first = cellAt(0);
    // A QPointer turns null when its object is deleted, so it can be watched after the cell has
    // let go of the label.
    QPointer<::UsernameWidget> label = static_cast<::VideoLinkWheatWidget *>(first)->getUserNameWidget();
    window()->removeVideoWidget(QStringLiteral("a"));
    // From a, b, c, free the column becomes b, c, free, free: the users above close the gap and
    // the emptied cell moves to the end.
    QCOMPARE(usedNames(), (QStringList{"b", "c", "VideoCellWidget", "VideoCellWidget"}));
    QCOMPARE(cellAt(0)->pos(), placeOf(0));
    QCOMPARE(cellAt(1)->pos(), placeOf(1));
    // The freed cell is the last, hidden and free; its label is gone.
    QCOMPARE(cellAt(3), first);
    QVERIFY(first->isHidden());
    QVERIFY(!first->property("visiable").toBool());
    QVERIFY(!static_cast<::VideoLinkWheatWidget *>(first)->getUserNameWidget());
    // Polled, since the label may be deleted later from the event loop and not within the call.
    QTRY_VERIFY(!label);
    // The freed cell is the first one given out again only after the free one before it.
    window()->addVideoWidget(PeopleTypeOther, 4, QStringLiteral("d"), QStringLiteral("d"), QString());
    // d gets index 2, the cell never used so far; the one that a gave up waits behind it at index
    // 3.
    QCOMPARE(usedNames(), (QStringList{"b", "c", "d", "VideoCellWidget"}));
}

void TestFrameLinkCells::removeAllFreesInPlace()
{
    for (const char *id : {"a", "b", "c"})
        window()->addVideoWidget(PeopleTypeOther, 1, QLatin1String(id), QLatin1String(id), QString());
    // Kept to show that the order of the cells does not change here, unlike after
    // removeVideoWidget(), which moves the emptied cell to the end.
    const QList<QWidget *> before{cellAt(0), cellAt(1), cellAt(2), cellAt(3)};
    const QPoint secondPlace = cellAt(1)->pos();
    window()->removeAllVideoWidget();
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(cellAt(k), before.at(k));
        QVERIFY(cellAt(k)->isHidden());
        QCOMPARE(cellAt(k)->objectName(), QStringLiteral("VideoCellWidget"));
        QVERIFY(!static_cast<::VideoLinkWheatWidget *>(cellAt(k))->getUserNameWidget());
    }
    // Not stacked again.
    QCOMPARE(cellAt(1)->pos(), secondPlace);
    // Removing an unknown id stacks only.
    window()->removeVideoWidget(QStringLiteral("nobody"));
    QCOMPARE(usedNames().count(QStringLiteral("VideoCellWidget")), 4);
}

void TestFrameLinkCells::cellsInUseWhileTheWindowIsHidden()
{
    // Hidden with the window, a cell in use is not free: each user keeps his own.
    m_window->hide();
    // A child of a hidden window reports isVisible() as false even when it is in use. If that
    // decided which cell is free, the second user would be given the first one's cell.
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("甲"), QString());
    window()->addVideoWidget(PeopleTypeOther, 2, QStringLiteral("b"), QStringLiteral("乙"), QString());
    QCOMPARE(usedNames(), (QStringList{"a", "b", "VideoCellWidget", "VideoCellWidget"}));
    QVERIFY(window()->getCurrentWId(QStringLiteral("a")) != window()->getCurrentWId(QStringLiteral("b")));
    // Shown again, both stand in the column.
    m_window->show();
    QVERIFY(cellAt(0)->isVisible() && cellAt(1)->isVisible());
    QCOMPARE(cellAt(1)->pos(), placeOf(1));
}

void TestFrameLinkCells::answersForUnknownIdsChangeNothing()
{
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("甲"), QString());
    // Taken before the answers are fed in, so that any file written for an id without a cell shows
    // up as a difference.
    const QStringList before = filesUnder(PATH::Instance().appDir());
    m_frame->server->clearRequests();
    QString nobody = QStringLiteral("nobody");
    QByteArray reply(R"({"code":0,"data":{"name":"X","avatar":"http://127.0.0.1:1/p.png"}})");
    window()->setUserInfo(nobody, &reply);
    QByteArray photo = pictureBytes("PNG", Qt::blue);
    window()->setPhoto(nobody, &photo);
    QCOMPARE(filesUnder(PATH::Instance().appDir()), before);
    QCOMPARE(static_cast<::VideoLinkWheatWidget *>(cellAt(0))->getUserNameWidget()->getUsername(), QStringLiteral("甲"));
    // The free cells' name is nobody's either.
    QString freeName = QStringLiteral("VideoCellWidget");
    // Four cells may carry this text as object name, so a plain search by name would find one and
    // store a photo for nobody.
    window()->setPhoto(freeName, &photo);
    QCOMPARE(filesUnder(PATH::Instance().appDir()), before);
    QVERIFY(!window()->getCurrentWId(freeName));
    // Null buffers: nothing.
    QString a = QStringLiteral("a");
    window()->setUserInfo(a, nullptr);
    window()->setPhoto(a, nullptr);
    QTest::qWait(0);
    QCOMPARE(m_frame->server->requests().size(), 0);
}

void TestFrameLinkCells::unreadableAnswers()
{
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("甲"), QString());
    m_frame->server->clearRequests();
    QString a = QStringLiteral("a");
    // A user reply that does not read leaves the label and asks for no photo.
    QByteArray broken("<html>not json");
    window()->setUserInfo(a, &broken);
    QCOMPARE(static_cast<::VideoLinkWheatWidget *>(cellAt(0))->getUserNameWidget()->getUsername(), QStringLiteral("甲"));
    QTest::qWait(0);
    QCOMPARE(m_frame->server->requests().size(), 0);
    // Photo bytes that are no picture give the default photo.
    QByteArray red = pictureBytes("PNG", Qt::red);
    // A red photo goes in first, so that the junk below must replace it; a cell that merely
    // ignored bad bytes would still show red.
    window()->setPhoto(a, &red);
    QCOMPARE(photoCentre(cellAt(0)), QColor(Qt::red));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: two control bytes and the seven letters of "garbage" make 9.
    QByteArray junk("\x00\x01garbage", 9);
    window()->setPhoto(a, &junk);
    QCOMPARE(HeadPhotos::shownPhoto(cellAt(0)), defaultPhoto());
}

void TestFrameLinkCells::photoBytesLoggedBySize()
{
    window()->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("a"), QStringLiteral("甲"), QString());
    // A picture with text after its end, which a reader of the log would see.
    QByteArray photo = pictureBytes("PNG", Qt::blue) + QByteArrayLiteral("photo-bytes-marker");
    QString a = QStringLiteral("a");
    LogCapture log("tamso.classkit");
    window()->setPhoto(a, &photo);
    QCOMPARE(photoCentre(cellAt(0)), QColor(Qt::blue));
    const QString size = QString::number(photo.size()) + QStringLiteral(" bytes");
    bool sizeLogged = false;
    // Two conditions at once: no line may hold the marker, and at least one must give the size, in
    // the form "1234 bytes". Without the second, logging nothing would pass.
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(QLatin1String("photo-bytes-marker")), qPrintable(line));
        sizeLogged = sizeLogged || line.contains(size);
    }
    QVERIFY2(sizeLogged, qPrintable(log.lines().join(QLatin1Char('\n'))));
}

// The ids are legal as object names but awkward as file names, and a photo's file is named after
// the id. The flag tells whether the user gets a cell at all.
void TestFrameLinkCells::hostileIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("getsACell");
    QTest::newRow("parent folder") << "../../evil" << true;
    QTest::newRow("a path") << "a/b" << true;
    QTest::newRow("absolute") << "/etc/passwd" << true;
    QTest::newRow("dots only") << ".." << true;
    // Longer than the 255 bytes that common file systems allow for one name, so the id cannot
    // serve as the file name unshortened.
    QTest::newRow("very long") << QString(300, QLatin1Char('x')) << true;
    // Such a user's cell could not be told from a free one, so none is given.
    QTest::newRow("the free cells' name") << "VideoCellWidget" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFrameLinkCells::hostileIds()
{
    QFETCH(QString, id);
    QFETCH(bool, getsACell);
    const QString appDir = PATH::Instance().appDir();
    // The folder above the application's. Joined to "tmp" as it stands, "../../evil" would climb
    // out of "tmp" and then out of the application folder, and land exactly here.
    const QString outside = QFileInfo(appDir).absolutePath();
    const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    window()->addVideoWidget(PeopleTypeOther, 9, id, QStringLiteral("名"), QString());
    if (getsACell)
        QCOMPARE(usedNames().first(), id);
    // One of the four cells is taken when the id is accepted; otherwise all four stay free.
    QCOMPARE(usedNames().count(QStringLiteral("VideoCellWidget")), getsACell ? 3 : 4);
    QByteArray photo = pictureBytes("PNG", Qt::green);
    // Also called for the ids without a cell, for which nothing may be written outside the
    // application folder either.
    window()->setPhoto(id, &photo);
    if (getsACell) {
        QCOMPARE(photoCentre(cellAt(0)), QColor(Qt::green));
        // Only a file directly inside "tmp".
        const QStringList files = filesUnder(appDir + QStringLiteral("/tmp"));
        // The file's name is left open, as it need not equal the id. What counts is that there is
        // one file and that its path below "tmp" has no slash, so no subfolder was made from an id
        // such as "a/b".
        QCOMPARE(files.size(), 1);
        QVERIFY2(!files.first().contains(QLatin1Char('/')), qPrintable(files.first()));
    }
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
    QVERIFY(!QFile::exists(QStringLiteral("/etc/passwd.jpg")));
}

void TestFrameLinkCells::theWindowsOwnAnswersKeepTheBuffer()
{
    // HttpUtil's answers reach the panel and the column alike; the buffer is
    // the sender's, read by every receiver.
    window()->addVideoWidget(PeopleTypeOther, 3, QStringLiteral("u3"), QString(), QString());
    TestHttpServer &server = *m_frame->server;
    // The name, the photo request and the picture are awaited in the order they follow from one
    // another, so a failure shows at which step the chain broke.
    QTRY_COMPARE(static_cast<::VideoLinkWheatWidget *>(cellAt(0))->getUserNameWidget()->getUsername(),
                 QStringLiteral("李雷"));
    QTRY_COMPARE(server.requestCount(kPhotoPath), 1);
    QTRY_COMPARE(photoCentre(cellAt(0)), QColor(Qt::red));
}

void TestFrameLinkCells::nameElision_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "张三" << false;
    // This row and the next stand on either side of the limit: eight wide characters fit exactly,
    // nine do not. The limit is a width in pixels, not a number of characters, which the Latin row
    // shows.
    QTest::newRow("eight wide") << "我我我我我我我我" << false;
    QTest::newRow("nine wide") << "我我我我我我我我我" << true;
    QTest::newRow("long latin") << "Alexandria Montgomery-Smithson" << true;
    QTest::newRow("empty") << "" << false;
}

void TestFrameLinkCells::nameElision()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    atrion::UsernameWidget label;
    label.setUsername(name);
    QLabel *text = nameLabelOf(&label);
    QFont font = text->font();
    // The expected widths are measured at 20 px, so a change of the label's text size has to be
    // made here too.
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    const int widest = metrics.horizontalAdvance(QStringLiteral("我我我我我我我我"));
    const QString shown = text->text();
    if (elided) {
        QCOMPARE(shown, metrics.elidedText(name, Qt::ElideRight, widest));
        // One ellipsis character, not the three dots that quizpanel's label adds below.
        QVERIFY(shown.endsWith(QChar(0x2026)));
    } else {
        QCOMPARE(shown, name);
    }
    // The ellipsis counts towards the limit, so a shortened name is no wider than eight wide
    // characters either.
    QVERIFY(metrics.horizontalAdvance(shown) <= widest);
    // The label fits the text it shows, not the full name, plus 15 px.
    QCOMPARE(text->width(), metrics.horizontalAdvance(shown) + 15);
    // Quizpanel's own label keeps its five characters.
    ::UsernameWidget quizpanel;
    quizpanel.setUsername(QStringLiteral("我我我我我我我我我"));
    // Cut by count, not by width: of nine characters the first five stay and three dots follow.
    QCOMPARE(quizpanel.getUsername(), QStringLiteral("我我我我我..."));
}

void TestFrameLinkCells::plateStyles()
{
    atrion::UsernameWidget label;
    QWidget *plate = label.findChild<QWidget *>(QStringLiteral("widget"));
    label.setLableStyleSheet(0);
    QCOMPARE(plate->styleSheet(), QStringLiteral("#widget{background-color:#0082f5;border-radius:5px;}"));
    label.setLableStyleSheet(2);
    QCOMPARE(plate->styleSheet(), QStringLiteral("#widget{background-color:#0082f5;border-radius:5px;}"));
    label.setLableStyleSheet(1);
    // Qt reads eight digits as alpha first, so this is black at 0x33, that is 51 of 255 or a fifth
    // opaque.
    QCOMPARE(plate->styleSheet(), QStringLiteral("#widget{background-color:#33000000;border-radius:5px;}"));
}

void TestFrameLinkCells::microphoneMark()
{
    atrion::VideoLinkWheatWidget cell;
    cell.setMute(true);  // no label yet: nothing
    // Made with new and given the cell as parent, which deletes it when the cell goes out of
    // scope.
    auto *label = new atrion::UsernameWidget(&cell);
    // The mark sits on the name label and not on the cell, so setMute() can only show something
    // from here on.
    cell.setUsernameWidget(label);
    QLabel *microphone = label->findChild<QLabel *>(QStringLiteral("labelMicrophone"));
    cell.setMute(true);
    QVERIFY(microphone->styleSheet().contains(QLatin1String("microphone-mute.png")));
    cell.setMute(false);
    QVERIFY(microphone->styleSheet().contains(QLatin1String("images/microphone.png")));
}

// Each row stores bytes of one format under the other's suffix, and shownFrom is the name the file
// should have afterwards.
void TestFrameLinkCells::suffixSwap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("shownFrom");
    QTest::newRow("png kept as jpg") << "a.jpg" << QByteArray("PNG") << "a.png";
    QTest::newRow("jpg kept as png") << "b.png" << QByteArray("JPG") << "b.jpg";
    // Only the file's own suffix changes, not a folder named like one.
    QTest::newRow("folder named jpg") << "jpg/c.jpg" << QByteArray("PNG") << "jpg/c.png";
}

void TestFrameLinkCells::suffixSwap()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QString, shownFrom);
    const QString folder = PATH::Instance().appDir() + QStringLiteral("/photos");
    const QString path = folder + QLatin1Char('/') + name;
    // Creates the file's own folder as well, which for "jpg/c.jpg" is "photos/jpg"; open() would
    // fail without it.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pictureBytes(format.constData(), Qt::blue));
    // Closed before the cell reads the path, so that all bytes are on disk and the file can be
    // renamed.
    file.close();
    atrion::VideoLinkWheatWidget cell;
    cell.setHeadPhoto(path);
    // The file is renamed, not copied: the old name must be gone and the new one there.
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(folder + QLatin1Char('/') + shownFrom));
    const QColor centre = photoCentre(&cell);
    // JPEG is lossy, so the colour is compared with a margin: a blue of 254 passes, one of 239 is
    // 16 off and fails.
    QVERIFY2(qAbs(centre.blue() - 255) < 16 && centre.red() < 16, qPrintable(centre.name()));
    // A file that reads under neither name shows the default photo.
    atrion::VideoLinkWheatWidget other;
    other.setHeadPhoto(folder + QStringLiteral("/missing.jpg"));
    QCOMPARE(HeadPhotos::shownPhoto(&other), defaultPhoto());
}

// The test object is built before run() gets the arguments, and a QWidget needs a QApplication
// first. Widgets are therefore created in init() and not in a constructor or member initialiser.
int main(int argc, char **argv)
{
    TestFrameLinkCells test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_framelinkcells.moc"
