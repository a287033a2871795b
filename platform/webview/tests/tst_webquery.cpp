// A page query as the browser boundary reads it, the kinds of page an
// address is, and the policy that compares a command's registered trust with
// them.

#include "qcefquery.h"
#include "qcefquerypolicy.h"
#include "queryrouter.h"
#include "webquery.h"

#include <QTest>

// Each test pairs a `_data` slot, which fills a table of rows, with the slot of the same name,
// which Qt Test runs once per row and which reads the columns through QFETCH. The column names and
// types must agree between the two. The policy, the trusted origins and the dispatcher are set
// through static calls and outlive a test, so they are put back after each run.
class TestWebQuery : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after every row of a data-driven one.
    // Without it, the policy and hosts of one registeredTrust row would still be in force for the
    // next, and routerWithoutDispatcherAnswers could start with a dispatcher set.
    void cleanup()
    {
        QCefQueryPolicy::clearPolicy();
        QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
        QueryRouter::setDispatcher(nullptr);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<QString>("funcName");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<bool>("hasParams");

        QTest::newRow("command") << R"({"funcName":"DB.exec","param":[1,"select 1"]})" << true << "DB.exec"
                                 << QJsonArray{1, "select 1"} << true;
        QTest::newRow("no param") << R"({"funcName":"APP.quit"})" << true << "APP.quit" << QJsonArray() << false;
        // The key is present but holds a string, so the list is empty while hasParams stays true:
        // the flag tells that "param" was sent, not that it was usable.
        QTest::newRow("param not an array") << R"({"funcName":"SWITCH_LINE","param":"x"})" << true << "SWITCH_LINE"
                                            << QJsonArray() << true;
        // A name of the wrong type reads as an empty string, and the query still counts as an
        // object.
        QTest::newRow("name not a string") << R"({"funcName":7,"param":[]})" << true << "" << QJsonArray() << true;
        QTest::newRow("not JSON") << "abc" << false << "" << QJsonArray() << false;
        // This is valid JSON, but only an object at the root counts as a query, so it gives the
        // same result as text that does not parse.
        QTest::newRow("array") << "[1,2]" << false << "" << QJsonArray() << false;
        QTest::newRow("empty") << "" << false << "" << QJsonArray() << false;
        QTest::newRow("unicode") << QStringLiteral(R"({"funcName":"TEST.echo","param":["你好"]})") << true
                                 << "TEST.echo" << QJsonArray{QStringLiteral("你好")} << true;
    }

    void parse()
    {
        QFETCH(QString, request);
        QFETCH(bool, isObject);
        QFETCH(QString, funcName);
        QFETCH(QJsonArray, params);
        QFETCH(bool, hasParams);

        const QUrl origin(QStringLiteral("https://service.example.com/page"));
        const QCefQuery query(request, 7, origin);
        const WebQuery &value = query.webQuery();
        QCOMPARE(value.isObject(), isObject);
        QCOMPARE(value.funcName(), funcName);
        QCOMPARE(value.params(), params);
        QCOMPARE(value.hasParams(), hasParams);
        // The raw text has to survive unchanged even in the rows where parsing fails, such as
        // "abc".
        QCOMPARE(value.request(), request);
        QCOMPARE(value.origin(), origin);
        QCOMPARE(query.reqeust(), request);
        QCOMPARE(query.origin(), origin);
    }

    void originKinds_data()
    {
        QTest::addColumn<QString>("origin");
        // The kinds travel as int so that single kinds and combined flags fit one column. Every
        // row therefore needs the cast, because Qt Test requires the streamed type to match the
        // column type.
        QTest::addColumn<int>("kinds");

        const int service = int(OriginKind::Service);
        QTest::newRow("service") << "https://service.example.com/a" << service;
        QTest::newRow("service is the login host too") << "https://login.example.com/"
                                                      << int(OriginKind::Service | OriginKind::LoginHost);
        QTest::newRow("game host") << "https://games.example.com/g" << int(OriginKind::GameHost);
        QTest::newRow("local page") << "file:///opt/client/WebResources/error.html" << int(OriginKind::ClientPage);
        // It has the same scheme as the row above but lies outside the registered local root, so
        // being a file is not enough to be a client page.
        QTest::newRow("local file elsewhere") << "file:///tmp/x.html" << int(OriginKind::OtherPage);
        QTest::newRow("stranger") << "https://evil.org/" << int(OriginKind::OtherPage);
        QTest::newRow("no origin") << "" << int(OriginKind::OtherPage);
    }

    void originKinds()
    {
        QFETCH(QString, origin);
        QFETCH(int, kinds);

        QCefTrustedOrigins origins;
        origins.addLocalRoot(QStringLiteral("/opt/client/WebResources"));
        // No kind is passed here, and the "service" row expects Service, which pins the default
        // argument.
        origins.addHost(QStringLiteral("service.example.com"));
        origins.addHost(QStringLiteral("login.example.com"), OriginKind::Service);
        // Adding a host a second time must add to its kinds, not replace them: login.example.com
        // ends up as Service | LoginHost.
        origins.addHost(QStringLiteral("login.example.com"), OriginKind::LoginHost);
        origins.addHost(QStringLiteral("games.example.com"), OriginKind::GameHost);
        QCOMPARE(int(origins.kindsOf(QUrl(origin))), kinds);
        // Trust follows from the kinds: any result other than OtherPage is trusted, so the game
        // host is trusted without being a Service page.
        QCOMPARE(origins.isTrusted(QUrl(origin)), kinds != int(OriginKind::OtherPage));
    }

    void registeredTrust_data()
    {
        QTest::addColumn<QString>("funcName");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("any page, stranger") << "TEST.any" << "https://evil.org/" << true;
        QTest::newRow("trusted, service") << "TEST.trusted" << "https://service.example.com/" << true;
        QTest::newRow("trusted, game host") << "TEST.trusted" << "https://games.example.com/" << true;
        QTest::newRow("trusted, stranger") << "TEST.trusted" << "https://evil.org/" << false;
        QTest::newRow("game only, game host") << "TEST.game" << "https://games.example.com/" << true;
        // The service host is a trusted page and is still refused, because only(GameHost) asks for
        // that one kind and not for trust in general.
        QTest::newRow("game only, service") << "TEST.game" << "https://service.example.com/" << false;
    }

    void registeredTrust()
    {
        QFETCH(QString, funcName);
        QFETCH(QString, origin);
        QFETCH(bool, allowed);

        QCefTrustedOrigins origins;
        origins.addHost(QStringLiteral("service.example.com"));
        origins.addHost(QStringLiteral("games.example.com"), OriginKind::GameHost);
        // The origins and the policy must both be in place before allows() is called, since it
        // receives just the name and the address.
        QCefTrustedOrigins::setCurrent(origins);
        // The lambda plays the part of the command registry, mapping a name to its trust.
        // "TEST.any" matches neither comparison and falls through to anyPage().
        QCefQueryPolicy::setPolicy(QCefQueryPolicy::registeredTrustPolicy([](const QString &name) {
            if (name == QLatin1String("TEST.trusted"))
                return QueryTrust::trustedPages();
            if (name == QLatin1String("TEST.game"))
                return QueryTrust::only(OriginKind::GameHost);
            return QueryTrust::anyPage();
        }));
        QCOMPARE(QCefQueryPolicy::allows(funcName, QUrl(origin)), allowed);
    }

    void routerWithoutDispatcherAnswers()
    {
        const QCefQuery query(QStringLiteral(R"({"funcName":"TEST.any"})"), 1);
        // The expectation must be set before the call that logs. It also makes the test fail if
        // the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("arrived before the command bridge"));
        QueryRouter::route(nullptr, query);
        // route() returns nothing used here; the answer is read back from the query itself,
        // although the query is const.
        QCOMPARE(query.result(), false);
        QVERIFY(query.response().contains(QStringLiteral("no query dispatcher registered")));

        QueryRouter::setDispatcher([](const WebQuery &value) {
            return QueryRouter::Answer{true, value.funcName()};
        });
        // The same query is routed again, and the new answer must replace the stored failure. The
        // dispatcher returns the function name as its text, so "TEST.any" in the response shows
        // that the parsed query reached it.
        QueryRouter::route(nullptr, query);
        QCOMPARE(query.result(), true);
        QCOMPARE(query.response(), QStringLiteral("TEST.any"));
    }
};

// This main creates a QCoreApplication without a GUI, so tests added here cannot use widgets.
QTEST_GUILESS_MAIN(TestWebQuery)
#include "tst_webquery.moc"
