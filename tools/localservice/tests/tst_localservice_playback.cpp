// Recorded lessons at the service, read the way the players read them: the
// mark list in step with the clip's replays (card replay-1 at 2 s, envelope
// replay-envelope-1 at 10 s, one received before), the teacher's marks and
// the student's bound screenshots, what answering and drawing change, the
// recorded chat and the same chat as the client's barrage, the course page's
// entries (the second-screen lessons with their lines, progress and downloads,
// the live room's sign-in and state) and the login status.
#include "appproperties.h"
#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "lessonmedia.h"
#include "playbackmarks.h"
#include "recordedlesson.h"
#include "servicefixture.h"
#include "tempappenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QJsonObject objectOf(const QByteArray &reply)
{
    return QJsonDocument::fromJson(reply).object();
}

QStringList titlesOf(const QList<PlaybackMark> &marks)
{
    QStringList titles;
    for (const PlaybackMark &mark : marks)
        titles << QStringLiteral("%1 %2 %3 %4").arg(mark.title, mark.subtitle).arg(mark.shotTimeMs).arg(mark.id);
    return titles;
}

// The second the clip carries a message of this type, -1 when none.
int secondOf(const char *type, const QString &needle)
{
    for (const localservice::LessonMedia::SeiEvent &event : localservice::LessonMedia::events()) {
        if (event.text.contains(QLatin1String(type)) && event.text.contains(needle))
            return event.second;
    }
    return -1;
}

} // namespace

class TestLocalServicePlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void markListFollowsTheClip();
    void answeringAndDrawingChangeTheList();
    void marksHoldTheTeachersAndTheBoundScreenshots();
    void recordedChat();
    void recordedBarrage();
    void coursePageEntries();
    void secondScreenLessons();
    void loginStatusSaysThisDevice();

private:
    QByteArray post(const AppProperty<QString> &endpoint, const QJsonObject &body);

    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<ServiceFixture> m_fixture;
};

// One service for the whole test (its end waits for the client's kept-alive
// links): each test signs in as the student whose records it reads or writes.
void TestLocalServicePlayback::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    m_fixture = std::make_unique<ServiceFixture>(m_env->filePath(QStringLiteral("service-data")));
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
    // The client's own configuration names both mark endpoints.
    QVERIFY2(m_fixture->loadClientConfig(QStringLiteral(TAMSO_SHIPPED_CONFIG),
                                         m_env->filePath(QStringLiteral("configure.json")), &error),
             qPrintable(error));
    ConfigureManager::Instance().applyUrlTable();
    QVERIFY(AppProperties::playbackMarkListUrl.get().startsWith(m_fixture->url(QString())));
}

void TestLocalServicePlayback::cleanupTestCase()
{
    HttpUtil::getInstance()->clearLoginToken();
    m_fixture.reset();
    m_env.reset();
}

QByteArray TestLocalServicePlayback::post(const AppProperty<QString> &endpoint, const QJsonObject &body)
{
    QByteArray reply;
    HttpUtil::getInstance()->post(endpoint.get(), body, reply);
    return reply;
}

void TestLocalServicePlayback::markListFollowsTheClip()
{
    // The first student never answers or draws in this test.
    QVERIFY(!m_fixture->signIn(0).isEmpty());
    PlaybackMarkList list;
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QCOMPARE(titlesOf(list.cards), QStringList{"答题卡1 未作答 2000 replay-1"});
    // The one handed out before is received: no mark, not open.
    QCOMPARE(titlesOf(list.envelopes), QStringList{"红包1 未领取 10000 replay-envelope-1"});
    QCOMPARE(list.openEnvelopeIds, QStringList{"replay-envelope-1"});
    QCOMPARE(list.liveRoomId, QStringLiteral("record-6005"));
    // The replays' moments are the clip's.
    QCOMPARE(secondOf("PROBLEM_START", QStringLiteral("replay-1")) * 1000LL, list.cards.first().shotTimeMs);
    QCOMPARE(secondOf("START_SEND_COIN", QStringLiteral("replay-envelope-1")) * 1000LL, list.envelopes.first().shotTimeMs);

    // Every recorded lesson has its list; a live one or an unknown one has none.
    QVERIFY(PlaybackMarks::fetchMarkList(6003, &list));
    QCOMPARE(list.cards.size(), 1);
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->getPlaybackMarks(PlaybackMarks::markListUrl(6001), false, reply), 0);
    QCOMPARE(JsonUtil::statusCode(objectOf(reply)), 40401);
    QCOMPARE(HttpUtil::getInstance()->getPlaybackMarks(PlaybackMarks::markListUrl(99), false, reply), 0);
    QCOMPARE(JsonUtil::statusCode(objectOf(reply)), 40401);
}

void TestLocalServicePlayback::answeringAndDrawingChangeTheList()
{
    // The second student does; the first one's list stays as it was.
    QVERIFY(!m_fixture->signIn(1).isEmpty());
    // A wrong answer to the replayed question, then a right one: the last counts.
    QJsonObject answer{{"answerScene", "1"}, {"duration", 3}, {"problemId", "replay-1"}, {"select", "1"}};
    QCOMPARE(objectOf(post(AppProperties::answerUrl, answer)).value("data").toObject().value("acquireCoin").toInt(), 0);
    PlaybackMarkList list;
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QCOMPARE(list.cards.first().subtitle, QStringLiteral("错误"));
    answer.insert("select", "2"); // B, the recording's answer
    QVERIFY(objectOf(post(AppProperties::answerUrl, answer)).value("data").toObject().value("acquireCoin").toInt() > 0);
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QCOMPARE(list.cards.first().subtitle, QStringLiteral("正确"));

    // The replayed envelope is drawn once; then it is received and no longer open.
    const QJsonObject draw{{"batchRedPacketId", "replay-envelope-1"}, {"liveRoomId", list.liveRoomId}, {"robScene", 1}};
    const QJsonObject first = objectOf(post(AppProperties::redEnvelopeUrl, draw));
    QCOMPARE(first.value("code").toInt(), 0);
    QVERIFY(first.value("data").toObject().value("cnt").toInt() > 0);
    QCOMPARE(objectOf(post(AppProperties::redEnvelopeUrl, draw)).value("code").toInt(), 10002);
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QVERIFY(list.envelopes.isEmpty());
    QVERIFY(list.openEnvelopeIds.isEmpty());
    // The envelope handed out before is no envelope a replay can draw.
    const QJsonObject before{{"batchRedPacketId", "replay-envelope-0"}, {"liveRoomId", list.liveRoomId}, {"robScene", 1}};
    QCOMPARE(objectOf(post(AppProperties::redEnvelopeUrl, before)).value("code").toInt(), 10002);

    // Another student's list is her own.
    m_fixture->signIn(0);
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QCOMPARE(list.cards.first().subtitle, QStringLiteral("未作答"));
    QCOMPARE(list.openEnvelopeIds, QStringList{"replay-envelope-1"});
}

void TestLocalServicePlayback::marksHoldTheTeachersAndTheBoundScreenshots()
{
    QVERIFY(!m_fixture->signIn(0).isEmpty());
    QList<PlaybackMark> marks;
    QVERIFY(PlaybackMarks::fetchMarks(6005, &marks));
    QCOMPARE(titlesOf(marks), (QStringList{"集合的表示方法  4000 ", "00:00:12  12000 "}));
    // The marked lesson also holds a mark of another user, which the players leave out.
    const auto usersOf = [](qint64 lessonId) {
        QByteArray reply;
        QStringList users;
        if (HttpUtil::getInstance()->getPlaybackMarks(PlaybackMarks::marksUrl(lessonId), false, reply) != 0)
            return users;
        for (const QJsonValue &mark : objectOf(reply).value("data").toObject().value("vmList").toArray())
            users << mark.toObject().value("markUser").toString();
        return users;
    };
    QCOMPARE(usersOf(6005), (QStringList{"teacher", "assistant", "teacher"}));
    QCOMPARE(usersOf(6003), (QStringList{"teacher", "teacher"}));

    // A screenshot bound during this lesson's playback becomes the student's mark.
    auto bind = [](const QString &courseId, const QString &playType, qint64 shotTimeMs) {
        const QByteArray body = HttpUtil::screenShotBindBody(
            {"5001", "2", courseId, playType, "http://127.0.0.1/files/uploads/1.png", "http://127.0.0.1/files/uploads/1.png",
             shotTimeMs});
        return HttpUtil::screenShotBound(HttpUtil::getInstance()->addScreenShot(AppProperties::addScreenShotUrl.get(), body, false));
    };
    QVERIFY(bind(QStringLiteral("6005"), QStringLiteral("VIDEO"), 7000));
    QVERIFY(bind(QStringLiteral("6003"), QStringLiteral("VIDEO"), 8000));  // another lesson
    QVERIFY(bind(QStringLiteral("6005"), QStringLiteral("LIVE"), 9000));   // not from a playback
    QVERIFY(PlaybackMarks::fetchMarks(6005, &marks));
    QCOMPARE(titlesOf(marks), (QStringList{"集合的表示方法  4000 ", "00:00:07  7000 ", "00:00:12  12000 "}));
    QCOMPARE(marks.at(1).type, MarkStudent);

    // Another student sees only the teacher's.
    m_fixture->signIn(1);
    QVERIFY(PlaybackMarks::fetchMarks(6005, &marks));
    QCOMPARE(marks.size(), 2);

    // The whole-body recording has the teacher's marks and the student's own.
    m_fixture->signIn(0);
    QVERIFY(bind(QStringLiteral("6007"), QStringLiteral("VIDEO"), 15000));
    QVERIFY(PlaybackMarks::fetchMarks(6007, &marks));
    QCOMPARE(titlesOf(marks), (QStringList{"集合的表示方法  4000 ", "00:00:12  12000 ", "00:00:15  15000 "}));
}

void TestLocalServicePlayback::recordedChat()
{
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->get(m_fixture->url(QStringLiteral("page/api/chat/recorded?lessonId=6005")), reply), 0);
    const QJsonArray messages = objectOf(reply).value("data").toObject().value("messages").toArray();
    QVERIFY(messages.size() >= 5);
    int previous = -1;
    for (const QJsonValue &message : messages) {
        const int second = message.toObject().value("second").toInt(-1);
        QVERIFY(second >= previous);
        QVERIFY(second < localservice::LessonMedia::kClipSeconds);
        QVERIFY(!message.toObject().value("text").toString().isEmpty());
        previous = second;
    }
    QCOMPARE(messages.first().toObject().value("role").toString(), QStringLiteral("teacher"));
    QCOMPARE(messages.first().toObject().value("from").toString(), QStringLiteral("王老师"));
    for (const char *lesson : {"6001", "99", "x"}) {
        QCOMPARE(HttpUtil::getInstance()->get(m_fixture->url(QStringLiteral("page/api/chat/recorded?lessonId=%1")
                                                                  .arg(QLatin1String(lesson))),
                                              reply),
                 0);
        QCOMPARE(JsonUtil::statusCode(objectOf(reply)), 40401);
    }
}

void TestLocalServicePlayback::recordedBarrage()
{
    QVERIFY(!m_fixture->signIn(0).isEmpty());
    // The client's configuration names the endpoint.
    QVERIFY(AppProperties::playbackBarrageUrl.get().startsWith(m_fixture->url(QString())));
    QByteArray reply;
    const QString url = HttpUtil::appendQuery(AppProperties::playbackBarrageUrl.get(), {{"lesson_id", "6007"}});
    QCOMPARE(HttpUtil::getInstance()->get(url, reply), 0);
    QList<QVariantMap> messages;
    QVERIFY(JsonUtil::getPlaybackBarrage(reply, &messages));
    // The recording's chat as the three-split chat page replays it.
    QCOMPARE(HttpUtil::getInstance()->get(m_fixture->url(QStringLiteral("page/api/chat/recorded?lessonId=6007")), reply), 0);
    const QJsonArray chat = objectOf(reply).value("data").toObject().value("messages").toArray();
    QCOMPARE(messages.size(), chat.size());
    for (int i = 0; i < chat.size(); ++i) {
        const QJsonObject line = chat.at(i).toObject();
        QCOMPARE(messages.at(i).value("second").toInt(), line.value("second").toInt());
        QCOMPARE(messages.at(i).value("content").toString(), line.value("text").toString());
        QCOMPARE(messages.at(i).value("nick").toString(), line.value("from").toString());
        QCOMPARE(messages.at(i).value("messageType").toInt(), line.value("role").toString() == QLatin1String("teacher") ? 1 : 0);
    }
    // Only for a recorded lesson, and only for a student.
    for (const char *lesson : {"6001", "99"}) {
        QCOMPARE(HttpUtil::getInstance()->get(
                     HttpUtil::appendQuery(AppProperties::playbackBarrageUrl.get(), {{"lesson_id", QLatin1String(lesson)}}),
                     reply),
                 0);
        QCOMPARE(JsonUtil::statusCode(objectOf(reply)), 40401);
    }
    HttpUtil::getInstance()->clearLoginToken();
    QVERIFY(HttpUtil::getInstance()->get(url, reply) != 0 || !JsonUtil::isSuccess(objectOf(reply)));
    QVERIFY(!m_fixture->signIn(0).isEmpty());
}

void TestLocalServicePlayback::coursePageEntries()
{
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->get(m_fixture->url(QStringLiteral("page/api/courses")), reply), 0);
    QMap<QString, QJsonObject> lessons;
    for (const QJsonValue &course : objectOf(reply).value("data").toObject().value("courses").toArray()) {
        for (const QJsonValue &lesson : course.toObject().value("lessons").toArray())
            lessons.insert(lesson.toObject().value("lessonId").toString(), lesson.toObject());
    }
    const QJsonObject marked = lessons.value("6005");
    QVERIFY(marked.value("marked").toBool());
    QCOMPARE(marked.value("open").toObject().value("funcName").toString(), QStringLiteral("MYCOURSE.lookPlayBack3Mark"));
    QCOMPARE(marked.value("open").toObject().value("param").toArray().at(2).toString(),
             m_fixture->url(QStringLiteral("media/lesson-clip.mp4")));
    QCOMPARE(lessons.value("6003").value("open").toObject().value("funcName").toString(),
             QStringLiteral("MYCOURSE.lookPlayBack3"));
    // The whole-body recordings, plain and marked, play the same clip.
    QCOMPARE(lessons.value("6004").value("open").toObject().value("funcName").toString(),
             QStringLiteral("MYCOURSE.lookWholeBodyPlayback"));
    const QJsonObject wholeBody = lessons.value("6007");
    QVERIFY(wholeBody.value("marked").toBool());
    QCOMPARE(wholeBody.value("layout").toString(), QStringLiteral("whole-body"));
    QCOMPARE(wholeBody.value("open").toObject().value("funcName").toString(),
             QStringLiteral("MYCOURSE.lookWholeBodyPlaybackMark"));
    QCOMPARE(wholeBody.value("open").toObject().value("param").toArray().at(2).toString(),
             m_fixture->url(QStringLiteral("media/lesson-clip.mp4")));
    // The live lessons' course objects name the room as the frame reads it; a recording's does not.
    for (const char *live : {"6001", "6002"}) {
        const QJsonObject course = QJsonDocument::fromJson(
            lessons.value(live).value("open").toObject().value("param").toArray().at(0).toString().toUtf8()).object();
        QCOMPARE(course.value("liveRoomName").toString(), lessons.value(live).value("name").toString());
    }
    const QJsonObject recorded = QJsonDocument::fromJson(
        lessons.value("6003").value("open").toObject().value("param").toArray().at(0).toString().toUtf8()).object();
    QVERIFY(!recorded.contains("liveRoomName"));

    const QJsonObject missing = lessons.value("6006");
    QVERIFY(missing.value("videoMissing").toBool());
    const QString video = missing.value("open").toObject().value("param").toArray().at(2).toString();
    QCOMPARE(video, m_fixture->url(QStringLiteral("media/missing-lesson.mp4")));
    QCOMPARE(m_fixture->raw("GET", QStringLiteral("media/missing-lesson.mp4"), QByteArray(), {}).status, 404);
}

void TestLocalServicePlayback::secondScreenLessons()
{
    m_fixture->signIn(1);
    QByteArray reply;
    QCOMPARE(HttpUtil::getInstance()->get(m_fixture->url(QStringLiteral("page/api/courses")), reply), 0);
    QMap<QString, QJsonObject> lessons;
    for (const QJsonValue &course : objectOf(reply).value("data").toObject().value("courses").toArray()) {
        for (const QJsonValue &lesson : course.toObject().value("lessons").toArray())
            lessons.insert(lesson.toObject().value("lessonId").toString(), lesson.toObject());
    }
    // The live lesson: its lesson, chat page and three lines, the second one nobody serves.
    const QJsonObject live = lessons.value("6106");
    QVERIFY(live.value("secondScreen").toBool());
    const QJsonObject open = live.value("open").toObject();
    QCOMPARE(open.value("funcName").toString(), QStringLiteral("MYCOURSE.lookLiveVideo2"));
    const QJsonArray params = open.value("param").toArray();
    QCOMPARE(params.size(), 3);
    QCOMPARE(objectOf(params.at(0).toString().toUtf8()).value("lessonId").toInt(), 6106);
    QVERIFY(params.at(1).toString().contains(QStringLiteral("chat.html?liveRoomId=8106")));
    const QJsonObject liveInfo = objectOf(params.at(2).toString().toUtf8());
    QCOMPARE(liveInfo.value("liveRoomId").toString(), QStringLiteral("8106"));
    QCOMPARE(liveInfo.value("userJoinLiveRoomId").toString(), QStringLiteral("81060002"));
    const QJsonArray lines = liveInfo.value("conf").toObject().value("pullConfs").toArray();
    QCOMPARE(lines.size(), 3);
    for (int line : {0, 2}) {
        const QString url = lines.at(line).toObject().value("rtmpUrl").toString();
        QVERIFY2(url.startsWith(m_fixture->url(QStringLiteral("media/lesson-clip.mp4?"))), qPrintable(url));
    }
    QVERIFY(lines.at(1).toObject().value("rtmpUrl").toString().startsWith(QStringLiteral("http://127.0.0.1:1/")));

    // The recordings: the class with its stored progress, and the clip.
    const QJsonObject marked = lessons.value("6105").value("open").toObject();
    QCOMPARE(marked.value("funcName").toString(), QStringLiteral("MYCOURSE.lookVideoMark"));
    QCOMPARE(objectOf(marked.value("param").toArray().at(0).toString().toUtf8()).value("progress").toInt(), 3);
    QCOMPARE(marked.value("param").toArray().at(1).toString(), m_fixture->url(QStringLiteral("media/lesson-clip.mp4")));
    QCOMPARE(lessons.value("6104").value("open").toObject().value("funcName").toString(), QStringLiteral("MYCOURSE.lookVideo"));
    // What COMMON.openVideo is handed with the lesson's finished download.
    const QJsonObject downloaded = lessons.value("6104").value("downloaded").toObject();
    QCOMPARE(downloaded.value("goodsId").toInt(), 5002);
    QCOMPARE(downloaded.value("lessonId").toInt(), 6104);
    QCOMPARE(downloaded.value("videoList").toArray().at(0).toObject().value("data").toObject().value("classId").toInt(), 7101);

    // The sign-in names its room as the live window does: coins the first time only.
    const QString signIn = HttpUtil::appendQuery(AppProperties::signInUrl.get(), {{QStringLiteral("live_room_id"), QStringLiteral("8106")},
                                                                                  {QStringLiteral("user_join_id"), QStringLiteral("81060002")}});
    QCOMPARE(HttpUtil::getInstance()->get(signIn, reply), 0);
    QCOMPARE(objectOf(reply).value("data").toInt(), 5);
    QCOMPARE(HttpUtil::getInstance()->get(signIn, reply), 0);
    QCOMPARE(objectOf(reply).value("data").toInt(), 0);
    // The room state follows the console's class phase: 2 once over.
    const QString state = HttpUtil::appendQuery(AppProperties::obtainRoomStatusUrl.get(), {{QStringLiteral("lesson_id"), QStringLiteral("6106")}});
    QCOMPARE(HttpUtil::getInstance()->get(state, reply), 0);
    QVERIFY(objectOf(reply).value("rpbd").toInt() != 2);
    const QJsonObject ended = objectOf(m_fixture->consoleAction(
        {{QStringLiteral("action"), QStringLiteral("endClass")}, {QStringLiteral("liveRoomId"), QStringLiteral("8106")}}));
    QCOMPARE(ended.value(QStringLiteral("code")).toInt(), 0);
    QCOMPARE(HttpUtil::getInstance()->get(state, reply), 0);
    QCOMPARE(objectOf(reply).value("rpbd").toInt(), 2);
}

void TestLocalServicePlayback::loginStatusSaysThisDevice()
{
    QByteArray seen;
    connect(HttpUtil::getInstance(), &HttpUtil::loginStatus, this, [&](const QByteArray *reply) { seen = *reply; });
    QSignalSpy statuses(HttpUtil::getInstance(), &HttpUtil::loginStatus);
    HttpUtil::getInstance()->getLoginStatus(AppProperties::loginStatusUrl.get());
    QVERIFY(statuses.wait(5000));
    disconnect(HttpUtil::getInstance(), &HttpUtil::loginStatus, this, nullptr);
    QVariantMap status;
    QVERIFY(JsonUtil::getLoginStatus(&seen, &status));
    QCOMPARE(status.value(QStringLiteral("value")), QVariant(0));
}

QTEST_MAIN(TestLocalServicePlayback)
#include "tst_localservice_playback.moc"
