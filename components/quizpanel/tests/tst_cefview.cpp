// The classroom web view in a real page: its load status, the query road
// through the window registry and the messages it pushes to the page.

#include "cefview.h"
#include "desktopcatcher.h"
#include "managerwindow.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "testhttpserver.h"

#include <QSignalSpy>

namespace {
// Records load ends so the test can wait for them.
class WatchedCefView : public CefView
{
public:
    using CefView::CefView;
    // Counts finished loads of either outcome, good or failed, so a waiter need not know
    // beforehand how a load will end.
    int loads = 0;
    void onLoadEnd(int httpStatusCode) override
    {
        // The base class handles the end first; whoever sees the count move finds the view's own
        // handling, and with it the status code, already done.
        CefView::onLoadEnd(httpStatusCode);
        ++loads;
    }
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override
    {
        CefView::onLoadError(errorCode, errorMsg, failedUrl);
        ++loads;
    }
};
} // namespace

class TestCefView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadStatus();
    void queryRoad_data();
    void queryRoad();
    void pushedMessages();
    void urlRequestNavigatesSameView_data();
    void urlRequestNavigatesSameView();

private:
    // Starts a navigation and waits up to 30 s for its end. True means the load ended, also when
    // it ended in an error; callers tell the two apart by the status code.
    bool load(WatchedCefView &view, const QString &url);

    TestHttpServer m_server;
    TestHttpServer m_other;
    // Names the first stage was asked about, including those it passed on. The object lives
    // through the whole run, so queryRoad empties the list before it asks.
    QStringList m_firstStageNames;
};

void TestCefView::initTestCase()
{
    QVERIFY(m_server.listen());
    QVERIFY(m_other.listen());
    m_server.setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    // The first server stands for the configured service.
    QCefTrustedOrigins trusted;
    // The entry names host and port, so m_other, which listens on a port of its own, is not
    // covered by it. The untrusted row of urlRequestNavigatesSameView depends on that.
    trusted.addHost(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    QCefTrustedOrigins::setCurrent(trusted);
    ScriptedReply missing;
    missing.status = 404;
    missing.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html"));
    missing.body = "<html><body>not here</body></html>";
    m_server.setReply(QStringLiteral("/missing.html"), missing);

    // Stands in for the dispatcher's two stages.
    ManagerWindow &registry = ManagerWindow::Instance();
    // The handler writes into this object, while the registry is a process-wide instance;
    // cleanupTestCase therefore takes both handlers out again.
    registry.setParseRequest([this](const QString &request, QJsonObject &reply) {
        const QJsonObject query = QJsonDocument::fromJson(request.toUtf8()).object();
        const QString name = query.value(QStringLiteral("funcName")).toString();
        // Noted before the name is compared, so a query that goes on to the second stage leaves
        // its trace here as well.
        m_firstStageNames << name;
        if (name != QLatin1String("first"))
            return false;
        reply.insert(QStringLiteral("return"), true);
        reply.insert(QStringLiteral("data"), QStringLiteral("from the first stage"));
        return true;
    });
    registry.setParseRequestInvokeC([](const QString &request, QJsonObject &reply) {
        const QString name = QJsonDocument::fromJson(request.toUtf8()).object().value(QStringLiteral("funcName")).toString();
        if (name == QLatin1String("stringReturn")) {
            // Answers with the text "true" instead of the boolean and still reports the query as
            // handled. The page must see a failure, because success hangs on a boolean "return" in
            // the reply and not on what the handler returns.
            reply.insert(QStringLiteral("return"), QStringLiteral("true"));
            return true;
        }
        if (name == QLatin1String("second")) {
            reply.insert(QStringLiteral("return"), true);
            reply.insert(QStringLiteral("message"), QString());
            return true;
        }
        // The reply is filled even though the query is refused; queryRoad expects this text to
        // reach the page as the body of the failure.
        reply.insert(QStringLiteral("message"), QStringLiteral("unknown"));
        return false;
    });
}

void TestCefView::cleanupTestCase()
{
    ManagerWindow::Instance().setParseRequest(nullptr);
    ManagerWindow::Instance().setParseRequestInvokeC(nullptr);
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
}

bool TestCefView::load(WatchedCefView &view, const QString &url)
{
    // Taken before navigating, so ends of earlier loads on the same view do not count and an end
    // that comes quickly is not missed.
    const int before = view.loads;
    view.navigateToUrl(url);
    return QTest::qWaitFor([&] { return view.loads > before; }, 30000);
}

void TestCefView::loadStatus()
{
    WatchedCefView view;
    // A view that has loaded nothing reports 403, the same value it falls back to when a new load
    // starts.
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);

    QVERIFY(load(view, m_server.url(QStringLiteral("/page.html")).toString()));
    QCOMPARE(view.getCefLoadHttpStatusCode(), 200);

    // A new load counts as not loaded until it ends.
    view.onLoadStart();
    QCOMPARE(view.getCefLoadHttpStatusCode(), 403);

    QVERIFY(load(view, m_server.url(QStringLiteral("/missing.html")).toString()));
    QCOMPARE(view.getCefLoadHttpStatusCode(), 404);

    // Listening first yields an address with a real port; closing the server afterwards leaves
    // nobody there, so the connection is refused without relying on a fixed port number.
    TestHttpServer closed;
    QVERIFY(closed.listen());
    const QString refused = closed.url(QStringLiteral("/page.html")).toString();
    closed.close();
    QVERIFY(load(view, refused));
    // A load without any HTTP answer keeps the negative error code, which cannot be mistaken for a
    // status such as 404.
    QVERIFY2(view.getCefLoadHttpStatusCode() < 0, qPrintable(QString::number(view.getCefLoadHttpStatusCode())));
    // Nothing else is shown for a failed load.
    QCOMPARE(view.currentUrl().toString(), refused);
}

void TestCefView::queryRoad_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("firstStageAsked");

    QTest::newRow("first stage") << R"({"funcName":"first"})" << true
                                 << R"({"return":true,"data":"from the first stage"})" << true;
    QTest::newRow("second stage") << R"({"funcName":"second"})" << true << R"({"return":true,"message":""})" << true;
    // The second stage handles this one, yet the page's failure callback gets it; the body arrives
    // unchanged.
    QTest::newRow("return as text") << R"({"funcName":"stringReturn"})" << false << R"({"return":"true"})" << true;
    QTest::newRow("nobody knows it") << R"({"funcName":"none"})" << false << R"({"message":"unknown"})" << true;
}

void TestCefView::queryRoad()
{
    QFETCH(QString, request);
    QFETCH(bool, success);
    QFETCH(QString, reply);
    QFETCH(bool, firstStageAsked);

    WatchedCefView view;
    QVERIFY(load(view, m_server.url(QStringLiteral("/page.html")).toString()));
    // The rows share one test object, so names left by an earlier row would make the last check
    // pass by themselves.
    m_firstStageNames.clear();
    // Makes a script string literal out of the request: it is put in a one-element JSON array,
    // which escapes it, and the two brackets are cut off. {"funcName":"first"} becomes
    // "{\"funcName\":\"first\"}" with its outer quotes, ready to stand as the argument of ask().
    PageTest::eval(view, QStringLiteral("window.ask(%1)").arg(
        QString::fromUtf8(QJsonDocument(QJsonArray{request}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    QVERIFY(PageTest::waitFor(view, QStringLiteral("window.answers.length === 1")));
    const QJsonObject answer = PageTest::jsonArray(view, QStringLiteral("window.answers")).first().toObject();
    QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), success);
    if (!success)
        QCOMPARE(answer.value(QStringLiteral("code")).toInt(), 0);
    // Both sides are parsed before comparing, so key order and spacing of the reply do not matter.
    QCOMPARE(QJsonDocument::fromJson(answer.value(QStringLiteral("response")).toString().toUtf8()).object(),
             QJsonDocument::fromJson(reply.toUtf8()).object());
    QCOMPARE(!m_firstStageNames.isEmpty(), firstStageAsked);
}

void TestCefView::pushedMessages()
{
    WatchedCefView view;
    QVERIFY(load(view, m_server.url(QStringLiteral("/page.html")).toString()));

    // A null string is still pushed: the page gets an object whose "msg" is empty, the first of
    // the two messages awaited below.
    view.InvokeJs(QString());
    // The event is named sendMessage here, but the page records it under receiveMessage, in the
    // same list and after the plain string.
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"), QStringLiteral(R"({"type":"UPDATE_TOTAL_RANK"})"));
    view.InvokeJs(event);

    QVERIFY(PageTest::waitFor(view, QStringLiteral("window.events.receiveMessage.length === 2")));
    const QJsonArray received = PageTest::jsonArray(view, QStringLiteral("window.events.receiveMessage"));
    QCOMPARE(received.at(0).toObject(), QJsonObject({{QStringLiteral("msg"), QString()}}));
    QCOMPARE(received.at(1).toObject(),
             QJsonObject({{QStringLiteral("code"), 200},
                          {QStringLiteral("message"), QStringLiteral("ok")},
                          {QStringLiteral("body"), QStringLiteral(R"({"type":"UPDATE_TOTAL_RANK"})")}}));
}

void TestCefView::urlRequestNavigatesSameView_data()
{
    QTest::addColumn<bool>("trustedPage");
    QTest::newRow("a trusted page: this view") << true;
    QTest::newRow("another page: the system's browser") << false;
}

void TestCefView::urlRequestNavigatesSameView()
{
    QFETCH(bool, trustedPage);
    DesktopCatcher desktop;
    WatchedCefView view;
    // Counted once the view exists, since a hidden top-level widget is in this list too. The last
    // check then shows that neither row opened a further window.
    const int windows = QApplication::topLevelWidgets().size();
    const int before = view.loads;
    const QUrl address = (trustedPage ? m_server : m_other).url(QStringLiteral("/page.html"));
    view.onQCefUrlRequest(address.toString());
    if (trustedPage) {
        QTRY_VERIFY_WITH_TIMEOUT(view.loads > before, 30000);
        QCOMPARE(view.currentUrl(), address);
        QCOMPARE(view.getCefLoadHttpStatusCode(), 200);
        QVERIFY(desktop.opened.isEmpty());
    } else {
        // Waiting for the address to reach the desktop first gives the following checks their
        // meaning: by then the request has been dealt with, and the view has still loaded nothing.
        QTRY_COMPARE(desktop.opened, QList<QUrl>{address});
        QCOMPARE(view.loads, before);
        QVERIFY(view.currentUrl().isEmpty());
    }
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

int main(int argc, char **argv)
{
    // Built before run() is entered, so the two member servers are constructed ahead of whatever
    // run() sets up; they start listening later, in initTestCase.
    TestCefView test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_cefview.moc"
