// The client's views against pages that try to lead them away, with the
// client's own query policy and pages served from two loopback origins (the
// service's and a foreign one). A foreign frame inside a service page of the
// main view opens its own page on a click, and a link of the service page
// leads to a foreign one: the service page and its bridge stay, the foreign
// address goes to the system's browser. A classroom test or courseware of an
// untrusted host, named by the class, still loads in its view and is answered
// as the page it is: its privileged queries are refused. So is the page of a
// recorded lesson: the test a stream's SEI names and the lesson's chat page.

#include "cefview.h"
#include "classmanager.h"
#include "classroomtest.h"
#include "commandtest.h"
#include "desktopcatcher.h"
#include "maincefview.h"
#include "managerinvoke.h"
#include "noninteractivemanager.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "videoenginemanager.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QJsonObject kRefused{{"return", false}, {"message", "permission denied"}};
// Closes no real handle: only whether the page may ask matters.
const QString kPrivileged = CommandTest::request(QStringLiteral("DB.close"), QJsonArray{987654});
const QString kHarmless = CommandTest::request(QStringLiteral("INFO.appInfo"), QJsonArray());

// The page side of PageTest::page, with a frame over the whole view.
QByteArray pageWithFrame(const QUrl &frame)
{
    QByteArray page = PageTest::page();
    page.replace("</body>", "<script>window.frameReady = false; window.addEventListener('message', function (e) {"
                            " if (e.data === 'ready') frameReady = true; });</script>"
                            "<iframe style=\"position:fixed;left:0;top:0;width:100%;height:100%;border:0\" src=\""
                                + frame.toEncoded() + "\"></iframe></body>");
    return page;
}

} // namespace

class TestPageNavigation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void foreignFrameCannotTakeTheMainView_data();
    void foreignFrameCannotTakeTheMainView();
    void linkToForeignPageOpensOutside();
    void untrustedClassPageLoadsWithoutPrivileges_data();
    void untrustedClassPageLoadsWithoutPrivileges();
    void recordedLessonPagesHaveNoPrivileges_data();
    void recordedLessonPagesHaveNoPrivileges();

private:
    bool show(QCefView &view, const QUrl &url);
    // The page still shown, still the same document, and its bridge answers
    // a privileged query as a service page.
    void serviceBridgeInPlace(QCefView &view, const QUrl &url);

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_service;
    TestHttpServer m_foreign;
    DesktopCatcher *m_desktop = nullptr;
};

void TestPageNavigation::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(m_service.listen());
    QVERIFY(m_foreign.listen());
    for (TestHttpServer *server : {&m_service, &m_foreign})
        server->setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    QVERIFY(CommandTest::trustService(m_service.baseUrl()));
    ManagerInvoke::Instance();
    m_desktop = new DesktopCatcher({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")}, this);
}

void TestPageNavigation::cleanupTestCase()
{
    delete m_desktop;
    QCefQueryPolicy::clearPolicy();
    QCefTrustedOrigins::setCurrent(QCefTrustedOrigins());
    delete m_env;
}

void TestPageNavigation::cleanup()
{
    m_desktop->opened.clear();
}

bool TestPageNavigation::show(QCefView &view, const QUrl &url)
{
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.navigateToUrl(url.toString());
    return loaded.wait(30000) && view.currentUrl() == url
           && PageTest::waitFor(view, QStringLiteral("typeof window.ask === 'function'"));
}

void TestPageNavigation::serviceBridgeInPlace(QCefView &view, const QUrl &url)
{
    QCOMPARE(view.currentUrl(), url);
    QCOMPARE(PageTest::eval(view, QStringLiteral("window.marker")).toString(), QStringLiteral("kept"));
    bool ok = false;
    const QJsonObject reply = PageTest::ask(view, kPrivileged, ok);
    QVERIFY2(!reply.contains(QStringLiteral("timeout")), "no answer");
    QVERIFY2(reply != kRefused, "the service page lost its trust");
}

void TestPageNavigation::foreignFrameCannotTakeTheMainView_data()
{
    QTest::addColumn<QByteArray>("frame"); // the foreign frame's body; FOREIGN names its server
    const QByteArray cover = "style=\"position:fixed;left:0;top:0;width:100%;height:100%\"";
    QTest::newRow("window.open of its own page")
        << ("<a href=# " + cover + " onclick=\"window.open('FOREIGN/page.html'); return false\">x</a>");
    QTest::newRow("link leading the top") << ("<a href=\"FOREIGN/page.html\" target=_top " + cover + ">x</a>");
}

void TestPageNavigation::foreignFrameCannotTakeTheMainView()
{
    QFETCH(QByteArray, frame);
    frame.replace("FOREIGN/", m_foreign.baseUrl().toUtf8());
    m_foreign.setFileReply(QStringLiteral("/frame.html"),
                           "<!doctype html><html><body style=\"margin:0\">" + frame
                               + "<script>parent.postMessage('ready', '*');</script></body></html>",
                           "text/html");
    m_service.setFileReply(QStringLiteral("/home.html"), pageWithFrame(m_foreign.url(QStringLiteral("/frame.html"))),
                           "text/html; charset=utf-8");

    MainCefView view(QString(), nullptr, false);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QUrl home = m_service.url(QStringLiteral("/home.html"));
    QVERIFY(show(view, home));
    PageTest::eval(view, QStringLiteral("window.marker = 'kept'; 1"));
    QVERIFY(PageTest::waitFor(view, QStringLiteral("frameReady")));

    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    QVERIFY(PageTest::click(view, QPoint(120, 90)));
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{m_foreign.url(QStringLiteral("/page.html"))});
    serviceBridgeInPlace(view, home);
    QVERIFY(m_foreign.requests(QStringLiteral("/page.html")).isEmpty());
}

void TestPageNavigation::linkToForeignPageOpensOutside()
{
    // A failed load would show the error page in place of the page that stays.
    QVERIFY(m_env->writeFile(QStringLiteral("WebResources/error.html"), "<html><body>error</body></html>"));
    MainCefView::resetLoadErrorCountForTest();
    MainCefView view(QString(), nullptr, false);
    view.resize(640, 480);
    const QUrl page = m_service.url(QStringLiteral("/page.html"));
    QVERIFY(show(view, page));
    PageTest::eval(view, QStringLiteral("window.marker = 'kept'; 1"));

    QSignalSpy opened(m_desktop, &DesktopCatcher::urlOpened);
    const QUrl foreign = m_foreign.url(QStringLiteral("/page.html"));
    PageTest::eval(view, QStringLiteral("var a = document.getElementById('link'); a.removeAttribute('download');"
                                        "a.href = '%1'; a.click(); 1")
                             .arg(foreign.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 20000);
    QCOMPARE(m_desktop->opened, QList<QUrl>{foreign});
    serviceBridgeInPlace(view, page);

    // Once the page's next own load has ended, no load failed on the way.
    QSignalSpy ended(&view, &MainCefView::sigLoadEnd);
    const QUrl next = m_service.url(QStringLiteral("/page.html?next=1"));
    PageTest::eval(view, QStringLiteral("location.href = '%1'; 1").arg(next.toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    QCOMPARE(view.currentUrl(), next);
    QCOMPARE(MainCefView::loadErrorCount(), 0);
}

void TestPageNavigation::untrustedClassPageLoadsWithoutPrivileges_data()
{
    QTest::addColumn<bool>("classroomTest"); // else courseware in the classroom's view
    QTest::newRow("classroom test") << true;
    QTest::newRow("courseware") << false;
}

void TestPageNavigation::untrustedClassPageLoadsWithoutPrivileges()
{
    QFETCH(bool, classroomTest);
    const QUrl address = m_foreign.url(QStringLiteral("/page.html"));

    QWidget area;
    area.resize(640, 480);
    ClassroomTest test(&area, area.rect());
    CefView courseware;
    courseware.resize(640, 480);
    QCefView &view = classroomTest ? *test.getCefViewPtr() : courseware;
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    if (classroomTest)
        test.showTesting(address.toString(), QString());
    else
        courseware.navigateToUrl(address.toString());
    QVERIFY(loaded.wait(30000));
    QVERIFY(loaded.first().first().toBool());
    QCOMPARE(view.currentUrl(), address);
    QVERIFY(PageTest::waitFor(view, QStringLiteral("typeof window.ask === 'function'")));

    bool ok = true;
    QCOMPARE(PageTest::ask(view, kPrivileged, ok), kRefused);
    QVERIFY(!ok);
    // What any page may ask still reaches the commands where the view hands queries on.
    if (!classroomTest) {
        const QJsonObject reply = PageTest::ask(view, kHarmless, ok);
        QVERIFY(ok);
        QCOMPARE(reply.value(QStringLiteral("return")), QJsonValue(true));
    }
    QVERIFY(m_desktop->opened.isEmpty());
}

void TestPageNavigation::recordedLessonPagesHaveNoPrivileges_data()
{
    QTest::addColumn<bool>("fromTheStream"); // the test an SEI names, else the lesson's chat page
    QTest::newRow("test named by the stream") << true;
    QTest::newRow("chat page") << false;
}

void TestPageNavigation::recordedLessonPagesHaveNoPrivileges()
{
    QFETCH(bool, fromTheStream);
    const QUrl address = m_foreign.url(QStringLiteral("/page.html"));

    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    auto *window = new ThreeSplitScreenPlaybackWidget(nullptr, fromTheStream ? QStringLiteral("about:blank")
                                                                             : address.toString());
    window->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(window);
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    window->show();
    if (fromTheStream) {
        const QJsonObject test{{"testId", "t-1"}, {"url", address.toString()}};
        const QJsonObject sei{{"type", "START_TEST_PAPER"}, {"data", test}};
        emit VideoEngineManager::getInstance()->seiObtained(
            QString::fromUtf8(QJsonDocument(sei).toJson(QJsonDocument::Compact)));
        QVERIFY(window->classroomTest());
    }
    QCefView &view = fromTheStream ? *window->classroomTest()->getCefViewPtr() : *window->chatView();
    QTRY_COMPARE_WITH_TIMEOUT(view.currentUrl().path(), address.path(), 30000);
    QVERIFY(PageTest::waitFor(view, QStringLiteral("typeof window.ask === 'function'")));

    bool ok = true;
    QCOMPARE(PageTest::ask(view, kPrivileged, ok), kRefused);
    QVERIFY(!ok);
    QVERIFY(m_desktop->opened.isEmpty());
    NoninteractiveManager::freeSingleton();
    VideoEngineManager::freeSingleton();
}

int main(int argc, char **argv)
{
    TestPageNavigation test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_pagenavigation.moc"
