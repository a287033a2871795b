// A recorded lesson's loading run against the local test server: the two
// requests, the calls they make on the progress slider, the open red-envelope
// list and the live room, a failed request, a lesson opened without marks, and
// one load per opened lesson.
#include "classroomtestsupport.h"

#include "customslider.h"
#include "interactionmanager.h"
#include "logcapture.h"
#include "playbackmarkloader.h"

#include <QLoggingCategory>
#include <QtTest>

namespace {

const QString kMarksPath = QStringLiteral("/marks");
const QString kListPath = QStringLiteral("/marklist");
// Length and width together fix every x below: shotTime * 1920 / 7200000 with the fraction
// dropped, so 3725000 ms gives 993.3 and lands on 993.
const qint64 kTwoHoursMs = 7200000;
const int kToolBarWidth = 1920;

// The one-hour-two-minutes-five-seconds moment of the marks below.
const QByteArray kMarks = R"({"code": 0, "data": {"vmList": [
  {"shotTime": 3725000, "markUser": "teacher", "annotation": ""},
  {"shotTime": 360000, "markUser": "teacher", "annotation": "集合的表示"},
  {"shotTime": 720000, "markUser": "student", "annotation": "ignored"},
  {"shotTime": 1000, "markUser": "assistant", "annotation": "no mark"}]}})";

// Each list holds one record of either kind: a card with result 0, which is shown as unanswered,
// and one with another result; an envelope already received, which must not appear, and one still
// open.
const QByteArray kMarkList = R"({"code": 0, "data": {
  "questionCards": [{"shotTime": 2000, "thirdId": "replay-1", "answerResult": 0},
                    {"shotTime": 3600000, "thirdId": "replay-2", "answerResult": 3}],
  "redEnvelopes": [{"shotTime": 5000, "redEnvelopeId": "replay-envelope-0", "liveRoomId": "room-1", "status": true},
                   {"shotTime": 10000, "redEnvelopeId": "replay-envelope-1", "liveRoomId": "room-2", "status": false}]}})";

// One call on the slider, as a line: kind, x, text|subtitle, time, id.
QStringList callsOn(const MarkSlider &slider)
{
    // arg() with several strings replaces them in one pass, so a percent sign followed by a digit
    // in a title is not taken for another placeholder.
    QStringList calls;
    for (const MarkSlider::Mark &mark : slider.marks())
        calls << QStringLiteral("%1 x%2 %3|%4 %5").arg(int(mark.type)).arg(mark.x).arg(mark.title, mark.subtitle, mark.id);
    return calls;
}

InteractionManager *interaction()
{
    return RtcManager::getInstance()->getInteractionManager();
}

} // namespace

class TestPlaybackMarkLoader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recordsBecomeSliderCalls();
    void failedRequests_data();
    void failedRequests();
    void unmarkedLessonAsksOnlyTheList();
    void oneLoadPerOpenedLesson();
    void noLengthLoadsNothing();
    void withoutTheMarkList();

private:
    std::unique_ptr<ClassroomFixture> m_fixture;
    // Made anew for each test, so its request counts start from zero and a reply changed by one
    // test is gone in the next.
    std::unique_ptr<TestHttpServer> m_server;
};

// The server has to listen before its addresses are stored in the properties. Both replies are
// good ones; tests that need a failure replace one of them later.
void TestPlaybackMarkLoader::init()
{
    m_fixture = std::make_unique<ClassroomFixture>();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kMarksPath, kMarks);
    m_server->setJsonReply(kListPath, kMarkList);
    AppProperties::playbackMarksUrl.set(m_server->url(kMarksPath).toString());
    AppProperties::playbackMarkListUrl.set(m_server->url(kListPath).toString());
}

void TestPlaybackMarkLoader::cleanup()
{
    m_server.reset();
    m_fixture.reset();
}

// Runs both requests and compares the slider calls in the order of the records, not of their
// times. An empty teacher annotation falls back to the time, 3725 s as 01:02:05; a student's
// annotation gives way to the time; the assistant's record makes no mark. No waiting is needed, so
// load() returns only when both answers have been handled.
void TestPlaybackMarkLoader::recordsBecomeSliderCalls()
{
    CustomSlider slider;
    // An id from an earlier lesson, which the load must drop; otherwise it would show up in the
    // list compared at the end.
    interaction()->addRedEnvelopeId(QStringLiteral("left-over"));
    PlaybackMarkLoader loader;
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);

    QCOMPARE(callsOn(slider), (QStringList{
                                  "0 x993 01:02:05| ",
                                  "0 x96 集合的表示| ",
                                  "1 x192 00:12:00| ",
                                  "2 x0 答题卡1|未作答 replay-1",
                                  "2 x960 答题卡2| replay-2",
                                  "3 x2 红包1|未领取 replay-envelope-1",
                              }));
    QCOMPARE(m_server->lastRequest(kMarksPath).query.queryItemValue(QStringLiteral("lesson_id")), QStringLiteral("6005"));
    QCOMPARE(m_server->lastRequest(kListPath).query.queryItemValue(QStringLiteral("lesson_id")), QStringLiteral("6005"));
    // Only the envelope not received may still open; the last record names the room.
    QCOMPARE(interaction()->getRedEnvelopeList(), QStringList{QStringLiteral("replay-envelope-1")});
    QCOMPARE(AppProperties::liveRoomId.get(), QStringLiteral("room-2"));
}

// One request fails per row and the other must still deliver: without the marks, two cards and one
// envelope remain; without the list, two teacher marks and one student mark.
void TestPlaybackMarkLoader::failedRequests_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("marks") << kMarksPath << QStringList{"2", "2", "3"};
    QTest::newRow("mark list") << kListPath << QStringList{"0", "0", "1"};
}

void TestPlaybackMarkLoader::failedRequests()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, kinds);
    m_server->setJsonReply(failing, R"({"code": 500, "msg": "down"})", 500);
    // Debug output of the category has to be switched on before the load, or the failure line
    // might never reach the capture.
    QLoggingCategory::setFilterRules(QStringLiteral("tamso.components.debug=true"));
    LogCapture log("tamso.components");
    CustomSlider slider;
    PlaybackMarkLoader loader;
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    QStringList shown;
    for (const MarkSlider::Mark &mark : slider.marks())
        shown << QString::number(int(mark.type));
    QCOMPARE(shown, kinds);
    // Exactly one line, as only one of the two requests fails.
    QCOMPARE(log.lines().count(QStringLiteral("获取回放标记失败")), 1);
}

// The last argument says whether the lesson has marks. With false the marks address is not asked
// at all, and the three marks on the slider come from the list: two cards and one envelope.
void TestPlaybackMarkLoader::unmarkedLessonAsksOnlyTheList()
{
    CustomSlider slider;
    PlaybackMarkLoader loader;
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, false);
    QCOMPARE(m_server->requestCount(kMarksPath), 0);
    QCOMPARE(m_server->requestCount(kListPath), 1);
    QCOMPARE(slider.marks().size(), 3);
}

// The loader remembers that it has loaded, and only reset() makes it read again. Six marks are
// three from each request.
void TestPlaybackMarkLoader::oneLoadPerOpenedLesson()
{
    CustomSlider slider;
    PlaybackMarkLoader loader;
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    // The engine reports the length again after a pause: nothing more is read.
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    QCOMPARE(m_server->requestCount(kListPath), 1);
    QCOMPARE(slider.marks().size(), 6);

    // A new opening reads again and replaces what was there.
    slider.addMark(QStringLiteral("00:00:01"), 1, MarkStudent);
    loader.reset();
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    QCOMPARE(m_server->requestCount(kListPath), 2);
    QCOMPARE(slider.marks().size(), 6);
    QCOMPARE(interaction()->getRedEnvelopeList(), QStringList{QStringLiteral("replay-envelope-1")});
}

// Without a length no mark can be placed, since every x is a share of it. Such a call must not
// count as the lesson's one load, or the later call with the real length would be ignored.
void TestPlaybackMarkLoader::noLengthLoadsNothing()
{
    CustomSlider slider;
    PlaybackMarkLoader loader;
    loader.load(&slider, 6005, 0, kToolBarWidth, true);
    QVERIFY(!loader.loaded());
    QCOMPARE(m_server->requests().size(), 0);
    QVERIFY(slider.marks().isEmpty());
    // The length known later, the marks come.
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    QCOMPARE(slider.marks().size(), 6);
}

// The option is given at construction and turns the second request off, so only the three marks of
// the first request appear and the envelope list stays empty.
void TestPlaybackMarkLoader::withoutTheMarkList()
{
    CustomSlider slider;
    PlaybackMarkLoader::Options options;
    options.markList = false;
    PlaybackMarkLoader loader(options);
    loader.load(&slider, 6005, kTwoHoursMs, kToolBarWidth, true);
    QCOMPARE(m_server->requestCount(kListPath), 0);
    QCOMPARE(slider.marks().size(), 3);
    QVERIFY(interaction()->getRedEnvelopeList().isEmpty());
}

QTEST_MAIN(TestPlaybackMarkLoader)
#include "tst_playbackmarkloader.moc"
