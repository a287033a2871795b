// The collection's widgets as the classroom windows use them: the screenshot
// button and its receiver's slots (and the second-screen players' form, which
// takes the picture and uploads it itself), the link-mic tiles keyed by uid with their
// names and head photos from the local server, the volume keys, the
// question-order button, the credit tip and the toasts of the chat input.

#include "appproperties.h"
#include "credittipui.h"
#include "httputil.h"
#include "playershortcutkey.h"
#include "questionorderbtn.h"
#include "screenshotbtn.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "toast.h"
#include "videointeractionitem.h"
#include "videointeractionlayout.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kUserPath = QStringLiteral("/edulearn/live/room/app/user/listStudentByUid");
const QString kPhotoPath = QStringLiteral("/head/5001.png");

// Stands in for the live-class driver: the slots the screenshot button calls by name.
class ShotReceiver : public QObject
{
    Q_OBJECT
public:
    // The kind numbers received, in order of the calls. They show that the button passed on the
    // number it was built with.
    QList<int> shots;
    // One entry for each finished picture: the result flag and the path of the file.
    QList<QPair<int, QString>> callbacks;

public slots:
    // The QString reference is part of the slot's signature, and a call by name has to match it.
    // ValueShotReceiver below has the other form, which Qt normalises to a plain QString argument.
    void onScreenShot(int kind, QString &mark)
    {
        Q_UNUSED(mark)
        shots.append(kind);
    }
    // The path comes as bytes in the local 8-bit encoding. Converting it here makes a copy, so the
    // record does not depend on the pointer after the call.
    void screenCB(int flag, const char *path) { callbacks.append({flag, QString::fromLocal8Bit(path)}); }
};

// A receiver written with a value argument.
class ValueShotReceiver : public QObject
{
    Q_OBJECT
public:
    QList<int> shots;
public slots:
    // Must record the same kind as the reference form, so the button cannot rely on one signature
    // alone.
    void onScreenShot(int kind, const QString &) { shots.append(kind); }
};

// Encodes a plain 32 by 32 picture in memory, so the head photo tests need no image file. The
// buffer writes straight into the returned array and has to be open before the image is saved to
// it.
QByteArray pngBytes(const QColor &color)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks through all widgets of the application, because a toast may be a child of a window or a
// window of its own. Hidden ones are left out, so a toast that has ended is not counted.
QList<QWidget *> visibleToasts()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("toast") && widget->isVisible())
            found << widget;
    }
    return found;
}

} // namespace

// Each test gets a fresh environment and a fresh local server, while HttpUtil, Toast, CreditTipUi
// and AppProperties are shared by the whole process. init and cleanup therefore set the shared
// times around every test, and a test that needs an upload address sets it to its own server
// first.
class TestClassroomWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void screenShotWithoutPlayerAsksTheReceiver();
    void screenShotWithPlayerSavesAndReports();
    void screenShotGoesWithItsButton();
    void shotsInOneSecondKeepEveryFile();
    void screenShotCallbackForm_data();
    void screenShotCallbackForm();
    void screenShotWithoutCallbackAnswersBySignal_data();
    void screenShotWithoutCallbackAnswersBySignal();

    void tilesByUid();
    void tileFetchesNameAndPhotoOnlyWithoutName();
    void tileAnswersForOthersAreIgnored();
    void tileNamesAreCutAndPlain();

    void volumeKeysStep_data();
    void volumeKeysStep();
    void volumeKeysStayWithATextInput();

    void questionOrderButtonClicks();
    void creditTipShowsPlainTextAndGoes();
    void keptCreditTipIsReused();
    void chatInputToastsSitAboveTheToolbar_data();
    void chatInputToastsSitAboveTheToolbar();
    void toastTextIsPlain();

private:
    // Valid only between init and cleanup, while the server exists and listens.
    QString url(const QString &path) const { return m_server->url(path).toString(); }

    // Declared before the server, so it also outlives it if the members are destroyed without
    // cleanup having run.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<TestHttpServer> m_server;
};

void TestClassroomWidgets::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    // Bounds a request that gets no answer to three seconds, below the five seconds that the waits
    // for network results allow.
    HttpUtil::getInstance()->setTimeoutMs(3000);
    // Ten seconds keep a toast on screen while a test looks at it. cleanup closes it rather than
    // waiting for the end.
    Toast::setDisplayMs(10000);
}

void TestClassroomWidgets::cleanup()
{
    // A toast left open would be found by the next test, and the toolbar test expects exactly one.
    for (QWidget *toast : visibleToasts())
        toast->close();
    // These times are process-wide, so the values a test has set must not stay for the next one.
    // The credit tip tests, for instance, shorten theirs to 50 ms.
    Toast::setDisplayMs(0);
    CreditTipUi::setDisplayMs(0);
    HttpUtil::getInstance()->setTimeoutMs(0);
    m_server.reset();
    m_env.reset();
}

void TestClassroomWidgets::screenShotWithoutPlayerAsksTheReceiver()
{
    ShotReceiver driver;
    QWidget titleBar;
    // With no player the button has nothing to grab, so a click passes its number, here 2, to the
    // receiver's onScreenShot. The object has no parent either: it is tied to its button, which
    // the title bar owns from the next line on.
    auto *shot = new ScreenShotBtn(nullptr, &driver, 2, nullptr);
    shot->getBtn()->setParent(&titleBar);
    QTest::mouseClick(shot->getBtn(), Qt::LeftButton);
    QCOMPARE(driver.shots, QList<int>{2});
    // No picture was taken here, so nothing may be reported as finished.
    QVERIFY(driver.callbacks.isEmpty());

    ValueShotReceiver other;
    // The same request through the slot with the value argument, started by shoot() instead of a
    // click.
    ScreenShotBtn wholeBody(nullptr, &other, 4, &titleBar);
    wholeBody.shoot();
    QCOMPARE(other.shots, QList<int>{4});
}

void TestClassroomWidgets::screenShotWithPlayerSavesAndReports()
{
    ShotReceiver receiver;
    QWidget player;
    player.resize(160, 90);
    player.setStyleSheet(QStringLiteral("background:#336699;"));
    // With a player the button takes the picture itself, saves it and reports through screenCB.
    // The receiver is not asked to take one.
    ScreenShotBtn shot(&player, &receiver, 5, &player);
    shot.shoot();
    QVERIFY(receiver.shots.isEmpty());
    QCOMPARE(receiver.callbacks.size(), 1);
    QCOMPARE(receiver.callbacks.first().first, ScreenShotBtn::kCapturedOk);
    const QFileInfo saved(receiver.callbacks.first().second);
    QVERIFY(saved.exists());
    // Pictures go to a ScreenShot folder under the current directory, so the result depends on the
    // directory the process runs in.
    QCOMPARE(saved.absolutePath(), QDir::current().absoluteFilePath(QStringLiteral("ScreenShot")));
    // Date and time down to the second, with no counter. A picture of the same second already in
    // the folder would add a suffix and fail this match.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.png$"))
                .match(saved.fileName())
                .hasMatch());
    // Reading the file back shows that it is a complete picture with the player's own size.
    QCOMPARE(QImage(saved.filePath()).size(), QSize(160, 90));
}

void TestClassroomWidgets::screenShotGoesWithItsButton()
{
    ShotReceiver receiver;
    // On the heap because the test deletes it by hand. That delete takes the button along as a
    // child.
    auto *titleBar = new QWidget;
    // The guarded pointer turns null when the object dies, which is how the test sees that
    // deleting the button also removed its parentless owner.
    QPointer<ScreenShotBtn> shot = new ScreenShotBtn(nullptr, &receiver, 2, nullptr);
    shot->getBtn()->setParent(titleBar);
    delete titleBar;
    QVERIFY(shot.isNull());
}

void TestClassroomWidgets::shotsInOneSecondKeepEveryFile()
{
    // A fixed moment makes all three names start from the same second, without depending on the
    // real clock.
    const QDateTime at(QDate(2024, 3, 5), QTime(19, 2, 3));
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("ScreenShot"));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString path = ScreenShotBtn::newPicturePath(at);
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        QFile file(path);
        // NewOnly creates the file and fails if it exists. The empty file left behind makes the
        // name taken, so the next call has to move on: first no suffix, then -2, then -3.
        QVERIFY(file.open(QIODevice::NewOnly));
        names << QFileInfo(path).fileName();
    }
    QCOMPARE(names, (QStringList{QStringLiteral("2024-03-05-19-02-03.png"), QStringLiteral("2024-03-05-19-02-03-2.png"),
                                 QStringLiteral("2024-03-05-19-02-03-3.png")}));

    // Two grabs at once leave two pictures, whatever the clock says.
    ShotReceiver receiver;
    QWidget player;
    player.resize(64, 36);
    ScreenShotBtn shot(&player, &receiver, 3, &player);
    shot.shoot();
    shot.shoot();
    QCOMPARE(receiver.callbacks.size(), 2);
    // Only the difference is checked, not the names, since the two grabs may fall in different
    // seconds.
    QVERIFY(receiver.callbacks.at(0).second != receiver.callbacks.at(1).second);
    QVERIFY(QFileInfo::exists(receiver.callbacks.at(0).second));
    QVERIFY(QFileInfo::exists(receiver.callbacks.at(1).second));
}

void TestClassroomWidgets::screenShotCallbackForm_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("playType");

    QTest::newRow("live, uploaded") << ScreenShotBtn::kLiveMode << 200 << ScreenShotBtn::kUploaded << "LIVE";
    QTest::newRow("playback, uploaded") << ScreenShotBtn::kPlaybackMode << 200 << ScreenShotBtn::kUploaded << "VIDEO";
    // Only the status differs from the row above, and the server still sends the same body with
    // its addresses. The failure therefore has to come from the HTTP status.
    QTest::newRow("playback, upload refused") << ScreenShotBtn::kPlaybackMode << 500 << ScreenShotBtn::kUploadFailed << "VIDEO";
}

// Covers the form that takes a clock, a mode and a callback. It grabs the surface, uploads the PNG
// and answers once with a code and a JSON object.
void TestClassroomWidgets::screenShotCallbackForm()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, playType);
    m_server->setReply(QStringLiteral("/upload"),
                       scriptedReply(status, R"({"code": 0, "data": {"url": "http://127.0.0.1/s.png", "thumbnailUrl": "http://127.0.0.1/t.png"}})"));
    AppProperties::ossUploadUrl.set(url(QStringLiteral("/upload")));
    QWidget surface;
    surface.resize(160, 90);
    // The lambda handed to the button reads this variable by reference, so changing it later acts
    // like a player that has moved on.
    qint64 clock = 61000;
    QList<QPair<int, QJsonObject>> answers;
    ScreenShotBtn shot([&clock] { return clock; }, &surface, mode,
                       [&answers](int answerCode, const QJsonObject &info) { answers.append({answerCode, info}); }, &surface);
    shot.getBtn()->click();
    // The moment is the player's as the picture is taken, not when the upload answers.
    clock = 99000;
    // The upload answers through the event loop, so the callback comes after the click has
    // returned.
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first, code);
    const QJsonObject info = answers.first().second;
    QCOMPARE(info.value(QStringLiteral("playType")).toString(), playType);
    QCOMPARE(m_server->requestCount(QStringLiteral("/upload")), 1);
    // The first four bytes of the PNG signature show that the picture itself is the request body,
    // not wrapped in a form.
    QVERIFY(m_server->lastRequest(QStringLiteral("/upload")).body.startsWith("\x89PNG"));
    if (code == ScreenShotBtn::kUploaded) {
        QCOMPARE(info.value(QStringLiteral("imageUrl")).toString(), QStringLiteral("http://127.0.0.1/s.png"));
        QCOMPARE(info.value(QStringLiteral("thumbnailUrl")).toString(), QStringLiteral("http://127.0.0.1/t.png"));
        // 61000 is the clock at the click. Reading it when the upload answered would give 99000.
        QCOMPARE(info.value(QStringLiteral("shotTime")).toDouble(), 61000.0);
    } else {
        // The address in the refused answer's body must not be passed on as if the picture had
        // been stored.
        QVERIFY(!info.contains(QStringLiteral("imageUrl")));
    }
}

void TestClassroomWidgets::screenShotWithoutCallbackAnswersBySignal_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("live") << ScreenShotBtn::kLiveMode;
    QTest::newRow("playback") << ScreenShotBtn::kPlaybackMode;
}

void TestClassroomWidgets::screenShotWithoutCallbackAnswersBySignal()
{
    QFETCH(int, mode);
    m_server->setJsonReply(QStringLiteral("/upload"), R"({"code": 0, "data": {"url": "http://127.0.0.1/s.png"}})");
    AppProperties::ossUploadUrl.set(url(QStringLiteral("/upload")));
    // All three spies are connected before the shot, so whichever signal carries the answer is
    // seen, the wrong one too.
    QSignalSpy live(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenLive);
    QSignalSpy playback(HttpUtil::getInstance(), &HttpUtil::finishUploadFileV2ScreenPlayback);
    QSignalSpy classroom(HttpUtil::getInstance(), &HttpUtil::finishUploadFile);
    QWidget surface;
    surface.resize(64, 36);
    // An empty callback leaves the answer to HttpUtil's signals, and the mode decides which of
    // them is sent.
    ScreenShotBtn shot([] { return qint64(0); }, &surface, mode, ScreenShotBtn::Callback(), &surface);
    shot.shoot();
    QSignalSpy &answered = mode == ScreenShotBtn::kLiveMode ? live : playback;
    QVERIFY(answered.wait(5000));
    // The signal's second argument carries the mode back.
    QCOMPARE(answered.first().at(1).toInt(), mode);
    // Exactly one of the two may fire, otherwise a live view would also take up the playback's
    // answer.
    QCOMPARE(live.count() + playback.count(), 1);
    // The general upload signal stays silent, so its listeners do not mistake a screenshot for
    // their own file.
    QCOMPARE(classroom.count(), 0);
}

void TestClassroomWidgets::tilesByUid()
{
    QWidget window;
    window.resize(1280, 720);
    VideoInteractionLayout tiles(&window);
    // Tiles are stacked, so the layout's height is the tile height times their number: 480 for
    // two, 240 for one and 0 for none.
    tiles.setItemSize(320, 240);
    const QString query = url(kUserPath) + QStringLiteral("?uIds=7002&live_room_id=room-1");
    m_server->setJsonReply(kUserPath, R"({"code":0,"data":[{"name":"Wang","avatar":""}]})");

    VideoInteractionItem *own = tiles.addItem(QStringLiteral("42"), QString(), QStringLiteral("自己"), true, true);
    // An empty name together with a query makes this tile ask the server, while the tile above
    // brings its name along.
    VideoInteractionItem *other = tiles.addItem(QStringLiteral("7002"), query, QString(), true, false);
    QVERIFY(own && other);
    QCOMPARE(tiles.uids(), (QStringList{QStringLiteral("42"), QStringLiteral("7002")}));
    QCOMPARE(tiles.height(), 480);
    QCOMPARE(own->size(), QSize(320, 240));
    QVERIFY(own->isSelf());
    QVERIFY(!other->isSelf());

    // The engine renders into the tile's native window.
    QWidget *surface = tiles.getCurrentWidget(QStringLiteral("7002"));
    QVERIFY(surface);
    // A native window gives the surface a window id of its own, which an engine outside Qt's
    // painting needs.
    QVERIFY(surface->testAttribute(Qt::WA_NativeWindow));
    QVERIFY(surface->winId() != 0);
    // An unknown uid gives null, so callers have to check before they use the result.
    QVERIFY(!tiles.getCurrentWidget(QStringLiteral("9999")));

    // Adding a uid twice keeps one tile.
    QCOMPARE(tiles.addItem(QStringLiteral("42"), QString(), QString(), true, true), own);
    QCOMPARE(tiles.uids().size(), 2);

    // The tile leaves the layout at once, as the lookup and the height show, but the object may go
    // only when events run. The guarded pointer lets the test wait for that.
    QPointer<VideoInteractionItem> gone = other;
    tiles.removeItem(QStringLiteral("7002"));
    QVERIFY(!tiles.getCurrentWidget(QStringLiteral("7002")));
    QCOMPARE(tiles.height(), 240);
    QTRY_VERIFY(gone.isNull());
    tiles.removeItem(QStringLiteral("7002")); // nothing left to remove

    tiles.addItem(QStringLiteral("7003"), QString(), QStringLiteral("赵"), false, false);
    tiles.removeAll();
    QVERIFY(tiles.uids().isEmpty());
    QCOMPARE(tiles.height(), 0);
}

void TestClassroomWidgets::tileFetchesNameAndPhotoOnlyWithoutName()
{
    QWidget window;
    VideoInteractionLayout tiles(&window);
    // The avatar address points back to the same server, so name and photo come in two requests,
    // the second made from the answer to the first.
    m_server->setJsonReply(kUserPath, QStringLiteral(R"({"code":0,"data":[{"uid":"5001","name":"李雷","avatar":"%1"}]})")
                                          .arg(url(kPhotoPath))
                                          .toUtf8());
    m_server->setFileReply(kPhotoPath, pngBytes(Qt::red), "image/png");
    // Builds the query from pairs, whereas tilesByUid writes it out by hand. The recorded request
    // below shows that both values arrive.
    const QString query = HttpUtil::appendQuery(url(kUserPath), {{QStringLiteral("uIds"), QStringLiteral("5001")},
                                                                  {QStringLiteral("live_room_id"), QStringLiteral("room-1")}});

    VideoInteractionItem *tile = tiles.addItem(QStringLiteral("5001"), query, QString(), true, false);
    QTRY_COMPARE_WITH_TIMEOUT(tile->userName(), QStringLiteral("李雷"), 5000);
    // Waited for separately, since the photo can arrive only after the answer that names its
    // address.
    QTRY_VERIFY_WITH_TIMEOUT(tile->hasHeadPhoto(), 5000);
    const RecordedRequest asked = m_server->lastRequest(kUserPath);
    QCOMPARE(asked.method, QByteArray("GET"));
    QCOMPARE(asked.query.queryItemValue(QStringLiteral("uIds")), QStringLiteral("5001"));
    QCOMPARE(asked.query.queryItemValue(QStringLiteral("live_room_id")), QStringLiteral("room-1"));

    // A tile with a name asks nothing.
    m_server->clearRequests();
    tiles.addItem(QStringLiteral("42"), query, QStringLiteral("自己"), true, true);
    QTest::qWait(0);
    QCOMPARE(m_server->requestCount(kUserPath), 0);
}

void TestClassroomWidgets::tileAnswersForOthersAreIgnored()
{
    QWidget window;
    VideoInteractionLayout tiles(&window);
    VideoInteractionItem *tile = tiles.addItem(QStringLiteral("5001"), QString(), QString(), true, false);
    // Another container's answer arrives on the shared signal.
    emit HttpUtil::getInstance()->userInfo(QStringLiteral("6001"), R"({"code":0,"data":[{"name":"Other"}]})");
    QByteArray photo = pngBytes(Qt::blue);
    emit HttpUtil::getInstance()->headPhoto(QStringLiteral("6001"), &photo);
    QVERIFY(tile->userName().isEmpty());
    QVERIFY(!tile->hasHeadPhoto());
    // Bytes that are no picture keep the default head photo.
    QByteArray junk("not a picture");
    // The uid matches this time, so the bytes reach the tile and only the failed decoding keeps
    // them out.
    emit HttpUtil::getInstance()->headPhoto(QStringLiteral("5001"), &junk);
    QVERIFY(!tile->hasHeadPhoto());
}

void TestClassroomWidgets::tileNamesAreCutAndPlain()
{
    QWidget window;
    VideoInteractionLayout tiles(&window);
    VideoInteractionItem *tile =
        tiles.addItem(QStringLiteral("1"), QString(), QStringLiteral("<b>很长的名字啊</b>"), true, false);
    // Five characters are kept and three dots added. The tag counts as ordinary text: "<b>" takes
    // three of the five and leaves two for the name.
    QCOMPARE(tile->shownName(), QStringLiteral("<b>很长..."));
    auto *label = tile->findChild<QLabel *>(QStringLiteral("userName"));
    QVERIFY(label);
    // Names come from users, and a label left to detect the format could render the tag instead of
    // showing it.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), tile->shownName());
}

void TestClassroomWidgets::volumeKeysStep_data()
{
    // Key and modifiers travel as int, which needs no metatype registration, and are cast back
    // where the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QList<int>{1};
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QList<int>{-1};
    // Some platforms mark the arrow keys with the keypad modifier, so it must not count as a held
    // key. Ctrl in the next row does, and gives no step.
    QTest::newRow("keypad up") << int(Qt::Key_Up) << int(Qt::KeypadModifier) << QList<int>{1};
    QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << QList<int>();
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QList<int>();
}

void TestClassroomWidgets::volumeKeysStep()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, steps);
    QWidget window;
    QSlider slider(Qt::Vertical);
    QList<int> seen;
    // The callback gets +1 or -1 for a step and leaves the volume itself to the caller. Collecting
    // the steps also shows that one key press gives no second one.
    new PlayerShortcutKey(&window, &slider, [&](int step) { seen << step; });
    window.show();
    QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, steps);
}

void TestClassroomWidgets::volumeKeysStayWithATextInput()
{
    QWidget window;
    QTextEdit input(&window);
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    QSlider slider(Qt::Vertical);
    QList<int> seen;
    new PlayerShortcutKey(&window, &slider, [&](int step) { seen << step; });
    window.show();
    input.setPlainText(QStringLiteral("第一行\n第二行"));
    // After setPlainText the cursor stands on the first line, so Up has no line to move to. Even
    // then the key belongs to the input and may not change the volume.
    QTest::keyClick(&input, Qt::Key_Up);
    QVERIFY(seen.isEmpty());
    // A control that has no use for the arrows leaves them to the window.
    QTest::keyClick(&other, Qt::Key_Down);
    // The list holds this one step only, so the earlier Up in the input was not delivered late
    // either.
    QCOMPARE(seen, QList<int>{-1});
}

void TestClassroomWidgets::questionOrderButtonClicks()
{
    QWidget titleBar;
    QuestionOrderBtn button(&titleBar);
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(button.objectName(), QStringLiteral("QuestionOrderBtn"));
}

void TestClassroomWidgets::creditTipShowsPlainTextAndGoes()
{
    // Short enough to see the tip come and go within the test.
    CreditTipUi::setDisplayMs(50);
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    // The tip deletes itself when its time is over, so callers must not keep a plain pointer. The
    // guarded one turns null and shows the end.
    QPointer<CreditTipUi> tip =
        CreditTipUi::showForAnimation(&window, QStringLiteral("<i>课后评价</i>"), 5);
    QVERIFY(tip);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->titleText(), QStringLiteral("<i>课后评价</i>"));
    // The number 5 is shown with a plus sign and the unit for credits.
    QCOMPARE(tip->pointsText(), QStringLiteral("+5学分"));
    QCOMPARE(tip->findChild<QLabel *>(QStringLiteral("creditTipTitle"))->textFormat(), Qt::PlainText);
    // Both rectangles are in screen coordinates, as the tip is a window of its own. The window's
    // centre is at x = 499, and a tip placed relative to the window would be about 100 px off. One
    // pixel is allowed for rounding.
    QVERIFY(qAbs(tip->geometry().center().x() - window.geometry().center().x()) <= 1);
    // The tip lies over the window, so clicks have to pass through to what is under it.
    QVERIFY(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY_WITH_TIMEOUT(tip.isNull(), 5000);

    // No window to show over (a whole-body class asks over a three-split window never built).
    QPointer<CreditTipUi> orphan = CreditTipUi::showForAnimation(nullptr, QStringLiteral("学习奖励"), 2);
    QVERIFY(orphan && orphan->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(orphan.isNull(), 5000);
}

void TestClassroomWidgets::keptCreditTipIsReused()
{
    CreditTipUi::setDisplayMs(50);
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The kept form: a child the window places, hidden until shown.
    QPointer<CreditTipUi> tip = new CreditTipUi(&window);
    QVERIFY(!tip->isVisible());
    QVERIFY(!tip->isWindow());
    tip->setText(QStringLiteral("<b>看完了</b>"), 3);
    // The window chooses the place, and showTip must leave the tip there afterwards, even if it
    // moves while it is shown.
    tip->move(10, 550);
    tip->showTip();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->titleText(), QStringLiteral("<b>看完了</b>"));
    QCOMPARE(tip->pointsText(), QStringLiteral("+3学分"));
    // It hides at the end instead of going, back where it was put.
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    // Hiding must not delete this form, because the window goes on using the same object.
    QVERIFY(tip);
    QCOMPARE(tip->pos(), QPoint(10, 550));

    // Shown again with other text: the same tip, from the start.
    tip->setText(QStringLiteral("再来"), 7);
    // The second call comes while the tip is still showing. It has to start over without making
    // another tip or losing the text.
    tip->showTip();
    tip->showTip();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->pointsText(), QStringLiteral("+7学分"));
    QCOMPARE(window.findChildren<CreditTipUi *>().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    QVERIFY(tip);
}

void TestClassroomWidgets::chatInputToastsSitAboveTheToolbar_data()
{
    QTest::addColumn<int>("kind");
    // The kinds are passed as plain int, the type of the data column and of the fetched variable.
    QTest::newRow("chat input") << Toast::kBottomKind;
    QTest::newRow("chat ban") << Toast::kChatBanKind;
}

void TestClassroomWidgets::chatInputToastsSitAboveTheToolbar()
{
    QFETCH(int, kind);
    // The whole-body toolbar: a strip 60 px high along the bottom of the screen.
    QWidget toolbar(nullptr, Qt::FramelessWindowHint | Qt::Dialog);
    // The strip covers y from 900 to 959 and x from 0 to 1599, so its middle is near x = 800 and
    // anything above it ends before y = 900.
    toolbar.setGeometry(0, 900, 1600, 60);
    toolbar.show();
    Toast::showToast(kind, QStringLiteral("发送消息过于频繁!"), &toolbar);
    const QList<QWidget *> toasts = visibleToasts();
    QCOMPARE(toasts.size(), 1);
    QWidget *toast = toasts.first();
    // The strip is too low to hold the message above its own buttons, so the toast is a separate
    // window and its geometry is in screen coordinates.
    QVERIFY(toast->isWindow());
    QVERIFY(toast->geometry().bottom() < 900);
    QVERIFY(qAbs(toast->geometry().center().x() - 800) <= 2);

    // Over a whole window these kinds sit near the bottom edge.
    QWidget window;
    window.resize(1200, 800);
    window.show();
    Toast::showToast(kind, QStringLiteral("禁言中"), &window);
    // The search covers only this window's children, so it cannot find the toolbar's toast, which
    // may still be showing.
    QLabel *inside = window.findChild<QLabel *>(QStringLiteral("toast"));
    QVERIFY(inside);
    // The window is 800 px high, so a top edge below 400 puts the whole toast in the lower half.
    // The next check keeps it from running over the edge.
    QVERIFY(inside->geometry().top() > 400);
    QVERIFY(window.rect().contains(inside->geometry()));
}

void TestClassroomWidgets::toastTextIsPlain()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // A label left to detect the format would take this text for rich text and treat the tag as an
    // image. Plain text shows the characters as they are.
    Toast::showToast(20, QStringLiteral("<img src='https://evil.example/x.png'>"), &window);
    QLabel *toast = window.findChild<QLabel *>(QStringLiteral("toast"));
    QVERIFY(toast);
    QCOMPARE(toast->textFormat(), Qt::PlainText);
}

// The classes with Q_OBJECT are declared in this source file, so their generated code has to be
// included here. Without it the receivers' slots could not be called by name.
QTEST_MAIN(TestClassroomWidgets)
#include "tst_classroomwidgets.moc"
