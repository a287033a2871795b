// The link-mic panel beside a classroom window: its states (add, duplicate,
// remove, clear, collapse, expand, adding while collapsed), the layout of its
// column against the window's height, and the names and head photos it asks
// the local test server for on either vendor.
#include "headphotos.h"
#include "interactionwidget.h"

#include "appproperties.h"
#include "headportraitutil.h"
#include "httputil.h"
#include "interactionpackupwidget.h"
#include "interactionthumbnail.h"
#include "logcapture.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using HeadPhotos::filesUnder;
using HeadPhotos::pngOf;
using HeadPhotos::roundOf;
using HeadPhotos::shownPhoto;

// The bottom left corner is (100, 1049) and not (100, 1050), since QRect's bottom is y + height -
// 1. The expected positions below are worked out from that point.
const QRect kWindowGeometry(100, 50, 800, 1000);
// One address per vendor: Agora's is asked with GET, the second, Tencent's, with POST.
const QString kUserInfoPath = QStringLiteral("/user/info");
const QString kUserInfo2Path = QStringLiteral("/user/info2");

} // namespace

class TestInteractionWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void builtEmptyAndHidden();
    void layoutOfTheColumn_data();
    void layoutOfTheColumn();
    void windowTooLowGivesEmptyCells();
    void emptyAndDuplicateUidsChangeNothing();
    void numberedFormKeysByTheId();
    void removingTheLastUserResetsThePanel();
    void clearThenAddTheSameUser();
    void collapseAndExpand();
    void addingWhileCollapsed();
    void hiddenWindowShowsNoCells();
    void renderSurfaceByUid();
    void panelWithoutWindowPlacesNothing();

    void userInformationPerVendor_data();
    void userInformationPerVendor();
    void nameGivenFetchesOnlyThePhoto();
    void noPhotoAddressFetchesNothing();
    void repliesIgnoredWhileGaming();
    void lastPictureWins();
    void hostileUidStaysInsideTmp();
    void junkPhotoFallsBackToDefault();

private:
    // Finds a user's cell by its object name, which is the uid; null when there is none.
    VideoLinkWheatWidget *cell(const QString &uid) const;
    // The thumbnail is looked up below the panel, the collapse button below the window. Moving
    // either to another parent makes these return null.
    InteractionThumbnail *thumbnail() const { return m_panel->findChild<InteractionThumbnail *>(); }
    InteractionPackUpWidget *packUp() const { return m_window->findChild<InteractionPackUpWidget *>(); }
    // Clicks the collapse button and checks its state on both sides; true collapses, false
    // expands.
    void press(bool collapse);

    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QWidget> m_window;
    // Built on m_window, which cleanup deletes; nothing here deletes the panel by itself.
    InteractionWidget *m_panel = nullptr;
};

void TestInteractionWidget::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    m_server = std::make_unique<TestHttpServer>();
    // The server must be listening before the addresses are formed, because they contain its port.
    QVERIFY(m_server->listen());
    AppProperties::userInfoUrl.set(m_server->url(kUserInfoPath).toString());
    AppProperties::userInfoUrl2.set(m_server->url(kUserInfo2Path).toString());
    AppProperties::liveRoomId.set(QStringLiteral("room-9"));
    AppProperties::isInteractiveGaming.set(false);
    // The manager is a singleton and keeps the vendor between tests, and userInformationPerVendor
    // switches it, so it is set back to Agora each time.
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerAgora);

    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(kWindowGeometry);
    m_window->show();
    // Cells show only while the window does, see hiddenWindowShowsNoCells, so the tests start from
    // a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_panel = new InteractionWidget(m_window.get());
    // The panel does not receive replies until it is connected. The first connection brings name
    // and photo address, the second the bytes of the photo, each with the uid they were asked for.
    connect(HttpUtil::getInstance(), &HttpUtil::userInfo, m_panel, &InteractionWidget::onUserInfo);
    connect(HttpUtil::getInstance(), &HttpUtil::headPhoto, m_panel, &InteractionWidget::onDownloadPhoto);
}

void TestInteractionWidget::cleanup()
{
    // The widgets go first, then whatever they left to deleteLater(), and only then the server and
    // the folder they may still use.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_server.reset();
    AppProperties::isInteractiveGaming.set(false);
    m_env.reset();
}

VideoLinkWheatWidget *TestInteractionWidget::cell(const QString &uid) const
{
    // After clear() a dropped cell can remain a child until its deferred deletion has run, so a
    // test that adds the same uid again must let that happen before it looks the uid up.
    for (VideoLinkWheatWidget *candidate : m_panel->findChildren<VideoLinkWheatWidget *>()) {
        if (candidate->objectName() == uid)
            return candidate;
    }
    return nullptr;
}

void TestInteractionWidget::press(bool collapse)
{
    QPushButton *button = packUp()->getPushButton();
    // The click toggles, so the state before it must be the opposite of the one wanted; otherwise
    // the press would do the reverse of what the caller asked.
    QCOMPARE(button->isChecked(), !collapse);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->isChecked(), collapse);
}

void TestInteractionWidget::builtEmptyAndHidden()
{
    QVERIFY(m_panel->isWindow());
    QVERIFY(m_panel->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_panel->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(m_panel->isHidden());
    // Expanded is the state of the collapse switch and not of visibility: an empty panel is
    // expanded and hidden at once.
    QVERIFY(m_panel->isExpanded());
    QVERIFY(thumbnail() && thumbnail()->isHidden());
    QVERIFY(packUp() && packUp()->isHidden());
    QCOMPARE(packUp()->size(), QSize(28, 38));
    QVERIFY(packUp()->getPushButton()->isCheckable());
    // The button's six images are the library's own.
    for (const QString look : {"收起", "展开"}) {
        // The names are put together from look and state, such as 收起normal.png. QPixmap gives a
        // null image for a missing resource, so a lost or renamed file fails here.
        for (const QString state : {"normal", "hover", "pressed"})
            QVERIFY(!QPixmap(":/new/prefix1/Resource/" + look + state + ".png").isNull());
    }
}

void TestInteractionWidget::layoutOfTheColumn_data()
{
    QTest::addColumn<int>("users");
    QTest::addColumn<QSize>("cellSize");
    QTest::addColumn<QSize>("panelSize");
    // Up to three users keep cells of 240 x 180. The panel adds 20 px on each side and 10 px
    // between cells: one user gives 180 + 40 = 220, two give 360 + 10 + 40 = 410.
    QTest::newRow("one") << 1 << QSize(240, 180) << QSize(280, 220);
    QTest::newRow("two") << 2 << QSize(240, 180) << QSize(280, 410);
    QTest::newRow("three") << 3 << QSize(240, 180) << QSize(280, 600);
    // From four on the heights fit into 800 px of the window's 1000 and the cells keep 4:3. Four:
    // (800 - 40 - 30) / 4 = 182.5, cut to 182, and 182 * 4 / 3 gives 242. The panel is then 4 *
    // 182 + 30 + 40 = 798 high.
    QTest::newRow("four") << 4 << QSize(242, 182) << QSize(282, 798);
    QTest::newRow("five") << 5 << QSize(192, 144) << QSize(232, 800);
    // Six: (800 - 40 - 50) / 6 is cut to 118 and the width to 157, so rounding leaves the panel 2
    // px short of 800.
    QTest::newRow("six") << 6 << QSize(157, 118) << QSize(197, 798);
}

void TestInteractionWidget::layoutOfTheColumn()
{
    QFETCH(int, users);
    QFETCH(QSize, cellSize);
    QFETCH(QSize, panelSize);
    // Names are given and photo addresses are empty, so the layout is checked without any request
    // to the server.
    for (int i = 0; i < users; ++i)
        m_panel->addWidget(i == 0 ? PeopleTypeSelf : PeopleTypeOther, QString::number(7000 + i),
                           QStringLiteral("U%1").arg(i), QString());

    QVERIFY(m_panel->isVisible());
    QCOMPARE(m_panel->size(), panelSize);
    // 20 px right of the window's left edge, 100 px above its bottom.
    const QPoint bottomLeft = kWindowGeometry.bottomLeft();
    QCOMPARE(m_panel->pos(), QPoint(bottomLeft.x() + 20, bottomLeft.y() - panelSize.height() - 100));
    // The cells' positions are compared in screen coordinates, not relative to the panel. With one
    // user the panel spans 729 to 948 vertically, and its cell starts at 948 - 180 - 20 = 748.
    const QPoint panelBottom = m_panel->geometry().bottomLeft();
    for (int i = 0; i < users; ++i) {
        VideoLinkWheatWidget *c = cell(QString::number(7000 + i));
        QVERIFY(c);
        QCOMPARE(c->size(), cellSize);
        // The first user lowest, each later one 10 px above.
        QCOMPARE(c->pos(), QPoint(panelBottom.x() + 20,
                                  panelBottom.y() - (i + 1) * cellSize.height() - 10 * i - 20));
        QVERIFY(c->isVisible());
        UsernameWidget *label = c->getUserNameWidget();
        QVERIFY(label && label->isVisible());
        // The name label lies over the lower edge of its cell: same left side, bottoms aligned. It
        // has a position of its own, so moving a cell means moving its label too.
        QCOMPARE(label->pos(), c->pos() + QPoint(0, cellSize.height() - label->height()));
    }
    QVERIFY(packUp()->isVisible());
    const QPoint corner = m_panel->geometry().bottomRight();
    // The button hangs on the panel's right edge, 20 px above its bottom; 38 is the button's own
    // height.
    QCOMPARE(packUp()->pos(), QPoint(corner.x(), corner.y() - 38 - 20));
    QVERIFY(!packUp()->getPushButton()->isChecked());
    QVERIFY(packUp()->getPushButton()->styleSheet().contains(QStringLiteral("收起normal.png")));
    // The collapsed list is kept up to date while it is hidden, so collapsing has nothing to
    // collect.
    QCOMPARE(thumbnail()->uids().size(), users);
    QVERIFY(thumbnail()->isHidden());
}

void TestInteractionWidget::windowTooLowGivesEmptyCells()
{
    // With a window only 250 px high, margins and gaps for five users take more than the room
    // there is. The cells shrink to nothing and do not turn negative; what remains is four gaps of
    // 10 and the 40 px of margin.
    m_window->setGeometry(100, 50, 800, 250);
    for (const QString uid : {"1", "2", "3", "4", "5"})
        m_panel->addWidget(PeopleTypeOther, uid, QStringLiteral("N"), QString());
    QCOMPARE(cell("1")->size(), QSize(0, 0));
    QCOMPARE(m_panel->size(), QSize(40, 4 * 10 + 40));
    QVERIFY(m_panel->width() >= 0 && m_panel->height() >= 0);
}

void TestInteractionWidget::emptyAndDuplicateUidsChangeNothing()
{
    // An empty uid makes no cell and does not even bring the panel up.
    m_panel->addWidget(PeopleTypeOther, QString(), QStringLiteral("Nobody"), QString());
    QVERIFY(m_panel->isHidden());
    QVERIFY(m_panel->findChildren<VideoLinkWheatWidget *>().isEmpty());

    m_panel->addWidget(PeopleTypeOther, QStringLiteral("5001"), QStringLiteral("Li"), QString());
    const QSize size = m_panel->size();
    // The same uid with another type and name: the first entry stays as it was, in the cell as
    // well as in the list.
    m_panel->addWidget(PeopleTypeSelf, QStringLiteral("5001"), QStringLiteral("Other"), QString());
    QCOMPARE(m_panel->findChildren<VideoLinkWheatWidget *>().size(), 1);
    QCOMPARE(cell("5001")->getUserNameWidget()->getUsername(), QStringLiteral("Li"));
    QCOMPARE(thumbnail()->uids(), QStringList{"5001"});
    QCOMPARE(m_panel->size(), size);
    // Removing a uid nobody has only lays out again.
    m_panel->removeWidget(QStringLiteral("9999"));
    QCOMPARE(m_panel->findChildren<VideoLinkWheatWidget *>().size(), 1);
    QVERIFY(m_panel->isVisible());
}

void TestInteractionWidget::removingTheLastUserResetsThePanel()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("2"), QStringLiteral("B"), QString());
    // Collapsed beforehand, so the checks after the last removal show that the reset undoes this
    // as well.
    press(true);
    // With one user left the panel stays collapsed; only the list gets shorter.
    m_panel->removeWidget(QStringLiteral("1"));
    QCOMPARE(thumbnail()->uids(), QStringList{"2"});
    QVERIFY(!cell("1"));
    m_panel->removeWidget(QStringLiteral("2"));
    QVERIFY(m_panel->isHidden());
    QVERIFY(packUp()->isHidden());
    QVERIFY(thumbnail()->isHidden());
    QVERIFY(m_panel->isExpanded());

    // The next user shows expanded, the button unpressed.
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("3"), QStringLiteral("C"), QString());
    QVERIFY(m_panel->isVisible());
    QVERIFY(cell("3")->isVisible());
    QVERIFY(!packUp()->getPushButton()->isChecked());
    QVERIFY(packUp()->getPushButton()->styleSheet().contains(QStringLiteral("收起")));
}

void TestInteractionWidget::clearThenAddTheSameUser()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("2"), QStringLiteral("B"), QString());
    press(true);
    // Kept across clear(). The object is still there afterwards because its deletion is deferred,
    // which lets the test look at it once more.
    VideoLinkWheatWidget *old = cell("1");
    m_panel->clear();
    QVERIFY(m_panel->isHidden());
    QVERIFY(packUp()->isHidden());
    QVERIFY(thumbnail()->isHidden());
    QVERIFY(thumbnail()->uids().isEmpty());
    QVERIFY(m_panel->isExpanded());
    QVERIFY(old->isHidden());
    // The name label, unlike the cell, is let go at once, so a cell that has been cleared must not
    // be asked for it without a null check.
    QVERIFY(!old->getUserNameWidget());

    // The old cell is out of the list already: a new one is made at once.
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old pointer is only compared here, as its object is gone by now. The new cell was made
    // while the old one still existed, so the two cannot share an address.
    QVERIFY(cell("1") && cell("1") != old);
    QVERIFY(cell("1")->isVisible());
    QCOMPARE(m_panel->getCurrentWidget(QStringLiteral("1")), cell("1")->getWidgetBackground());
}

void TestInteractionWidget::numberedFormKeysByTheId()
{
    // The frame's form: the number goes before the id and keys nothing.
    m_panel->addWidget(PeopleTypeSelf, 0, QStringLiteral("5001"), QStringLiteral("我"), QString());
    m_panel->addWidget(PeopleTypeOther, 5002, QStringLiteral("5002"), QStringLiteral("Li"), QString());
    // The number matches one user and the id another. The id decides, so this is a duplicate of
    // "5001" and neither name changes.
    m_panel->addWidget(PeopleTypeOther, 5002, QStringLiteral("5001"), QStringLiteral("Again"), QString());
    QCOMPARE(m_panel->findChildren<VideoLinkWheatWidget *>().size(), 2);
    QCOMPARE(cell("5001")->getUserNameWidget()->getUsername(), QStringLiteral("我"));
    QCOMPARE(thumbnail()->uids(), (QStringList{"5001", "5002"}));
    QVERIFY(m_panel->getCurrentWidget(QStringLiteral("5002")));
    m_panel->removeWidget(QStringLiteral("5002"));
    QVERIFY(!m_panel->getCurrentWidget(QStringLiteral("5002")));
}

void TestInteractionWidget::collapseAndExpand()
{
    m_panel->addWidget(PeopleTypeSelf, QStringLiteral("1"), QStringLiteral("Me"), QString());
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("2"), QStringLiteral("Wang"), QString());

    press(true);
    QVERIFY(!m_panel->isExpanded());
    QVERIFY(m_panel->isHidden());
    for (const char *uid : {"1", "2"}) {
        // Cell and name label are hidden separately, so both are checked.
        QVERIFY(cell(uid)->isHidden());
        QVERIFY(cell(uid)->getUserNameWidget()->isHidden());
    }
    QVERIFY(thumbnail()->isVisible());
    // The student's own entry always reads 我 in the list, whatever name was given; the cell keeps
    // the given one.
    QCOMPARE(thumbnail()->shownNames(), (QStringList{"我", "Wang"}));
    QCOMPARE(thumbnail()->height(), 118);
    const QPoint bottomLeft = kWindowGeometry.bottomLeft();
    // Same left and bottom distances as the expanded panel: (100 + 20, 1049 - 100 - 118) = (120,
    // 831).
    QCOMPARE(thumbnail()->pos(), QPoint(bottomLeft.x() + 20, bottomLeft.y() - 100 - 118));
    const QPoint r = thumbnail()->geometry().bottomRight();
    // The button is centred in the lowest 70 px of the list: (70 - 38) * 0.5 = 16 px remain below
    // it. With the list's bottom at 948 its top is at 948 - 16 - 38 = 894.
    QCOMPARE(packUp()->pos(), QPoint(r.x(), int(r.y() - (70 - 38) * 0.5 - 38)));
    QVERIFY(packUp()->getPushButton()->styleSheet().contains(QStringLiteral("展开normal.png")));

    press(false);
    QVERIFY(m_panel->isExpanded());
    QVERIFY(m_panel->isVisible());
    QVERIFY(thumbnail()->isHidden());
    for (const char *uid : {"1", "2"}) {
        QVERIFY(cell(uid)->isVisible());
        QVERIFY(cell(uid)->getUserNameWidget()->isVisible());
    }
    // Back on the panel's edge, at the place layoutOfTheColumn expects for a panel that was never
    // collapsed.
    const QPoint corner = m_panel->geometry().bottomRight();
    QCOMPARE(packUp()->pos(), QPoint(corner.x(), corner.y() - 38 - 20));
    QVERIFY(packUp()->getPushButton()->styleSheet().contains(QStringLiteral("收起normal.png")));
}

void TestInteractionWidget::addingWhileCollapsed()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    press(true);
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("2"), QStringLiteral("B"), QString());
    // Listed only; the list grows and the button stays beside it.
    QVERIFY(m_panel->isHidden());
    QVERIFY(cell("2")->isHidden());
    QVERIFY(cell("2")->getUserNameWidget()->isHidden());
    QCOMPARE(thumbnail()->uids(), (QStringList{"1", "2"}));
    QCOMPARE(thumbnail()->height(), 118);
    // The list stays anchored at the bottom and grows upwards, so its top is worked out from the
    // new height.
    QCOMPARE(thumbnail()->pos().y(), kWindowGeometry.bottomLeft().y() - 100 - 118);
    const QPoint r = thumbnail()->geometry().bottomRight();
    QCOMPARE(packUp()->pos(), QPoint(r.x(), int(r.y() - 16 - 38)));
    QVERIFY(packUp()->getPushButton()->isChecked());

    press(false);
    QVERIFY(cell("2")->isVisible());
    QVERIFY(cell("2")->getUserNameWidget()->isVisible());
    // The size for two users, see layoutOfTheColumn_data: expanding takes in the user who came
    // while the panel was collapsed.
    QCOMPARE(m_panel->size(), QSize(280, 410));
}

void TestInteractionWidget::hiddenWindowShowsNoCells()
{
    // Hidden before the user is added, so the cell is made without a visible window to go with.
    m_window->hide();
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    // The panel and its button show on adding; the cells wait for the window.
    QVERIFY(m_panel->isVisible());
    QVERIFY(packUp()->isVisible());
    QVERIFY(cell("1")->isHidden());
    m_window->show();
    // The cells' visibility is settled during layout, so the layout is run again after the window
    // has come back.
    m_panel->relayout();
    QVERIFY(cell("1")->isVisible());
}

void TestInteractionWidget::renderSurfaceByUid()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    QCOMPARE(m_panel->getCurrentWidget(QStringLiteral("1")), cell("1")->getWidgetBackground());
    QVERIFY(cell("1")->getWidgetBackground()->objectName() == QLatin1String("WidgetBackground"));
    // A uid without a cell gives null, which a caller has to expect before it renders anywhere.
    QCOMPARE(m_panel->getCurrentWidget(QStringLiteral("2")), nullptr);
}

void TestInteractionWidget::panelWithoutWindowPlacesNothing()
{
    // The shared panel is made without a window to stand beside. Users can still be added, found
    // and removed; there is just no place to lay them out against.
    InteractionWidget *shared = InteractionWidget::getInstance();
    QCOMPARE(InteractionWidget::getInstance(), shared);
    shared->addWidget(PeopleTypeOther, QStringLiteral("1"), QStringLiteral("A"), QString());
    QVERIFY(shared->getCurrentWidget(QStringLiteral("1")));
    shared->removeWidget(QStringLiteral("1"));
    QVERIFY(shared->isHidden());
    // The pointers taken before this call are dead afterwards; the next getInstance() makes a new
    // panel without users.
    InteractionWidget::freeSingleton();
    InteractionWidget *again = InteractionWidget::getInstance();
    QVERIFY(!again->getCurrentWidget(QStringLiteral("1")));
    InteractionWidget::freeSingleton();
}

void TestInteractionWidget::userInformationPerVendor_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QByteArray>("reply");
    // AVATAR is replaced in the test, as the server's port is known only at run time. U stays as
    // it is and matches no uid, so a filled cell shows that a reply goes to the uid that was asked
    // for and not to the one written in it.
    const QByteArray agora = R"({"code":0,"data":[{"uid":"U","name":"李小明同学","avatar":"AVATAR"}]})";
    const QByteArray tencent = R"({"code":0,"data":[{"rtcUid":"U","userName":"李小明同学","userPortrait":"AVATAR"}]})";
    QTest::newRow("agora") << 0 << QStringLiteral("5001") << agora;
    // Put into the address as it is, this uid would cut the query at # and add a second
    // live_room_id at &.
    QTest::newRow("agora, uid with delimiters") << 0 << QStringLiteral("50 01&live_room_id=x#y") << agora;
    // %41 would be decoded to A if the percent sign were not escaped itself; the server must get
    // the uid back character for character.
    QTest::newRow("agora, uid with an escape") << 0 << QStringLiteral("50%4101+2") << agora;
    QTest::newRow("tencent") << 1 << QStringLiteral("7002") << tencent;
    // Quote and backslash have to be escaped in the JSON body, or the request would not parse.
    QTest::newRow("tencent, uid with quotes") << 1 << QStringLiteral("70\"02\\") << tencent;
}

void TestInteractionWidget::userInformationPerVendor()
{
    QFETCH(int, vendor);
    QFETCH(QString, uid);
    QFETCH(QByteArray, reply);
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturer(vendor));
    const QByteArray photo = pngOf(Qt::red);
    m_server->setFileReply(QStringLiteral("/photo.png"), photo, "image/png");
    reply.replace("AVATAR", m_server->url(QStringLiteral("/photo.png")).toString().toUtf8());
    m_server->setJsonReply(vendor == 0 ? kUserInfoPath : kUserInfo2Path, reply);

    // The empty name is what sets off the request for the user's information;
    // nameGivenFetchesOnlyThePhoto shows the other case.
    m_panel->addWidget(PeopleTypeOther, uid, QString(), QString());
    QCOMPARE(cell(uid)->getUserNameWidget()->getUsername(), QString());

    // The photo's request is the last in the chain. Once it has arrived, the information has been
    // asked for and answered and the name set, so the checks that follow need no further waiting.
    QTRY_COMPARE(m_server->requestCount(QStringLiteral("/photo.png")), 1);
    if (vendor == 0) {
        const RecordedRequest request = m_server->lastRequest(kUserInfoPath);
        QCOMPARE(request.method, QByteArray("GET"));
        // Each value is one item, whatever it holds.
        QCOMPARE(request.query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{"uIds", uid}, {"live_room_id", "room-9"}}));
        QCOMPARE(m_server->requestCount(kUserInfo2Path), 0);
    } else {
        const RecordedRequest request = m_server->lastRequest(kUserInfo2Path);
        QCOMPARE(request.method, QByteArray("POST"));
        // The uid travels as a string inside an array of one, next to the room id.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{"liveRoomId", "room-9"}, {"rtcUids", QJsonArray{uid}}}));
        QCOMPARE(m_server->requestCount(kUserInfoPath), 0);
    }
    QCOMPARE(cell(uid)->getUserNameWidget()->getUsername(), QStringLiteral("李小明同学"));
    // The list cuts a long name: four of the five characters and three dots. The cell shows the
    // name in full.
    QCOMPARE(thumbnail()->shownNames(), QStringList{QStringLiteral("李小明同...")});
    // Waited for, since the request count moves before the photo has come back to the panel.
    QTRY_COMPARE(shownPhoto(cell(uid)), roundOf(photo));
    // One file is kept for the one photo, with an extension that fits a picture and no trace of
    // the odd uids in the rows needed to find it.
    const QStringList kept = filesUnder(InteractionWidget::photoFolder());
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().endsWith(QLatin1String(".png")), qPrintable(kept.first()));
}

void TestInteractionWidget::nameGivenFetchesOnlyThePhoto()
{
    const QByteArray photo = pngOf(Qt::green);
    m_server->setFileReply(QStringLiteral("/own.png"), photo, "image/png");
    m_panel->addWidget(PeopleTypeSelf, QStringLiteral("42"), QStringLiteral("张三丰"),
                       m_server->url(QStringLiteral("/own.png")).toString());
    QCOMPARE(cell("42")->getUserNameWidget()->getUsername(), QStringLiteral("张三丰"));
    QCOMPARE(thumbnail()->shownNames(), QStringList{QStringLiteral("我")});
    QTRY_COMPARE(shownPhoto(cell("42")), roundOf(photo));
    // Checked after the photo is shown, when a request for the name would have had its time to
    // arrive.
    QCOMPARE(m_server->requestCount(kUserInfoPath), 0);
    QCOMPARE(m_server->requestCount(kUserInfo2Path), 0);
}

void TestInteractionWidget::repliesIgnoredWhileGaming()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("5001"), QStringLiteral("Old"), QString());
    AppProperties::isInteractiveGaming.set(true);
    const QByteArray reply = QStringLiteral(R"({"code":0,"data":[{"name":"New","avatar":"%1"}]})")
                                 .arg(m_server->url(QStringLiteral("/p.png")).toString()).toUtf8();
    // The slot is called directly, so the outcome is known on return. During a game the reply is
    // dropped and not kept for later: the name changes only when the same bytes are delivered
    // again.
    m_panel->onUserInfo(QStringLiteral("5001"), reply);
    QCOMPARE(cell("5001")->getUserNameWidget()->getUsername(), QStringLiteral("Old"));
    AppProperties::isInteractiveGaming.set(false);
    m_panel->onUserInfo(QStringLiteral("5001"), reply);
    QCOMPARE(cell("5001")->getUserNameWidget()->getUsername(), QStringLiteral("New"));
    QTRY_COMPARE(m_server->requestCount(QStringLiteral("/p.png")), 1);
    // A reply for a uid with no cell changes nothing.
    m_panel->onUserInfo(QStringLiteral("404"), reply);
    QCOMPARE(thumbnail()->shownNames(), QStringList{"New"});
}

void TestInteractionWidget::lastPictureWins()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("9"), QStringLiteral("A"), QString());
    const QByteArray first = pngOf(Qt::red);
    const QByteArray second = pngOf(Qt::blue);
    // The slot takes the address of the bytes; the local array outlives the call.
    m_panel->onDownloadPhoto(QStringLiteral("9"), &first);
    QCOMPARE(shownPhoto(cell("9")), roundOf(first));
    // The first picture now lies under "png"; the second still replaces it.
    m_panel->onDownloadPhoto(QStringLiteral("9"), &second);
    QCOMPARE(shownPhoto(cell("9")), roundOf(second));
    // One file is left: the second picture was written over the first under the same name.
    QCOMPARE(filesUnder(InteractionWidget::photoFolder()), QStringList{"9.png"});
}

void TestInteractionWidget::hostileUidStaysInsideTmp()
{
    // This uid contains path separators and steps upwards. Used directly as a file name, it would
    // lead out of the photo folder.
    const QString uid = QStringLiteral("../../../evil/x");
    m_panel->addWidget(PeopleTypeOther, uid, QStringLiteral("E"), QString());
    // Taken after the user was added and before the photo comes, so the difference below is what
    // storing the photo wrote.
    const QStringList before = filesUnder(m_env->appDir());
    const QByteArray photo = pngOf(Qt::yellow);
    m_panel->onDownloadPhoto(uid, &photo);
    QCOMPARE(shownPhoto(cell(uid)), roundOf(photo));
    const QStringList kept = filesUnder(InteractionWidget::photoFolder());
    QCOMPARE(kept.size(), 1);
    QVERIFY(!kept.first().contains(QLatin1Char('/')));
    QVERIFY(!kept.first().contains(QLatin1String("evil")));
    QStringList after = filesUnder(m_env->appDir());
    // Takes away the files that were there before; what remains is new, and it must be the one
    // photo below tmp.
    for (const QString &file : before)
        after.removeOne(file);
    QCOMPARE(after, QStringList{QStringLiteral("tmp/") + kept.first()});
    QVERIFY(!QFileInfo::exists(QDir(m_env->appDir()).filePath(QStringLiteral("../evil"))));
}

// The student's own cell when the student has no head photo: the portrait
// address is empty, and nothing is asked of any address.
void TestInteractionWidget::noPhotoAddressFetchesNothing()
{
    // Set up before the user is added, so a complaint about the empty address would be caught.
    LogCapture log;
    const int before = m_server->requests().size();
    m_panel->addWidget(PeopleTypeSelf, QStringLiteral("43"), QStringLiteral("李四"), QString());
    QCOMPARE(cell("43")->getUserNameWidget()->getUsername(), QStringLiteral("李四"));
    // Gives a request that was queued by mistake the chance to go out before the count is
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(m_server->requests().size(), before);
    QVERIFY2(log.lines().filter(QStringLiteral("not an http")).isEmpty(), qPrintable(log.lines().join('\n')));
}

void TestInteractionWidget::junkPhotoFallsBackToDefault()
{
    m_panel->addWidget(PeopleTypeOther, QStringLiteral("7"), QStringLiteral("A"), QString());
    // Not a picture at all: the default photo.
    const QByteArray junk("<html>not found</html>");
    m_panel->onDownloadPhoto(QStringLiteral("7"), &junk);
    QPixmap fallback(QStringLiteral(":/vureZiruroDedozoz/Resources/images/defaultPhoto.png"));
    // Makes sure the default picture was really loaded; without it the comparison below would be
    // against an empty image.
    QVERIFY(!fallback.isNull());
    QCOMPARE(shownPhoto(cell("7")), HeadPortraitUtil::pixmapToRound(fallback, 30).toImage());
    // A null buffer is ignored.
    m_panel->onDownloadPhoto(QStringLiteral("7"), nullptr);
}

QTEST_MAIN(TestInteractionWidget)
#include "tst_interactionwidget.moc"
