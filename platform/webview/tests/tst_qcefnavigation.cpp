// Where a page may lead the view that holds its bridge, in real pages served
// from two loopback origins (one of them trusted): links, scripts, forms,
// meta refreshes, redirects and new windows of the page go only to trusted
// origins or to the origin the embedding code chose; any other web address
// goes to the system's browser (caught here) and the page stays with its
// bridge; the embedding code's own loads go anywhere.

#include "desktopcatcher.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "qcefview.h"
#include "testhttpserver.h"
#include "webviewtesthelpers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QByteArray page(const QByteArray &head, const QByteArray &body = QByteArray())
{
    return "<!doctype html><html><head><meta charset=\"utf-8\">" + head + "</head><body>" + body
        + "</body></html>";
}

// A page whose queries are answered and whose document can be recognised
// later: window.marker is set once by the test and gone if the document goes.
QByteArray bridgePage(const QByteArray &body = QByteArray(), const QByteArray &head = QByteArray())
{
    return page(R"(<script>
window.results = [];
window.ask = function (request) {
    QCefQuery({request: request,
               onSuccess: function (r) { results.push({ok: true, response: r}); },
               onFailure: function (c, m) { results.push({ok: false, response: m}); }});
};
window.frameReady = false;
window.addEventListener('message', function (e) { if (e.data === 'ready') frameReady = true; });
</script>)" + head,
                body);
}

// Covers the whole view, so a click anywhere lands on it.
const QByteArray kCovering = "position:fixed;left:0;top:0;width:100%;height:100%;border:0;margin:0;display:block";

ScriptedReply redirectTo(const QUrl &target)
{
    ScriptedReply reply;
    reply.status = 302;
    reply.headers << qMakePair(QByteArray("Location"), target.toEncoded());
    return reply;
}

} // namespace

class TestQCefNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pageNavigation_data();
    void pageNavigation();
    void frameCannotTakeTheView_data();
    void frameCannotTakeTheView();
    void popupNeedsAClick();
    void chosenPageKeepsItsOwnOrigin_data();
    void chosenPageKeepsItsOwnOrigin();
    void clientLoadFollowsItsRedirects();
    void localPageGoesToNoOtherFile();
    void followPageRequestJudgesTheAddress_data();
    void followPageRequestJudgesTheAddress();

private:
    // The view shows the page, its bridge answers and its document is marked.
    bool showMarked(RecordingView &view, const QUrl &url);
    // The same document is still there and its bridge still answers.
    bool bridgeInPlace(RecordingView &view, const QUrl &url);
    bool showAndClick(RecordingView &view, const QUrl &url);

    TestHttpServer m_trusted;
    TestHttpServer m_foreign;
    TestHttpServer m_third;
    QTemporaryDir m_dir;
    DesktopCatcher *m_desktop = nullptr;
};

void TestQCefNavigation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (TestHttpServer *server : {&m_trusted, &m_foreign, &m_third}) {
        QVERIFY(server->listen());
        server->setFileReply(QStringLiteral("/page.html"), bridgePage(), "text/html");
        server->setFileReply(QStringLiteral("/next.html"), bridgePage("next"), "text/html");
    }
    // The same host on three ports: three origins, only the first trusted.
    QCefTrustedOrigins trusted;
    trusted.addHost(QStringLiteral("127.0.0.1:%1").arg(m_trusted.port()));
    trusted.addLocalRoot(m_dir.filePath(QStringLiteral("WebResources")));
    QCefTrustedOrigins::setCurrent(trusted);
    m_desktop = new DesktopCatcher({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")}, this);
}

void TestQCefNavigation::cleanupTestCase()
{
    delete m_desktop;
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
}

void TestQCefNavigation::cleanup()
{
    m_desktop->opened.clear();
}

bool TestQCefNavigation::showMarked(RecordingView &view, const QUrl &url)
{
    view.onQuery = [&view](const QCefQuery &query) {
        query.setResponseResult(true, QStringLiteral("answered"));
        view.responseQCefQuery(query);
    };
    if (!view.loadAndWait(url.toString()) || view.currentUrl() != url)
        return false;
    view.eval(QStringLiteral("window.marker = 'kept'; 1"));
    return bridgeInPlace(view, url);
}

bool TestQCefNavigation::bridgeInPlace(RecordingView &view, const QUrl &url)
{
    if (view.currentUrl() != url || view.eval(QStringLiteral("window.marker")).toString() != QLatin1String("kept"))
        return false;
    const int before = view.eval(QStringLiteral("results.length")).toInt();
    view.eval(QStringLiteral("ask('{\"funcName\":\"test.ping\"}'); 1"));
    return view.waitFor(QStringLiteral("results.length === %1 && results[%2].response === 'answered'")
                            .arg(before + 1)
                            .arg(before));
}

bool TestQCefNavigation::showAndClick(RecordingView &view, const QUrl &url)
{
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !showMarked(view, url) || !view.waitFor(QStringLiteral("frameReady")))
        return false;
    return PageTest::click(view, QPoint(120, 90));
}

void TestQCefNavigation::pageNavigation_data()
{
    QTest::addColumn<QByteArray>("body");      // of the trusted page; FOREIGN, TRUSTED name the servers
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("script");       // run in the page once it is marked
    QTest::addColumn<QString>("target");       // where the page leads, on which server
    QTest::addColumn<bool>("follows");

    QTest::newRow("link to a trusted page")
        << QByteArray("<a id=go href=\"TRUSTED/next.html\">go</a>") << QByteArray()
        << "document.getElementById('go').click()" << "TRUSTED/next.html" << true;
    QTest::newRow("link to a foreign page")
        << QByteArray("<a id=go href=\"FOREIGN/page.html?token=t\">go</a>") << QByteArray()
        << "document.getElementById('go').click()" << "FOREIGN/page.html?token=t" << false;
    QTest::newRow("script to a foreign page") << QByteArray() << QByteArray()
                                              << "location.href = 'FOREIGN/page.html'" << "FOREIGN/page.html" << false;
    QTest::newRow("form to a foreign page")
        << QByteArray("<form id=f method=post action=\"FOREIGN/page.html\"><input name=a value=1></form>")
        << QByteArray() << "document.getElementById('f').submit()" << "FOREIGN/page.html" << false;
    QTest::newRow("meta refresh to a foreign page")
        << QByteArray() << QByteArray("<meta http-equiv=refresh content=\"0;url=FOREIGN/page.html\">") << QString()
        << "FOREIGN/page.html" << false;
    QTest::newRow("trusted link redirected to a foreign page")
        << QByteArray("<a id=go href=\"TRUSTED/hop\">go</a>") << QByteArray()
        << "document.getElementById('go').click()" << "FOREIGN/page.html" << false;
}

void TestQCefNavigation::pageNavigation()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, head);
    QFETCH(QString, script);
    QFETCH(QString, target);
    QFETCH(bool, follows);

    const auto resolve = [this](QString text) {
        text.replace(QLatin1String("TRUSTED/"), m_trusted.baseUrl());
        return text.replace(QLatin1String("FOREIGN/"), m_foreign.baseUrl());
    };
    const QUrl targetUrl(resolve(target));
    const auto resolved = [&resolve](const QByteArray &text) { return resolve(QString::fromUtf8(text)).toUtf8(); };
    m_trusted.setFileReply(QStringLiteral("/start.html"), bridgePage(resolved(body), resolved(head)), "text/html");
    m_trusted.setReply(QStringLiteral("/hop"), redirectTo(m_foreign.url(QStringLiteral("/page.html"))));

    RecordingView view;
    const QUrl start = m_trusted.url(QStringLiteral("/start.html"));
    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    QVERIFY(showMarked(view, start));
    if (!script.isEmpty())
        view.eval(resolve(script) + QStringLiteral("; 1"));

    if (follows) {
        QTRY_COMPARE_WITH_TIMEOUT(view.currentUrl(), targetUrl, 20000);
        QVERIFY(view.waitFor(QStringLiteral("typeof window.ask === 'function' && !!window.QCefQuery")));
        QVERIFY(m_desktop->opened.isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{targetUrl});
    // The page that tried stays, with its bridge.
    QVERIFY(bridgeInPlace(view, start));
    QVERIFY(m_foreign.requests(QStringLiteral("/page.html")).isEmpty());

    // Nobody was told of a failed load (the main view would show its error page
    // instead of the page that stayed): once the page's next load has ended,
    // every load the view reported ended well.
    const QUrl next = m_trusted.url(QStringLiteral("/next.html"));
    view.eval(QStringLiteral("location.href = '%1'; 1").arg(next.toString()));
    QTRY_COMPARE_WITH_TIMEOUT(view.currentUrl(), next, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!view.browserIsLoading(), 20000);
    for (const RecordingView::LoadResult &load : qAsConst(view.loads))
        QVERIFY2(load.ended && load.status == 200, qPrintable(QString::number(load.errorCode)));
    QCOMPARE(view.steps.count(QStringLiteral("error")), 0);
}

void TestQCefNavigation::frameCannotTakeTheView_data()
{
    QTest::addColumn<QByteArray>("frame"); // body of the foreign frame; FOREIGN names its server
    QTest::newRow("window.open of its own page")
        << QByteArray("<a href=# style=\"COVER\" onclick=\"window.open('FOREIGN/page.html'); return false\">x</a>");
    QTest::newRow("link into a new window")
        << QByteArray("<a href=\"FOREIGN/page.html\" target=_blank style=\"COVER\">x</a>");
    QTest::newRow("link leading the top")
        << QByteArray("<a href=\"FOREIGN/page.html\" target=_top style=\"COVER\">x</a>");
    QTest::newRow("script leading the top on a click")
        << QByteArray("<a href=# style=\"COVER\" onclick=\"top.location = 'FOREIGN/page.html'; return false\">x</a>");
}

void TestQCefNavigation::frameCannotTakeTheView()
{
    QFETCH(QByteArray, frame);
    frame.replace("FOREIGN/", m_foreign.baseUrl().toUtf8()).replace("COVER", kCovering);
    m_foreign.setFileReply(QStringLiteral("/frame.html"),
                           page("<script>parent.postMessage('ready', '*');</script>", frame), "text/html");
    m_trusted.setFileReply(QStringLiteral("/outer.html"),
                           bridgePage("<iframe style=\"" + kCovering + "\" src=\""
                                      + m_foreign.url(QStringLiteral("/frame.html")).toEncoded() + "\"></iframe>"),
                           "text/html");

    RecordingView view;
    const QUrl outer = m_trusted.url(QStringLiteral("/outer.html"));
    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    QVERIFY(showAndClick(view, outer));
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{m_foreign.url(QStringLiteral("/page.html"))});
    QVERIFY(view.urlRequests.isEmpty());
    QVERIFY(bridgeInPlace(view, outer));
    QVERIFY(m_foreign.requests(QStringLiteral("/page.html")).isEmpty());
}

void TestQCefNavigation::popupNeedsAClick()
{
    // Without a click the engine opens no window: nothing reaches the view or the desktop.
    m_trusted.setFileReply(QStringLiteral("/opener.html"), bridgePage(), "text/html");
    RecordingView view;
    const QUrl opener = m_trusted.url(QStringLiteral("/opener.html"));
    QVERIFY(showMarked(view, opener));
    for (const QUrl &address : {m_foreign.url(QStringLiteral("/page.html")), m_trusted.url(QStringLiteral("/next.html"))})
        QCOMPARE(view.eval(QStringLiteral("window.open('%1') === null").arg(address.toString())).toBool(), true);
    QVERIFY(bridgeInPlace(view, opener));
    QVERIFY(view.urlRequests.isEmpty());
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestQCefNavigation::chosenPageKeepsItsOwnOrigin_data()
{
    QTest::addColumn<QString>("server"); // where the chosen page's link leads
    QTest::addColumn<bool>("follows");
    QTest::newRow("its own origin") << "foreign" << true;
    QTest::newRow("a trusted origin") << "trusted" << true;
    QTest::newRow("a third origin") << "third" << false;
}

void TestQCefNavigation::chosenPageKeepsItsOwnOrigin()
{
    QFETCH(QString, server);
    QFETCH(bool, follows);
    TestHttpServer &to = server == QLatin1String("foreign")   ? m_foreign
                         : server == QLatin1String("trusted") ? m_trusted
                                                              : m_third;
    const QUrl target = to.url(QStringLiteral("/next.html"));

    // The embedding code chose a page of an untrusted host (a classroom test): it loads.
    m_foreign.setFileReply(QStringLiteral("/test.html"),
                           bridgePage("<a id=go href=\"" + target.toEncoded() + "\">next</a>"), "text/html");
    RecordingView view;
    const QUrl test = m_foreign.url(QStringLiteral("/test.html"));
    QVERIFY(showMarked(view, test));
    QCOMPARE(view.loads.last().status, 200);

    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    view.eval(QStringLiteral("document.getElementById('go').click(); 1"));
    if (follows) {
        QTRY_COMPARE_WITH_TIMEOUT(view.currentUrl(), target, 20000);
        QVERIFY(m_desktop->opened.isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
        QCOMPARE(m_desktop->opened, QList<QUrl>{target});
        QVERIFY(bridgeInPlace(view, test));
    }
}

void TestQCefNavigation::clientLoadFollowsItsRedirects()
{
    // The embedding code chose the address; where its server sends it is part of that choice.
    m_trusted.setReply(QStringLiteral("/moved"), redirectTo(m_foreign.url(QStringLiteral("/page.html"))));
    RecordingView view;
    QVERIFY(view.loadAndWait(m_trusted.url(QStringLiteral("/moved")).toString()));
    QCOMPARE(view.currentUrl(), m_foreign.url(QStringLiteral("/page.html")));
    QCOMPARE(view.loads.last().status, 200);
    QVERIFY(m_desktop->opened.isEmpty());

    // A script of the page it landed on is the page's own doing again.
    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    const QUrl third = m_third.url(QStringLiteral("/page.html"));
    view.eval(QStringLiteral("window.marker = 'kept'; location.href = '%1'; 1").arg(third.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{third});
    QCOMPARE(view.currentUrl(), m_foreign.url(QStringLiteral("/page.html")));
}

void TestQCefNavigation::localPageGoesToNoOtherFile()
{
    const auto write = [this](const QString &name, const QByteArray &content) {
        QDir().mkpath(QFileInfo(m_dir.filePath(name)).absolutePath());
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    const QUrl elsewhere = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("elsewhere/page.html")));
    const QUrl sibling = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("WebResources/next.html")));
    QVERIFY(write(QStringLiteral("elsewhere/page.html"), bridgePage()));
    QVERIFY(write(QStringLiteral("WebResources/next.html"), bridgePage()));
    QVERIFY(write(QStringLiteral("WebResources/start.html"),
                  bridgePage("<a id=out href=\"" + elsewhere.toEncoded() + "\">out</a><a id=web href=\""
                             + m_foreign.url(QStringLiteral("/page.html")).toEncoded() + "\">web</a><a id=in href=\""
                             + sibling.toEncoded() + "\">in</a>")));

    RecordingView view;
    const QUrl start = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("WebResources/start.html")));
    QVERIFY(showMarked(view, start));
    // A file outside the client's pages is refused, never handed to the desktop
    // (which could start a program); the web address after it goes to the browser.
    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    view.eval(QStringLiteral("document.getElementById('out').click(); 1"));
    view.eval(QStringLiteral("document.getElementById('web').click(); 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{m_foreign.url(QStringLiteral("/page.html"))});
    QVERIFY(bridgeInPlace(view, start));

    // Another of the client's own pages is fine.
    view.eval(QStringLiteral("document.getElementById('in').click(); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(view.currentUrl(), sibling, 20000);
}

void TestQCefNavigation::followPageRequestJudgesTheAddress_data()
{
    QTest::addColumn<QString>("address"); // TRUSTED, FOREIGN name the servers
    QTest::addColumn<bool>("followed");
    QTest::addColumn<bool>("toDesktop");
    QTest::newRow("trusted") << "TRUSTED/next.html" << true << false;
    QTest::newRow("foreign") << "FOREIGN/next.html" << false << true;
    QTest::newRow("local file") << "file:///etc/hostname" << false << false;
    QTest::newRow("script") << "javascript:alert(1)" << false << false;
}

void TestQCefNavigation::followPageRequestJudgesTheAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, followed);
    QFETCH(bool, toDesktop);
    address.replace(QLatin1String("TRUSTED/"), m_trusted.baseUrl());
    address.replace(QLatin1String("FOREIGN/"), m_foreign.baseUrl());

    RecordingView view;
    const QUrl start = m_trusted.url(QStringLiteral("/page.html"));
    QVERIFY(showMarked(view, start));
    QSignalSpy loaded(&view, &RecordingView::loadDone);
    QCOMPARE(view.followPageRequest(address), followed);
    if (followed) {
        QVERIFY(loaded.wait(20000));
        QCOMPARE(view.currentUrl(), QUrl(address));
        return;
    }
    if (toDesktop)
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->opened, QList<QUrl>{QUrl(address)}, 10000);
    QVERIFY(bridgeInPlace(view, start));
    QCOMPARE(m_desktop->opened.size(), toDesktop ? 1 : 0);
}

WEBVIEW_TEST_MAIN(TestQCefNavigation)
#include "tst_qcefnavigation.moc"
