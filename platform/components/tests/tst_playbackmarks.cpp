// A recorded lesson's marks, from the records the two requests bring to the
// calls they make on the progress slider; and the requests themselves against
// the local test server.
#include "appproperties.h"
#include "customslider.h"
#include "httputil.h"
#include "logcapture.h"
#include "playbackmarks.h"
#include "testhttpserver.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QtTest>

#include <memory>

namespace {

// Both the test server's replies and the addresses put into AppProperties are built from these
// paths, so the two sides cannot drift apart.
const QString kMarksPath = QStringLiteral("/marks");
const QString kListPath = QStringLiteral("/marklist");

// A record as the base library's parser hands it over.
QVariantMap *record(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // The map belongs to the caller; in these tests it goes into a Records, which deletes it.
    auto *map = new QVariantMap;
    for (const auto &entry : entries)
        map->insert(entry.first, entry.second);
    return map;
}

// One call on the slider, as a line: kind, x, text, subtitle, time, id.
QString callOf(const MarkSlider::Mark &mark)
{
    // Empty parts keep their separators: a teacher's mark with neither subtitle nor id reads "0
    // x993 勾股定理| t3725000 ", with a space at the end. The expected lines must have it too.
    return QStringLiteral("%1 x%2 %3|%4 t%5 %6")
        .arg(int(mark.type))
        .arg(mark.x)
        .arg(mark.title, mark.subtitle)
        .arg(mark.timeMs)
        .arg(mark.id);
}

// Keeps the slider's order, so comparing the list also checks the order in which the marks were
// added.
QStringList callsOn(const MarkSlider &slider)
{
    QStringList calls;
    for (const MarkSlider::Mark &mark : slider.marks())
        calls << callOf(mark);
    return calls;
}

// Owns the maps that the readers under test only get as pointers. Hand it on by reference: a copy
// would delete the same maps a second time.
struct Records
{
    QList<QVariantMap *> marks, cards, envelopes;
    ~Records()
    {
        qDeleteAll(marks);
        qDeleteAll(cards);
        qDeleteAll(envelopes);
    }
};

} // namespace

using RecordMaker = std::function<void(Records &)>;
// Lets a test table hold such a function in a column. The macro has to stand outside any
// namespace, and the alias gives the type a single name.
Q_DECLARE_METATYPE(RecordMaker)

class TestPlaybackMarks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void timeLabels_data();
    void timeLabels();
    void positions_data();
    void positions();

    void recordsBecomeSliderCalls_data();
    void recordsBecomeSliderCalls();
    void envelopesFillTheOpenList();
    void noLengthPlacesNothing();
    void aSecondReadingAddsNoSecondMark();

    void requestsReadTheLesson();
    void failedRequestGivesNoMarks_data();
    void failedRequestGivesNoMarks();
};

void TestPlaybackMarks::initTestCase()
{
    // Turns on the category's debug lines for the whole run, whatever the machine's own logging
    // rules say, as failedRequestGivesNoMarks() reads this category's log.
    QLoggingCategory::setFilterRules(QStringLiteral("tamso.components.debug=true"));
}

void TestPlaybackMarks::timeLabels_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("label");
    QTest::newRow("start") << qint64(0) << "00:00:00";
    // 3725000 ms are 3725 s: 3600 + 2 * 60 + 5.
    QTest::newRow("one hour, two minutes, five seconds") << qint64(3725000) << "01:02:05";
    // Cut, not rounded: the 999 ms left over do not make it 01:02:04.
    QTest::newRow("a screenshot at 01:02:03") << qint64(3723999) << "01:02:03";
    QTest::newRow("hours not wrapped at 24") << qint64(100LL * 3600000) << "100:00:00";
    // A negative time is shown as the start, without a sign.
    QTest::newRow("before the start") << qint64(-5000) << "00:00:00";
}

void TestPlaybackMarks::timeLabels()
{
    QFETCH(qint64, ms);
    QFETCH(QString, label);
    QCOMPARE(PlaybackMarks::timeLabel(ms), label);
}

void TestPlaybackMarks::positions_data()
{
    QTest::addColumn<qint64>("shot");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<int>("x");
    // 3725000 * 1920 / 7200000 is 993.33, cut to 993.
    QTest::newRow("an hour in of two on 1920 px") << qint64(3725000) << qint64(7200000) << 1920 << true << 993;
    QTest::newRow("a tenth of the video on a 1000 px screen") << qint64(360000) << qint64(3600000) << 1000 << true << 100;
    QTest::newRow("the start") << qint64(0) << qint64(1000) << 1920 << true << 0;
    // The end gives the full width, one past the last pixel; keeping the label inside is the
    // slider's job.
    QTest::newRow("the end") << qint64(1000) << qint64(1000) << 1920 << true << 1920;
    // Without a positive length there is nothing to divide by: the call returns false and leaves
    // the output alone, so the -1 set in positions() remains.
    QTest::newRow("length 0") << qint64(1000) << qint64(0) << 1920 << false << -1;
    QTest::newRow("negative length") << qint64(1000) << qint64(-5) << 1920 << false << -1;
    // The largest qint64 times 1920 does not fit into 64 bits, and the result does not fit into an
    // int. It must end at the int's maximum and not wrap round to a negative place.
    QTest::newRow("far beyond") << std::numeric_limits<qint64>::max() << qint64(1) << 1920 << true
                                << std::numeric_limits<int>::max();
}

void TestPlaybackMarks::positions()
{
    QFETCH(qint64, shot);
    QFETCH(qint64, length);
    QFETCH(int, width);
    QFETCH(bool, placed);
    QFETCH(int, x);
    int at = -1;
    QCOMPARE(PlaybackMarks::position(shot, length, width, &at), placed);
    QCOMPARE(at, x);
}

// A row holds a function that makes the records, not the records themselves, so each run builds
// and owns fresh maps. The expected lines have the form that callOf() writes.
void TestPlaybackMarks::recordsBecomeSliderCalls_data()
{
    QTest::addColumn<RecordMaker>("records");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("calls");
    const qint64 twoHours = 7200000;

    QTest::newRow("teacher mark with a note at x 993")
        << RecordMaker([](Records &r) {
               r.marks << record({{"shotTime", qint64(3725000)}, {"markUser", "teacher"}, {"annotation", "勾股定理"}});
           })
        << twoHours << 1920 << QStringList{"0 x993 勾股定理| t3725000 "};
    // With an empty note the time label stands in: 3725 s is 01:02:05.
    QTest::newRow("teacher mark without a note shows its time")
        << RecordMaker([](Records &r) {
               r.marks << record({{"shotTime", qint64(3725000)}, {"markUser", "teacher"}, {"annotation", ""}});
           })
        << twoHours << 1920 << QStringList{"0 x993 01:02:05| t3725000 "};
    QTest::newRow("student mark always shows its time")
        << RecordMaker([](Records &r) {
               // The note is there to be ignored: a student's mark has its time as title whatever
               // the record says.
               r.marks << record({{"shotTime", qint64(3725000)}, {"markUser", "student"}, {"annotation", "忽略"}});
           })
        << twoHours << 1920 << QStringList{"1 x993 01:02:05| t3725000 "};
    QTest::newRow("another user gives no mark")
        << RecordMaker([](Records &r) {
               // A user other than teacher or student, or none at all, drops the record. The
               // student's one behind them still comes through, at the very end of the two hours:
               // x 1920.
               r.marks << record({{"shotTime", qint64(1000)}, {"markUser", "assistant"}, {"annotation", "x"}})
                       << record({{"shotTime", qint64(1000)}})
                       << record({{"shotTime", qint64(7200000)}, {"markUser", "student"}});
           })
        << twoHours << 1920 << QStringList{"1 x1920 02:00:00| t7200000 "};
    QTest::newRow("cards numbered by their place, each result")
        << RecordMaker([](Records &r) {
               // The number is the card's place in the list, not in time: q-4 lies at 0 and is
               // still card 4. Its result 3 is none of the known ones, so the subtitle is empty.
               // The first card's 2000 * 1920 / 7200000 is 0.53, cut to x 0.
               r.cards << record({{"shotTime", qint64(2000)}, {"thirdId", "q-1"}, {"answerResult", 0u}})
                       << record({{"shotTime", qint64(3600000)}, {"thirdId", "q-2"}, {"answerResult", 1u}})
                       << record({{"shotTime", qint64(7200000)}, {"thirdId", "q-3"}, {"answerResult", 2u}})
                       << record({{"shotTime", qint64(0)}, {"thirdId", "q-4"}, {"answerResult", 3u}});
           })
        << twoHours << 1920 << QStringList{"2 x0 答题卡1|未作答 t2000 q-1", "2 x960 答题卡2|正确 t3600000 q-2",
                       "2 x1920 答题卡3|错误 t7200000 q-3", "2 x0 答题卡4| t0 q-4"};
    QTest::newRow("received envelopes skipped, the first not received is 红包1")
        << RecordMaker([](Records &r) {
               // Only envelopes not yet received are counted, so e-1 and e-3 become 1 and 2
               // although they are second and fourth in the list.
               r.envelopes << record({{"shotTime", qint64(5000)}, {"redEnvelopeId", "e-0"}, {"liveRoomId", "r-1"},
                                      {"status", true}})
                           << record({{"shotTime", qint64(3600000)}, {"redEnvelopeId", "e-1"}, {"liveRoomId", "r-1"},
                                      {"status", false}})
                           << record({{"shotTime", qint64(3610000)}, {"redEnvelopeId", "e-2"}, {"liveRoomId", "r-2"},
                                      {"status", true}})
                           << record({{"shotTime", qint64(7200000)}, {"redEnvelopeId", "e-3"}, {"liveRoomId", "r-2"},
                                      {"status", false}});
           })
        << twoHours << 1920 << QStringList{"3 x960 红包1|未领取 t3600000 e-1", "3 x1920 红包2|未领取 t7200000 e-3"};
    QTest::newRow("marks, then cards, then envelopes")
        << RecordMaker([](Records &r) {
               // Filled in the reverse of the expected order, so the result cannot come from the
               // order of filling. On 10 px for 20 s, 4000 ms gives 2, 2000 gives 1 and 10000
               // gives 5.
               r.envelopes << record({{"shotTime", qint64(10000)}, {"redEnvelopeId", "e-1"}, {"status", false}});
               // A card without an answerResult counts as not answered.
               r.cards << record({{"shotTime", qint64(2000)}, {"thirdId", "q-1"}});
               r.marks << record({{"shotTime", qint64(4000)}, {"markUser", "teacher"}, {"annotation", "集合"}});
           })
        << qint64(20000) << 10
        << QStringList{"0 x2 集合| t4000 ", "2 x1 答题卡1|未作答 t2000 q-1", "3 x5 红包1|未领取 t10000 e-1"};
}

void TestPlaybackMarks::recordsBecomeSliderCalls()
{
    QFETCH(RecordMaker, records);
    QFETCH(qint64, length);
    QFETCH(int, width);
    QFETCH(QStringList, calls);
    Records made;
    // made has to outlive the reading below, as the readers work on its maps.
    records(made);

    CustomSlider slider(Qt::Horizontal);
    slider.resize(width, 30);
    const PlaybackMarkList list = PlaybackMarks::fromMarkList(made.cards, made.envelopes);
    // The joining here decides the order on the slider: marks, cards, envelopes.
    const QList<PlaybackMark> marks = PlaybackMarks::fromMarks(made.marks) + list.cards + list.envelopes;
    // place() returns how many marks it put on the slider; in these rows none is left out.
    QCOMPARE(PlaybackMarks::place(&slider, marks, length, width), calls.size());
    QCOMPARE(callsOn(slider), calls);
    // Being the label's parent, the slider also deletes it.
    for (const MarkSlider::Mark &mark : slider.marks())
        QVERIFY(mark.label && mark.label->parent() == &slider);
}

void TestPlaybackMarks::envelopesFillTheOpenList()
{
    Records made;
    made.envelopes << record({{"shotTime", qint64(5000)}, {"redEnvelopeId", "e-0"}, {"liveRoomId", "r-1"}, {"status", true}})
                   << record({{"shotTime", qint64(10000)}, {"redEnvelopeId", "e-1"}, {"liveRoomId", "r-2"}, {"status", false}})
                   << record({{"shotTime", qint64(12000)}, {"redEnvelopeId", "e-2"}, {"liveRoomId", "r-3"}, {"status", true}});
    const PlaybackMarkList list = PlaybackMarks::fromMarkList({}, made.envelopes);
    // Only e-1 is still open; the received ones before and after it leave no id.
    QCOMPARE(list.openEnvelopeIds, QStringList{"e-1"});
    // The last record's room, received or not.
    QVERIFY(list.hasLiveRoomId);
    QCOMPARE(list.liveRoomId, QStringLiteral("r-3"));

    const PlaybackMarkList none = PlaybackMarks::fromMarkList({}, {});
    // The flag tells that no record named a room, so callers need not judge by the room's text.
    QVERIFY(!none.hasLiveRoomId);
    QVERIFY(none.openEnvelopeIds.isEmpty());
}

void TestPlaybackMarks::noLengthPlacesNothing()
{
    Records made;
    made.marks << record({{"shotTime", qint64(1000)}, {"markUser", "teacher"}});
    made.cards << record({{"shotTime", qint64(2000)}, {"thirdId", "q-1"}});
    CustomSlider slider(Qt::Horizontal);
    // Two real marks are handed over, so the zeros below come from the length and not from an
    // empty list.
    const QList<PlaybackMark> marks = PlaybackMarks::fromMarks(made.marks)
                                      + PlaybackMarks::fromMarkList(made.cards, {}).cards;
    QCOMPARE(PlaybackMarks::place(&slider, marks, 0, 1920), 0);
    QCOMPARE(PlaybackMarks::place(&slider, marks, -1, 1920), 0);
    QVERIFY(slider.marks().isEmpty());
    // The length is a proper one here, so it is the null slider alone that makes the call return
    // 0.
    QCOMPARE(PlaybackMarks::place(nullptr, marks, 1000, 1920), 0);
}

// Reading a lesson twice must not double its marks. The student's mark is recognised by text,
// place and kind, the card and the envelope by their ids.
void TestPlaybackMarks::aSecondReadingAddsNoSecondMark()
{
    Records made;
    made.marks << record({{"shotTime", qint64(1000)}, {"markUser", "student"}});
    made.cards << record({{"shotTime", qint64(2000)}, {"thirdId", "q-1"}, {"answerResult", 0u}});
    made.envelopes << record({{"shotTime", qint64(3000)}, {"redEnvelopeId", "e-1"}, {"status", false}});
    const PlaybackMarkList list = PlaybackMarks::fromMarkList(made.cards, made.envelopes);
    const QList<PlaybackMark> marks = PlaybackMarks::fromMarks(made.marks) + list.cards + list.envelopes;
    CustomSlider slider(Qt::Horizontal);
    // The width is passed in and not read from the slider, which is never resized here: 1000 *
    // 1000 / 10000 puts the first mark at 100.
    PlaybackMarks::place(&slider, marks, 10000, 1000);
    // Makes the card differ from the record, so the next reading has something to overwrite.
    slider.setQuestionCardStatus(QStringLiteral("q-1"), true);
    // Read again after a pause: the service's word replaces the card's.
    PlaybackMarks::place(&slider, marks, 10000, 1000);
    // Still three marks, and the card is back to 未作答 although it was just set to correct.
    QCOMPARE(callsOn(slider), (QStringList{"1 x100 00:00:01| t1000 ", "2 x200 答题卡1|未作答 t2000 q-1",
                                           "3 x300 红包1|未领取 t3000 e-1"}));
}

void TestPlaybackMarks::requestsReadTheLesson()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    // The instance is shared by the whole program, so the last line of the test puts the timeout
    // back to 0.
    HttpUtil::getInstance()->setTimeoutMs(3000);
    // Three records, of which the parent's is dropped, so two marks are expected. The student's
    // has no note and takes its label from 6000 ms.
    server.setJsonReply(kMarksPath, R"({"code":0,"data":{"vmList":[
        {"shotTime":4000,"markUser":"teacher","annotation":"集合的表示"},
        {"shotTime":6000,"markUser":"student","imageUrl":"https://p/1.png"},
        {"shotTime":7000,"markUser":"parent"}]}})");
    // The first envelope is already received, so the second becomes 红包1 and is the only open one.
    server.setJsonReply(kListPath, R"({"code":0,"data":{
        "questionCards":[{"shotTime":2000,"thirdId":"replay-1","answerResult":0}],
        "redEnvelopes":[{"shotTime":5000,"redEnvelopeId":"replay-envelope-0","liveRoomId":"room-6005","status":true},
                        {"shotTime":10000,"redEnvelopeId":"replay-envelope-1","liveRoomId":"room-6005","status":false}]}})");
    AppProperties::playbackMarksUrl.set(server.url(kMarksPath).toString());
    AppProperties::playbackMarkListUrl.set(server.url(kListPath).toString());
    // The lesson's id is added to the configured address as a query.
    QCOMPARE(PlaybackMarks::marksUrl(6005), server.url(kMarksPath).toString() + QStringLiteral("?lesson_id=6005"));

    QList<PlaybackMark> marks;
    QVERIFY(PlaybackMarks::fetchMarks(6005, &marks));
    // Looks at what the server really received, not only at the address that was built.
    QCOMPARE(server.lastRequest(kMarksPath).query.toString(), QStringLiteral("lesson_id=6005"));
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.at(0).title, QStringLiteral("集合的表示"));
    QCOMPARE(marks.at(1).title, QStringLiteral("00:00:06"));

    PlaybackMarkList list;
    QVERIFY(PlaybackMarks::fetchMarkList(6005, &list));
    QCOMPARE(server.lastRequest(kListPath).query.toString(), QStringLiteral("lesson_id=6005"));
    QCOMPARE(list.cards.size(), 1);
    QCOMPARE(list.cards.first().id, QStringLiteral("replay-1"));
    QCOMPARE(list.cards.first().subtitle, QStringLiteral("未作答"));
    QCOMPARE(list.openEnvelopeIds, QStringList{"replay-envelope-1"});
    QCOMPARE(list.envelopes.first().title, QStringLiteral("红包1"));
    QCOMPARE(list.liveRoomId, QStringLiteral("room-6005"));
    HttpUtil::getInstance()->setTimeoutMs(0);
}

void TestPlaybackMarks::failedRequestGivesNoMarks_data()
{
    QTest::addColumn<ScriptedReply>("scripted");
    // The bodies of this row and the next hold records on purpose: a reader that looked at the
    // data without the status or the code would turn them into marks.
    QTest::newRow("server error with marks") << scriptedReply(500, R"({"code":0,"data":{"vmList":[{"markUser":"teacher"}],
        "questionCards":[{"thirdId":"q"}]}})");
    // The exchange itself succeeds with status 200; the service says no through a code other than
    // 0.
    QTest::newRow("refused") << scriptedReply(200, R"({"code":40101,"data":{"vmList":[{"markUser":"teacher"}]}})");
    QTest::newRow("not json") << scriptedReply(200, "<html></html>");
}

void TestPlaybackMarks::failedRequestGivesNoMarks()
{
    QFETCH(ScriptedReply, scripted);
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setReply(kMarksPath, scripted);
    server.setReply(kListPath, scripted);
    AppProperties::playbackMarksUrl.set(server.url(kMarksPath).toString());
    AppProperties::playbackMarkListUrl.set(server.url(kListPath).toString());

    LogCapture log("tamso.components");
    // Starts with one mark in it, so that a list left alone (one mark) can be told from one that
    // was emptied (none).
    QList<PlaybackMark> marks{PlaybackMark()};
    PlaybackMarkList list;
    // True only for the refusal: the first row fails on its status, the last on a body that is not
    // a JSON object.
    const bool delivered = scripted.status == 200 && scripted.body.startsWith('{');
    // A delivered refusal is a reply that names no marks; a failed exchange is logged.
    QCOMPARE(PlaybackMarks::fetchMarks(6005, &marks), delivered);
    QCOMPARE(PlaybackMarks::fetchMarkList(6005, &list), delivered);
    if (!delivered) {
        QCOMPARE(marks.size(), 1); // untouched
        // One line for each of the two requests.
        QCOMPARE(log.lines().count(QStringLiteral("获取回放标记失败")), 2);
    } else {
        // A refusal counts as an answer, so the mark put in beforehand is replaced by nothing.
        QVERIFY(marks.isEmpty());
        QVERIFY(log.lines().filter(QStringLiteral("获取回放标记失败")).isEmpty());
    }
    QVERIFY(list.cards.isEmpty());
    QVERIFY(list.envelopes.isEmpty());

    // An address the table does not hold fails too, without a request.
    AppProperties::playbackMarksUrl.set(QString());
    QVERIFY(!PlaybackMarks::fetchMarks(6005, &marks));
}

QTEST_MAIN(TestPlaybackMarks)
#include "tst_playbackmarks.moc"
