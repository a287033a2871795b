// Start-up work that waits for the main view's first page: nothing runs while the page
// is on its way, everything runs once (in the order added) when it has loaded or failed,
// and a page that never settles still lets the work run at the latest time.

#include "afterfirstpage.h"

#include "maincefview.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kPagePath = QStringLiteral("/first.html");
const QByteArray kPage = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>first</title></head>"
                         "<body><p>first</p></body></html>";
constexpr int kPageDelayMs = 300;
constexpr int kLoadTimeoutMs = 30000;

} // namespace

class TestAfterFirstPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void workWaitsForTheFirstPage();
    void failedFirstPageStillLetsTheWorkRun();
    void latestTimeWithoutAPage();
    void workAddedLaterRunsAtTheNextTurn();

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    TestHttpServer m_server;
};

void TestAfterFirstPage::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(m_server.listen());
    ScriptedReply slowPage = scriptedReply(200, kPage, kPageDelayMs);
    slowPage.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    m_server.setReply(kPagePath, slowPage);
}

void TestAfterFirstPage::cleanup()
{
    AfterFirstPage::setLatestMsForTest(0);
}

void TestAfterFirstPage::workWaitsForTheFirstPage()
{
    MainCefView view(m_server.url(kPagePath).toString(), nullptr, false);
    view.resize(400, 300);
    QStringList ran;
    bool pageLoaded = false;
    bool ranBeforeThePage = false;
    connect(&view, &MainCefView::sigLoadEnd, this, [&] { pageLoaded = true; });
    AfterFirstPage after(&view);
    after.add([&] {
        ranBeforeThePage = !pageLoaded;
        ran << QStringLiteral("analytics");
    });
    after.add([&] { ran << QStringLiteral("second"); });
    QSignalSpy done(&after, &AfterFirstPage::workDone);
    view.show();

    QVERIFY(done.wait(kLoadTimeoutMs));
    QVERIFY(!ranBeforeThePage);
    QVERIFY(after.pageSettled());
    QCOMPARE(ran, (QStringList{QStringLiteral("analytics"), QStringLiteral("second")}));

    // A later load of the same view runs nothing again.
    QSignalSpy loaded(&view, &MainCefView::sigLoadEnd);
    view.navigateToUrl(m_server.url(kPagePath).toString());
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QCoreApplication::processEvents();
    QCOMPARE(ran.size(), 2);
    QCOMPARE(done.count(), 1);
}

void TestAfterFirstPage::failedFirstPageStillLetsTheWorkRun()
{
    // A port nobody listens on: the load fails at once.
    TestHttpServer gone;
    QVERIFY(gone.listen());
    const QString url = gone.url(kPagePath).toString();
    gone.close();

    MainCefView view(url, nullptr, false);
    view.resize(400, 300);
    QSignalSpy failed(&view, &MainCefView::sigLoadError);
    int runs = 0;
    AfterFirstPage after(&view);
    after.add([&] { ++runs; });
    QSignalSpy done(&after, &AfterFirstPage::workDone);
    view.show();

    QVERIFY(done.wait(kLoadTimeoutMs));
    QVERIFY(failed.count() >= 1);
    QCOMPARE(runs, 1);
}

void TestAfterFirstPage::latestTimeWithoutAPage()
{
    AfterFirstPage::setLatestMsForTest(50);
    int runs = 0;
    AfterFirstPage after(nullptr);
    after.add([&] { ++runs; });
    QSignalSpy done(&after, &AfterFirstPage::workDone);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
    QVERIFY(done.wait(10000));
    QCOMPARE(runs, 1);

    // A view whose page comes after the latest time: the work has run, once.
    MainCefView view(m_server.url(kPagePath).toString(), nullptr, false);
    AfterFirstPage early(&view);
    int earlyRuns = 0;
    early.add([&] { ++earlyRuns; });
    QSignalSpy earlyDone(&early, &AfterFirstPage::workDone);
    QSignalSpy loaded(&view, &MainCefView::sigLoadEnd);
    view.show();
    QVERIFY(earlyDone.wait(10000));
    QVERIFY(loaded.wait(kLoadTimeoutMs));
    QCoreApplication::processEvents();
    QCOMPARE(earlyRuns, 1);
}

void TestAfterFirstPage::workAddedLaterRunsAtTheNextTurn()
{
    AfterFirstPage::setLatestMsForTest(1);
    AfterFirstPage after(nullptr);
    QSignalSpy done(&after, &AfterFirstPage::workDone);
    QStringList ran;
    after.add([&] {
        ran << QStringLiteral("first");
        // Added by running work: after it, not inside it.
        after.add([&] { ran << QStringLiteral("added by first"); });
        ran << QStringLiteral("first ends");
    });
    QVERIFY(done.wait(10000));
    QCOMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("first ends"), QStringLiteral("added by first")}));

    after.add([&] { ran << QStringLiteral("late"); });
    QCOMPARE(ran.size(), 3); // not inside add()
    QVERIFY(done.wait(10000));
    QCOMPARE(ran.last(), QStringLiteral("late"));
    QCOMPARE(done.count(), 2);
}

QTEST_MAIN(TestAfterFirstPage)
#include "tst_afterfirstpage.moc"
