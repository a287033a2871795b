/*
 * Loads pages from local test servers or files into a real view and compares both ends of the
 * bridge: what the view recorded natively and what page script saw. A typical test sets a server
 * reply, creates a RecordingView, installs onQuery, loads the page, runs script with eval and
 * polls with waitFor until the asynchronous answer is in window.results. Handlers and signal spies
 * go in before navigation wherever the page acts while it loads. The servers and the temporary
 * folder are shared by the whole run, while cleanup resets the static query policy and recorded
 * requests after each test. The first test depends on its position.
 */
#include "cefdialoghandler.h"
#include "cefkeyboardhandler.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "qcefsetting.h"
#include "qcefview.h"
#include "testhttpserver.h"
#include "webviewtesthelpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Whether a network-bearer plugin is mapped into this process.
bool bearerPluginMapped()
{
    // Linux lists the files mapped into the process here, and the plugin is recognised by a
    // "/bearer/" folder in its path. A failed open also gives false, so on a system without this
    // file the closing positive check of the first test cannot pass.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/bearer/");
}

// The script sits in the head, so it runs before the body is parsed and its globals are ready for
// inline handlers and frames there. Both parts are inserted as they are, so the script text must
// not contain a closing script tag. The declared charset makes the page read non-ASCII bytes as
// UTF-8.
QByteArray page(const QByteArray &script, const QByteArray &body = QByteArray())
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><script>" + script
        + "</script></head><body>" + body + "</body></html>";
}

// Records every callback of the page's queries in window.results.
const QByteArray kQueryHelpers = R"(
window.results = [];
function ask(request) {
    return QCefQuery({
        request: request,
        onSuccess: function (response) { results.push({ok: true, response: response}); },
        onFailure: function (code, message) { results.push({ok: false, code: code, response: message}); }
    });
}
)";

// Records key presses at both handler stages and swallows one chosen key at the first. Comparing
// the two lists shows which keys went on to the second stage.
class KeyFilter : public CefKeyboardHandler
{
public:
    int consumeKey = 0;
    QList<int> pre;
    QList<int> after;

    bool OnPreKeyEvent(QCefView *, const QKeyEvent &event, bool *) override
    {
        if (event.type() == QEvent::KeyPress)
            pre << event.key();
        // The event type is not checked here, so the release of the chosen key is consumed along
        // with its press, while the lists hold presses alone.
        return event.key() == consumeKey;
    }

    bool OnKeyEvent(QCefView *, const QKeyEvent &event) override
    {
        if (event.type() == QEvent::KeyPress)
            after << event.key();
        return false;
    }
};

// Answers a file chooser from a preset list instead of showing a window, and counts how often it
// was asked.
class FilePicker : public CefDialogHandler
{
public:
    bool take = true;
    QStringList files;
    int calls = 0;

    bool OnFileDialog(QCefView *, FileDialogMode, const QString &, const QString &, const QStringList &, int,
                      std::shared_ptr<CefFileDialogCallback> callback) override
    {
        ++calls;
        // Declining leaves the callback unused. The call has been counted by then, so calls covers
        // declined requests too.
        if (!take)
            return false;
        // The answer is given before this method returns, so the caller has to cope with a
        // callback that runs inside its own call.
        callback->Continue(0, files);
        return true;
    }
};

} // namespace

class TestQCefView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in this slot makes Qt Test skip the test functions, so later code can rely on
        // both servers and the folder being usable.
        QVERIFY(m_server.listen());
        QVERIFY(m_other.listen());
        QVERIFY(m_dir.isValid());
    }

    // Runs first: a view whose page is not probed for its status (a local file)
    // makes no network access of its own, so no network-bearer plugin is loaded;
    // the first probed page does load one (the probe's status is checked in
    // loadStatus).
    void networkAccessComesWithTheFirstProbe()
    {
        // A plugin mapped by an earlier test would make this fail, which is why no other test may
        // be placed before this one.
        QVERIFY(!bearerPluginMapped());
        QFile file(m_dir.filePath("local.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page(""));
        // Closing flushes the buffered text to disk before the view reads the file.
        file.close();
        {
            RecordingView view;
            QVERIFY(view.loadAndWait(QUrl::fromLocalFile(file.fileName()).toString()));
            // A local file has no HTTP status of its own, yet a successful load is reported as
            // 200, the same as for a served page.
            QCOMPARE(view.loads.last().status, 200);
        }
        QVERIFY(!bearerPluginMapped());

        m_server.setFileReply("/probed.html", page(""), "text/html");
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/probed.html").toString()));
        QCOMPARE(view.loads.last().status, 200);
        QVERIFY(bearerPluginMapped());
    }

    void cleanup()
    {
        // Runs after each test and also after a failed one. The policy is static, so one left
        // behind would refuse privileged queries in later tests.
        QCefQueryPolicy::clearPolicy();
        m_server.clearRequests();
    }

    void queryAnswered_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("deferred");

        QTest::newRow("success at once") << true << 0 << false;
        // Code 0 with success false is still a failure: the flag decides which callback the page
        // gets, not the code.
        QTest::newRow("failure at once") << false << 0 << false;
        QTest::newRow("failure with code") << false << 42 << false;
        QTest::newRow("success later") << true << 0 << true;
        QTest::newRow("failure later") << false << 7 << true;
    }

    void queryAnswered()
    {
        QFETCH(bool, success);
        QFETCH(int, error);
        QFETCH(bool, deferred);

        m_server.setFileReply("/query.html", page(kQueryHelpers), "text/html");
        RecordingView view;
        view.onQuery = [&](const QCefQuery &query) {
            // The request is inserted without quotes, so it becomes a JSON object inside the
            // reply. Request {"a":1} with success gives {"return":true,"echo":{"a":1}}.
            const QString reply = QStringLiteral("{\"return\":%1,\"echo\":%2}")
                                      .arg(success ? "true" : "false", query.reqeust());
            query.setResponseResult(success, reply, error);
            if (!deferred) {
                QVERIFY(view.responseQCefQuery(query));
                return;
            }
            // The query is captured by value because the handler's reference may not outlive this
            // call. Passing the view as context drops the timer if the view is destroyed first.
            QTimer::singleShot(50, &view, [&view, query] { QVERIFY(view.responseQCefQuery(query)); });
        };
        QVERIFY(view.loadAndWait(m_server.url("/query.html").toString()));
        // The quote passes through three levels of escaping. The C++ literal yields a\\"b in the
        // script, the script's string literal turns that into a\"b, and JSON parsing turns that
        // into a"b.
        view.eval(QStringLiteral("ask('{\"funcName\":\"test.echo\",\"param\":[\"a\\\\\"b\"]}')"));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));

        QCOMPARE(view.queries.size(), 1);
        const QCefQuery query = view.queries.first();
        QCOMPARE(query.reqeust(), QStringLiteral("{\"funcName\":\"test.echo\",\"param\":[\"a\\\"b\"]}"));
        // The origin carries the full page address, path included, and not merely scheme, host and
        // port.
        QCOMPARE(query.origin(), m_server.url("/query.html"));

        QCOMPARE(view.eval(QStringLiteral("results[0].ok")).toBool(), success);
        const QString response = view.eval(QStringLiteral("results[0].response")).toString();
        const QJsonObject reply = QJsonDocument::fromJson(response.toUtf8()).object();
        QCOMPARE(reply.value("return").toBool(), success);
        QCOMPARE(reply.value("echo").toObject().value("param").toArray().first().toString(),
                 QStringLiteral("a\"b"));
        // The success callback stores no code, so there is nothing to compare in that case.
        if (!success)
            QCOMPARE(view.eval(QStringLiteral("results[0].code")).toInt(), error);

        // Answered once: a second answer has nowhere to go.
        QVERIFY(!view.responseQCefQuery(query));
    }

    // The reply crosses as one text with a short head: whatever the response
    // holds reaches the page unchanged, at once and later alike.
    void replyReachesPageUnchanged_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("deferred");
        QTest::addColumn<QString>("response");

        // Digits, colons and spaces are what a short head in front of the text could be made of.
        // Splitting at the wrong separator, or trimming, would damage these responses.
        const QString separators = QStringLiteral("1:a 0:b : x7:");
        // Covers a character outside the 16-bit range, which takes two UTF-16 units, the line
        // separator U+2028, which older script engines reject inside string literals, and the
        // quote and backslash that need escaping.
        const QString unicode = QStringLiteral("学生 ✓ \U0001D11E \u2028 \"q\" \\ é");
        QTest::newRow("separators at once") << true << 0 << false << separators;
        QTest::newRow("separators later") << true << 0 << true << separators;
        QTest::newRow("separators in a failure") << false << 12 << false << separators;
        QTest::newRow("empty at once") << true << 0 << false << QString();
        QTest::newRow("empty failure later") << false << 0 << true << QString();
        QTest::newRow("unicode at once") << true << 0 << false << unicode;
        QTest::newRow("unicode failure later") << false << 3 << true << unicode;
        QTest::newRow("failure with code") << false << 404 << false << QStringLiteral("{\"return\":false}");
        QTest::newRow("negative code later") << false << -2 << true << QStringLiteral("-2:");
        // The code given with a success must not turn it into a failure or leak into the text,
        // which itself starts with the same digit and a colon.
        QTest::newRow("success with a code") << true << 9 << false << QStringLiteral("9:ok");
        QTest::newRow("leading space later") << true << 0 << true << QStringLiteral(" lead");
    }

    void replyReachesPageUnchanged()
    {
        QFETCH(bool, success);
        QFETCH(int, error);
        QFETCH(bool, deferred);
        QFETCH(QString, response);

        m_server.setFileReply("/reply.html", page(kQueryHelpers), "text/html");
        RecordingView view;
        view.onQuery = [&](const QCefQuery &query) {
            query.setResponseResult(success, response, error);
            // A zero delay still waits for the event loop, so the answer is given after the
            // handler has returned, which is a different path from the direct call below.
            if (deferred)
                QTimer::singleShot(0, &view, [&view, query] { QVERIFY(view.responseQCefQuery(query)); });
            else
                QVERIFY(view.responseQCefQuery(query));
        };
        QVERIFY(view.loadAndWait(m_server.url("/reply.html").toString()));
        view.eval(QStringLiteral("ask('{}')"));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));

        QCOMPARE(view.eval(QStringLiteral("results[0].ok")).toBool(), success);
        // An empty response must arrive as an empty string. Reading the value alone could hide
        // undefined or null, since both may convert to empty text on the native side.
        QCOMPARE(view.eval(QStringLiteral("typeof results[0].response")).toString(), QStringLiteral("string"));
        QCOMPARE(view.eval(QStringLiteral("results[0].response")).toString(), response);
        if (!success) {
            QCOMPARE(view.eval(QStringLiteral("typeof results[0].code")).toString(), QStringLiteral("number"));
            QCOMPARE(view.eval(QStringLiteral("results[0].code")).toInt(), error);
        }
    }

    // A query of the last document answered after the view moved on must
    // not reach the new document, whose first query has the same number.
    void lateAnswerAfterNavigationIsDropped()
    {
        m_server.setFileReply("/first.html", page(kQueryHelpers), "text/html");
        m_server.setFileReply("/second.html", page(kQueryHelpers), "text/html");
        RecordingView view;
        view.onQuery = [](const QCefQuery &) {}; // answered by the test below
        QVERIFY(view.loadAndWait(m_server.url("/first.html").toString()));
        // ask returns the query's number, and numbering starts again at 1 in each document. Both
        // queries in this test are therefore number 1, so the number alone cannot tell them apart.
        QCOMPARE(view.eval(QStringLiteral("ask('first')")).toInt(), 1);
        // The script call returns before the query has necessarily reached the native side, so its
        // arrival is polled.
        QTRY_COMPARE(view.queries.size(), 1);

        QVERIFY(view.loadAndWait(m_server.url("/second.html").toString()));
        QCOMPARE(view.eval(QStringLiteral("ask('second')")).toInt(), 1);
        QTRY_COMPARE(view.queries.size(), 2);

        const QCefQuery stale = view.queries.at(0);
        const QCefQuery current = view.queries.at(1);
        stale.setResponseResult(true, QStringLiteral("for the first page"));
        current.setResponseResult(true, QStringLiteral("for the second page"));
        // A true result means the answer was accepted, not that a page received it: the stale
        // answer also returns true and is then dropped.
        QVERIFY(view.responseQCefQuery(stale));
        QVERIFY(view.responseQCefQuery(current));

        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));
        QCOMPARE(view.eval(QStringLiteral("results[0].response")).toString(), QStringLiteral("for the second page"));
        // Nothing else arrives: a query sent after both answers comes back alone.
        view.onQuery = [&view](const QCefQuery &query) {
            query.setResponseResult(true, QStringLiteral("last"));
            view.responseQCefQuery(query);
        };
        // This extra round trip acts as a marker. Had the stale text been delivered as well, it
        // would show up in the joined list or make the count wrong.
        view.eval(QStringLiteral("ask('last')"));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 2")));
        QCOMPARE(view.eval(QStringLiteral("results.map(function (r) { return r.response; }).join('|')")).toString(),
                 QStringLiteral("for the second page|last"));
    }

    // With no onQuery installed the page still gets its failure callback, so a script waiting for
    // an answer is not left hanging.
    void unhandledQueryFails()
    {
        m_server.setFileReply("/query.html", page(kQueryHelpers), "text/html");
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/query.html").toString()));
        view.eval(QStringLiteral("ask('{}')"));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));
        QCOMPARE(view.eval(QStringLiteral("results[0].ok")).toBool(), false);
    }

    void queriesBeforeBridgeReadyKeepOrder()
    {
        // Sent while the document is still being parsed, long before the
        // channel is up.
        m_server.setFileReply("/early.html",
                              page(kQueryHelpers + "for (var i = 1; i <= 5; ++i) ask('q' + i);"),
                              "text/html");
        RecordingView view;
        // Installed before the load, because the five queries are sent by the head script and may
        // arrive before loadAndWait returns.
        view.onQuery = [&](const QCefQuery &query) {
            query.setResponseResult(true, QStringLiteral("re:") + query.reqeust());
            view.responseQCefQuery(query);
        };
        QVERIFY(view.loadAndWait(m_server.url("/early.html").toString()));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 5")));

        // Order is checked twice: as the queries reached the native side here, and as the answers
        // reached the page below.
        QStringList order;
        for (const QCefQuery &query : view.queries)
            order << query.reqeust();
        QCOMPARE(order, (QStringList{"q1", "q2", "q3", "q4", "q5"}));
        QCOMPARE(view.eval(QStringLiteral("results.map(function (r) { return r.response; }).join(',')")).toString(),
                 QStringLiteral("re:q1,re:q2,re:q3,re:q4,re:q5"));
    }

    void broadcastReachesListeners()
    {
        m_server.setFileReply("/events.html", page(R"(
            window.seen = [];
            window.other = [];
            function onMessage(e) { seen.push(e); }
            QCefClient.addEventListener('receiveMessage', onMessage);
            QCefClient.addEventListener('receiveMessage', function (e) { other.push(e.code); });
        )"), "text/html");
        RecordingView view;
        // Before the first load there is no page to receive the event, and the call reports that
        // with false.
        QVERIFY(!view.broadcastEvent(QStringLiteral("receiveMessage"), QCefEvent()));
        QVERIFY(view.loadAndWait(m_server.url("/events.html").toString()));

        // This name differs from the one broadcast below. Listeners are chosen by the first
        // argument of broadcastEvent, so those on "receiveMessage" still hear it.
        QCefEvent event(QStringLiteral("sendMessage"));
        event.setIntProperty(QStringLiteral("code"), 200);
        event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
        // The value is itself JSON text. It must reach the page as that same string, with its
        // backslashes intact, and not as a parsed object.
        event.setStringProperty(QStringLiteral("body"), QStringLiteral("{\"type\":\"x\",\"data\":\"\\\"q\\\\\"}"));
        // A name or value that looks like script stays data.
        event.setStringProperty(QStringLiteral("tricky"), QStringLiteral("');</script>\u2028\"+alert(1)+\""));
        QVERIFY(view.broadcastEvent(QStringLiteral("receiveMessage"), event));
        // Returns true although no listener has this name: the result tells nothing about whether
        // someone was listening.
        QVERIFY(view.broadcastEvent(QStringLiteral("otherName"), event));
        QVERIFY(view.waitFor(QStringLiteral("seen.length === 1 && other.length === 1")));
        QCOMPARE(view.eval(QStringLiteral("typeof seen[0].code")).toString(), QStringLiteral("number"));
        QCOMPARE(view.eval(QStringLiteral("seen[0].code")).toInt(), 200);
        QCOMPARE(view.eval(QStringLiteral("seen[0].message")).toString(), QStringLiteral("ok"));
        QCOMPARE(view.eval(QStringLiteral("seen[0].tricky")).toString(),
                 QStringLiteral("');</script>\u2028\"+alert(1)+\""));
        QCOMPARE(view.eval(QStringLiteral("seen[0].body")).toString(),
                 QStringLiteral("{\"type\":\"x\",\"data\":\"\\\"q\\\\\"}"));

        view.eval(QStringLiteral("QCefClient.removeEventListener('receiveMessage', onMessage)"));
        QVERIFY(view.broadcastEvent(QStringLiteral("receiveMessage"), event));
        // The remaining listener reaching 2 proves that this broadcast has been handled in the
        // page. Without that wait, the unchanged count of the removed listener would prove
        // nothing.
        QVERIFY(view.waitFor(QStringLiteral("other.length === 2")));
        QCOMPARE(view.eval(QStringLiteral("seen.length")).toInt(), 1);
    }

    void policyDecidesByOrigin_data()
    {
        QTest::addColumn<bool>("trustedServer");
        QTest::addColumn<QString>("funcName");
        QTest::addColumn<bool>("handled");

        QTest::newRow("trusted, privileged") << true << "DB.exec" << true;
        QTest::newRow("trusted, harmless") << true << "MYCOURSE.list" << true;
        QTest::newRow("untrusted, privileged") << false << "DB.exec" << false;
        QTest::newRow("untrusted, privileged by name") << false << "getUserInfo" << false;
        QTest::newRow("untrusted, harmless") << false << "MYCOURSE.list" << true;
    }

    void policyDecidesByOrigin()
    {
        QFETCH(bool, trustedServer);
        QFETCH(QString, funcName);
        QFETCH(bool, handled);

        // Only the first server's host and port are configured.
        QCefTrustedOrigins trusted;
        // The port is part of the entry, so the second server stays untrusted on account of its
        // port even if it shares the host.
        trusted.addHost(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
            trusted, QCefQueryPolicy::namesAndPrefixes({"DB.", "FILE.", "getUserInfo"})));

        TestHttpServer &server = trustedServer ? m_server : m_other;
        server.setFileReply("/policy.html", page(kQueryHelpers), "text/html");
        RecordingView view;
        // This handler says yes to everything, so a failure seen by the page has to come from the
        // policy.
        view.onQuery = [&](const QCefQuery &query) {
            query.setResponseResult(true, QStringLiteral("{\"return\":true}"));
            view.responseQCefQuery(query);
        };
        QVERIFY(view.loadAndWait(server.url("/policy.html").toString()));
        view.eval(QStringLiteral("ask(JSON.stringify({funcName: '%1', param: []}))").arg(funcName));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));

        // A refused query is answered without being recorded by the view, so native handlers do
        // not get to see it.
        QCOMPARE(view.queries.size(), handled ? 1 : 0);
        QCOMPARE(view.eval(QStringLiteral("results[0].ok")).toBool(), handled);
        if (!handled) {
            const QJsonObject reply = QJsonDocument::fromJson(
                view.eval(QStringLiteral("results[0].response")).toString().toUtf8()).object();
            // The default of true makes a reply without a "return" value fail here.
            QCOMPARE(reply.value("return").toBool(true), false);
            QCOMPARE(reply.value("message").toString(), QStringLiteral("permission denied"));
        }
    }

    void localFilePagesUnderTrustedRoot()
    {
        const QString path = m_dir.filePath("WebResources/local.html");
        // Opening a file for writing does not create missing folders, so the root has to be made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page(kQueryHelpers));
        file.close();

        QCefTrustedOrigins trusted;
        trusted.addLocalRoot(m_dir.filePath("WebResources"));
        QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
            trusted, QCefQueryPolicy::namesAndPrefixes({"DB."})));

        RecordingView view;
        view.onQuery = [&](const QCefQuery &query) {
            query.setResponseResult(true, QStringLiteral("{}"));
            view.responseQCefQuery(query);
        };
        QVERIFY(view.loadAndWait(QUrl::fromLocalFile(path).toString()));
        view.eval(QStringLiteral("ask('{\"funcName\":\"DB.exec\"}')"));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));
        QCOMPARE(view.eval(QStringLiteral("results[0].ok")).toBool(), true);
        // value(0) gives a default query when the list is empty, so a missing query shows as a
        // failed comparison instead of an out-of-range access.
        QCOMPARE(view.queries.value(0).origin(), QUrl::fromLocalFile(path));
    }

    void framesGetNoBridge()
    {
        // A page of another origin inside a frame of a client page must not
        // be able to speak for it.
        m_other.setFileReply("/frame.html", page(R"(
            parent.postMessage({
                query: typeof window.QCefQuery,
                transport: typeof qt !== 'undefined' && !!qt.webChannelTransport
            }, '*');
        )"), "text/html");
        // The message listener is registered in the head, before the frame in the body is parsed,
        // so the frame's report cannot come too early.
        m_server.setFileReply("/outer.html", page(R"(
            window.frameReport = null;
            window.addEventListener('message', function (e) { frameReport = e.data; });
        )", "<iframe src=\"" + m_other.url("/frame.html").toEncoded() + "\"></iframe>"), "text/html");
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/outer.html").toString()));
        QVERIFY(view.waitFor(QStringLiteral("frameReport !== null")));
        QCOMPARE(view.eval(QStringLiteral("frameReport.query")).toString(), QStringLiteral("undefined"));
        QCOMPARE(view.eval(QStringLiteral("frameReport.transport")).toBool(), false);
    }

    void loadStatus_data()
    {
        // An HTTP error is still a finished load: each row expects "end" with the server's status,
        // in contrast to loadErrors, where no response arrives.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedStatus");

        QTest::newRow("good page") << "/good.html" << 200 << QByteArray("<p>hi</p>") << 200;
        QTest::newRow("not found with body") << "/missing.html" << 404 << QByteArray("<p>gone</p>") << 404;
        // An empty body leaves nothing to display, but the load must still end once, with 404, and
        // not turn into an error.
        QTest::newRow("not found, empty") << "/empty404.html" << 404 << QByteArray() << 404;
        QTest::newRow("server error") << "/broken.html" << 500 << QByteArray("<p>oops</p>") << 500;
        QTest::newRow("forbidden") << "/secret.html" << 403 << QByteArray("<p>no</p>") << 403;
    }

    void loadStatus()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedStatus);

        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html"));
        m_server.setReply(path, reply);

        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url(path).toString()));
        QCOMPARE(view.loads.size(), 1);
        QVERIFY(view.loads.first().ended);
        QCOMPARE(view.loads.first().status, expectedStatus);
        // The sequence also shows that the load is reported once, with "idle" after the result.
        QCOMPARE(view.steps, (QStringList{"loading", "start", "end", "idle"}));
    }

    void loadErrors()
    {
        RecordingView view;
        // A port nobody listens on: the second server, closed.
        TestHttpServer closed;
        QVERIFY(closed.listen());
        // The address is taken while the server is still listening, as it needs the port in use.
        // Closing the server afterwards makes connections to that port fail.
        const QUrl refused = closed.url("/page.html");
        closed.close();
        QVERIFY(view.loadAndWait(refused.toString()));
        QCOMPARE(view.loads.last().ended, false);
        QCOMPARE(view.loads.last().errorCode, -102);
        QCOMPARE(view.loads.last().errorText, QStringLiteral("ERR_CONNECTION_REFUSED"));
        QCOMPARE(QUrl(view.loads.last().failedUrl), refused);
        // "error" takes the place of "end", and "idle" follows either way, so code waiting for the
        // view to settle works for failed loads too.
        QCOMPARE(view.steps, (QStringList{"loading", "start", "error", "idle"}));

        const QString missing = m_dir.filePath("nothing-here.html");
        QVERIFY(view.loadAndWait(QUrl::fromLocalFile(missing).toString()));
        QCOMPARE(view.loads.last().ended, false);
        QCOMPARE(view.loads.last().errorCode, -6);

        // A relative path opens against the working folder.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        QFile file(m_dir.filePath("here.html"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(page(""));
        file.close();
        const bool loaded = view.loadAndWait(QStringLiteral("here.html"));
        // The working folder belongs to the whole process. It is restored before the result is
        // checked, because a failing QVERIFY returns at once and would leave later tests in the
        // wrong folder.
        QDir::setCurrent(cwd);
        QVERIFY(loaded);
        QCOMPARE(view.loads.last().ended, true);
        QCOMPARE(view.loads.last().status, 200);
    }

    void popupsBecomeUrlRequests()
    {
        // The first click opens a window by script, the second follows a link into a new one.
        m_server.setFileReply("/opener.html",
                              page("window.clicks = 0;",
                                   "<a id=\"link\" target=\"_blank\" href=\"/target.html?x=1\" "
                                   "style=\"position:fixed;left:0;top:0;width:100%;height:100%\" "
                                   "onclick=\"if (++clicks === 1) { window.open('/popup.html'); return false; }\">"
                                   "go</a>"),
                              "text/html");
        RecordingView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.loadAndWait(m_server.url("/opener.html").toString()));
        QSignalSpy requested(&view, &RecordingView::urlRequested);
        // The widget that takes input may not exist as soon as the load ends, so it is polled for
        // before clicking.
        QTRY_VERIFY(PageTest::renderWidget(view));

        QVERIFY(PageTest::click(view, QPoint(100, 100)));
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
        // The page used relative addresses, while the request carries the absolute one.
        QCOMPARE(view.urlRequests.last(), m_server.url("/popup.html").toString());

        QVERIFY(PageTest::click(view, QPoint(100, 100)));
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 2, 10000);
        QCOMPARE(view.urlRequests.last(), m_server.url("/target.html?x=1").toString());

        // The view itself stayed where it was.
        QCOMPARE(view.currentUrl(), m_server.url("/opener.html"));
    }

    void invokeMethodReachesNative()
    {
        m_server.setFileReply("/invoke.html", page("QCefClient.invokeMethod('close', 1, 'two');"), "text/html");
        RecordingView view;
        // The page calls the method while it is being parsed, so the spy has to exist before
        // navigation starts. For the same reason the test waits for the signal and not for the end
        // of the load.
        QSignalSpy called(&view, &RecordingView::methodCalled);
        view.navigateToUrl(m_server.url("/invoke.html").toString());
        QVERIFY(called.wait(20000));
        QCOMPARE(view.methodCalls.first().first, QStringLiteral("close"));
        // Arguments keep their types: the number stays a number and is not turned into text.
        QCOMPARE(view.methodCalls.first().second, (QVariantList{1, QStringLiteral("two")}));
    }

    void keyboardHandlerSeesKeysFirst()
    {
        m_server.setFileReply("/keys.html", page(R"(
            window.keys = [];
            document.addEventListener('keydown', function (e) { keys.push(e.key); });
        )", "<input id=\"field\" autofocus>"), "text/html");
        RecordingView view;
        KeyFilter filter;
        filter.consumeKey = Qt::Key_B;
        view.setKeyboardHandler(&filter);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.loadAndWait(m_server.url("/keys.html").toString()));
        QTRY_VERIFY(PageTest::renderWidget(view));
        QWidget *target = PageTest::renderWidget(view);
        // Keys go to the inner render widget and not to the view, since that is where the page
        // takes its input.
        target->setFocus();

        QTest::keyClick(target, Qt::Key_A);
        QTest::keyClick(target, Qt::Key_B);
        QTest::keyClick(target, Qt::Key_C);
        // Keys are handled in order, so once "c" has arrived a passed "b" would already stand
        // between the two letters.
        QVERIFY(view.waitFor(QStringLiteral("keys.join('') === 'ac'")));
        QCOMPARE(filter.pre, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C}));
        // A key consumed at the first stage skips the second as well as the page, so B is missing
        // here but present in the list above.
        QCOMPARE(filter.after, (QList<int>{Qt::Key_A, Qt::Key_C}));

        // Without a handler every key reaches the page.
        view.setKeyboardHandler(nullptr);
        QTest::keyClick(target, Qt::Key_B);
        QVERIFY(view.waitFor(QStringLiteral("keys.join('') === 'acb'")));
    }

    void dialogHandlerAnswersFileChooser()
    {
        const QString chosen = m_dir.filePath("chosen.txt");
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();

        m_server.setFileReply("/pick.html", page(R"(
            window.picked = null;
        )", "<input id=\"file\" type=\"file\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\" "
            "onchange=\"picked = this.files.length ? this.files[0].name : ''\">"), "text/html");
        RecordingView view;
        FilePicker picker;
        picker.files = QStringList{chosen};
        view.setDialogHandler(&picker);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.loadAndWait(m_server.url("/pick.html").toString()));
        QTRY_VERIFY(PageTest::renderWidget(view));
        // A file chooser opens only on a real click.
        QVERIFY(PageTest::click(view, QPoint(100, 100)));
        // The page sees the bare file name, although the handler supplied a full path.
        QVERIFY(view.waitFor(QStringLiteral("picked === 'chosen.txt'")));
        QCOMPARE(picker.calls, 1);
    }

    void logFileRecordsLoadsAndRefusals()
    {
        const QString log = m_dir.filePath("browser.log");
        QCefSetting::setLogfile(log);
        // With no origin added, not even the test server is trusted, so its DB.exec query is sure
        // to be refused and logged.
        QCefTrustedOrigins nobody;
        QCefQueryPolicy::setPolicy(QCefQueryPolicy::trustedOriginsPolicy(
            nobody, QCefQueryPolicy::namesAndPrefixes({"DB."})));
        m_server.setFileReply("/logged.html", page(kQueryHelpers + "ask('{\"funcName\":\"DB.exec\"}');"
                                                   "console.error('login lgtk=abc123 failed');"),
                              "text/html");
        RecordingView view;
        QVERIFY(view.loadAndWait(m_server.url("/logged.html?token=secret").toString()));
        QVERIFY(view.waitFor(QStringLiteral("results.length === 1")));
        // The log setting is static and would outlast this test, so it is reset before the file is
        // read.
        QCefSetting::setLogfile(QString());

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The page was loaded with "?token=secret", yet the logged address ends at "/logged.html".
        // The whole log is printed if a check fails.
        QVERIFY2(text.contains(QStringLiteral("load end 200 ") + m_server.url("/logged.html").toString()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("query \"DB.exec\" refused")), qPrintable(text));
        // Addresses are logged without their query part, where tokens travel.
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
        // Console text is kept up to the equals sign and the value after it is left out, so an
        // entry still shows which name was involved.
        QVERIFY2(text.contains(QStringLiteral("login lgtk=")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("abc123")), qPrintable(text));
    }

    void stopAbortsLoad()
    {
        ScriptedReply slow;
        // The delay keeps the load pending long enough to be stopped while it is under way.
        slow.delayMs = 5000;
        slow.body = page("");
        m_server.setReply("/slow.html", slow);
        RecordingView view;
        QSignalSpy done(&view, &RecordingView::loadDone);
        view.navigateToUrl(m_server.url("/slow.html").toString());
        // Stopping has an effect once loading has begun, so that is awaited first.
        QTRY_VERIFY(view.browserIsLoading());
        view.browserStopLoad();
        // This limit is longer than the server's delay, so the signal alone does not prove an
        // abort. The missing end and the error code below do.
        QVERIFY(done.wait(10000));
        QCOMPARE(view.loads.last().ended, false);
        QCOMPARE(view.loads.last().errorCode, -3);
    }

private:
    // Serves most pages, and its port is the one that policyDecidesByOrigin configures as trusted.
    TestHttpServer m_server;
    // A second port gives a second origin, used for the untrusted page and for the foreign frame.
    TestHttpServer m_other;
    // Holds the pages, the chosen file and the log, and is removed together with the test object.
    QTemporaryDir m_dir;
};

WEBVIEW_TEST_MAIN(TestQCefView)
#include "tst_qcefview.moc"
