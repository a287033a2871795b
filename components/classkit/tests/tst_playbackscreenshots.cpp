// A recorded lesson's screenshot against the local test server: the picture
// taken and uploaded only for the two playback windows, the mark's time label
// and place, the binding's body with and without a tag, and the mark and
// "标记成功" only once the service kept the binding.
#include "classroomtestsupport.h"

#include "httputil.h"
#include "playbackscreenshots.h"
#include "toast.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kUploadPath = QStringLiteral("/upload");
const QString kBindPath = QStringLiteral("/bind");
// Both addresses must turn up again in the binding's body, which is how bindingBodyAndTag() proves
// that the upload's answer is passed on. They differ, so a swap would be noticed.
const QByteArray kUploaded =
    R"({"code": 0, "data": {"url": "http://127.0.0.1/7.png", "thumbnailUrl": "http://127.0.0.1/7s.png"}})";
const QByteArray kBound = R"({"code": 0, "msg": "ok", "data": true})";
// 3600 + 120 + 3 seconds in milliseconds, so the hours, minutes and seconds of the label are all
// different and a mix-up shows.
const qint64 kOneHourTwoMinutesThreeSeconds = 3723000;

// Receives what the mark callback is given. A real position is never negative here, so an x of -1
// means that the callback did not run.
struct Mark
{
    QString text;
    int x = -1;
};

} // namespace

class TestPlaybackScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void markAfterAGoodBinding_data();
    void markAfterAGoodBinding();
    void bindingBodyAndTag_data();
    void bindingBodyAndTag();
    void failures_data();
    void failures();
    void onlyThePlaybackWindows();
    void captureUploadsThePicture();

private:
    // Uploads a picture taken at shotMs of a video lengthMs long and hands
    // the upload's answer over; the mark given, if any, in mark.
    PlaybackScreenshots::Outcome shoot(int playerType, qint64 shotMs, qint64 lengthMs, int screenWidth, Mark *mark);

    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QSignalSpy> m_toasts;
    // Remembers the uploads still waiting for an answer. It is a plain member that lives through
    // the whole run, so init() assigns a fresh object to keep one test's waiting pictures out of
    // the next.
    PlaybackScreenshots m_screenshots;
    QString m_picture;
};

// Prepares a complete good run: both addresses answer with success and a real PNG lies in the
// temporary folder. The toast spy is made here, so each test counts its toasts from zero.
void TestPlaybackScreenshots::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kUploadPath, kUploaded);
    m_server->setJsonReply(kBindPath, kBound);
    AppProperties::ossUploadUrl.set(m_server->url(kUploadPath).toString());
    AppProperties::addScreenShotUrl.set(m_server->url(kBindPath).toString());
    m_toasts = std::make_unique<QSignalSpy>(Toast::notifier(), &Toast::toastShown);
    m_picture = m_fixture->env.filePath(QStringLiteral("shot.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(m_picture));
    m_screenshots = PlaybackScreenshots();
}

// Releases in the reverse order of init(), the fixture last, since the picture lies in its
// temporary folder.
void TestPlaybackScreenshots::cleanup()
{
    m_toasts.reset();
    m_server.reset();
    m_fixture.reset();
}

// Plays one screenshot through from upload to binding. The receiver is connected before upload()
// is called so that no answer can be missed; it passes the reply to uploaded(), which does the
// binding and calls back with the mark. When upload() declines or no answer comes within 10
// seconds, the outcome stays NotOurs and the caller's comparison fails.
PlaybackScreenshots::Outcome TestPlaybackScreenshots::shoot(int playerType, qint64 shotMs, qint64 lengthMs,
                                                           int screenWidth, Mark *mark)
{
    // The three numbers come back in the binding's body as goodsId, subjectId and courseId, in
    // that order.
    const PlaybackScreenshots::Lesson lesson{5001, 2, 6005};
    PlaybackScreenshots::Outcome outcome = PlaybackScreenshots::Outcome::NotOurs;
    bool answered = false;
    // The answer goes on as the program's receiver of finishUploadFile hands
    // it over: during the emission, which owns the buffer.
    const QMetaObject::Connection connection = connect(
        HttpUtil::getInstance(), &HttpUtil::finishUploadFile, this, [&](const QByteArray *reply, int tag) {
            outcome = m_screenshots.uploaded(reply, tag, lesson, screenWidth,
                                             [mark](const QString &text, int x) { *mark = {text, x}; });
            answered = true;
        });
    if (m_screenshots.upload(playerType, m_picture, shotMs, lengthMs))
        (void)QTest::qWaitFor([&] { return answered; }, 10000);
    // The lambda refers to local variables of this function, so it must not stay connected after
    // the return; the next upload would write into variables that are gone.
    disconnect(connection);
    return outcome;
}

// One row for each of the two player types that take screenshots. The first mark lies at 3723000 *
// 1920 / 7200000 = 992.8 and is cut to 992, the second at 60000 * 1000 / 600000 = 100, so both the
// cutting and a second width are covered.
void TestPlaybackScreenshots::markAfterAGoodBinding_data()
{
    QTest::addColumn<int>("playerType");
    QTest::addColumn<qint64>("shotMs");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::newRow("three-split, 01:02:03") << 3 << kOneHourTwoMinutesThreeSeconds << qint64(7200000) << 1920
                                           << "01:02:03" << 992;
    QTest::newRow("whole-body, a tenth of 1000 px") << 5 << qint64(60000) << qint64(600000) << 1000 << "00:01:00"
                                                    << 100;
}

// A finished binding must give the mark, exactly one toast and no upload left waiting.
void TestPlaybackScreenshots::markAfterAGoodBinding()
{
    QFETCH(int, playerType);
    QFETCH(qint64, shotMs);
    QFETCH(qint64, lengthMs);
    QFETCH(int, screenWidth);
    QFETCH(QString, text);
    QFETCH(int, x);
    Mark mark;
    QCOMPARE(shoot(playerType, shotMs, lengthMs, screenWidth, &mark), PlaybackScreenshots::Outcome::Marked);
    QCOMPARE(mark.text, text);
    QCOMPARE(mark.x, x);
    QCOMPARE(m_toasts->size(), 1);
    QCOMPARE(m_toasts->first().at(0).toInt(), 20);
    QCOMPARE(m_toasts->first().at(1).toString(), QStringLiteral("标记成功"));
    // The answered upload is taken off the waiting ones; if it stayed, a later answer could be
    // matched to a picture already done.
    QCOMPARE(m_screenshots.pending(), 0);
}

void TestPlaybackScreenshots::bindingBodyAndTag_data()
{
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<bool>("types");
    QTest::newRow("no tag") << QString() << false;
    QTest::newRow("tagged") << QStringLiteral("重点") << true;
}

// The tag id is set in both rows, so the tag name alone decides whether the body carries types.
void TestPlaybackScreenshots::bindingBodyAndTag()
{
    QFETCH(QString, tagName);
    QFETCH(bool, types);
    AppProperties::tagName.set(tagName);
    AppProperties::tagId.set(QStringLiteral("1"));
    Mark mark;
    QCOMPARE(shoot(3, kOneHourTwoMinutesThreeSeconds, 7200000, 1920, &mark), PlaybackScreenshots::Outcome::Marked);
    const QJsonObject body = QJsonDocument::fromJson(m_server->lastRequest(kBindPath).body).object();
    // The ids go out as JSON strings: toString() would give an empty string for a number. The shot
    // time is read with toInt() and has to be a number.
    QCOMPARE(body.value(QStringLiteral("courseId")).toString(), QStringLiteral("6005"));
    QCOMPARE(body.value(QStringLiteral("goodsId")).toString(), QStringLiteral("5001"));
    QCOMPARE(body.value(QStringLiteral("subjectId")).toString(), QStringLiteral("2"));
    QCOMPARE(body.value(QStringLiteral("playType")).toString(), QStringLiteral("VIDEO"));
    QCOMPARE(body.value(QStringLiteral("shotTime")).toInt(), int(kOneHourTwoMinutesThreeSeconds));
    const QJsonObject picture = body.value(QStringLiteral("screenshots")).toArray().at(0).toObject();
    QCOMPARE(picture.value(QStringLiteral("imageUrl")).toString(), QStringLiteral("http://127.0.0.1/7.png"));
    QCOMPARE(picture.value(QStringLiteral("thumbnailUrl")).toString(), QStringLiteral("http://127.0.0.1/7s.png"));
    QCOMPARE(picture.value(QStringLiteral("shotIndex")).toString(), QStringLiteral("1"));
    // Without a tag the key must be missing altogether; an empty types array would not do.
    QCOMPARE(body.contains(QStringLiteral("types")), types);
    if (types)
        QCOMPARE(body.value(QStringLiteral("types")).toArray().at(0).toObject().value(QStringLiteral("tagName")).toString(),
                 tagName);
}

// The first two rows break the upload, the last two the binding. The number of binding requests
// tells them apart: a failed upload must not lead to one.
void TestPlaybackScreenshots::failures_data()
{
    QTest::addColumn<QByteArray>("upload");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<QByteArray>("bind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("bindRequests");
    // Status 200 and code 0 are not enough; without a picture address there is nothing to bind, so
    // this counts as a failed upload.
    QTest::newRow("upload without an address") << QByteArray(R"({"code": 0, "data": {}})") << 200 << kBound
                                               << int(PlaybackScreenshots::Outcome::UploadFailed) << 0;
    QTest::newRow("upload refused") << QByteArray(R"({"code": 500})") << 500 << kBound
                                    << int(PlaybackScreenshots::Outcome::UploadFailed) << 0;
    QTest::newRow("binding refused") << kUploaded << 200 << QByteArray(R"({"code": 1, "msg": "no"})")
                                     << int(PlaybackScreenshots::Outcome::BindFailed) << 1;
    // The empty reply is a signal to the test, which then answers the binding with status 500 and
    // no body.
    QTest::newRow("binding not answered") << kUploaded << 200 << QByteArray()
                                          << int(PlaybackScreenshots::Outcome::BindFailed) << 1;
}

// Whichever step fails, the student sees a single failure toast and no mark appears, so the mark
// must not be drawn before the binding's answer is known.
void TestPlaybackScreenshots::failures()
{
    QFETCH(QByteArray, upload);
    QFETCH(int, uploadStatus);
    QFETCH(QByteArray, bind);
    QFETCH(int, outcome);
    QFETCH(int, bindRequests);
    m_server->setJsonReply(kUploadPath, upload, uploadStatus);
    if (bind.isEmpty())
        m_server->setReply(kBindPath, scriptedReply(500, QByteArray()));
    else
        m_server->setJsonReply(kBindPath, bind);
    Mark mark;
    // The outcome travels through the test table as an int, hence the cast.
    QCOMPARE(int(shoot(3, 60000, 600000, 1000, &mark)), outcome);
    QCOMPARE(m_server->requestCount(kBindPath), bindRequests);
    QCOMPARE(mark.x, -1);
    QCOMPARE(m_toasts->size(), 1);
    QCOMPARE(m_toasts->first().at(1).toString(), QStringLiteral("标记失败"));
}

// The player type is checked at three points: taking, uploading and receiving the answer. Any
// upload's answer arrives through the shared signal, so the receiver must ignore foreign ones
// without a request, a mark or a toast.
void TestPlaybackScreenshots::onlyThePlaybackWindows()
{
    QWidget window;
    window.resize(64, 48);
    // Player type 4 is no playback window: nothing is taken or sent.
    QVERIFY(!m_screenshots.capture(4, &window));
    QVERIFY(!m_screenshots.upload(4, m_picture, 1000, 2000));
    QCOMPARE(m_server->requests().size(), 0);
    // An upload answer of another player is someone else's.
    const QByteArray reply = kUploaded;
    Mark mark;
    QCOMPARE(m_screenshots.uploaded(&reply, 4, {}, 1000,
                                    [&](const QString &text, int x) { mark = {text, x}; }),
             PlaybackScreenshots::Outcome::NotOurs);
    // Nor is one no screenshot of ours waits for.
    QCOMPARE(m_screenshots.uploaded(&reply, 3, {}, 1000, [&](const QString &text, int x) { mark = {text, x}; }),
             PlaybackScreenshots::Outcome::NotOurs);
    QCOMPARE(mark.x, -1);
    QCOMPARE(m_server->requests().size(), 0);
    QCOMPARE(m_toasts->size(), 0);
}

// Takes two pictures of a real window in quick succession and looks at the files on disk and the
// uploads. The pictures are expected in a ScreenShot folder under the current directory, so the
// test moves that directory into the temporary environment first.
void TestPlaybackScreenshots::captureUploadsThePicture()
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_fixture->env.appDir());
    QWidget window;
    window.resize(64, 48);
    window.show();
    // The window has to be on screen before it is photographed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy uploads(HttpUtil::getInstance(), &HttpUtil::finishUploadFile);
    // Both results are kept and checked only after the directory is put back, because a failing
    // QVERIFY leaves the function at once and would leave the changed directory to the following
    // tests.
    const bool taken = m_screenshots.capture(3, &window);
    const bool second = m_screenshots.capture(3, &window);
    QDir::setCurrent(before);
    QVERIFY(taken);
    QVERIFY(second);
    // Keeps the event loop running until both uploads have been answered, or fails after its
    // timeout.
    QTRY_COMPARE(uploads.size(), 2);
    // The second argument is the tag, which carries the player type. The first is a pointer to a
    // buffer owned by the emission, so it must not be read from the spy afterwards.
    QCOMPARE(uploads.at(0).at(1).toInt(), 3);
    // Two pictures in one second: the second gets a name of its own.
    const QStringList pictures = QDir(m_fixture->env.appDir() + QStringLiteral("/ScreenShot"))
                                     .entryList(QStringList{QStringLiteral("*.png")}, QDir::Files);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(m_server->requestCount(kUploadPath), 2);
    // Nothing here hands the answers to uploaded(), so both pictures still count as waiting even
    // though the server has replied.
    QCOMPARE(m_screenshots.pending(), 2);
}

QTEST_MAIN(TestPlaybackScreenshots)
#include "tst_playbackscreenshots.moc"
