// The frame's screenshots at a local service: a live classroom's picture as a
// file, its upload and its binding body (with and without the tag's "types"),
// marked once the service kept it; a recorded lesson's picture taken with the
// player's time, bound as a video shot and put on the playback stand-in's
// slider (none at length 0), its label as 01:02:05 reads; refused types and
// windows that do not exist grab and upload nothing; a picture that failed is
// told; an upload answer nobody here asked for binds nothing.

#include "frametestsupport.h"
#include "playbacktestsupport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "logcapture.h"
#include "playbackmarks.h"
#include "studymanager.h"
#include "testmedia.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Goes out as the default upload answer, is compared byte for byte in classroomShot() to decide
// whether a binding is due, and is emitted by hand in foreignUploadAnswerBindsNothing(). The two
// addresses in it are repeated in classroomShot()'s checks, so change them together.
const QByteArray kUploaded = R"({"code":0,"data":{"url":"http://files/a.png","thumbnailUrl":"http://files/a_t.png"}})";

// Gives an empty list both for an empty folder and for one that was never made, so a refused shot
// passes either way.
QStringList screenShotFiles(const QString &appDir)
{
    return QDir(appDir + QStringLiteral("/ScreenShot")).entryList(QDir::Files);
}

} // namespace

// addColumn and QFETCH carry the mode through Qt's meta-type system, which needs this declaration
// at global scope.
Q_DECLARE_METATYPE(LiveMode)

class TestFrameScreenShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classroomShot_data();
    void classroomShot();
    void recordedLessonShotIsMarked();
    void noMarkWithoutALength();
    void refusedTypesTakeNothing_data();
    void refusedTypesTakeNothing();
    void failedPictureIsTold();
    void foreignUploadAnswerBindsNothing();

private:
    // Reads through m_class, so it may be called only between init() and cleanup().
    QString appDir() const { return m_class->frame->fixture->env.appDir(); }
    std::unique_ptr<FrameClass> m_class;
    // Lives as long as the test object, so the clip is made once and shared; deleting the object
    // removes the folder.
    std::unique_ptr<QTemporaryDir> m_media;
    QString m_downloads;
    QString m_clip;
    QString m_previousDir;
};

void TestFrameScreenShots::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    // canonicalPath() gives an empty string for a path that does not exist, so only the existing
    // folder is resolved and the subfolder's name is appended afterwards.
    m_downloads = QDir(m_media->path()).canonicalPath() + QStringLiteral("/downloads");
    QString error;
    // The length given here goes with the upper bound of 4000 on the shot time in
    // recordedLessonShotIsMarked(); a longer clip needs a wider bound there.
    m_clip = PlaybackTest::makeLesson(m_downloads, 4, &error);
    QVERIFY2(!m_clip.isEmpty(), qPrintable(error));
}

void TestFrameScreenShots::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    // Has to be read before the folder is changed below, as cleanup() returns to it.
    m_previousDir = QDir::currentPath();
    // The pictures go into the process's current folder: the test's own.
    QVERIFY(QDir::setCurrent(appDir()));
    // Defaults for the tests that do not care about the answers; classroomShot() replaces both
    // with its row's own.
    m_class->frame->server->setJsonReply(QStringLiteral("/upload"), kUploaded);
    m_class->frame->server->setJsonReply(QStringLiteral("/bind"), R"({"code":0})");
}

void TestFrameScreenShots::cleanup()
{
    // Leaves the test's folder before the class it is read through is destroyed: Windows does not
    // delete a folder that is a process's current one.
    QDir::setCurrent(m_previousDir);
    m_class.reset();
    VideoEngineManager::freeSingleton();
}

// Two rows succeed and two fail, one at each step of the chain. A row whose upload reply differs
// from kUploaded expects no binding request at all, which is why its bind reply is empty; the
// refused binding is still requested once.
void TestFrameScreenShots::classroomShot_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QByteArray>("uploadReply");
    QTest::addColumn<QByteArray>("bindReply");
    QTest::addColumn<QString>("toast");
    QTest::newRow("three-split") << 2 << LiveModeThreeSplitStrip << QString() << kUploaded << QByteArray(R"({"code":0})")
                                 << "标记成功";
    QTest::newRow("whole body, tagged") << 4 << LiveModeWholeBody << QStringLiteral("函数") << kUploaded
                                        << QByteArray(R"({"code":0})") << "标记成功";
    QTest::newRow("upload gave no address") << 2 << LiveModeThreeSplitStrip << QString()
                                            << QByteArray(R"({"code":0,"data":{}})") << QByteArray() << "标记失败";
    QTest::newRow("binding refused") << 2 << LiveModeThreeSplitInteraction << QString() << kUploaded
                                     << QByteArray(R"({"code":500})") << "标记失败";
}

// Follows one shot from the saved file through upload and binding to the toast. The toast comes
// last, so once it has appeared the request counts and bodies can be read without further waiting.
void TestFrameScreenShots::classroomShot()
{
    QFETCH(int, type);
    QFETCH(LiveMode, mode);
    QFETCH(QString, tagName);
    QFETCH(QByteArray, uploadReply);
    QFETCH(QByteArray, bindReply);
    QFETCH(QString, toast);
    TestHttpServer &server = *m_class->frame->server;
    server.setJsonReply(QStringLiteral("/upload"), uploadReply);
    server.setJsonReply(QStringLiteral("/bind"), bindReply);
    // An empty name leaves the tag's properties alone, and the binding must then have no "types"
    // key at all.
    if (!tagName.isEmpty()) {
        AppProperties::tagName.set(tagName);
        AppProperties::tagId.set(QStringLiteral("17"));
        AppProperties::keyPoint.set(QStringLiteral("导数"));
    }
    m_class->openClassroom(mode);
    // The picture is taken of this window, so it has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(FrameClass::classroomWidget()));
    // An arbitrary number that must come back unchanged as the binding's "shotTime".
    StudyManager::getInstance()->setShotTime(123456);

    QString text;
    FrameClass::controller()->onScreenShot(type, text);
    QCOMPARE(FrameClass::controller()->screenShotType(), type);
    // Checked without waiting, as the file is written before onScreenShot() returns.
    const QStringList files = screenShotFiles(appDir());
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.png$")).match(files.first()).hasMatch(),
             qPrintable(files.first()));
    QTRY_COMPARE(m_class->toastTexts(), QStringList{toast});
    QCOMPARE(server.requestCount(QStringLiteral("/upload")), 1);
    // The opening bytes of the PNG signature show that the picture itself was sent, not just its
    // path. The hex escape ends at 89 because P is no hex digit.
    QVERIFY(server.lastRequest(QStringLiteral("/upload")).body.contains("\x89PNG"));
    const bool uploaded = uploadReply == kUploaded;
    QCOMPARE(server.requestCount(QStringLiteral("/bind")), uploaded ? 1 : 0);
    if (!uploaded)
        return;
    // The frame's class in the binding: its properties' texts.
    const QJsonObject bind = QJsonDocument::fromJson(server.lastRequest(QStringLiteral("/bind")).body).object();
    // The ids are JSON strings while "shotTime" below is a number; QJsonValue tells "42" from 42,
    // so a change of type fails here.
    QCOMPARE(bind.value("courseId"), QJsonValue("42"));
    QCOMPARE(bind.value("goodsId"), QJsonValue("9"));
    QCOMPARE(bind.value("subjectId"), QJsonValue("3"));
    QCOMPARE(bind.value("playType"), QJsonValue("LIVE"));
    QCOMPARE(bind.value("shotTime"), QJsonValue(123456));
    const QJsonObject shot = bind.value("screenshots").toArray().at(0).toObject();
    QCOMPARE(shot.value("imageUrl"), QJsonValue("http://files/a.png"));
    QCOMPARE(shot.value("thumbnailUrl"), QJsonValue("http://files/a_t.png"));
    QCOMPARE(shot.value("shotIndex"), QJsonValue("1"));
    QCOMPARE(bind.contains("types"), !tagName.isEmpty());
    if (!tagName.isEmpty()) {
        const QJsonObject tag = bind.value("types").toArray().at(0).toObject();
        QCOMPARE(tag.value("tagName"), QJsonValue(tagName));
        QCOMPARE(tag.value("tagId"), QJsonValue("17"));
        QCOMPARE(tag.value("keyPoint"), QJsonValue(QStringLiteral("导数")));
    }
}

// Plays a real clip, takes a shot while it runs, and compares the time in the binding with the
// label of the mark on the slider.
void TestFrameScreenShots::recordedLessonShotIsMarked()
{
    // libvlc takes its arguments when its instance is created, so they are set before anything
    // here asks for the player.
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    AppProperties::recordVideoPath.set(m_clip);
    Controller *controller = FrameClass::controller();
    controller->showThreeSplitScreenPlaybackWidget(true);
    atrion::ThreeSplitScreenPlaybackWidget *window = controller->getThreeSplitScreenPlaybackWidget();
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 15000);
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // Waits until playback has really advanced; a shot at time 0 would fail the lower bound below.
    QTRY_VERIFY_WITH_TIMEOUT(player->GetPlayTime() > 300 && player->GetTime() > 0, 15000);
    // Nothing sets the shot time the live road reads: the player's time counts.
    StudyManager::getInstance()->setShotTime(999999);

    QString text;
    controller->onScreenShot(3, text);
    QTRY_COMPARE(m_class->toastTexts(), QStringList{QStringLiteral("标记成功")});
    const QJsonObject bind =
        QJsonDocument::fromJson(m_class->frame->server->lastRequest(QStringLiteral("/bind")).body).object();
    QCOMPARE(bind.value("playType"), QJsonValue("VIDEO"));
    QCOMPARE(bind.value("courseId"), QJsonValue("42"));
    // toInt() gives 0 for a missing or non-numeric value, so the lower bound catches those too,
    // and the upper one catches the 999999 set above.
    const int shotTime = bind.value("shotTime").toInt();
    QVERIFY2(shotTime > 0 && shotTime < 4000, qPrintable(QString::number(shotTime)));
    // The mark stands where the shot was taken, labelled by its time.
    QCOMPARE(window->marks().size(), 1);
    const QString mark = window->marks().first();
    // A mark reads "label@position". The shot lies under 4000 ms, so only the last digit of the
    // label can vary.
    QCOMPARE(mark.section(QLatin1Char('@'), 0, 0), PlaybackMarks::timeLabel(shotTime));
    QVERIFY(QRegularExpression(QStringLiteral("^00:00:0\\d@\\d+$")).match(mark).hasMatch());
    // The label's form: hours, minutes and seconds of two digits each.
    QCOMPARE(PlaybackMarks::timeLabel(3725000), QStringLiteral("01:02:05"));
    window->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
}

// The window is made directly and given to the controller with no lesson played, which leaves the
// slider without a length.
void TestFrameScreenShots::noMarkWithoutALength()
{
    Controller *controller = FrameClass::controller();
    auto *window = new atrion::WholeBodyScreenPlaybackWidget(m_class->frame->fixture->mainWindow.get());
    controller->setWholeBodyScreenPlaybackWidget(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QString text;
    controller->onScreenShot(5, text);
    // Bound all the same, as a video shot; no place on a slider of no length.
    QTRY_COMPARE(m_class->toastTexts(), QStringList{QStringLiteral("标记成功")});
    QCOMPARE(QJsonDocument::fromJson(m_class->frame->server->lastRequest(QStringLiteral("/bind")).body)
                 .object()
                 .value("playType"),
             QJsonValue("VIDEO"));
    QVERIFY(window->marks().isEmpty());
}

void TestFrameScreenShots::refusedTypesTakeNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("windowsMade");
    // 1 and 6 lie just outside the accepted range of 2 to 5.
    for (int type : {-1, 0, 1, 6, 99})
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type << true;
    // The types of the four windows, none of them made.
    for (int type : {2, 3, 4, 5})
        QTest::newRow(qPrintable(QStringLiteral("type %1 without its window").arg(type))) << type << false;
}

void TestFrameScreenShots::refusedTypesTakeNothing()
{
    QFETCH(int, type);
    QFETCH(bool, windowsMade);
    // With the classroom open, a refusal is due to the type and not to a missing window.
    if (windowsMade)
        m_class->openClassroom(LiveModeThreeSplitStrip);
    LogCapture log("tamso.atrion");
    QString text;
    // A shot taken is saved within the call, its upload started there.
    FrameClass::controller()->onScreenShot(type, text);
    QVERIFY(screenShotFiles(appDir()).isEmpty());
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/upload")), 0);
    QVERIFY(m_class->toastTexts().isEmpty());
    QCOMPARE(log.lines().filter(QStringLiteral("nothing taken or uploaded")).size(), 1);
}

void TestFrameScreenShots::failedPictureIsTold()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // A non-zero result reports failure, and the toast is there when the call returns; the null
    // path is never uploaded.
    FrameClass::controller()->screenCB(1, nullptr);
    QCOMPARE(m_class->toastTexts(), QStringList{QStringLiteral("标记失败")});
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/upload")), 0);

    // A picture taken elsewhere for the last shot asked of the classroom is uploaded and bound.
    QVERIFY(QTest::qWaitForWindowExposed(FrameClass::classroomWidget()));
    QString text;
    FrameClass::controller()->onScreenShot(2, text);
    // The second toast means the first binding has been answered, so the count of 2 awaited below
    // can only come from the picture handed over by screenCB().
    QTRY_COMPARE(m_class->toastTexts().size(), 2);
    QVERIFY(m_class->frame->fixture->env.writeFile(QStringLiteral("shot.png"), "\x89PNG picture"));
    // Kept in a named variable because screenCB() takes a bare pointer into its buffer.
    QByteArray path = m_class->frame->fixture->env.filePath(QStringLiteral("shot.png")).toLocal8Bit();
    FrameClass::controller()->screenCB(0, path.data());
    QTRY_COMPARE(m_class->frame->server->requestCount(QStringLiteral("/bind")), 2);
    QCOMPARE(m_class->frame->server->lastRequest(QStringLiteral("/upload")).body.contains("\x89PNG picture"), true);
}

void TestFrameScreenShots::foreignUploadAnswerBindsNothing()
{
    m_class->openClassroom(LiveModeThreeSplitStrip);
    // The answer is a good one and the types are those of real windows, so only the lack of a
    // request from here can stop the binding.
    for (int type : {2, 3, 4, 5})
        emit HttpUtil::getInstance()->finishUploadFile(&kUploaded, type);
    // A binding would have been asked, and answered, within the emission.
    QCOMPARE(m_class->frame->server->requestCount(QStringLiteral("/bind")), 0);
    QVERIFY(m_class->toastTexts().isEmpty());
}

QTEST_MAIN(TestFrameScreenShots)
#include "tst_framescreenshots.moc"
