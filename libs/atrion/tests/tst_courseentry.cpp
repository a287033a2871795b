// The frame's course entry: each of the seven commands, an unknown one, one
// without "param" and broken JSON with its result and the map freed once; the
// line switch with and without the classroom, for each word; the stored
// login's copy; the recorded lessons' properties with their JSON types over
// the four commands; and a video the play check refuses.

#include "frametestsupport.h"
#include "systemmonitoringwidget.h"
#include "playbacktestsupport.h"

#include "atrion/devicedetectionwidget.h"
#include "atrion/jseventmanager.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "classmanager.h"
#include "httputil.h"
#include "loginrecord.h"
#include "testmedia.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QTemporaryDir>

using namespace FrameTest;

namespace {

// A room the service lets the student into, of the layout given.
QByteArray acceptedReply(int liveMode)
{
    // A room is accepted only with "rpco" 200, and its fields sit in the nested "rpbd". The layout
    // is a JSON number, so 4 travels as 4 and not as "4".
    const QJsonObject room{{"liveMode", liveMode}, {"userJoinLiveRoomId", kJoinId}, {"rtcManufacturer", "agora"},
                           {"rtcChannel", "lecture-room"}, {"rtcToken", "rtc-token-ce1"}};
    return QJsonDocument(QJsonObject{{"rpco", 200}, {"msg", "ok"}, {"rpbd", room}}).toJson(QJsonDocument::Compact);
}

QJsonArray liveParams()
{
    // The order is the contract: the course first, the chat page second, the room third. Course
    // and room are JSON texts inside the JSON array. The ids mix numbers ("productId" 31) and
    // texts ("lessonId" "501"), so both kinds pass through the command.
    return {compact({{"productId", 31}, {"lessonId", "501"}, {"subjectId", 2}, {"classId", "601"},
                     {"liveRoomName", "第一讲"}}),
            "about:blank#chat", compact({{"liveRoomId", kRoomId}})};
}

} // namespace

// Commands run against a fresh FrameFixture in each test row, while one generated clip is shared
// by all of them. Application properties, the login token, the RTC choice and the video engine are
// process-wide, so a test plants the values it compares against before it sends a command.
class TestCourseEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void commands_data();
    void commands();
    void switchLine_data();
    void switchLine();
    void loginDataCopy_data();
    void loginDataCopy();
    void playbackProperties_data();
    void playbackProperties();
    void liveModeKeptWhereACommandSetsNone();
    void videoOutsideTheDownloadFolderIsRefused_data();
    void videoOutsideTheDownloadFolderIsRefused();

private:
    // Hands the command to the controller as a host does; true once its map was freed.
    bool dispatch(const QString &type, const QByteArray &jsonBytes)
    {
        // The map is handed over and only a weak pointer to its probe stays here. A null pointer
        // right after the call means the controller freed the map before returning; a map kept for
        // later would still hold the probe and give false.
        QWeakPointer<MapProbe> weak;
        FrameFixture::controller()->onDispatchJsEvent(eventMap(type, jsonBytes, weak));
        return weak.isNull();
    }
    // Prepares a test that may start playback. The settings are process-wide and nothing is set on
    // the frame itself; callers build their FrameFixture first and call this before the command.
    void useClip(FrameFixture &frame)
    {
        Q_UNUSED(frame)
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        // The play check measures a video path against this folder. The clip lies inside it, so
        // the playback rows open, while a copy placed one level up is refused.
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads);
    }

    // Owns the folder tree on disk. It has to live as long as the test object, because the clip is
    // played from it in many rows and the folder is deleted with the owner.
    std::unique_ptr<QTemporaryDir> m_media;
    // Kept as a resolved path, so that it can be compared with other resolved paths.
    QString m_downloads;
    // Written once in initTestCase and only read afterwards; the rows pass it as the third
    // parameter of a playback command.
    QString m_clip;
};

// Builds the three-second clip once, as making it for every row would be slow. A failed check here
// makes Qt Test skip the test functions, so none of them runs with an empty clip path.
void TestCourseEntry::initTestCase()
{
    m_media = std::make_unique<QTemporaryDir>();
    QVERIFY(m_media->isValid());
    // canonicalPath() returns an empty text for a folder that does not exist. It is therefore
    // taken from the temporary folder, which does, and "/downloads" is appended afterwards.
    // Resolving matters where the system's temporary folder is reached through a symbolic link.
    m_downloads = QDir(m_media->path()).canonicalPath() + QStringLiteral("/downloads");
    QString error;
    m_clip = PlaybackTest::makeLesson(m_downloads, 3, &error);
    QVERIFY2(!m_clip.isEmpty(), qPrintable(error));
}

// Qt Test calls this after each row, also when a check failed and left the test early. The row's
// FrameFixture is a local and is already gone by then, so the engine is freed last and the next
// row starts with a new one.
void TestCourseEntry::cleanup()
{
    VideoEngineManager::freeSingleton();
}

void TestCourseEntry::commands_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("jsonBytes");
    QTest::addColumn<bool>("result");
    // Two study types are compared because the controller and ClassManager each keep their own,
    // and a command may set one, both or neither.
    QTest::addColumn<int>("controllerStudyType");
    QTest::addColumn<int>("classStudyType");
    QTest::addColumn<QString>("opened");

    // The same -1 that commands() plants in both places before the command. A row with it asserts
    // that the type was left untouched, not that it was set to something neutral.
    const int none = -1;
    const auto text = [](const QString &type, const QJsonArray &params) { return commandText(type, params); };
    const QString live3 = QStringLiteral("MYCOURSE.lookLiveVideo3");
    const QString liveWhole = QStringLiteral("MYCOURSE.lookWholeBodyLive");
    QTest::newRow("three-split live") << live3 << text(live3, liveParams()) << true << int(StudyThreeSplitLive)
                                      << none << "device check";
    // Unlike the three-split command, this one reaches the device check without having set the
    // controller's study type.
    QTest::newRow("whole-body live") << liveWhole << text(liveWhole, liveParams()) << true << none << none
                                     << "device check";
    // Playback takes the video path where the live commands take the room object.
    const QJsonArray playback{compact({{"lessonId", "6005"}}), "about:blank#chat", m_clip};
    for (const char *name : {"MYCOURSE.lookPlayBack3", "MYCOURSE.lookPlayBack3Mark"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << text(QString::fromLatin1(name), playback) << true
                            << int(StudyThreeSplitPlayback) << int(StudyThreeSplitPlayback) << "three-split playback";
    }
    for (const char *name : {"MYCOURSE.lookWholeBodyPlayback", "MYCOURSE.lookWholeBodyPlaybackMark"}) {
        QTest::newRow(name) << QString::fromLatin1(name) << text(QString::fromLatin1(name), playback) << true << none
                            << int(StudyWholeBodyPlayback) << "whole-body playback";
    }
    QTest::newRow("SWITCH_LINE") << "SWITCH_LINE" << text(QStringLiteral("SWITCH_LINE"), {"tencent"}) << true << none
                                 << none << "";
    // The type of the map and the "funcName" in the text differ here. A command nobody knows still
    // counts as handled: the result is true, no box appears and no study type changes.
    QTest::newRow("unknown") << "MYCOURSE.lookSomethingElse" << text(QStringLiteral("x"), liveParams()) << true << none
                             << none << "";
    QTest::newRow("no param, three-split live")
        << live3 << QByteArray(R"({"funcName":"MYCOURSE.lookLiveVideo3"})") << true << int(StudyThreeSplitLive) << none << "";
    // The controller's type is already set although the parameters are missing, while the class
    // type is not. So the first is written before the parameters are read and the second only on
    // the way to opening the screen.
    QTest::newRow("no param, three-split playback")
        << "MYCOURSE.lookPlayBack3" << QByteArray(R"({"funcName":"MYCOURSE.lookPlayBack3"})") << true
        << int(StudyThreeSplitPlayback) << none << "";
    // The text breaks off inside a string and cannot be parsed, yet the study type changes. The
    // command is therefore chosen by the map's type, not by "funcName".
    QTest::newRow("broken JSON") << live3 << QByteArray(R"({"funcName":"MYCOURSE.look)") << true
                                 << int(StudyThreeSplitLive) << none << "";
    // The one row with a false result. The parameters are present but are a number, an object and
    // a boolean, which ends in a refused entry with its box; a missing "param" ends quietly with
    // true.
    QTest::newRow("params no strings") << live3 << text(live3, {1, QJsonObject(), true}) << false
                                       << int(StudyThreeSplitLive) << none << "";
    // "[1,2]" is valid JSON but an array, so it yields no course fields. The screen opens all the
    // same, because the video path is a parameter of its own.
    QTest::newRow("course text no object") << "MYCOURSE.lookPlayBack3"
                                           << text(QStringLiteral("MYCOURSE.lookPlayBack3"), {"[1,2]", "", m_clip}) << true
                                           << int(StudyThreeSplitPlayback) << int(StudyThreeSplitPlayback)
                                           << "three-split playback";
}

void TestCourseEntry::commands()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(bool, result);
    QFETCH(int, controllerStudyType);
    QFETCH(int, classStudyType);
    QFETCH(QString, opened);

    FrameFixture frame;
    useClip(frame);
    // The service refuses an empty room: a request without its room fails.
    frame.server->setHandler(kJoinPath, [](const RecordedRequest &request) {
        const bool named = !QJsonDocument::fromJson(request.body).object().value("liveRoomId").toString().isEmpty();
        return named ? scriptedReply(200, acceptedReply(4)) : scriptedReply(200, R"({"rpco":404,"msg":"no room"})");
    });
    Controller *controller = frame.controller();
    // Planted after the fixture is built and before the command, so whatever differs from -1
    // afterwards was written by the command.
    controller->setStudyType(StudyType(-1));
    ClassManager::getInstance()->setStudyType(StudyType(-1));

    QWeakPointer<MapProbe> weak;
    // Goes to the event manager directly instead of through dispatch(), because the returned flag
    // is part of what the row checks.
    const bool returned = controller->getEventManager()->processJsEvent(eventMap(type, jsonBytes, weak));
    QVERIFY(weak.isNull());
    QCOMPARE(returned, result);
    QCOMPARE(int(controller->getStudyType()), controllerStudyType);
    QCOMPARE(int(ClassManager::getInstance()->getStudyType()), classStudyType);

    // The widget may not exist yet, hence the pointer test first. Visibility is read without
    // waiting, so the room request must have been answered by the time the command returns.
    const bool deviceCheck = controller->getDeviceDetectionWidget() && controller->getDeviceDetectionWidget()->isVisible();
    QCOMPARE(deviceCheck, opened == QLatin1String("device check"));
    // For the playback screens the existence of the widget is enough: the fixture starts without
    // them and a command that opens nothing must not create one.
    QCOMPARE(bool(controller->getThreeSplitScreenPlaybackWidget()), opened == QLatin1String("three-split playback"));
    QCOMPARE(bool(controller->getWholeBodyScreenPlaybackWidget()), opened == QLatin1String("whole-body playback"));
    // A refused entry tells the student once; nothing else shows a box.
    QCOMPARE(frame.fixture->boxes.count(), result ? 0 : 1);
}

void TestCourseEntry::switchLine_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QByteArray>("jsonBytes");
    // -1 stands for a word that names no line: the vendor chosen before must survive.
    QTest::addColumn<int>("vendor");

    // Runs the same six texts with and without a classroom, twelve rows in all, with names such as
    // "agora, without window".
    for (const bool window : {true, false}) {
        const char *where = window ? "with window" : "without window";
        QTest::addRow("tencent, %s", where) << window << commandText("SWITCH_LINE", {"tencent"}) << int(RtcManufacturerTencent);
        QTest::addRow("agora, %s", where) << window << commandText("SWITCH_LINE", {"agora"}) << int(RtcManufacturerAgora);
        // Differs from the first row only in its capital letter, which pins the comparison as
        // case-sensitive.
        QTest::addRow("Tencent, %s", where) << window << commandText("SWITCH_LINE", {"Tencent"}) << -1;
        QTest::addRow("other word, %s", where) << window << commandText("SWITCH_LINE", {"line2"}) << -1;
        QTest::addRow("no word, %s", where) << window << QByteArray(R"({"funcName":"SWITCH_LINE"})") << -1;
        QTest::addRow("not json, %s", where) << window << QByteArray("tencent") << -1;
    }
}

void TestCourseEntry::switchLine()
{
    QFETCH(bool, window);
    QFETCH(QByteArray, jsonBytes);
    QFETCH(int, vendor);

    FrameFixture frame;
    Controller *controller = frame.controller();
    RtcManager *rtc = RtcManager::getInstance();
    if (window) {
        controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
        // A user in the column of link cells, the monitor showing.
        controller->getThreeSplitScreenWidget()->addVideoWidget(PeopleTypeOther, 7, QStringLiteral("u7"),
                                                                QStringLiteral("七"), QString());
        // Shown on purpose: the later isHidden() check would prove nothing about a monitor that
        // was never visible.
        controller->getThreeSplitScreenWidget()->systemMonitor()->show();
    }
    // From the other vendor, so a switch shows.
    const RtcManufacturer before = vendor == int(RtcManufacturerAgora) ? RtcManufacturerTencent : RtcManufacturerAgora;
    // For the "agora" rows the start is "tencent". The "tencent" rows and those with vendor -1
    // start from "agora", so a wrongly accepted word would show as a change.
    rtc->setRtcManufacturer(before == RtcManufacturerAgora ? QStringLiteral("agora") : QStringLiteral("tencent"));

    QVERIFY(dispatch(QStringLiteral("SWITCH_LINE"), jsonBytes));
    // These checks also run for the rows with vendor -1. The window is made ready even when the
    // word is unknown or the text is no JSON; only the vendor depends on the word.
    if (window) {
        // The window made ready for the other line: cells freed, monitor hidden.
        atrion::ThreeSplitScreenWidget *threeSplit = controller->getThreeSplitScreenWidget();
        QVERIFY(!threeSplit->getCurrentWId(QStringLiteral("u7")));
        QVERIFY(threeSplit->systemMonitor()->isHidden());
        QVERIFY(threeSplit->isVisible());
    } else
        QVERIFY(!controller->getThreeSplitScreenWidget());
    QCOMPARE(int(rtc->getRtcManufacturer()), vendor < 0 ? int(before) : vendor);
}

void TestCourseEntry::loginDataCopy_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QString>("lgtk");
    QTest::addColumn<QString>("tmid");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("grad");

    // The number 12345678901 does not fit in 32 bits and is expected back as the text
    // "12345678901", so the copy may neither truncate it nor write it with an exponent.
    QTest::newRow("whole login") << QJsonObject{{"lgtk", "lgtk-entry-7a1c"}, {"tmid", 12345678901LL}, {"stage", "senior"},
                                                {"grad", 11}, {"mobile", "13800000000"}}
                                 << "lgtk-entry-7a1c" << "12345678901" << "senior" << 11;
    // Here "tmid" is already a text and has to arrive unchanged. The missing "grad" becomes 0.
    QTest::newRow("without grad") << QJsonObject{{"lgtk", "lgtk-entry-7a1c"}, {"tmid", "42"}, {"stage", "junior"}}
                                  << "lgtk-entry-7a1c" << "42" << "junior" << 0;
    QTest::newRow("nothing stored") << QJsonObject() << "" << "" << "" << 0;
}

void TestCourseEntry::loginDataCopy()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QString, lgtk);
    QFETCH(QString, tmid);
    QFETCH(QString, stage);
    QFETCH(int, grad);

    FrameFixture frame;
    // HttpUtil is a singleton and keeps its token across rows. Without clearing it, the row with
    // nothing stored could send the token of the row before.
    HttpUtil::getInstance()->clearLoginToken();
    QString error;
    if (!stored.isEmpty())
        QVERIFY2(LoginRecord::store(stored, error), qPrintable(error));
    frame.server->setJsonReply(kJoinPath, acceptedReply(4));

    QVERIFY(dispatch(QStringLiteral("MYCOURSE.lookLiveVideo3"),
                     commandText(QStringLiteral("MYCOURSE.lookLiveVideo3"), liveParams())));
    QCOMPARE(AppProperties::lgtk.get(), lgtk);
    QCOMPARE(AppProperties::tmid.get(), tmid);
    QCOMPARE(AppProperties::stage.get(), stage);
    QCOMPARE(AppProperties::grad.get(), grad);
    // Comparing values alone would not notice a grade stored as a text or a double, so the
    // property's type is checked separately.
    QCOMPARE(qApp->property("grad").userType(), int(QMetaType::Int));
    // The request went as that student; without a stored login, without a token.
    const RecordedRequest join = frame.server->lastRequest(kJoinPath);
    QCOMPARE(join.header("Authorization"), lgtk.isEmpty() ? QByteArray() : ("Bearer " + lgtk).toUtf8());
    HttpUtil::getInstance()->clearLoginToken();
}

void TestCourseEntry::playbackProperties_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("threeSplit");
    QTest::addColumn<bool>("marked");
    // Follows neither the mark nor the layout: only lookPlayBack3Mark and lookWholeBodyPlayback
    // write the live mode, the other two leave it as it was.
    QTest::addColumn<bool>("setsLiveMode");

    QTest::newRow("lookPlayBack3") << "MYCOURSE.lookPlayBack3" << true << false << false;
    QTest::newRow("lookPlayBack3Mark") << "MYCOURSE.lookPlayBack3Mark" << true << true << true;
    QTest::newRow("lookWholeBodyPlayback") << "MYCOURSE.lookWholeBodyPlayback" << false << false << true;
    QTest::newRow("lookWholeBodyPlaybackMark") << "MYCOURSE.lookWholeBodyPlaybackMark" << false << true << false;
}

void TestCourseEntry::playbackProperties()
{
    QFETCH(QString, type);
    QFETCH(bool, threeSplit);
    QFETCH(bool, marked);
    QFETCH(bool, setsLiveMode);

    FrameFixture frame;
    useClip(frame);
    Controller *controller = frame.controller();
    // A value no playback command would choose. The whole-body commands must leave it in the
    // controller, the three-split ones must replace it.
    controller->setStudyType(StudyWholeBodyLive);
    // Planted so that both outcomes are visible: 4 afterwards means the command wrote the mode, 9
    // that it kept it.
    AppProperties::liveMode.set(9);
    AppProperties::subjectId.set(QStringLiteral("stale"));
    // "lessonId" a number, "productId" a text, "subjectId" missing.
    const QJsonObject course{{"classId", 601}, {"progress", 12}, {"productId", "31"}, {"lessonId", 1024},
                             {"lessonName", "第二讲"}};
    QVERIFY(dispatch(type, commandText(type, {compact(course), "about:blank#chat", m_clip})));

    const QVariant lessonId = qApp->property("lessonId");
    // Either type is accepted because Qt versions differ in how a whole JSON number becomes a
    // QVariant: as a double or as a 64-bit integer.
    QVERIFY(lessonId.userType() == int(QMetaType::Double) || lessonId.userType() == int(QMetaType::LongLong));
    QCOMPARE(lessonId.toInt(), 1024);
    QCOMPARE(qApp->property("productId").userType(), int(QMetaType::QString));
    QCOMPARE(qApp->property("productId").toString(), QStringLiteral("31"));
    // A key missing from the course removes the property, so the planted "stale" cannot leak into
    // the next lesson.
    QVERIFY(!qApp->property("subjectId").isValid());
    QCOMPARE(qApp->property("classId"), QVariant(601));
    // Unlike "lessonId" and "productId", which keep the type they had in the JSON, the progress is
    // converted to a 64-bit integer.
    QCOMPARE(qApp->property("progress").userType(), int(QMetaType::LongLong));
    QCOMPARE(AppProperties::progress.get(), qint64(12));
    QCOMPARE(AppProperties::lessonName.get(), QStringLiteral("第二讲"));
    QCOMPARE(AppProperties::liveChatUrl.get(), QStringLiteral("about:blank#chat"));
    QCOMPARE(AppProperties::answerScene.get(), QStringLiteral("1"));
    QCOMPARE(AppProperties::recordVideoPath.get(), m_clip);
    QCOMPARE(AppProperties::liveMode.get(), setsLiveMode ? 4 : 9);
    QCOMPARE(int(controller->getStudyType()), threeSplit ? int(StudyThreeSplitPlayback) : int(StudyWholeBodyLive));
    QCOMPARE(int(ClassManager::getInstance()->getStudyType()),
             threeSplit ? int(StudyThreeSplitPlayback) : int(StudyWholeBodyPlayback));
    if (threeSplit)
        QCOMPARE(controller->getThreeSplitScreenPlaybackWidget()->playbackMarked(), marked);
    else
        QCOMPARE(controller->getWholeBodyScreenPlaybackWidget()->playbackMarked(), marked);
    // Without a "classId" and "progress" both are 0.
    VideoEngineManager::getInstance()->stop();
    // Both screens are hidden whichever was opened, so the second command starts from a closed
    // player and the same lines serve all four rows.
    controller->hideThreeSplitScreenPlaybackWidget();
    controller->hideWholeBodyScreenPlaybackWidget();
    QVERIFY(dispatch(type, commandText(type, {compact({{"lessonName", "x"}}), "", m_clip})));
    // The two converted fields fall back to 0 and also lose the 601 and 12 of the first command,
    // whereas a field copied as it came becomes invalid.
    QCOMPARE(qApp->property("classId"), QVariant(0));
    QCOMPARE(qApp->property("progress"), QVariant(qint64(0)));
    QVERIFY(!qApp->property("lessonId").isValid());
}

// Runs two whole-body commands in a row: the first writes live mode 4, the marked one writes none.
// The 4 found at the end is thus the first command's, and the mark comes from the second.
void TestCourseEntry::liveModeKeptWhereACommandSetsNone()
{
    FrameFixture frame;
    useClip(frame);
    Controller *controller = frame.controller();
    controller->setStudyType(StudyThreeSplitLive);
    const QJsonArray params{compact({{"lessonId", "1"}}), "", m_clip};
    QVERIFY(dispatch(QStringLiteral("MYCOURSE.lookWholeBodyPlayback"),
                     commandText(QStringLiteral("MYCOURSE.lookWholeBodyPlayback"), params)));
    // The first lesson has to be stopped and its screen hidden before the second command,
    // otherwise the mark could be read from a screen still open.
    VideoEngineManager::getInstance()->stop();
    controller->hideWholeBodyScreenPlaybackWidget();
    QVERIFY(dispatch(QStringLiteral("MYCOURSE.lookWholeBodyPlaybackMark"),
                     commandText(QStringLiteral("MYCOURSE.lookWholeBodyPlaybackMark"), params)));
    QCOMPARE(AppProperties::liveMode.get(), 4);
    QVERIFY(controller->getWholeBodyScreenPlaybackWidget()->playbackMarked());
    // Neither whole-body command touches the controller's study type, so the planted live type is
    // still there.
    QCOMPARE(controller->getStudyType(), StudyThreeSplitLive);
}

void TestCourseEntry::videoOutsideTheDownloadFolderIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("video");
    // "elsewhere" is a marker, not a path: the test replaces it with a copy it makes when the row
    // runs.
    QTest::newRow("three-split, a file elsewhere") << "MYCOURSE.lookPlayBack3" << "elsewhere";
    QTest::newRow("whole-body, a file elsewhere") << "MYCOURSE.lookWholeBodyPlayback" << "elsewhere";
    QTest::newRow("three-split, another scheme") << "MYCOURSE.lookPlayBack3Mark" << "file:///etc/passwd";
    // Refused although its end looks like a lesson file, since a relative path does not name a
    // place inside the download folder.
    QTest::newRow("three-split, a relative path") << "MYCOURSE.lookPlayBack3" << "../视频/lesson-3s.mp4";
}

void TestCourseEntry::videoOutsideTheDownloadFolderIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, video);

    FrameFixture frame;
    useClip(frame);
    QString source = video;
    if (video == QLatin1String("elsewhere")) {
        // The same clip, copied beside the download folder, not inside it.
        source = m_media->path() + QStringLiteral("/outside.mp4");
        // QFile::copy() fails when the target exists, and two rows use the same target, so a copy
        // left by the earlier one is removed first.
        QFile::remove(source);
        QVERIFY(QFile::copy(m_clip, source));
    }
    Controller *controller = frame.controller();
    // A refused video does not make the command fail at this point: the map is freed as usual and
    // the message follows from the event loop, which is why the next check waits.
    QVERIFY(dispatch(type, commandText(type, {compact({{"lessonId", "6005"}}), "", source})));

    // Told once the command returned; nothing plays, nothing was joined.
    QTRY_COMPARE(frame.fixture->boxes.count(), 1);
    QVERIFY(frame.fixture->boxes.last().text.contains(QStringLiteral("无法正确加载视频")));
    VLCPlayer *player = VideoEngineManager::getInstance()->getVlcPlayer();
    // Having no player at all is as good as having a closed one.
    QVERIFY(!player || !player->IsOpen());
    // A refused screen may be missing or merely hidden; both count, so a null pointer is passed
    // over.
    for (QWidget *window : {static_cast<QWidget *>(controller->getThreeSplitScreenPlaybackWidget()),
                            static_cast<QWidget *>(controller->getWholeBodyScreenPlaybackWidget())}) {
        if (window)
            QVERIFY(!window->isVisible());
    }
    QVERIFY(!controller->getPacelogReport()->isReporting());
    // Waits for pending data points before counting. Without this, a request still under way would
    // be missed and the count of 0 would say nothing.
    QVERIFY(FrameFixture::settleDataPoints());
    QCOMPARE(frame.server->requestCount(kActionPath), 0);
    // The next lesson may open.
    if (type.contains(QLatin1String("WholeBody"))) {
        // Only the whole-body row gets here. It sets the path and opens the screen directly,
        // without a command, to show that the refusal left nothing behind that blocks a valid
        // clip.
        AppProperties::recordVideoPath.set(m_clip);
        controller->showWholeBodyScreenPlaybackWidget(false);
        QVERIFY(controller->getWholeBodyScreenPlaybackWidget()->isVisible());
    }
}

// Creates the application object the widgets need. The .moc file has to be included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCourseEntry)
#include "tst_courseentry.moc"
