// The live class's asynchronous replies as the student meets them: what each
// reply body shows, over which classroom, and the classroom screenshot's road
// through the upload and the bind request on a local server.
#include "datapointreport.h"
#include "wholebodytestsupport.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classinfo.h"
#include "classroomassessmentwidget.h"
#include "credittipui.h"
#include "goldawardwidget.h"
#include "pacelogreport.h"
#include "testhttpserver.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Looked up afresh on each call, so no test keeps a pointer to the manager of its own.
InteractionLiveManager *driver()
{
    return InteractionLiveManager::getInstance();
}

// Both classroom windows built over the fixture's main window and handed to
// the driver, which deletes them when it goes.
struct Classroom
{
    // Declared first, so the main window already exists when the constructor body parents the two
    // classroom windows to it. The two raw pointers below own nothing.
    WholeBodyFixture fixture;
    WholeBodyScreenWidget *wholeBody = nullptr;
    ThreeSplitScreenWidget *threeSplit = nullptr;

    // The three-split window is built whatever live mode is given, and always with the strip mode.
    // With both windows present, a test can tell a reply shown over the right classroom from one
    // shown over the other.
    explicit Classroom(LiveMode liveMode, bool withThreeSplit = true)
    {
        ClassManager::getInstance()->setLiveMode(liveMode);
        wholeBody = new WholeBodyScreenWidget(fixture.mainWindow.get());
        driver()->setWholeBodyScreenWidget(wholeBody);
        // Left out, the pointer stays null and the driver is not handed a three-split window;
        // window("three") then gives null, which the helpers below skip.
        if (withThreeSplit) {
            threeSplit = new ThreeSplitScreenWidget(fixture.mainWindow.get(), QString(), LiveModeThreeSplitStrip);
            driver()->setThreeSplitScreenWidget(threeSplit);
        }
    }

    // Gives null for a window that was not built as well as for an unknown name, so callers check
    // the result before using it.
    QWidget *window(const QString &name) const
    {
        if (name == QLatin1String("whole"))
            return wholeBody;
        if (name == QLatin1String("three"))
            return threeSplit;
        return nullptr;
    }

    // Each recorded toast is a list of signal arguments with the text in second place. The texts
    // keep the order in which the toasts came, so a comparison also checks their sequence.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &toast : fixture.toasts)
            texts << toast.at(1).toString();
        return texts;
    }
};

// "<window>:<coins>" for each coin award shown, e.g. "whole:3".
QStringList awards(const Classroom &room)
{
    // Whole-body entries come before three-split ones, whatever order the awards were opened in.
    // Comparing the full list therefore catches an extra award or one over the wrong window.
    QStringList shown;
    for (const QString &name : {QStringLiteral("whole"), QStringLiteral("three")}) {
        QWidget *window = room.window(name);
        if (!window)
            continue;
        // findChildren searches the whole tree below the window and does not ask whether a widget
        // is visible, so an award counts as soon as it exists.
        for (GoldAwardWidget *award : window->findChildren<GoldAwardWidget *>()) {
            const QString text = award->findChild<QLabel *>()->text();
            // Takes the first number after a plus sign: a label containing "+3" over the
            // three-split window becomes "three:3". Without a match captured(1) is empty, and the
            // entry "three:" fails against any expected count.
            const QRegularExpressionMatch coins = QRegularExpression(QStringLiteral("\\+(\\d+)")).match(text);
            shown << name + QLatin1Char(':') + coins.captured(1);
        }
    }
    return shown;
}

// Joins window, title and points, as in "whole:课后评价:+3学分", with the same window order as awards().
// One string thus checks where the tip opened and what it says.
QStringList creditTips(const Classroom &room)
{
    QStringList shown;
    for (const QString &name : {QStringLiteral("whole"), QStringLiteral("three")}) {
        if (QWidget *window = room.window(name)) {
            for (CreditTipUi *tip : window->findChildren<CreditTipUi *>())
                shown << name + QLatin1Char(':') + tip->titleText() + QLatin1Char(':') + tip->pointsText();
        }
    }
    return shown;
}

// Replaces the whole class info, leaving the other fields at their defaults. It has to run before
// a bind body is made, since the body takes goodsId from productId and courseId from lessonId.
void setClass(qint64 productId, int subjectId, qint64 lessonId)
{
    ClassInfo info;
    info.productId = productId;
    info.subjectId = subjectId;
    info.lessonId = lessonId;
    AppDataManager::getInstance()->setClassInfo(info);
}

// Both the upload reply served to the driver and the mark by which screenShotRoad() recognises
// rows whose upload succeeds. The two addresses are checked again in the bind request, so they
// change together.
const QByteArray kUploaded = R"({"code":0,"data":{"url":"http://files/a.png","thumbnailUrl":"http://files/a_t.png"}})";

} // namespace

// Each test builds a fresh Classroom, gives the driver a reply and then reads back awards, tips,
// toasts or sounds. Most call the reply handler directly; the screenshot tests go through a local
// server and so have to wait for their results.
class TestLiveReplies : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot after each data row, not just once per test function, so work started
    // by one row has ended before the next builds its classroom. The wait keeps the event loop
    // running and fails after 30 seconds.
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void signIn_data();
    void signIn();
    void microphoneEnd_data();
    void microphoneEnd();
    void drawRedEnvelope_data();
    void drawRedEnvelope();
    void canAssessment_data();
    void canAssessment();
    void curriculumAssessment_data();
    void curriculumAssessment();
    void studyCredits_data();
    void studyCredits();
    void screenShotRoad_data();
    void screenShotRoad();
    void screenShotOnlyOfAClassroom_data();
    void screenShotOnlyOfAClassroom();
    void outsideScreenShot();
    void bindBody();
};

void TestLiveReplies::signIn_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    const int three = LiveModeThreeSplitStrip;
    const int whole = LiveModeWholeBody;
    QTest::newRow("coins, three-split") << three << QByteArray(R"({"code":0,"data":3})") << QStringList{"three:3"};
    QTest::newRow("coins, whole-body") << whole << QByteArray(R"({"code":0,"data":3})") << QStringList{"whole:3"};
    QTest::newRow("no coins") << three << QByteArray(R"({"code":0,"data":0})") << QStringList();
    // Still carries three coins, so the missing award can come from nothing but the code. The rows
    // after it cover bodies that hold no object at all, including a list that is valid JSON.
    QTest::newRow("refused") << three << QByteArray(R"({"code":7,"data":3})") << QStringList();
    QTest::newRow("empty") << three << QByteArray() << QStringList();
    QTest::newRow("not JSON") << three << QByteArray("<html>") << QStringList();
    QTest::newRow("a list") << three << QByteArray("[1,2]") << QStringList();
}

void TestLiveReplies::signIn()
{
    QFETCH(int, liveMode);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    Classroom room{LiveMode(liveMode)};
    // The award is looked for right after this call without waiting, so the handler has to open it
    // before it returns.
    driver()->onSignIn(&reply);
    QCOMPARE(awards(room), shown);
}

// Coins count when code is 0, message is "ok" and data is above zero. Each JSON row with false
// breaks one of the three and keeps the other two, so a dropped condition shows up by name.
void TestLiveReplies::microphoneEnd_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("gold");
    QTest::newRow("coins") << QByteArray(R"({"code":0,"message":"ok","data":2})") << true;
    QTest::newRow("no coins") << QByteArray(R"({"code":0,"message":"ok","data":0})") << false;
    QTest::newRow("message not ok") << QByteArray(R"({"code":0,"message":"busy","data":2})") << false;
    QTest::newRow("code not 0") << QByteArray(R"({"code":1,"message":"ok","data":2})") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLiveReplies::microphoneEnd()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, gold);
    Classroom room{LiveModeThreeSplitStrip};
    // The spy records only what is emitted after it is made, so it has to stand before the handler
    // is called.
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    driver()->onMicrophoneEnd(&reply);
    QCOMPARE(sounds.count(), gold ? 1 : 0);
    if (gold)
        QCOMPARE(sounds.first().at(0).toString(), SoundPlayer::filePath(QStringLiteral("resources/musics/gold.wav")));
    // Holds for the winning row too: coins from the microphone are heard as a sound but open no
    // award widget, unlike those from signing in.
    QVERIFY(awards(room).isEmpty());
}

// What is shown and what is won are separate columns because they differ: a draw with cnt 0 still
// opens an award reading 0, yet must not set the red envelope flag.
void TestLiveReplies::drawRedEnvelope_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("won");
    QTest::addColumn<QStringList>("toasts");
    const int three = LiveModeThreeSplitStrip;
    const int whole = LiveModeWholeBody;
    QTest::newRow("two won") << three << QByteArray(R"({"code":0,"data":{"cnt":2}})") << QStringList{"three:2"}
                             << true << QStringList();
    QTest::newRow("two won, whole-body") << whole << QByteArray(R"({"code":0,"data":{"cnt":2}})")
                                         << QStringList{"whole:2"} << true << QStringList();
    QTest::newRow("none won") << three << QByteArray(R"({"code":0,"data":{"cnt":0}})") << QStringList{"three:0"}
                              << false << QStringList();
    // A missing cnt is treated like a count of zero, not like a failed reply: the award opens all
    // the same.
    QTest::newRow("no cnt") << three << QByteArray(R"({"code":0,"data":{}})") << QStringList{"three:0"} << false
                            << QStringList();
    // The cnt of 2 must be ignored here, as the code decides first. This code alone brings a
    // toast; the other failing replies stay silent.
    QTest::newRow("all taken") << three << QByteArray(R"({"code":10002,"data":{"cnt":2}})") << QStringList() << false
                               << QStringList{QStringLiteral("手慢了，红包抢完啦")};
    QTest::newRow("other code") << three << QByteArray(R"({"code":5})") << QStringList() << false << QStringList();
    QTest::newRow("empty") << three << QByteArray() << QStringList() << false << QStringList();
    // A body that does not parse yields an empty object, whose missing code would read as 0
    // through toInt(), the same number as success. This row and the next make sure neither text
    // nor a bare 0 passes for a draw.
    QTest::newRow("not JSON") << three << QByteArray("502 Bad Gateway") << QStringList() << false << QStringList();
    QTest::newRow("a number") << three << QByteArray("0") << QStringList() << false << QStringList();
}

void TestLiveReplies::drawRedEnvelope()
{
    QFETCH(int, liveMode);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    QFETCH(bool, won);
    QFETCH(QStringList, toasts);
    Classroom room{LiveMode(liveMode)};
    // Cleared first, so a true flag afterwards can only come from this reply.
    driver()->setIsHaveRedEnvelope(false);
    driver()->onDrawRedEnvelope(&reply);
    QCOMPARE(awards(room), shown);
    QCOMPARE(driver()->getIsHaveRedEnvelope(), won);
    QCOMPARE(room.toastTexts(), toasts);

    // A later draw that won nothing leaves the flag as it was.
    driver()->setIsHaveRedEnvelope(true);
    const QByteArray nothing(R"({"code":10002})");
    driver()->onDrawRedEnvelope(&nothing);
    QVERIFY(driver()->getIsHaveRedEnvelope());
}

void TestLiveReplies::canAssessment_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<bool>("withThreeSplit");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("over"); // the window the assessment opens over, "" for none
    // Labels are grouped under the keys "1", "3" and "5", with "2" and "4" left out on purpose.
    // Group 3 has two labels, so the checks can tell both count and order.
    const QByteArray offer = R"({"code":0,"rpco":200,"rpbd":{"sta":{"1":["差"],"3":["一般","还行"],"5":["好"]}}})";
    QTest::newRow("whole-body") << int(LiveModeWholeBody) << true << offer << "whole";
    QTest::newRow("three-split strip") << int(LiveModeThreeSplitStrip) << true << offer << "three";
    // Both three-split modes share the one window, even though Classroom builds it with the strip
    // mode.
    QTest::newRow("three-split interaction") << int(LiveModeThreeSplitInteraction) << true << offer << "three";
    QTest::newRow("no live class") << int(LiveModeNone) << true << offer << "";
    // The mode asks for a window that is null. Nothing may open, not even over the whole-body
    // window that does exist.
    QTest::newRow("three-split never opened") << int(LiveModeThreeSplitStrip) << false << offer << "";
    QTest::newRow("rpco not 200") << int(LiveModeWholeBody) << true
                                  << QByteArray(R"({"code":0,"rpco":500,"rpbd":{"sta":{}}})") << "";
    QTest::newRow("code not 0") << int(LiveModeWholeBody) << true
                                << QByteArray(R"({"code":3,"rpco":200,"rpbd":{"sta":{}}})") << "";
    QTest::newRow("empty") << int(LiveModeWholeBody) << true << QByteArray() << "";
}

void TestLiveReplies::canAssessment()
{
    QFETCH(int, liveMode);
    QFETCH(bool, withThreeSplit);
    QFETCH(QByteArray, reply);
    QFETCH(QString, over);
    Classroom room{LiveMode(liveMode), withThreeSplit};
    driver()->onCanAssessment(&reply);
    // Both windows are checked in each row, so an assessment over the wrong one fails as surely as
    // a missing one. An empty expected name matches neither, which makes the expected count 0 for
    // both.
    for (const QString &name : {QStringLiteral("whole"), QStringLiteral("three")}) {
        QWidget *window = room.window(name);
        const int opened = window ? window->findChildren<ClassroomAssessmentWidget *>().size() : 0;
        QCOMPARE(opened, name == over ? 1 : 0);
    }
    if (over.isEmpty())
        return;
    auto *assessment = room.window(over)->findChild<ClassroomAssessmentWidget *>();
    QVERIFY(assessment->isVisible());
    QCOMPARE(assessment->labelButtons(1).size(), 1);
    QCOMPARE(assessment->labelButtons(2).size(), 0); // missing under "sta": an empty page
    QCOMPARE(assessment->labelButtons(3).size(), 2);
    // The second label of the group sits at index 1, so the order of the reply is kept on the
    // page.
    QCOMPARE(assessment->labelButtons(3).at(1)->text(), QStringLiteral("还行"));
}

void TestLiveReplies::curriculumAssessment_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("tips");
    QTest::addColumn<QStringList>("toasts");
    // Success is told by rpco alone here; the body has no code field, unlike the assessment offer
    // above. Title and points become the tip, giving "+3学分" for a creditPoint of 3.
    const QByteArray credit = R"({"rpco":200,"rpbd":{"creditRewardPrompt":{"creditPoint":3,"title":"课后评价"}}})";
    QTest::newRow("credit, whole-body") << int(LiveModeWholeBody) << credit << QStringList{"whole:课后评价:+3学分"}
                                        << QStringList();
    QTest::newRow("credit, three-split") << int(LiveModeThreeSplitStrip) << credit << QStringList{"three:课后评价:+3学分"}
                                         << QStringList();
    // A tip needs both points and a title. This row has a title with 0 points and the next has 2
    // points without a title; neither shows a tip, and neither counts as a failure worth a toast.
    QTest::newRow("no credit") << int(LiveModeWholeBody)
                               << QByteArray(R"({"rpco":200,"rpbd":{"creditRewardPrompt":{"creditPoint":0,"title":"t"}}})")
                               << QStringList() << QStringList();
    QTest::newRow("no title") << int(LiveModeWholeBody)
                              << QByteArray(R"({"rpco":200,"rpbd":{"creditRewardPrompt":{"creditPoint":2}}})")
                              << QStringList() << QStringList();
    // The refusing rpco is repeated to the student inside the toast, whereas a body that is not
    // JSON, in the next row, brings no toast at all.
    QTest::newRow("refused") << int(LiveModeWholeBody) << QByteArray(R"({"rpco":500})") << QStringList()
                             << QStringList{QStringLiteral("评价失败，错误代码为:500")};
    QTest::newRow("not JSON") << int(LiveModeWholeBody) << QByteArray("oops") << QStringList() << QStringList();
}

void TestLiveReplies::curriculumAssessment()
{
    QFETCH(int, liveMode);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, tips);
    QFETCH(QStringList, toasts);
    Classroom room{LiveMode(liveMode)};
    driver()->onCurriculumAssessment(&reply);
    QCOMPARE(creditTips(room), tips);
    QCOMPARE(room.toastTexts(), toasts);
}

// Of the study types listed, just the two live classrooms get a tip; playback and second-screen
// study must leave both windows without one.
void TestLiveReplies::studyCredits_data()
{
    QTest::addColumn<int>("studyType");
    QTest::addColumn<QString>("over");
    QTest::newRow("whole-body live") << int(StudyWholeBodyLive) << "whole";
    QTest::newRow("three-split live") << int(StudyThreeSplitLive) << "three";
    QTest::newRow("whole-body playback") << int(StudyWholeBodyPlayback) << "";
    QTest::newRow("second-screen live") << int(StudyDualpaneLive) << "";
    QTest::newRow("second-screen video") << int(StudyDualpaneVideo) << "";
    QTest::newRow("three-split playback") << int(StudyThreeSplitPlayback) << "";
}

void TestLiveReplies::studyCredits()
{
    QFETCH(int, studyType);
    QFETCH(QString, over);
    // The live mode is whole-body in every row, also where the tip is expected over the
    // three-split window. This shows that the study type set below, not the live mode, picks the
    // window.
    Classroom room{LiveModeWholeBody};
    ClassManager::getInstance()->setStudyType(StudyType(studyType));
    QMap<QString, QVariant> report{{"msg", QStringLiteral("认真听课")}, {"creditPoint", 2}};
    // Emitting the report's own signal takes the place of a finished study report. The tips are
    // read straight afterwards, so the driver has to handle it within the emit.
    emit driver()->getPacelogReport()->finishStudyReport(report);
    const QStringList tips = creditTips(room);
    QCOMPARE(tips.size(), over.isEmpty() ? 0 : 1);
    if (!over.isEmpty())
        QCOMPARE(tips.first(), over + QStringLiteral(":认真听课:+2学分"));
}

// Player type 4 goes with the whole-body window and 2 with the three-split one. A row with a
// failing upload still has a bind reply that would succeed, so its failure toast can only stem
// from the upload.
void TestLiveReplies::screenShotRoad_data()
{
    QTest::addColumn<int>("playerType");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QByteArray>("uploadReply");
    QTest::addColumn<int>("bindStatus");
    QTest::addColumn<QByteArray>("bindReply");
    QTest::addColumn<QString>("toast");
    QTest::newRow("whole-body, kept") << 4 << "" << kUploaded << 200 << QByteArray(R"({"code":0,"message":"ok"})")
                                      << "标记成功";
    // The bind reply has no message here and is still accepted: code 0 is enough, in contrast to
    // the microphone reply.
    QTest::newRow("three-split, kept, tagged") << 2 << "函数" << kUploaded << 200 << QByteArray(R"({"code":0})")
                                               << "标记成功";
    QTest::newRow("bind refused") << 4 << "" << kUploaded << 200 << QByteArray(R"({"code":40001,"message":"no"})")
                                  << "标记失败";
    // The body claims success, but the HTTP status 500 outweighs it.
    QTest::newRow("bind server error") << 4 << "" << kUploaded << 500 << QByteArray(R"({"code":0})") << "标记失败";
    QTest::newRow("bind not JSON") << 4 << "" << kUploaded << 200 << QByteArray("ok") << "标记失败";
    QTest::newRow("upload gave no url") << 4 << "" << QByteArray(R"({"code":0,"data":{}})") << 200
                                        << QByteArray(R"({"code":0})") << "标记失败";
    QTest::newRow("upload failed") << 4 << "" << QByteArray("not json") << 200 << QByteArray(R"({"code":0})")
                                   << "标记失败";
}

void TestLiveReplies::screenShotRoad()
{
    QFETCH(int, playerType);
    QFETCH(QString, tagName);
    QFETCH(QByteArray, uploadReply);
    QFETCH(int, bindStatus);
    QFETCH(QByteArray, bindReply);
    QFETCH(QString, toast);
    Classroom room{playerType == 4 ? LiveModeWholeBody : LiveModeThreeSplitStrip};
    QWidget *window = playerType == 4 ? static_cast<QWidget *>(room.wholeBody) : room.threeSplit;
    window->show();
    // The window has to be on screen before its picture is taken, so the test waits for the
    // exposure instead of going on right after show().
    QVERIFY(QTest::qWaitForWindowExposed(window));

    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(QStringLiteral("/upload"), uploadReply);
    server.setJsonReply(QStringLiteral("/bind"), bindReply, bindStatus);
    // The addresses can be taken only once the server listens, and have to be set before the shot,
    // which starts the upload.
    AppProperties::ossUploadUrl.set(server.url(QStringLiteral("/upload")).toString());
    AppProperties::addScreenShotUrl.set(server.url(QStringLiteral("/bind")).toString());
    // Set just for the tagged row; in the others the bind request must leave out "types"
    // altogether.
    if (!tagName.isEmpty()) {
        AppProperties::tagName.set(tagName);
        AppProperties::tagId.set(QStringLiteral("17"));
        AppProperties::keyPoint.set(QStringLiteral("导数"));
    }
    setClass(9000000001LL, 3, 8000000002LL);
    StudyManager::getInstance()->setShotTime(123456);

    const QString previous = QDir::currentPath();
    // Makes relative paths resolve inside the fixture's directory. The current directory belongs
    // to the whole process, so the old one is put back as soon as the shot is taken, before any
    // check can leave the function.
    QVERIFY(QDir::setCurrent(room.fixture.env.appDir()));
    QString mark;
    driver()->onScreenShot(playerType, mark);
    QDir::setCurrent(previous);

    // Read without waiting, so the picture has to be on disk when onScreenShot() returns. The name
    // is a time down to the second, in the form 2024-05-06-07-08-09.png.
    const QStringList files = QDir(room.fixture.env.filePath(QStringLiteral("ScreenShot"))).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.png$")).match(files.first()).hasMatch(),
             qPrintable(files.first()));
    // The toast ends the road, whether at the upload or at the bind. Once it is there, the request
    // counts below can be read without further waiting.
    QTRY_COMPARE(room.fixture.toasts.count(), 1);
    QCOMPARE(room.toastTexts(), QStringList{toast});
    QCOMPARE(server.requestCount(QStringLiteral("/upload")), 1);
    // The picture is sent as the bare request body: it starts with the PNG signature, not with a
    // multipart form header.
    QVERIFY(server.lastRequest(QStringLiteral("/upload")).body.startsWith("\x89PNG"));

    const bool uploaded = uploadReply == kUploaded;
    // Without an address from the upload there is nothing to bind, so the second request must not
    // go out.
    QCOMPARE(server.requestCount(QStringLiteral("/bind")), uploaded ? 1 : 0);
    if (!uploaded)
        return;
    const QJsonObject bind = QJsonDocument::fromJson(server.lastRequest(QStringLiteral("/bind")).body).object();
    // Goods and subject ids travel as strings, while courseId and shotTime are numbers. 9000000001
    // is past the 32-bit limit of 2147483647, so a narrowed id would show up here.
    QCOMPARE(bind.value("goodsId"), QJsonValue("9000000001"));
    QCOMPARE(bind.value("subjectId"), QJsonValue("3"));
    QCOMPARE(bind.value("playType"), QJsonValue("LIVE"));
    QCOMPARE(bind.value("shotTime"), QJsonValue(123456));
    // Read as a double because the id does not fit an int. A double holds whole numbers exactly up
    // to 2^53, so the comparison with 8000000002 is exact.
    QCOMPARE(bind.value("courseId").toDouble(), 8000000002.0);
    const QJsonObject shot = bind.value("screenshots").toArray().at(0).toObject();
    QCOMPARE(shot.value("imageUrl"), QJsonValue("http://files/a.png"));
    QCOMPARE(shot.value("thumbnailUrl"), QJsonValue("http://files/a_t.png"));
    QCOMPARE(shot.value("shotIndex"), QJsonValue("1"));
    QCOMPARE(bind.contains("types"), !tagName.isEmpty());
    if (!tagName.isEmpty()) {
        const QJsonObject type = bind.value("types").toArray().at(0).toObject();
        QCOMPARE(type.value("tagName"), QJsonValue(tagName));
        QCOMPARE(type.value("tagId"), QJsonValue("17"));
        QCOMPARE(type.value("keyPoint"), QJsonValue(QStringLiteral("导数")));
    }
}

// These player types belong to neither classroom window, the ones used being 2 and 4, so no
// picture may be taken for them.
void TestLiveReplies::screenShotOnlyOfAClassroom_data()
{
    QTest::addColumn<int>("playerType");
    QTest::newRow("whole screen (0)") << 0;
    QTest::newRow("playback (1)") << 1;
    QTest::newRow("unknown (7)") << 7;
}

void TestLiveReplies::screenShotOnlyOfAClassroom()
{
    QFETCH(int, playerType);
    Classroom room{LiveModeWholeBody};
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(QStringLiteral("/upload"), kUploaded);
    AppProperties::ossUploadUrl.set(server.url(QStringLiteral("/upload")).toString());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(room.fixture.env.appDir()));
    QString mark;
    driver()->onScreenShot(playerType, mark);
    // A result of 0 reports success, yet it follows a press with an unsuitable player type, so it
    // must not start an upload.
    driver()->screenCB(0, "ScreenShot/old.png");
    QDir::setCurrent(previous);
    // The missing folder shows that no picture was even saved, not merely that none was sent.
    QVERIFY(!room.fixture.env.exists(QStringLiteral("ScreenShot")));
    // An upload reply for another player is not bound either.
    driver()->onUploadFile(&kUploaded, playerType);
    QCOMPARE(room.fixture.toasts.count(), 0);

    // The classroom's own button still goes out: the one upload that arrives is its.
    room.wholeBody->show();
    QVERIFY(QDir::setCurrent(room.fixture.env.appDir()));
    driver()->onScreenShot(4, mark);
    QDir::setCurrent(previous);
    // Only the number of toasts matters here, not the text, as this test sets no bind address. By
    // now a stray upload from the earlier calls would have had time to raise the count checked
    // next.
    QTRY_COMPARE(room.fixture.toasts.count(), 1);
    QCOMPARE(server.requestCount(QStringLiteral("/upload")), 1);
}

void TestLiveReplies::outsideScreenShot()
{
    Classroom room{LiveModeWholeBody};
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setJsonReply(QStringLiteral("/upload"), kUploaded);
    server.setJsonReply(QStringLiteral("/bind"), R"({"code":0})");
    AppProperties::ossUploadUrl.set(server.url(QStringLiteral("/upload")).toString());
    AppProperties::addScreenShotUrl.set(server.url(QStringLiteral("/bind")).toString());
    // Short made-up content that no real window picture would equal, so the later check can tell
    // this file from the one the button press uploaded.
    QVERIFY(room.fixture.env.writeFile(QStringLiteral("shot.png"), "\x89PNG picture"));

    // A non-zero result means the shot failed, and the null path must not be touched. The toast is
    // expected at once, since no request is involved.
    driver()->screenCB(1, nullptr);
    QCOMPARE(room.toastTexts(), QStringList{QStringLiteral("标记失败")});

    // The pending player type of the last button press goes with the upload.
    room.wholeBody->show();
    QString mark;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(room.fixture.env.appDir()));
    driver()->onScreenShot(4, mark);
    QDir::setCurrent(previous);
    // Waits for the failure toast and the first success, so the button's own shot has finished
    // before the outside one starts and the later counts cannot mix them up.
    QTRY_COMPARE(room.fixture.toasts.count(), 2);
    // The temporary byte array lives until the end of this statement, so the path pointer is valid
    // during the call and no longer.
    driver()->screenCB(0, room.fixture.env.filePath(QStringLiteral("shot.png")).toLocal8Bit().constData());
    // The second bind request follows the second upload, so after this wait the last upload body
    // is the outside file, which has to arrive byte for byte.
    QTRY_COMPARE(server.requestCount(QStringLiteral("/bind")), 2);
    QCOMPARE(server.lastRequest(QStringLiteral("/upload")).body, QByteArray("\x89PNG picture"));
    // The toast waits for the bind reply and can come later than the request, hence another wait.
    // The extra parentheses keep the macro from splitting the list at its commas.
    QTRY_COMPARE(room.toastTexts(), (QStringList{"标记失败", "标记成功", "标记成功"}));
}

void TestLiveReplies::bindBody()
{
    WholeBodyFixture fixture;
    setClass(5, 2, 6);
    // Texts with quotes stay texts: the body is written, never pasted together.
    const QByteArray body =
        InteractionLiveManager::screenShotBindBody(QStringLiteral("http://a/\"x\".png"), QStringLiteral("t"), 5000000000LL);
    // Parsing the body back proves the escaping: a quote pasted in raw would break the JSON and
    // leave an empty object.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QCOMPARE(object.value("screenshots").toArray().at(0).toObject().value("imageUrl"),
             QJsonValue(QStringLiteral("http://a/\"x\".png")));
    QVERIFY(!body.contains('\n'));
    // 5000000000 less 2^32 gives 705032704, the value expected on both sides.
    QCOMPARE(object.value("shotTime"), QJsonValue(int(5000000000LL))); // a 32-bit int, as the service reads it
    QCOMPARE(object.value("courseId"), QJsonValue(6));
    // No tag was set in this test, so the key is absent and not an empty list.
    QVERIFY(!object.contains("types"));
}

// Supplies main() with the application object that widgets need, and runs the private slots in the
// order they are declared. The moc file is included below because the Q_OBJECT class lives in this
// source and not in a header.
QTEST_MAIN(TestLiveReplies)
#include "tst_livereplies.moc"
