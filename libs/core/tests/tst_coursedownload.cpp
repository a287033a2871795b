// Course downloads in a real page: the page leads the browser to a file on
// the local server, starts the task with its details, and follows it through
// the "DownloadTask" events; the file lands in the cache folder and its row
// in "datacache".

#include "appdatamanager.h"
#include "dbmanager.h"
#include "maincefview.h"
#include "managerlibs.h"
#include "mycefdownloadhandler.h"
#include "pagetest.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"

#include <QFile>
#include <QTimer>
#include <QSignalSpy>

// Qt Test runs initTestCase once, then wraps each test in init and cleanup, so a test gets a fresh
// browser view whose page has an empty event list. The temporary folder, the database and the
// server live on through the whole run, which is why the tests use different lesson ids and file
// names. A test registers a scripted reply, calls announce to make the page request the file and
// learn the task id, and then drives the view's download handler directly. What the handler
// reports is read back from the page's own event list, so the checks cover the way through the
// browser and its script as well.
class TestCourseDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void downloadCompletes();
    void failedStartReachesPage();
    void cancel();
    void pauseAndResume();
    void stalledTransfer();

private:
    // Starts a download of the path from the page and returns its task id.
    int announce(const QString &path);
    QJsonArray downloadEvents();
    QStringList statuses();
    // The default leaves ample time for a transfer whose progress comes at half-second steps; a
    // test passes more where the rest of a slow file is still to be sent.
    bool waitForStatus(const QString &status, int timeoutMs = 20000);
    QString taskData() const;

    // Made in initTestCase and deleted in cleanupTestCase; m_root is a path inside it, so files of
    // earlier tests stay there until the end of the run.
    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_server;
    // Owned by the test and valid from init to cleanup. A handler pointer taken from it must not
    // be kept beyond the test.
    MainCefView *m_view = nullptr;
    QString m_root;
};

void TestCourseDownload::initTestCase()
{
    // Qt can pass an enum through a queued signal or record it in a spy only once its type is
    // registered, so this comes before any view exists.
    qRegisterMetaType<DownLoadState>("DownLoadState");
    // Real intervals: the browser reports progress only every half second.
    MyCefDownloadHandler::setTimeScaleForTest(1.0);
    // The temporary environment is set up first, before the paths are initialised and the database
    // is opened.
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(DBManager::initDB());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    // A quote in the folder must reach the page intact.
    m_root = m_env->filePath(QStringLiteral("课程\"缓存"));
    // Downloads are expected below this folder, and the number set next must come back as tmId in
    // the cache row.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_root);
    AppDataManager::getInstance()->setUserTmId(4242);

    // The server must be listening before init asks it for the address of the page.
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
}

void TestCourseDownload::init()
{
    m_view = new MainCefView(QString(), nullptr, false);
    m_view->resize(800, 600);
    // The spy is connected before the navigation starts, so even a very quick load end is counted.
    QSignalSpy ended(m_view, &MainCefView::sigLoadEnd);
    m_view->navigateToUrl(m_server.url(QStringLiteral("/page.html")).toString());
    QVERIFY(ended.wait(30000));
    // The end of the load alone does not prove that the page's script has defined its functions;
    // announce calls this one, so its presence is awaited too.
    QVERIFY(PageTest::waitFor(*m_view, QStringLiteral("typeof window.download === 'function'")));
}

void TestCourseDownload::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestCourseDownload::cleanupTestCase()
{
    delete m_env;
}

QString TestCourseDownload::taskData() const
{
    // The raw string keeps its backslashes, so the JSON parser sees escaped quotes and prnme
    // becomes 高一"数学". The quotes there and the colon in cstt test the cleaning of folder names.
    // The digits 602 occur once in the text, as the lessonId, so a test can swap in its own lesson
    // with a plain text replace.
    return QStringLiteral(R"({"goodsType":"course_lesson","prnme":"高一\"数学\"","cstt":"第1讲:函数","resourceName":"r","resourceId":"res-9","goodsId":501,"lessonId":602,"classId":703,"resourceType":1,"expireTime":1700000000})");
}

QJsonArray TestCourseDownload::downloadEvents()
{
    // Each call fetches the list from the page again. The result is a snapshot, and events that
    // arrive later need another call.
    return PageTest::jsonArray(*m_view, QStringLiteral("window.events.DownloadTask"));
}

QStringList TestCourseDownload::statuses()
{
    QStringList list;
    for (const QJsonValue &event : downloadEvents()) {
        const QJsonObject object = event.toObject();
        // A failed start is reported with this code and empty data, so there is no status to
        // parse; a marker word keeps its place in the order.
        if (object.value(QStringLiteral("code")).toString() == QLatin1String("-100")) {
            list << QStringLiteral("failed");
            continue;
        }
        // The data field is a string that itself holds JSON, hence the second parse. Text that
        // does not parse gives an empty status instead of an error.
        list << QJsonDocument::fromJson(object.value(QStringLiteral("data")).toString().toUtf8())
                    .object().value(QStringLiteral("status")).toString();
    }
    return list;
}

bool TestCourseDownload::waitForStatus(const QString &status, int timeoutMs)
{
    // The condition looks through all events so far, so a status that arrived before the call
    // counts at once and a repeated status cannot be awaited a second time. The code is tested
    // first because JSON.parse would throw on the empty data of a failed start.
    return PageTest::waitFor(
        *m_view,
        QStringLiteral("window.events.DownloadTask.some(function (e) { return e.code === '200' && "
                       "JSON.parse(e.data).status === '%1'; })").arg(status),
        timeoutMs);
}

int TestCourseDownload::announce(const QString &path)
{
    // The address is put between single quotes in the script, so the path must not contain one.
    PageTest::eval(*m_view, QStringLiteral("window.download('%1')").arg(m_server.url(path).toString()));
    if (!waitForStatus(QStringLiteral("100000")))
        return -1;
    // Taking the first event is right only while a page makes one announcement, which holds
    // because each test has its own view and calls this once. The id travels as a string; if it is
    // missing, toInt gives 0, which the callers refuse just like the -1 of a timeout.
    const QJsonObject first = downloadEvents().first().toObject();
    return QJsonDocument::fromJson(first.value(QStringLiteral("data")).toString().toUtf8())
        .object().value(QStringLiteral("taskId")).toString().toInt();
}

void TestCourseDownload::downloadCompletes()
{
    QByteArray content(256 * 1024, 'v');
    // The period of 251 does not divide the chunk size: the second chunk begins at byte 32768,
    // which has the value 138, not 0. Chunks that were lost, repeated or swapped would therefore
    // change the content.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    ScriptedReply reply;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))
                  << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"lesson1.mp4\""));
    reply.body = content;
    // The 256 KiB make eight chunks, and the hold at 131072 bytes falls after the fourth.
    reply.chunkSize = 32 * 1024;
    reply.chunkIntervalMs = 20;
    // The browser fetches as soon as it announces; a file already whole when the
    // page starts the task reports no progress. Half of it waits for the start.
    reply.stallAfterBytes = content.size() / 2;
    reply.holdUntilReleased = true;
    m_server.setReply(QStringLiteral("/files/lesson1.mp4"), reply);

    const int taskId = announce(QStringLiteral("/files/lesson1.mp4?rid=77"));
    QVERIFY(taskId > 0);
    const QJsonObject announcedInfo =
        QJsonDocument::fromJson(downloadEvents().first().toObject().value(QStringLiteral("data")).toString().toUtf8())
            .object().value(QStringLiteral("data")).toObject();
    // The number comes from the rid parameter of the requested address, not from the task data,
    // which the handler has not been given yet.
    QCOMPARE(announcedInfo.value(QStringLiteral("resourceId")).toString(), QStringLiteral("77"));
    QVERIFY(announcedInfo.value(QStringLiteral("url")).toString().startsWith(QLatin1String("https:")));

    // File type 1 puts the file under 视频. A start needs the type and the task data; the other
    // controls are called without them.
    m_view->getDownloadHandler()->slotControlDownload(taskId, MyCefDownloadHandler::ControlStart, 1, taskData());
    QVERIFY(waitForStatus(QStringLiteral("100003")));
    // Progress has been seen by now, so the held half can go. The count of 1 confirms that one
    // reply was really waiting and the start did not meet a finished transfer.
    QCOMPARE(m_server.releaseHeld(), 1);
    QVERIFY(waitForStatus(QStringLiteral("100002")));

    // In order: announced, started, progress, complete.
    QStringList seen = statuses();
    // Progress may be reported several times. Removing duplicates keeps the first occurrence of
    // each status, so the order of first appearances can be compared whatever the number of
    // progress events.
    seen.removeDuplicates();
    QCOMPARE(seen, (QStringList{QStringLiteral("100000"), QStringLiteral("100001"), QStringLiteral("100003"),
                                QStringLiteral("100002")}));

    // The product's and lesson group's names lose the characters file names may not hold.
    const QString expected = m_root + QStringLiteral("/视频/高一数学/第1讲函数/lesson1.mp4");
    // The goods type course_lesson adds the folder for cstt below the one for prnme, and the file
    // keeps the name from the Content-Disposition header.
    QFile file(expected);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(expected));
    QCOMPARE(file.readAll(), content);

    const QJsonObject complete = QJsonDocument::fromJson(
        downloadEvents().last().toObject().value(QStringLiteral("data")).toString().toUtf8()).object();
    QCOMPARE(complete.value(QStringLiteral("taskId")).toString(), QString::number(taskId));
    // Reports are JSON: the path with its quote arrives as it is.
    QCOMPARE(complete.value(QStringLiteral("data")).toObject().value(QStringLiteral("downloadPath")).toString(), expected);

    QList<QVariantMap> rows;
    QString error;
    // The query is limited to this lesson because the other tests store their rows in the same
    // database under 603, 604 and 605.
    QVERIFY(ManagerLibs::Instance().getSqliteDB()->queryRows(
        PATH::Instance().db(), QStringLiteral("SELECT * FROM datacache WHERE lessonId = ?"), {602}, rows, error));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("progress")).toInt(), 100);
    QCOMPARE(rows.first().value(QStringLiteral("tmId")).toLongLong(), 4242);
    QCOMPARE(rows.first().value(QStringLiteral("filePath")).toString(), expected);
}

void TestCourseDownload::failedStartReachesPage()
{
    // No file was requested in this fresh page, so the id is unknown to the handler. The start is
    // called directly, and the page learns of the failure later, hence the wait.
    m_view->getDownloadHandler()->slotBeginDownload(123456, 1, taskData());
    QVERIFY(PageTest::waitFor(*m_view, QStringLiteral("window.events.DownloadTask.length > 0")));
    const QJsonObject event = downloadEvents().first().toObject();
    QCOMPARE(event.value(QStringLiteral("code")).toString(), QStringLiteral("-100"));
    QCOMPARE(event.value(QStringLiteral("data")).toString(), QString());
    // In a failure the text sits one level deeper: msg is a string holding a JSON object, whose
    // own msg is the message.
    QCOMPARE(QJsonDocument::fromJson(event.value(QStringLiteral("msg")).toString().toUtf8()).object()
                 .value(QStringLiteral("msg")).toString(),
             QStringLiteral("taskId不存在!"));
}

namespace {
// Sends part of the file, then keeps the connection open without a byte more.
ScriptedReply stalledReply(const QByteArray &name)
{
    ScriptedReply reply;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))
                  << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"" + name + "\""));
    reply.body = QByteArray(512 * 1024, 's');
    // An eighth of the body goes out, enough for a first progress report. The tests never release
    // the rest, so such a task cannot complete.
    reply.stallAfterBytes = 64 * 1024;
    return reply;
}
} // namespace

void TestCourseDownload::cancel()
{
    m_server.setReply(QStringLiteral("/files/cancel.mp4"), stalledReply("cancel.mp4"));
    const int taskId = announce(QStringLiteral("/files/cancel.mp4"));
    QVERIFY(taskId > 0);
    MyCefDownloadHandler *handler = m_view->getDownloadHandler();
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlStart, 1,
                                 taskData().replace(QStringLiteral("602"), QStringLiteral("603")));
    QVERIFY(waitForStatus(QStringLiteral("100003")));

    // The resume starts the check for a stalled transfer, and the cancel follows at once while
    // that check is still pending.
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlResume);
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlCancel);
    QVERIFY(waitForStatus(QStringLiteral("100004")));

    // Past the resume check: a cancelled task reports no stall.
    QTimer marker;
    QSignalSpy fired(&marker, &QTimer::timeout);
    // The time scale is 1.0 here, so the constant is the real delay. This timer starts later than
    // the check begun by the resume and so is due after it.
    marker.start(MyCefDownloadHandler::kResumeCheckSecondMs);
    QVERIFY(fired.wait(5000));
    QVERIFY(!statuses().contains(QStringLiteral("100011")));
}

void TestCourseDownload::pauseAndResume()
{
    ScriptedReply reply;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))
                  << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"slow.mp4\""));
    reply.body = QByteArray(200 * 1024, 'p');
    reply.chunkSize = 8 * 1024;
    reply.chunkIntervalMs = 30;
    // The rest comes only after the resume: the task is surely running while
    // it is paused and resumed.
    reply.stallAfterBytes = 64 * 1024;
    reply.holdUntilReleased = true;
    m_server.setReply(QStringLiteral("/files/slow.mp4"), reply);

    const int taskId = announce(QStringLiteral("/files/slow.mp4"));
    QVERIFY(taskId > 0);
    MyCefDownloadHandler *handler = m_view->getDownloadHandler();
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlStart, 1,
                                 taskData().replace(QStringLiteral("602"), QStringLiteral("604")));
    QVERIFY(waitForStatus(QStringLiteral("100003")));

    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlPause);
    // The handler reports a pause with a delay, so the resume waits until the pause has reached
    // the page.
    QVERIFY(waitForStatus(QStringLiteral("100005")));
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlResume);
    QVERIFY(waitForStatus(QStringLiteral("100006")));
    // Releasing straight after the resume lets bytes flow again, so the task can finish.
    QCOMPARE(m_server.releaseHeld(), 1);
    QVERIFY(waitForStatus(QStringLiteral("100002"), 30000));
    const QStringList seen = statuses();
    // Both statuses were awaited above, so neither index is -1 and the comparison really tells the
    // order.
    QVERIFY(seen.indexOf(QStringLiteral("100005")) < seen.indexOf(QStringLiteral("100006")));
    QVERIFY(QFile::exists(m_root + QStringLiteral("/视频/高一数学/第1讲函数/slow.mp4")));
}

void TestCourseDownload::stalledTransfer()
{
    m_server.setReply(QStringLiteral("/files/stalled.mp4"), stalledReply("stalled.mp4"));
    const int taskId = announce(QStringLiteral("/files/stalled.mp4"));
    QVERIFY(taskId > 0);
    MyCefDownloadHandler *handler = m_view->getDownloadHandler();
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlStart, 1,
                                 taskData().replace(QStringLiteral("602"), QStringLiteral("605")));
    QVERIFY(waitForStatus(QStringLiteral("100003")));

    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlPause);
    QVERIFY(waitForStatus(QStringLiteral("100005")));
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlResume);
    // Nothing is released after the resume, so no byte arrives between the handler's two checks
    // and it reports the stall.
    QVERIFY(waitForStatus(QStringLiteral("100011")));

    const QJsonArray events = downloadEvents();
    QJsonObject stall;
    for (const QJsonValue &value : events) {
        const QJsonObject data = QJsonDocument::fromJson(value.toObject().value(QStringLiteral("data")).toString().toUtf8()).object();
        // A failed start would have empty data, which parses to an empty object and does not match
        // here.
        if (data.value(QStringLiteral("status")).toString() == QLatin1String("100011"))
            stall = value.toObject();
    }
    const QString text = QStringLiteral("ID为%1的下载任务发生网络错误!").arg(taskId);
    QCOMPARE(stall.value(QStringLiteral("msg")).toString(), text);
    // A stall carries its text twice: plainly as msg, and again inside the JSON of the data field,
    // where other reports hold an object.
    QCOMPARE(QJsonDocument::fromJson(stall.value(QStringLiteral("data")).toString().toUtf8()).object()
                 .value(QStringLiteral("data")).toString(),
             text);
    // The server still holds the connection open, so the transfer is cancelled before cleanup
    // deletes the view.
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlCancel);
}

int main(int argc, char **argv)
{
    TestCourseDownload test;
    // PageTest::run stands where a Qt Test main macro would; the test object lives on the stack
    // until it returns.
    return PageTest::run(argc, argv, &test);
}

#include "tst_coursedownload.moc"
