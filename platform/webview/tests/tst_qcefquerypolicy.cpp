/*
 * Pins down which page addresses count as trusted and which query names count as privileged, then
 * how the two combine into one policy. The origin tests build a fresh QCefTrustedOrigins for each
 * run, so rows cannot influence one another. The policy test works on static state in
 * QCefQueryPolicy instead, so it starts from the unset state and clears it again at the end. Slots
 * ending in _data supply rows to the slot of the same name, which Qt Test runs once per row. No
 * window or browser is needed.
 */
#include "qcefquerypolicy.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestQCefQueryPolicy : public QObject
{
    Q_OBJECT

private slots:
    void hosts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("trusted");

        QTest::newRow("host, http") << "example.com" << "http://example.com/a" << true;
        QTest::newRow("host, https, other port") << "example.com" << "https://example.com:8443/" << true;
        QTest::newRow("host, case") << "Example.COM" << "https://example.com/" << true;
        QTest::newRow("host, other host") << "example.com" << "https://example.org/" << false;
        // The origin ends with the text "example.com", so a plain suffix comparison would accept
        // it. The whole host has to match.
        QTest::newRow("host, suffix trick") << "example.com" << "https://evilexample.com/" << false;
        QTest::newRow("host, subdomain") << "example.com" << "https://a.example.com/" << false;
        QTest::newRow("host, not web") << "example.com" << "ftp://example.com/" << false;
        QTest::newRow("wildcard, subdomain") << "*.example.com" << "https://a.b.example.com/" << true;
        // The wildcard needs at least one label in front of the domain, so the bare domain
        // requires an entry of its own.
        QTest::newRow("wildcard, bare") << "*.example.com" << "https://example.com/" << false;
        QTest::newRow("wildcard, suffix trick") << "*.example.com" << "https://evilexample.com/" << false;
        QTest::newRow("port, same") << "127.0.0.1:8080" << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("port, other") << "127.0.0.1:8080" << "http://127.0.0.1:8081/x" << false;
        QTest::newRow("scheme, same") << "https://example.com" << "https://example.com/x" << true;
        QTest::newRow("scheme, other") << "https://example.com" << "http://example.com/x" << false;
        QTest::newRow("scheme, other port") << "https://example.com" << "https://example.com:444/" << false;
        // The path and query of an entry play no part: "/path/index.html?q=1" still trusts
        // "/other" on the same scheme and host.
        QTest::newRow("full address") << "https://example.com/path/index.html?q=1" << "https://example.com/other" << true;
        // Text before "@" in an address is user info, so the host here is evil.org.
        QTest::newRow("userinfo trick") << "example.com" << "https://example.com@evil.org/" << false;
        QTest::newRow("empty origin") << "example.com" << "" << false;
    }

    void hosts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, origin);
        QFETCH(bool, trusted);

        QCefTrustedOrigins origins;
        origins.addHost(entry);
        QCOMPARE(origins.isTrusted(QUrl(origin)), trusted);
    }

    void localRoots()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Real folders are needed because the link check at the end depends on the file system.
        // The second folder shares the root's full name as a prefix, which shows that the
        // comparison must stop at a path separator.
        QDir(dir.path()).mkpath("app/WebResources");
        QDir(dir.path()).mkpath("app/WebResourcesEvil");
        QDir(dir.path()).mkpath("cache");

        QCefTrustedOrigins origins;
        origins.addLocalRoot(dir.filePath("app/WebResources"));
        const auto trusted = [&](const QString &relative) {
            return origins.isTrusted(QUrl::fromLocalFile(dir.filePath(relative)));
        };
        // Neither this file nor the "sub" folder below exists, so a path can be trusted before
        // there is anything at it.
        QVERIFY(trusted("app/WebResources/error.html"));
        QVERIFY(trusted("app/WebResources/sub/page.html"));
        QVERIFY(!trusted("app/WebResourcesEvil/page.html"));
        QVERIFY(!trusted("cache/page.html"));
        // The two ".." steps cancel "app/WebResources", leaving "cache/page.html", which lies
        // outside the root although the text starts with it.
        QVERIFY(!trusted("app/WebResources/../../cache/page.html"));
        QVERIFY(!origins.isTrusted(QUrl("http://localhost/app/WebResources/error.html")));

        // A link inside the root that leads out does not make its target trusted.
        QVERIFY(QFile::link(dir.filePath("cache"), dir.filePath("app/WebResources/out")));
        // With the target file in place, the refusal below is about where the link leads and
        // cannot be put down to a missing file.
        QFile page(dir.filePath("cache/page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QVERIFY(!trusted("app/WebResources/out/page.html"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("privileged");

        QTest::newRow("prefix") << "DB.exec" << true;
        QTest::newRow("prefix alone") << "DB." << true;
        QTest::newRow("prefix, case differs") << "db.exec" << false;
        QTest::newRow("prefix without dot") << "DBX" << false;
        QTest::newRow("whole name") << "getUserInfo" << true;
        QTest::newRow("whole name extended") << "getUserInfo2" << false;
        QTest::newRow("dotted whole name") << "GAME.appInfo" << true;
        QTest::newRow("other of that group") << "GAME.REQUEST" << false;
        QTest::newRow("empty") << "" << false;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, privileged);
        // Entries ending in a dot act as case-sensitive prefixes, the others must equal the whole
        // name. "GAME.appInfo" therefore matches while "GAME.REQUEST" does not, as no "GAME."
        // prefix is listed.
        const auto matcher = QCefQueryPolicy::namesAndPrefixes({"DB.", "FILE.", "getUserInfo", "GAME.appInfo"});
        QCOMPARE(matcher(name), privileged);
    }

    // Whatever is not a JSON object with a string "funcName" gives an empty name rather than an
    // error.
    void commandName_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("name");

        QTest::newRow("object") << R"({"funcName":"DB.exec","param":[]})" << "DB.exec";
        QTest::newRow("not json") << "abc" << "";
        QTest::newRow("array") << R"(["DB.exec"])" << "";
        QTest::newRow("no name") << R"({"param":[]})" << "";
        QTest::newRow("name not a string") << R"({"funcName":5})" << "";
        QTest::newRow("empty") << "" << "";
    }

    void commandName()
    {
        QFETCH(QString, request);
        QFETCH(QString, name);
        QCOMPARE(QCefQueryPolicy::commandName(request), name);
    }

    void policy()
    {
        // Holds because no earlier slot sets a policy. Without one, each query is allowed,
        // whatever its origin.
        QVERIFY(!QCefQueryPolicy::hasPolicy());
        QVERIFY(QCefQueryPolicy::allows("DB.exec", QUrl("https://evil.org/")));

        QCefTrustedOrigins trusted;
        trusted.addHost("service.example.com");
        QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
            trusted, QCefQueryPolicy::namesAndPrefixes({"DB.", "LOGIN."})));
        QVERIFY(QCefQueryPolicy::hasPolicy());
        QVERIFY(QCefQueryPolicy::allows("DB.exec", QUrl("https://service.example.com/page")));
        QVERIFY(!QCefQueryPolicy::allows("DB.exec", QUrl("https://evil.org/")));
        QVERIFY(!QCefQueryPolicy::allows("LOGIN.getToken", QUrl("https://evil.org/")));
        // The origin matters just for privileged names. This one matches neither prefix, so it
        // passes even from an untrusted page, as does the empty name below.
        QVERIFY(QCefQueryPolicy::allows("MYCOURSE.list", QUrl("https://evil.org/")));
        QVERIFY(QCefQueryPolicy::allows("", QUrl("https://evil.org/")));

        const QJsonObject refusal = QJsonDocument::fromJson(QCefQueryPolicy::refusalText().toUtf8()).object();
        // The default of true makes a missing or non-boolean "return" fail the comparison instead
        // of passing for false.
        QCOMPARE(refusal.value("return").toBool(true), false);
        QCOMPARE(refusal.value("message").toString(), QStringLiteral("permission denied"));

        QCefQueryPolicy::clearPolicy();
        QVERIFY(QCefQueryPolicy::allows("DB.exec", QUrl("https://evil.org/")));
    }
};

// The generated moc file has to follow, since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQCefQueryPolicy)
#include "tst_qcefquerypolicy.moc"
