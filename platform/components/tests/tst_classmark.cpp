// The mark list: both requests of the lesson, its rows in time order with a
// play button each, what it says while waiting and when nothing came, and
// the callbacks that hide and bring back the window's bars.
#include "appproperties.h"
#include "classmark.h"
#include "httputil.h"
#include "testhttpserver.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kMarksPath = QStringLiteral("/marks");
const QString kListPath = QStringLiteral("/marklist");
// Gives an empty string both for a hidden label and for a missing one. isHidden() tells whether
// the label itself was hidden, so the result does not depend on its parents being visible.
QString statusOf(QWidget *panel)
{
    auto *status = panel->findChild<QLabel *>(QStringLiteral("markListStatus"));
    return status && !status->isHidden() ? status->text() : QString();
}

// Returns each row as its title, a space and its time, in display order. A panel without the list
// gives no rows, but a row must hold both labels.
QStringList rowsOf(QWidget *panel)
{
    QStringList rows;
    auto *list = panel->findChild<QListWidget *>(QStringLiteral("markList"));
    for (int i = 0; list && i < list->count(); ++i) {
        QWidget *row = list->itemWidget(list->item(i));
        rows << row->findChild<QLabel *>(QStringLiteral("markTitle"))->text() + QLatin1Char(' ')
                    + row->findChild<QLabel *>(QStringLiteral("markTime"))->text();
    }
    return rows;
}

// The row counts from 0 in display order and must exist, since neither the list nor the row widget
// is checked for null.
QPushButton *playButtonOfRow(QWidget *panel, int row)
{
    auto *list = panel->findChild<QListWidget *>(QStringLiteral("markList"));
    return list->itemWidget(list->item(row))->findChild<QPushButton *>(QStringLiteral("markPlay"));
}

} // namespace

// ClassMark is a single shared object, so its state could carry over from one test to the next;
// cleanup() closes it for that reason. Qt Test also runs all the tests on one instance of this
// class, which is why init() builds the server and window anew.
class TestClassMark : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsBothRequestsInTimeOrder();
    void playsFromARow();
    void closeBringsTheBarsBack();
    void saysWhenNothingCame_data();
    void saysWhenNothingCame();
    void openingAgainReadsAgainInPlace();
    void aHiddenWindowTakesItsPanel();
    void anotherWindowClosesTheFirst();
    void noParentNoPanel();

private:
    void open(QWidget *window, qint64 lessonId = 6005);

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QWidget> m_window;
    // Counts calls of the last callback given to show(); m_closed counts those of the one before
    // it.
    int m_opened = 0;
    int m_closed = 0;
};

namespace {

// The replies, kept apart from the class, where they would confuse the meta-object compiler.
QByteArray marksReply()
{
    // Times are in milliseconds and deliberately out of order. Only the student's and the
    // teacher's marks become rows; the parent's does not.
    return R"({"code":0,"data":{"vmList":[
    {"shotTime":6000,"markUser":"student","imageUrl":"https://p/1.png"},
    {"shotTime":4000,"markUser":"teacher","annotation":"集合的表示"},
    {"shotTime":7000,"markUser":"parent"}]}})";
}

QByteArray listReply()
{
    // The envelope with status true gets no row, while the one with false is listed as not
    // received. Together with the card this reply gives two rows.
    return R"({"code":0,"data":{
    "questionCards":[{"shotTime":2000,"thirdId":"replay-1","answerResult":0}],
    "redEnvelopes":[{"shotTime":5000,"redEnvelopeId":"replay-envelope-0","liveRoomId":"room-6005","status":true},
                    {"shotTime":10000,"redEnvelopeId":"replay-envelope-1","liveRoomId":"room-6005","status":false}]}})";
}

} // namespace

void TestClassMark::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kMarksPath, marksReply());
    m_server->setJsonReply(kListPath, listReply());
    // The addresses come from the server, so it has to be listening first.
    AppProperties::playbackMarksUrl.set(m_server->url(kMarksPath).toString());
    AppProperties::playbackMarkListUrl.set(m_server->url(kListPath).toString());
    // Shorter than the 5000 ms the tests wait, so that a request that hangs fails before the test
    // gives up on it.
    HttpUtil::getInstance()->setTimeoutMs(3000);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 720);
    m_window->show();
    m_opened = m_closed = 0;
}

void TestClassMark::cleanup()
{
    // The panel is a child of m_window, so it is closed while the window still exists. If this
    // calls the closing callback, the count does no harm: init() resets it.
    ClassMark::Instance().close();
    m_window.reset();
    m_server.reset();
    // HttpUtil is shared as well, so the timeout set in init() is taken back.
    HttpUtil::getInstance()->setTimeoutMs(0);
}

void TestClassMark::open(QWidget *window, qint64 lessonId)
{
    // A strip 323 pixels wide along the right edge: in a window 1280 wide it starts at x = 957.
    // The closing callback is passed before the opening one.
    ClassMark::Instance().show(lessonId, QRect(window->width() - 323, 0, 323, window->height()), window,
                               [this] { ++m_closed; }, [this] { ++m_opened; });
}

void TestClassMark::listsBothRequestsInTimeOrder()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    open(m_window.get());
    QVERIFY(ClassMark::Instance().isOpen());
    // The opening callback has run by the time show() returns, without waiting for the replies.
    QCOMPARE(m_opened, 1);
    QWidget *panel = ClassMark::Instance().panel();
    QCOMPARE(panel->parentWidget(), m_window.get());
    QCOMPARE(panel->geometry(), QRect(1280 - 323, 0, 323, 720));
    // The event loop has not run since show(), so no reply can have been handled yet.
    QCOMPARE(statusOf(panel), QStringLiteral("加载中…"));

    // The signal comes once for the pair of requests, after which both can be checked.
    QVERIFY(loaded.wait(5000));
    QCOMPARE(m_server->lastRequest(kMarksPath).query.toString(), QStringLiteral("lesson_id=6005"));
    QCOMPARE(m_server->lastRequest(kListPath).query.toString(), QStringLiteral("lesson_id=6005"));
    QCOMPARE(statusOf(panel), QString());
    // The two replies are merged by time: 2000, 4000, 6000 and 10000 ms, with 5000 and 7000 left
    // out. The student's mark has no annotation, so its time stands in the title too and appears
    // twice.
    QCOMPARE(rowsOf(panel), (QStringList{"答题卡1 未作答 00:00:02", "老师标记 集合的表示 00:00:04",
                                         "我的标记 00:00:06 00:00:06", "红包1 未领取 00:00:10"}));
    QCOMPARE(m_closed, 0);
}

void TestClassMark::playsFromARow()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    QSignalSpy plays(&ClassMark::Instance(), &ClassMark::markPlayRequested);
    open(m_window.get());
    QVERIFY(loaded.wait(5000));
    // Row 3 is the last of the four, the envelope at 10 seconds. The signal carries the time in
    // milliseconds, not the text shown.
    QTest::mouseClick(playButtonOfRow(ClassMark::Instance().panel(), 3), Qt::LeftButton);
    QCOMPARE(plays.count(), 1);
    QCOMPARE(plays.first().first().toULongLong(), quint64(10000));
}

void TestClassMark::closeBringsTheBarsBack()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    open(m_window.get());
    QVERIFY(loaded.wait(5000));
    auto *close = ClassMark::Instance().panel()->findChild<QPushButton *>(QStringLiteral("markListClose"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!ClassMark::Instance().isOpen());
    QCOMPARE(m_closed, 1);
    // Closing what is already closed must not call back again, so the count stays at 1.
    ClassMark::Instance().close();
    QCOMPARE(m_closed, 1);
}

void TestClassMark::saysWhenNothingCame_data()
{
    QTest::addColumn<ScriptedReply>("marks");
    QTest::addColumn<ScriptedReply>("list");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("rows");
    // Two kinds of failure count alike: an error status, and a status of 200 whose body is not
    // JSON.
    QTest::newRow("both failed") << scriptedReply(500, "{}") << scriptedReply(200, "<html>") << "标记加载失败" << 0;
    // An empty list and a reply without any list are both successes, so the text says there are no
    // marks instead of reporting a failure.
    QTest::newRow("nothing marked") << scriptedReply(200, R"({"code":0,"data":{"vmList":[]}})")
                                    << scriptedReply(200, R"({"code":0,"data":{}})") << "暂无标记" << 0;
    // One good reply is enough to show rows and no status: the card and the envelope not yet
    // received.
    QTest::newRow("one failed, the other shows") << scriptedReply(500, "{}") << scriptedReply(200, listReply()) << "" << 2;
}

void TestClassMark::saysWhenNothingCame()
{
    QFETCH(ScriptedReply, marks);
    QFETCH(ScriptedReply, list);
    QFETCH(QString, status);
    QFETCH(int, rows);
    // Replaces the replies set in init(), and has to come before open(), which sends the requests.
    m_server->setReply(kMarksPath, marks);
    m_server->setReply(kListPath, list);
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    open(m_window.get());
    QVERIFY(loaded.wait(5000));
    QCOMPARE(statusOf(ClassMark::Instance().panel()), status);
    QCOMPARE(rowsOf(ClassMark::Instance().panel()).size(), rows);
}

void TestClassMark::openingAgainReadsAgainInPlace()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    open(m_window.get());
    QVERIFY(loaded.wait(5000));
    // From now on only the marks request gives rows, so the list must shrink from 4 to 2. Old rows
    // left in place would show up in that count.
    m_server->setJsonReply(kListPath, R"({"code":0,"data":{}})");
    open(m_window.get(), 6006);
    QVERIFY(loaded.wait(5000));
    // The panel stays open in the same window and only its content is read again, so the opening
    // callback is not repeated.
    QCOMPARE(m_opened, 1);
    QCOMPARE(m_server->lastRequest(kListPath).query.toString(), QStringLiteral("lesson_id=6006"));
    QCOMPARE(rowsOf(ClassMark::Instance().panel()).size(), 2);
    QCOMPARE(loaded.count(), 2);
}

void TestClassMark::aHiddenWindowTakesItsPanel()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    QSignalSpy finished(HttpUtil::getInstance(), &HttpUtil::requestFinished);
    // The window goes before the replies come, and they change nothing.
    open(m_window.get());
    m_window->hide();
    QVERIFY(!ClassMark::Instance().isOpen());
    // Hiding the window closes the panel without the closing callback, unlike close().
    QCOMPARE(m_closed, 0);
    // Waits until both requests have ended, since only then does a loaded count of 0 prove that
    // their replies were ignored.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
    QCOMPARE(loaded.count(), 0);
    // The next lesson opens without it.
    m_window->show();
    // Showing a window brings back children that were not hidden themselves, so the panel must
    // have been hidden explicitly.
    QVERIFY(ClassMark::Instance().panel()->isHidden());
}

void TestClassMark::anotherWindowClosesTheFirst()
{
    QSignalSpy loaded(&ClassMark::Instance(), &ClassMark::loaded);
    open(m_window.get());
    QWidget other;
    other.resize(800, 600);
    other.show();
    open(&other);
    // Moving to another window calls the first one's closing callback and then counts as a new
    // opening, unlike opening again in the same window.
    QCOMPARE(m_closed, 1);
    QCOMPARE(m_opened, 2);
    QCOMPARE(ClassMark::Instance().panel()->parentWidget(), &other);
    QVERIFY(loaded.wait(5000));
    // Closed here because the panel now belongs to the local window, which is destroyed when the
    // test returns.
    ClassMark::Instance().close();
    QCOMPARE(m_closed, 2);
}

void TestClassMark::noParentNoPanel()
{
    // Without a window to hold the panel, show() must leave things closed and not call the opening
    // callback, or the bars would be hidden with nothing to bring them back.
    ClassMark::Instance().show(6005, QRect(0, 0, 323, 720), nullptr, [this] { ++m_closed; }, [this] { ++m_opened; });
    QVERIFY(!ClassMark::Instance().isOpen());
    QCOMPARE(m_opened, 0);
}

QTEST_MAIN(TestClassMark)
#include "tst_classmark.moc"
