// Course downloads driven by a scripted browser side: announcement, start,
// file place, cache rows, control requests and their reports.

#include "appdatamanager.h"
#include "dbmanager.h"
#include "managerlibs.h"
#include "mycefdownloadhandler.h"
#include "path.h"
#include "tempappenvironment.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <thread>

namespace {

// The tests play the browser's part: they call the download handler's two browser hooks with
// made-up items and record what the handler asks of the callbacks, so no page, network or transfer
// is involved. Each test first announces an item, then starts it with task data, and then feeds
// updates or control requests. Results are read in three places: the handler's signal caught by a
// spy, the paths and calls recorded by the fakes, and the rows in the database. Environment,
// database and handler are made anew for each test, and the handler's delays are shortened so that
// its timers run out within milliseconds.
struct FakeStart : CefBeforeDownloadCallback
{
    QStringList continued;
    void Continue(const QString &downloadPath, bool showDialog) override
    {
        // A failed check returns from this method, so a path passed along with a dialog is not
        // recorded and the caller's comparison fails too.
        QVERIFY(!showDialog);
        continued << downloadPath;
    }
};

struct FakeControl : CefDownloadItemCallback
{
    // The calls are recorded in order and have no effect on the item. A test that wants the
    // browser's answer to a cancel has to send the matching update itself.
    QStringList calls;
    void Cancel() override { calls << QStringLiteral("cancel"); }
    void Pause() override { calls << QStringLiteral("pause"); }
    void Resume() override { calls << QStringLiteral("resume"); }
};

enum class Progress { InProgress, Complete, Canceled, Interrupted };

// Builds the browser's view of a download. The total is fixed at 1000 bytes, so 500 received means
// 50 percent, and rid stands in the middle of the default query to show that it is found among
// other parameters.
CefDownloadItem item(int id, Progress progress = Progress::InProgress, qint64 received = 0,
                     const QString &url = QStringLiteral("http://cdn.example/v/lesson.mp4?a=1&rid=42&b=2"))
{
    CefDownloadItem::Data data;
    data.id = id;
    data.totalBytes = 1000;
    data.receivedBytes = received;
    data.url = url;
    data.originalUrl = url;
    data.suggestedFileName = QStringLiteral("lesson.mp4");
    // Exactly one of the four flags is set, as they all derive from the same value.
    data.inProgress = progress == Progress::InProgress;
    data.complete = progress == Progress::Complete;
    data.canceled = progress == Progress::Canceled;
    data.interrupted = progress == Progress::Interrupted;
    return CefDownloadItem(data);
}

QString taskData(const QJsonObject &extra = {})
{
    // The goods type single has no lesson folder, so with these defaults a video goes to 视频/数学 and
    // cstt is left out of the path. The expiry time is written as a double because it does not fit
    // into a 32-bit int; a double still holds it exactly.
    QJsonObject data{{QStringLiteral("goodsType"), QStringLiteral("single")},
                     {QStringLiteral("prnme"), QStringLiteral("数学")},
                     {QStringLiteral("cstt"), QStringLiteral("第一讲")},
                     {QStringLiteral("resourceName"), QStringLiteral("讲义一")},
                     {QStringLiteral("resourceId"), QStringLiteral("r-1")},
                     {QStringLiteral("goodsId"), 11},
                     {QStringLiteral("lessonId"), 22},
                     {QStringLiteral("classId"), 33},
                     {QStringLiteral("resourceType"), 4},
                     {QStringLiteral("expireTime"), 1900000000000.0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

struct Report
{
    int taskId;
    int state;
    QString info;
};

// Copies the recorded signals into plain values in the order they were sent. The state enum is
// read back as an int, which is why the tests compare it with int(...). Later signals need a new
// call.
QList<Report> reports(const QSignalSpy &spy)
{
    QList<Report> list;
    for (const QList<QVariant> &args : spy)
        list << Report{args.at(0).toInt(), args.at(1).toInt(), args.at(2).toString()};
    return list;
}

QJsonObject json(const QString &text)
{
    // Text that is not JSON gives an empty object, so a missing report body shows up as missing
    // fields.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class TestDownloadHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void announcement();
    void repeatedAnnouncementKeepsInfo();
    void startOfUnknownTask();
    void startPlacesFileAndRow();
    void filePlace_data();
    void filePlace();
    void refusedStarts_data();
    void refusedStarts();
    void notJsonThenValid();
    void secondStartDoesNothing();
    void emptyCacheSettingUsesLocalData();
    void restartReplacesFileAndRow();
    void controlsBeforeFirstUpdate();
    void completion();
    void canceledByBrowser();
    void pauseReportedLater();
    void resumeWithoutProgressStalls();
    void resumeWithProgressDoesNotStall();
    void cancelledTaskReportsNoStall();
    void interruptedTransferReportedOnce();
    void otherControlTypesIgnored();
    void hooksFromAnotherThreadAreHandedOver();

private:
    // The optional start receives the callback handed to the handler, through which a test sees
    // the chosen path. An empty url stands for the default address.
    MyCefDownloadHandler *announced(int id, std::shared_ptr<FakeStart> *start = nullptr,
                                    const QString &url = QString());
    void waitPast(int ms);
    QList<QVariantMap> rows();

    // These are created in init and deleted in cleanup, so no row, task or report passes from one
    // test to the next.
    TempAppEnvironment *m_env = nullptr;
    MyCefDownloadHandler *m_handler = nullptr;
    QSignalSpy *m_reports = nullptr;
    QString m_root;
};

void TestDownloadHandler::initTestCase()
{
    qRegisterMetaType<DownLoadState>("DownLoadState");
    // The scale is a static setting of the handler class, so setting it once serves all handlers
    // made later. At 0.05 a delay of 1000 ms takes 50 ms.
    MyCefDownloadHandler::setTimeScaleForTest(0.05);
}

void TestDownloadHandler::init()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    QVERIFY(DBManager::initDB());
    // The user is set before the cache folder is stored in the user's data, as in the page test.
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    // Quotes and a backslash in the folder must reach the page intact.
    m_root = m_env->filePath(QStringLiteral("cache \"q\" \\b"));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_root);
    // This number marks whose rows are stored; restartReplacesFileAndRow changes it to act as
    // another student.
    AppDataManager::getInstance()->setUserTmId(9001);

    m_handler = new MyCefDownloadHandler;
    // The spy is connected before any task is announced, so its count begins with the first
    // report.
    m_reports = new QSignalSpy(m_handler, &MyCefDownloadHandler::sigDownloadInfo);
}

void TestDownloadHandler::cleanup()
{
    // Taken down in reverse order: the spy before the handler it watches, and the database before
    // the folder is deleted, since an open file cannot be removed on some systems.
    delete m_reports;
    delete m_handler;
    ManagerLibs::Instance().getSqliteDB()->close(PATH::Instance().db());
    delete m_env;
}

MyCefDownloadHandler *TestDownloadHandler::announced(int id, std::shared_ptr<FakeStart> *start, const QString &url)
{
    // Shared ownership lets the test read the callback even after the handler has dropped its own
    // reference.
    auto callback = std::make_shared<FakeStart>();
    if (start)
        *start = callback;
    const CefDownloadItem announcedItem =
        url.isEmpty() ? item(id) : item(id, Progress::InProgress, 0, url);
    // Called on the handler's own thread, the hook does its work before it returns, so tests may
    // check the reports right after this.
    m_handler->OnBeforeDownload(nullptr, announcedItem, QStringLiteral("lesson.mp4"), callback);
    return m_handler;
}

// Lets the handler's own timers due within ms run, by waiting for a later one.
void TestDownloadHandler::waitPast(int ms)
{
    QTimer marker;
    marker.setSingleShot(true);
    // The wait runs an event loop, which is what lets the handler's timers fire. The 5000 ms are
    // only the limit for this timer itself.
    QSignalSpy fired(&marker, &QTimer::timeout);
    marker.start(ms);
    QVERIFY(fired.wait(5000));
}

QList<QVariantMap> TestDownloadHandler::rows()
{
    // Rows come in the order they were stored. The database is new for each test, so the whole
    // table belongs to the running test.
    QList<QVariantMap> result;
    QString error;
    ManagerLibs::Instance().getSqliteDB()->queryRows(PATH::Instance().db(),
                                                     QStringLiteral("SELECT * FROM datacache ORDER BY rowid"), {},
                                                     result, error);
    return result;
}

void TestDownloadHandler::announcement()
{
    announced(5);
    QCOMPARE(m_reports->count(), 1);
    const Report report = reports(*m_reports).first();
    QCOMPARE(report.taskId, 5);
    QCOMPARE(report.state, int(DownloadAnnounced));
    const QJsonObject info = json(report.info);
    // Both addresses are reported with https although the item has http, and url also loses its
    // query while originalUrl keeps it.
    QCOMPARE(info.value(QStringLiteral("url")).toString(), QStringLiteral("https://cdn.example/v/lesson.mp4"));
    QCOMPARE(info.value(QStringLiteral("originalUrl")).toString(),
             QStringLiteral("https://cdn.example/v/lesson.mp4?a=1&rid=42&b=2"));
    QCOMPARE(info.value(QStringLiteral("resourceId")).toString(), QStringLiteral("42"));
    QCOMPARE(info.value(QStringLiteral("fileName")).toString(), QStringLiteral("lesson.mp4"));
    QCOMPARE(info.value(QStringLiteral("fileSize")).toInt(), 1000);
    QCOMPARE(info.value(QStringLiteral("percentComplete")).toInt(), 0);
    // The number of keys is checked so that a field added to or dropped from the report is
    // noticed, including those not compared above.
    QCOMPARE(info.keys().size(), 8);
}

void TestDownloadHandler::repeatedAnnouncementKeepsInfo()
{
    announced(5);
    announced(5, nullptr, QStringLiteral("http://other.example/x.mp4?rid=7"));
    // The handler keeps what the first announcement of an id said: rid=42 stays stored although
    // the second one brings rid=7.
    QCOMPARE(m_handler->taskInfo(5).resourceId, QStringLiteral("42"));
    // The report carries what the browser announced this time.
    QCOMPARE(json(reports(*m_reports).last().info).value(QStringLiteral("resourceId")).toString(),
             QStringLiteral("7"));
}

void TestDownloadHandler::startOfUnknownTask()
{
    m_handler->slotBeginDownload(77, 1, taskData());
    QCOMPARE(m_reports->count(), 1);
    const Report report = reports(*m_reports).first();
    QCOMPARE(report.state, int(DownloadFailed));
    // The whole object is compared, so the failure must hold msg and nothing else.
    QCOMPARE(json(report.info), QJsonObject({{QStringLiteral("msg"), QStringLiteral("taskId不存在!")}}));
}

void TestDownloadHandler::startPlacesFileAndRow()
{
    std::shared_ptr<FakeStart> start;
    announced(1, &start);
    m_handler->slotControlDownload(1, MyCefDownloadHandler::ControlStart, 1, taskData());

    const QString expected = m_root + QStringLiteral("/视频/数学/lesson.mp4");
    // The browser gets the path with the system's separators, while the report and the row below
    // use forward slashes. The list has one entry, so the download was continued once.
    QCOMPARE(start->continued, QStringList{QDir::toNativeSeparators(expected)});
    QCOMPARE(reports(*m_reports).last().state, int(DownloadStarted));
    const QJsonObject info = json(reports(*m_reports).last().info);
    QCOMPARE(info.value(QStringLiteral("downloadPath")).toString(), expected);
    QCOMPARE(info.value(QStringLiteral("downloadDir")).toString(), m_root + QStringLiteral("/视频/数学"));
    // From the start on, the resourceId is that of the task data; the 42 found in the address is
    // replaced.
    QCOMPARE(info.value(QStringLiteral("resourceId")).toString(), QStringLiteral("r-1"));
    // The fake browser creates nothing on disk, so the folder must have been made by the handler.
    QVERIFY(QDir(m_root + QStringLiteral("/视频/数学")).exists());

    const QList<QVariantMap> stored = rows();
    QCOMPARE(stored.size(), 1);
    const QVariantMap row = stored.first();
    QCOMPARE(row.value(QStringLiteral("tmId")).toLongLong(), 9001);
    QCOMPARE(row.value(QStringLiteral("type")).toInt(), 1);
    // The goodsId of the task data is stored under the name productId.
    QCOMPARE(row.value(QStringLiteral("productId")).toInt(), 11);
    QCOMPARE(row.value(QStringLiteral("lessonId")).toInt(), 22);
    QCOMPARE(row.value(QStringLiteral("classId")).toInt(), 33);
    QCOMPARE(row.value(QStringLiteral("progress")).toInt(), 0);
    QCOMPARE(row.value(QStringLiteral("filePath")).toString(), expected);
    // The task data is compared as objects, so the order of keys and the spacing of the stored
    // text do not matter.
    QCOMPARE(json(row.value(QStringLiteral("data")).toString()), json(taskData()));
    QCOMPARE(row.value(QStringLiteral("goodsType")).toString(), QStringLiteral("single"));
    QCOMPARE(row.value(QStringLiteral("resourceId")).toString(), QStringLiteral("r-1"));
    QCOMPARE(row.value(QStringLiteral("resourceName")).toString(), QStringLiteral("讲义一"));
    QCOMPARE(row.value(QStringLiteral("resourceType")).toInt(), 4);
    QCOMPARE(row.value(QStringLiteral("fileSize")).toLongLong(), 1000);
    QCOMPARE(row.value(QStringLiteral("downloadUrl")).toString(),
             QStringLiteral("https://cdn.example/v/lesson.mp4?a=1&rid=42&b=2"));
    QCOMPARE(row.value(QStringLiteral("expireTime")).toLongLong(), Q_INT64_C(1900000000000));
}

void TestDownloadHandler::filePlace_data()
{
    // The column names and types must match the QFETCH lines of filePlace. The rows show the rule:
    // type 2 is placed under 讲义 and named after resourceName with .pdf, type 1 under 视频 with the
    // browser's file name, and cstt becomes a folder for course_lesson and multi_lesson.
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("goodsType");
    QTest::addColumn<QString>("prnme");
    QTest::addColumn<QString>("cstt");
    QTest::addColumn<QString>("resourceName");
    QTest::addColumn<QString>("relativePath");

    QTest::newRow("handout, course lesson") << 2 << "course_lesson" << "A:B" << "C?D" << "讲义一"
                                            << "讲义/AB/CD/讲义一.pdf";
    QTest::newRow("handout, multi lesson") << 2 << "multi_lesson" << "P" << "Q" << "R" << "讲义/P/Q/R.pdf";
    // With single goods the Q of cstt does not appear in the path.
    QTest::newRow("handout, single goods") << 2 << "single" << "P" << "Q" << "R" << "讲义/P/R.pdf";
    QTest::newRow("video, course lesson") << 1 << "course_lesson" << "P" << "Q" << "R" << "视频/P/Q/lesson.mp4";
    // The nine characters between the letters are all removed, leaving abcdefghij. In the file
    // name the slash and backslash go while the dots stay, giving x..y.
    QTest::newRow("every forbidden character") << 2 << "single" << R"(a<b>c:d"e/f\g|h?i*j)" << "" << R"(x/..\y)"
                                               << "讲义/abcdefghij/x..y.pdf";
    // Once the slashes are gone, ../../etc is the one folder name ....etc, which no longer leads
    // upwards. Dots are harmless as part of a longer name; refusedStarts covers names made of dots
    // alone.
    QTest::newRow("names with slashes stay inside") << 2 << "course_lesson" << "../../etc" << "..\\x" << "../passwd"
                                                    << "讲义/....etc/..x/..passwd.pdf";
}

void TestDownloadHandler::filePlace()
{
    QFETCH(int, fileType);
    QFETCH(QString, goodsType);
    QFETCH(QString, prnme);
    QFETCH(QString, cstt);
    QFETCH(QString, resourceName);
    QFETCH(QString, relativePath);

    std::shared_ptr<FakeStart> start;
    announced(3, &start);
    // The type and names come from the row, while the announced file is lesson.mp4 throughout, so
    // a handout's .pdf cannot come from the browser's name.
    m_handler->slotBeginDownload(3, fileType,
                                 taskData({{QStringLiteral("goodsType"), goodsType},
                                           {QStringLiteral("prnme"), prnme},
                                           {QStringLiteral("cstt"), cstt},
                                           {QStringLiteral("resourceName"), resourceName}}));
    QCOMPARE(reports(*m_reports).last().state, int(DownloadStarted));
    // Comparing the full path with the cache folder in front shows that the names stay below it.
    QCOMPARE(start->continued, QStringList{QDir::toNativeSeparators(m_root + QLatin1Char('/') + relativePath)});
}

// Qt Test calls this before init, when the cache folder of the coming test does not exist yet, so
// the rows write CACHE and refusedStarts puts the real path in.
void TestDownloadHandler::refusedStarts_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");

    QTest::newRow("file type 3") << 3 << taskData() << "fileType必须为 1或者2";
    QTest::newRow("file type 0") << 0 << taskData() << "fileType必须为 1或者2";
    // Two dots contain no forbidden character and pass the cleaning unchanged, but as a folder
    // they would lead out of 视频. The message shows the path as far as the refused name.
    QTest::newRow("product of two dots")
        << 1 << taskData({{QStringLiteral("prnme"), QStringLiteral("..")}})
        << QStringLiteral("缓存路径生成失败!") + "CACHE/视频/..";
    // The goods type is changed because single goods would not use cstt, and its lone dot would go
    // unnoticed.
    QTest::newRow("lesson group of one dot")
        << 2 << taskData({{QStringLiteral("goodsType"), QStringLiteral("multi_lesson")}, {QStringLiteral("cstt"), QStringLiteral(".")}})
        << QStringLiteral("缓存路径生成失败!") + "CACHE/讲义/数学/.";
}

void TestDownloadHandler::refusedStarts()
{
    QFETCH(int, fileType);
    QFETCH(QString, data);
    QFETCH(QString, message);

    std::shared_ptr<FakeStart> start;
    announced(4, &start);
    m_handler->slotBeginDownload(4, fileType, data);
    const Report report = reports(*m_reports).last();
    QCOMPARE(report.state, int(DownloadFailed));
    // The replacement changes the fetched message in place, filling in this test's folder before
    // the comparison.
    QCOMPARE(json(report.info).value(QStringLiteral("msg")).toString(),
             message.replace(QStringLiteral("CACHE"), m_root));
    // A refused start must leave no trace: the browser is not told to continue and no row is
    // stored.
    QVERIFY(start->continued.isEmpty());
    QVERIFY(rows().isEmpty());

    // The task data was taken: the task stays held for good.
    const int before = m_reports->count();
    m_handler->slotBeginDownload(4, 1, taskData());
    // The second start has valid data and would succeed for a new task. It changes nothing, not
    // even by a further failure report.
    QCOMPARE(m_reports->count(), before);
    QVERIFY(start->continued.isEmpty());
}

void TestDownloadHandler::notJsonThenValid()
{
    std::shared_ptr<FakeStart> start;
    announced(6, &start);
    // Text that does not parse is refused before the task counts as started, unlike the data in
    // refusedStarts, so the page may try the same id again.
    m_handler->slotBeginDownload(6, 1, QStringLiteral("not json"));
    QCOMPARE(reports(*m_reports).last().state, int(DownloadFailed));
    QVERIFY(!json(reports(*m_reports).last().info).value(QStringLiteral("msg")).toString().isEmpty());
    QVERIFY(start->continued.isEmpty());

    m_handler->slotBeginDownload(6, 1, taskData());
    QCOMPARE(reports(*m_reports).last().state, int(DownloadStarted));
    QCOMPARE(start->continued.size(), 1);
}

void TestDownloadHandler::secondStartDoesNothing()
{
    std::shared_ptr<FakeStart> start;
    announced(8, &start);
    m_handler->slotBeginDownload(8, 1, taskData());
    const int before = m_reports->count();
    m_handler->slotBeginDownload(8, 1, taskData());
    QCOMPARE(m_reports->count(), before);
    // Continuing a browser download twice must not happen, so a repeated start is dropped without
    // a report.
    QCOMPARE(start->continued.size(), 1);
}

void TestDownloadHandler::emptyCacheSettingUsesLocalData()
{
    // Overrides the folder stored in init with an empty value.
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), QString());
    std::shared_ptr<FakeStart> start;
    announced(9, &start);
    m_handler->slotBeginDownload(9, 1, taskData());
    const QString local = PATH::Instance().localDataPath();
    // The fallback is not just used for this download: it is written back to the setting, where
    // later readers find the same folder.
    QCOMPARE(UserDataUtil::getInstance()->getValue(QStringLiteral("documentCacheDirectory")).toString(), local);
    QCOMPARE(start->continued, QStringList{QDir::toNativeSeparators(local + QStringLiteral("/视频/数学/lesson.mp4"))});
}

void TestDownloadHandler::restartReplacesFileAndRow()
{
    const QString path = m_root + QStringLiteral("/视频/数学/lesson.mp4");
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/视频/数学")));
    {
        // The inner block closes the file before the download starts, since some systems refuse to
        // delete an open file.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    announced(10);
    m_handler->slotBeginDownload(10, 1, taskData());
    announced(11);
    m_handler->slotBeginDownload(11, 1, taskData({{QStringLiteral("classId"), 44}}));
    QCOMPARE(reports(*m_reports).last().state, int(DownloadStarted));
    // The fake browser writes no file, so its absence means that the handler removed the old one.
    QVERIFY(!QFile::exists(path));
    const QList<QVariantMap> stored = rows();
    // Tasks 10 and 11 have different ids and classes but the same lesson, type and student. The
    // second row therefore takes the place of the first, and classId 44 shows which one is left.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value(QStringLiteral("classId")).toInt(), 44);

    // Another student's or another type's row of the same lesson stays.
    AppDataManager::getInstance()->setUserTmId(9002);
    announced(12);
    // Task 12 has the student number 9002 and file type 2, so it does not count as the same entry
    // and the row of task 11 stays beside the new one.
    m_handler->slotBeginDownload(12, 2, taskData());
    QCOMPARE(rows().size(), 2);
}

void TestDownloadHandler::controlsBeforeFirstUpdate()
{
    announced(13);
    m_handler->slotBeginDownload(13, 1, taskData());
    const int before = m_reports->count();
    // The callback for pausing, resuming and cancelling comes with the first update. Until then
    // the handler has nothing to pass a request to, and it drops the request without a report.
    m_handler->slotControlDownload(13, MyCefDownloadHandler::ControlPause);
    m_handler->slotControlDownload(13, MyCefDownloadHandler::ControlResume);
    m_handler->slotControlDownload(13, MyCefDownloadHandler::ControlCancel);
    // Pause reports and stall checks come from timers, so an immediate count would not show that
    // none was started.
    waitPast(100);
    QCOMPARE(m_reports->count(), before);
}

void TestDownloadHandler::completion()
{
    announced(14);
    m_handler->slotBeginDownload(14, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    // With 500 of 1000 bytes received the report must say 50 percent.
    m_handler->OnDownloadUpdated(nullptr, item(14, Progress::InProgress, 500), control);
    QCOMPARE(reports(*m_reports).last().state, int(DownloadInProgress));
    QCOMPARE(json(reports(*m_reports).last().info).value(QStringLiteral("percentComplete")).toInt(), 50);

    m_handler->OnDownloadUpdated(nullptr, item(14, Progress::Complete, 1000), control);
    QCOMPARE(reports(*m_reports).last().state, int(DownloadComplete));
    // The row stored with progress 0 at the start is brought to 100 on completion.
    QCOMPARE(rows().first().value(QStringLiteral("progress")).toInt(), 100);

    const int before = m_reports->count();
    m_handler->slotControlDownload(14, MyCefDownloadHandler::ControlPause);
    m_handler->slotControlDownload(14, MyCefDownloadHandler::ControlCancel);
    // A late update for a finished task is ignored; otherwise the page would see progress after
    // the completion.
    m_handler->OnDownloadUpdated(nullptr, item(14, Progress::InProgress, 1000), control);
    waitPast(100);
    QCOMPARE(m_reports->count(), before);
    QVERIFY(control->calls.isEmpty());
}

void TestDownloadHandler::canceledByBrowser()
{
    announced(15);
    m_handler->slotBeginDownload(15, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(15), control);
    m_handler->slotControlDownload(15, MyCefDownloadHandler::ControlCancel);
    // The request goes to the browser first. The task counts as cancelled when the browser
    // confirms it with the update below.
    QCOMPARE(control->calls, QStringList{QStringLiteral("cancel")});
    m_handler->OnDownloadUpdated(nullptr, item(15, Progress::Canceled), control);
    QCOMPARE(reports(*m_reports).last().state, int(DownloadCanceled));
}

void TestDownloadHandler::pauseReportedLater()
{
    announced(16);
    m_handler->slotBeginDownload(16, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(16), control);
    const int before = m_reports->count();
    m_handler->slotControlDownload(16, MyCefDownloadHandler::ControlPause);
    QCOMPARE(control->calls, QStringList{QStringLiteral("pause")});
    // The browser is asked to pause at once, but the report comes later from a timer, so the count
    // must still be unchanged here.
    QCOMPARE(m_reports->count(), before);
    QTRY_COMPARE(m_reports->count(), before + 1);
    QCOMPARE(reports(*m_reports).last().state, int(DownloadPaused));
}

void TestDownloadHandler::resumeWithoutProgressStalls()
{
    announced(17);
    m_handler->slotBeginDownload(17, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(17), control);
    m_handler->slotControlDownload(17, MyCefDownloadHandler::ControlResume);
    // The resume is reported immediately, before it is known whether the transfer really moves
    // again.
    QCOMPARE(reports(*m_reports).last().state, int(DownloadResumed));
    // Progress before the first check does not count.
    m_handler->OnDownloadUpdated(nullptr, item(17, Progress::InProgress, 100), control);
    QTRY_COMPARE(reports(*m_reports).last().state, int(DownloadStalled));
    // Stall reports carry plain text instead of JSON, so the string is compared directly.
    QCOMPARE(reports(*m_reports).last().info, QStringLiteral("ID为17的下载任务发生网络错误!"));
}

void TestDownloadHandler::resumeWithProgressDoesNotStall()
{
    announced(18);
    m_handler->slotBeginDownload(18, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(18), control);
    m_handler->slotControlDownload(18, MyCefDownloadHandler::ControlResume);
    // Progress between the two checks.
    QTimer::singleShot(MyCefDownloadHandler::kResumeCheckFirstMs * 0.05 * 1.5, m_handler, [&]() {
        m_handler->OnDownloadUpdated(nullptr, item(18, Progress::InProgress, 300), control);
    });
    // The lambda refers to the local control, so the test has to stay in this function until the
    // timer has fired. In the shortened time 200 ms stand for 4000 ms.
    waitPast(200);
    // All reports are searched, since a stall need not be the last one.
    for (const Report &report : reports(*m_reports))
        QVERIFY(report.state != int(DownloadStalled));
}

void TestDownloadHandler::cancelledTaskReportsNoStall()
{
    announced(19);
    m_handler->slotBeginDownload(19, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(19), control);
    m_handler->slotControlDownload(19, MyCefDownloadHandler::ControlResume);
    // The cancel comes before any event loop runs, so both checks of the first resume are still
    // pending when the task ends.
    m_handler->slotControlDownload(19, MyCefDownloadHandler::ControlCancel);
    m_handler->OnDownloadUpdated(nullptr, item(19, Progress::Canceled), control);
    // A resume of the cancelled task does not stall either.
    m_handler->slotControlDownload(19, MyCefDownloadHandler::ControlResume);
    waitPast(200);
    for (const Report &report : reports(*m_reports))
        QVERIFY(report.state != int(DownloadStalled));
}

void TestDownloadHandler::interruptedTransferReportedOnce()
{
    announced(20);
    m_handler->slotBeginDownload(20, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(20), control);
    // An interruption by the browser is reported with the same state and text as a stall, without
    // waiting for a timer.
    m_handler->OnDownloadUpdated(nullptr, item(20, Progress::Interrupted), control);
    m_handler->OnDownloadUpdated(nullptr, item(20, Progress::Interrupted), control);
    int stalls = 0;
    for (const Report &report : reports(*m_reports))
        stalls += report.state == int(DownloadStalled);
    // The browser may send the interrupted state more than once; the page must hear of it a single
    // time.
    QCOMPARE(stalls, 1);
    QCOMPARE(reports(*m_reports).last().info, QStringLiteral("ID为20的下载任务发生网络错误!"));
}

void TestDownloadHandler::otherControlTypesIgnored()
{
    announced(21);
    m_handler->slotBeginDownload(21, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    m_handler->OnDownloadUpdated(nullptr, item(21), control);
    const int before = m_reports->count();
    // Neither 4 nor -1 is a known request, and 999 is a task never announced. A control for an
    // unknown task is silent, whereas a start for one reports a failure.
    m_handler->slotControlDownload(21, 4);
    m_handler->slotControlDownload(21, -1);
    m_handler->slotControlDownload(999, MyCefDownloadHandler::ControlCancel);
    QCOMPARE(m_reports->count(), before);
    QVERIFY(control->calls.isEmpty());
}

void TestDownloadHandler::hooksFromAnotherThreadAreHandedOver()
{
    QThread *reportedOn = nullptr;
    // The direct connection runs the lambda on whichever thread sends the signal. An automatic one
    // would move the call to the test's thread and hide a report sent from the wrong place.
    connect(m_handler, &MyCefDownloadHandler::sigDownloadInfo, this,
            [&reportedOn]() { reportedOn = QThread::currentThread(); }, Qt::DirectConnection);

    std::thread browser([this]() {
        m_handler->OnBeforeDownload(nullptr, item(22), QStringLiteral("lesson.mp4"), std::make_shared<FakeStart>());
    });
    // After the join the hook has surely returned, and no event loop has run on this thread yet,
    // so the handed-over work must still be waiting.
    browser.join();
    // Nothing was touched on the browser's thread.
    QVERIFY(!m_handler->hasTask(22));
    // This macro processes events while it waits, which delivers the queued announcement.
    QTRY_VERIFY(m_handler->hasTask(22));
    QCOMPARE(reportedOn, QThread::currentThread());

    m_handler->slotBeginDownload(22, 1, taskData());
    auto control = std::make_shared<FakeControl>();
    // The callback is captured by value, so the second thread holds its own reference to it.
    std::thread update([this, control]() {
        m_handler->OnDownloadUpdated(nullptr, item(22, Progress::Complete, 1000), control);
    });
    update.join();
    QTRY_COMPARE(reports(*m_reports).last().state, int(DownloadComplete));
    // The completion too must be reported on the handler's thread, although the update came from
    // another one.
    QCOMPARE(reportedOn, QThread::currentThread());
}

// The handler runs here without windows, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestDownloadHandler)
#include "tst_downloadhandler.moc"
