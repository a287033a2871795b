// The frame's study progress end to end: tamsohost's test variant against a
// local service of the test's own, its report intervals shortened through the
// variant's switch. A live class entered through the device check posts the
// student's live progress while its classroom is open; a recorded lesson
// posts the ranges it plays, and its close posts once more. Each post reaches
// the service's records with the class's ids as the course page gave them.

#include "clientsession.h"

#include <QtTest>

namespace {

const QString kLiveLesson = QStringLiteral("6001");     // three-split, live
const QString kRecordedLesson = QStringLiteral("6003"); // three-split, recorded
const QString kClassroom = QStringLiteral("atrion::ThreeSplitScreenWidget");
const QString kPlayback = QStringLiteral("atrion::ThreeSplitScreenPlaybackWidget");
constexpr int kStepMs = ClientSession::kStepMs;
// Each report every second instead of every 60 or 30.
const QString kIntervals = QStringLiteral("1000,1000");

} // namespace

#define REQUIRE_REACHED(step)                                                                                          \
    if (m_reached < (step))                                                                                            \
    QSKIP("an earlier step did not open this road")

class TestHostProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signIn();
    void liveClassPostsItsProgress();
    void recordedLessonPostsItsRanges();

private:
    QList<localservice::Records::Row> rows(const QString &kind) const
    {
        return m_session->fixture().service().records().rows(kind);
    }
    bool openLesson(const QString &lessonId, QString *error);

    std::unique_ptr<ClientSession> m_session;
    int m_reached = 0;
};

bool TestHostProgress::openLesson(const QString &lessonId, QString *error)
{
    if (!m_session->page().attach(QStringLiteral("/page/course.html"), error))
        return false;
    const QString button = QStringLiteral("document.querySelector('button[data-lesson-id=\"%1\"]')").arg(lessonId);
    return eventually([&] { return m_session->page().evaluate(QStringLiteral("!!") + button, error).toBool(); }, kStepMs)
           && m_session->page().evaluate(button + QStringLiteral(".click(), true"), error).toBool();
}

void TestHostProgress::initTestCase()
{
    m_session = std::make_unique<ClientSession>(localservice::LessonMaking::Make, ClientSession::Program::FrameHost);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TAMSO_TEST_REPORT_INTERVALS"), kIntervals);
    QString error;
    QVERIFY2(m_session->start(&error, extra), qPrintable(error));
    QVERIFY2(m_session->fixture().service().media().waitUntilReady(ClientSession::kStartMs), "the service made no clip");
}

void TestHostProgress::cleanupTestCase()
{
    m_session.reset();
}

void TestHostProgress::cleanup()
{
    m_session->showLogAfterAFailure();
}

void TestHostProgress::signIn()
{
    QString error;
    QVERIFY2(m_session->signIn(&error), qPrintable(error));
    m_reached = 1;
}

void TestHostProgress::liveClassPostsItsProgress()
{
    REQUIRE_REACHED(1);
    QString error;
    QVERIFY2(m_session->enterLiveClass(kLiveLesson, kClassroom, &error), qPrintable(error));
    // Ticks while the classroom is open: the service records each post.
    QVERIFY2(eventually([&] { return rows(QStringLiteral("liveProgress")).size() >= 2; }, kStepMs),
             "the service recorded no live progress");
    const localservice::Records::Row post = rows(QStringLiteral("liveProgress")).first();
    QCOMPARE(post.body.value(QStringLiteral("lessonId")).toVariant().toLongLong(), kLiveLesson.toLongLong());
    QVERIFY(!post.body.value(QStringLiteral("liveRoomId")).toString().isEmpty());
    QCOMPARE(post.liveRoomId, post.body.value(QStringLiteral("liveRoomId")).toString());
    QCOMPARE(post.body.value(QStringLiteral("playSerialNum")).toInt(-1), 0);
    QCOMPARE(post.body.value(QStringLiteral("reportToken")).toString(QStringLiteral("x")), QString());
    QVERIFY(post.tmId != 0);

    // Leaving ends the report with the classroom.
    QVERIFY2(m_session->hook().click(kClassroom, QStringLiteral("pushButtonClose"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kClassroom, false, kStepMs, &error), qPrintable(error));
    QVERIFY2(eventually([&] { return m_session->records(QStringLiteral("leaveLive")) >= 1; }, kStepMs),
             "the service recorded no leave");
    m_reached = 2;
}

void TestHostProgress::recordedLessonPostsItsRanges()
{
    REQUIRE_REACHED(2);
    QString error;
    QVERIFY2(openLesson(kRecordedLesson, &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kPlayback, true, kStepMs, &error), qPrintable(error));
    // What plays is reported range by range, each within the lesson.
    QVERIFY2(eventually([&] { return !rows(QStringLiteral("playbackRange")).isEmpty(); }, kStepMs),
             "the service recorded no watched range");
    const localservice::Records::Row range = rows(QStringLiteral("playbackRange")).first();
    QCOMPARE(range.body.value(QStringLiteral("lessonId")).toVariant().toLongLong(), kRecordedLesson.toLongLong());
    const int start = range.body.value(QStringLiteral("playRangeStart")).toInt(-1);
    const int end = range.body.value(QStringLiteral("playRangeEnd")).toInt(-1);
    QVERIFY2(start >= 0 && end > start && end - start < 90, qPrintable(QStringLiteral("%1 to %2").arg(start).arg(end)));

    // The close posts what was watched up to it.
    const int posts = rows(QStringLiteral("playbackProgress")).size();
    QVERIFY2(m_session->hook().click(kPlayback, QStringLiteral("pushButtonClose"), &error), qPrintable(error));
    QVERIFY2(m_session->hook().await(kPlayback, false, kStepMs, &error), qPrintable(error));
    QVERIFY(rows(QStringLiteral("playbackProgress")).size() > posts);
}

QTEST_MAIN(TestHostProgress)
#include "tst_hostprogress.moc"
