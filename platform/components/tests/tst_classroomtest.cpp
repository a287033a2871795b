// The classroom-test view as the three-split window uses it: over the
// courseware area, the test's page with the classroom's query, hidden and left
// when the test ends.

#include "classroomtest.h"
#include "configuremanager.h"
#include "qcefview.h"
#include "testhttpserver.h"

#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {
// The lessonId is 2^32 + 1, so a pass through a 32-bit integer would turn it into 1. The expected
// addresses below carry this text unchanged, which pins the id at full width.
const QString kQuery = QStringLiteral("liveRoomId=room-1&subClassId=2&lessonId=4294967297&goodsId=3&videoType=live");
}

// Qt Test runs init before each test function and each data row, so a page configured by one case
// never reaches the next. The address rules are checked as plain string results. The view itself
// is checked against a local server that records what the browser asked for.
class TestClassroomTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pageAddress_data();
    void pageAddress();
    void showsTheTestOverTheCoursewareAndLeavesIt();

private:
    // Kept out of the slots section, since Qt Test would run a private slot without arguments as a
    // test.
    void configure(const QString &testPage);
};

// Loads a whole configuration into the shared ConfigureManager. The page goes into the JSON text
// unescaped, so it must hold no quote or backslash. A failed QVERIFY marks the test as failed but
// returns only from this helper, and the caller runs on.
void TestClassroomTest::configure(const QString &testPage)
{
    const QByteArray json = QStringLiteral("{\"Config\":{\"serverDomain\":\"https://api.example/\",\"classroomTestPage\":\"%1\"}}")
                                .arg(testPage)
                                .toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(json));
}

void TestClassroomTest::init()
{
    configure(QStringLiteral("https://game.example/classroom/test.html"));
}

void TestClassroomTest::pageAddress_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("test");
    QTest::addColumn<QString>("expected");
    const QString page = QStringLiteral("https://game.example/classroom/test.html");
    // This address already has a query, so the classroom's query is joined with "&". The next
    // row's address has none and takes "?".
    QTest::newRow("the test's own page") << page << "https://exam.example/t/9?paper=1"
                                         << "https://exam.example/t/9?paper=1&" + kQuery;
    QTest::newRow("JSON naming its page") << page << "{\"testId\":\"t-1\",\"url\":\"https://exam.example/t/1\"}"
                                          << "https://exam.example/t/1?" + kQuery;
    // Without a url of its own the test goes to the configured page, and the whole JSON travels
    // percent-encoded as the last parameter, the Chinese title as its UTF-8 bytes.
    QTest::newRow("JSON to the configured page")
        << page << "{\"testId\":\"test-1\",\"title\":\"课堂小测\"}"
        << page + "?" + kQuery + "&test=%7B%22testId%22%3A%22test-1%22%2C%22title%22%3A%22%E8%AF%BE%E5%A0%82%E5%B0%8F%E6%B5%8B%22%7D";
    // The url is passed over as an address but stays inside the encoded JSON, because the JSON is
    // handed on whole.
    QTest::newRow("script address is no page")
        << page << "{\"url\":\"javascript:alert(1)\"}"
        << page + "?" + kQuery + "&test=%7B%22url%22%3A%22javascript%3Aalert%281%29%22%7D";
    QTest::newRow("no configured page") << "" << "{\"testId\":\"t\"}" << "";
    QTest::newRow("neither address nor JSON") << page << "file:///etc/passwd" << "";
}

void TestClassroomTest::pageAddress()
{
    QFETCH(QString, configured);
    QFETCH(QString, test);
    QFETCH(QString, expected);
    // Replaces the page that init has just loaded, so each row decides its own configuration.
    configure(configured);
    QCOMPARE(ClassroomTest::pageAddress(test, kQuery), expected);
}

void TestClassroomTest::showsTheTestOverTheCoursewareAndLeavesIt()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setFileReply(QStringLiteral("/page/test.html"), "<html><body>test</body></html>", "text/html");
    configure(server.url(QStringLiteral("/page/test.html")).toString());

    QWidget window;
    window.resize(1280, 720);
    QWidget courseware(&window);
    courseware.setGeometry(0, 0, 960, 720);
    window.show();
    // Declared after its parent widgets, so it is destroyed before them and the parent does not
    // delete a stack object.
    ClassroomTest test(&courseware, courseware.rect());
    QVERIFY(!test.isVisible());
    QVERIFY(test.getCefViewPtr());
    QCOMPARE(test.geometry(), courseware.rect());

    // The browser's loads of the page: the layer's status probe asks it once
    // more after the load, with HEAD.
    const auto pageLoads = [&server] {
        QList<RecordedRequest> loads;
        for (const RecordedRequest &request : server.requests(QStringLiteral("/page/test.html"))) {
            if (request.method == "GET")
                loads << request;
        }
        return loads;
    };
    test.showTesting(QStringLiteral("{\"testId\":\"test-1\",\"title\":\"课堂小测\"}"), kQuery);
    QVERIFY(test.isVisible());
    // The page loads asynchronously, and 30 seconds leave room for the browser to start.
    QTRY_COMPARE_WITH_TIMEOUT(pageLoads().size(), 1, 30000);
    const RecordedRequest asked = pageLoads().first();
    QCOMPARE(asked.query.queryItemValue(QStringLiteral("liveRoomId")), QStringLiteral("room-1"));
    // FullyDecoded undoes the percent-encoding, so the comparison is with the JSON as it was
    // handed to showTesting.
    QCOMPARE(asked.query.queryItemValue(QStringLiteral("test"), QUrl::FullyDecoded),
             QStringLiteral("{\"testId\":\"test-1\",\"title\":\"课堂小测\"}"));
    QCOMPARE(test.getCefViewPtr()->geometry(), test.rect());

    test.hideTesting();
    QVERIFY(!test.isVisible());
    // The view hides at once, but the browser leaves the page asynchronously, hence the wait for
    // the blank page.
    QTRY_COMPARE_WITH_TIMEOUT(test.getCefViewPtr()->currentUrl(), QUrl(QStringLiteral("about:blank")), 30000);

    // A test with no page to show leaves the view as it was.
    configure(QString());
    test.showTesting(QStringLiteral("{\"testId\":\"t\"}"), kQuery);
    QVERIFY(!test.isVisible());
}

QTEST_MAIN(TestClassroomTest)
#include "tst_classroomtest.moc"
