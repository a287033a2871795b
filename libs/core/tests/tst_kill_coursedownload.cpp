// A course download killed on its way. This program, started again as a child,
// is the main web view with a course page: the page leads the browser to a file
// on the test's server and starts the task, and the file goes to the cache
// folder with its "datacache" row. The test kills the child with SIGKILL at
// 10 % and at 50 % of the file, and as the finished file moves into its place;
// the page then starts the task again in a new child. After the kill the place
// holds no part of the file and the row is not complete; after the restart the
// file has the exact bytes, its one row is complete, and nothing of the killed
// run's staging is left.

#include "appdatamanager.h"
#include "dbmanager.h"
#include "killedchild.h"
#include "maincefview.h"
#include "managerlibs.h"
#include "mycefdownloadhandler.h"
#include "pagetest.h"
#include "path.h"
#include "qcefsetting.h"
#include "sqlitedb.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>

namespace {

constexpr char kChildSwitch[] = "--download-child";
constexpr int kChildMs = 90000;
constexpr int kFileBytes = 4 * 1024 * 1024;
constexpr qint64 kStudent = 4242;
const QString kFilePath = QStringLiteral("/files/lesson1.mp4");
const QString kTaskData = QStringLiteral(
    R"({"goodsType":"course_lesson","prnme":"高一数学","cstt":"第1讲","resourceName":"r","resourceId":"res-9","goodsId":501,"lessonId":602,"classId":703,"resourceType":1,"expireTime":1700000000})");

QByteArray fileContent()
{
    QByteArray content(kFileBytes, '\0');
    quint32 seed = 11;
    for (int i = 0; i < content.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        content[i] = char(seed >> 24);
    }
    return content;
}

QString cacheRoot()
{
    return PATH::Instance().appDir() + QStringLiteral("/课程缓存");
}

QString targetPath()
{
    return cacheRoot() + QStringLiteral("/视频/高一数学/第1讲/lesson1.mp4");
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The client as a student with a cache folder, in the parent's application folder.
bool signInStudent()
{
    QStandardPaths::setTestModeEnabled(true);
    if (!PATH::Instance().InitPath() || !DBManager::initDB())
        return false;
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), cacheRoot());
    AppDataManager::getInstance()->setUserTmId(kStudent);
    return true;
}

// Child: the course page downloads the file and reports each step on stdout.
int runDownload(const QString &pageAddress, const QString &stagingPath)
{
    if (!signInStudent())
        return 3;
    if (!stagingPath.isEmpty())
        QCefSetting::setDownloadStagingPath(stagingPath);
    QCefSetting::setDownloadMoveHookForTest([](const char *step) { KillPoint::reach(step); });

    MainCefView view(QString(), nullptr, false);
    view.resize(800, 600);
    QSignalSpy loaded(&view, &MainCefView::sigLoadEnd);
    view.navigateToUrl(pageAddress + QStringLiteral("page.html"));
    if (!loaded.wait(kChildMs) || !PageTest::waitFor(view, QStringLiteral("typeof window.download === 'function'")))
        return 4;

    MyCefDownloadHandler *handler = view.getDownloadHandler();
    int taskId = -1;
    bool ended = false;
    QObject::connect(handler, &MyCefDownloadHandler::sigDownloadInfo, [&](int id, DownLoadState state, const QString &info) {
        const QJsonObject data = QJsonDocument::fromJson(info.toUtf8()).object();
        switch (state) {
        case DownloadAnnounced:
            taskId = id;
            break;
        case DownloadInProgress:
            say(QStringLiteral("progress %1").arg(data.value(QStringLiteral("percentComplete")).toInt()));
            break;
        case DownloadComplete:
            say(QStringLiteral("complete"));
            ended = true;
            break;
        default:
            if (state != DownloadStarted) {
                say(QStringLiteral("ended %1 %2").arg(int(state), 0, 16).arg(info));
                ended = true;
            }
            break;
        }
    });
    PageTest::eval(view, QStringLiteral("window.download('%1')").arg(pageAddress + kFilePath.mid(1)));
    if (!QTest::qWaitFor([&] { return taskId > 0; }, kChildMs))
        return 5;
    handler->slotControlDownload(taskId, MyCefDownloadHandler::ControlStart, 1, kTaskData);
    if (!QTest::qWaitFor([&] { return ended; }, kChildMs))
        return 6;
    return 0;
}

// A folder of this machine on another file system than the application folder,
// where a finished download is copied rather than renamed into its place.
QString otherFileSystemFolder()
{
    struct stat app;
    struct stat shm;
    if (::stat(QFile::encodeName(PATH::Instance().appDir()).constData(), &app) != 0
        || ::stat("/dev/shm", &shm) != 0 || app.st_dev == shm.st_dev || !QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return QString();
    return QStringLiteral("/dev/shm/tamso-kill-download-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class TestKillCourseDownload : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void killedOnTheWay_data();
    void killedOnTheWay();

private:
    QList<QVariantMap> cacheRows();
    // The download staging folders and their files, of every child.
    QStringList stagingLeftovers(const QString &stagingPath) const;

    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<TestHttpServer> m_server;
    QByteArray m_content;
};

void TestKillCourseDownload::init()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setFileReply(QStringLiteral("/page.html"), PageTest::page(), "text/html; charset=utf-8");
    m_content = fileContent();
}

void TestKillCourseDownload::cleanup()
{
    m_server.reset();
    m_env.reset();
}

void TestKillCourseDownload::killedOnTheWay_data()
{
    QTest::addColumn<int>("killAtPercent"); // at the first progress report this far; 0: at the point
    QTest::addColumn<QString>("point");      // the kill point of the final move
    QTest::addColumn<bool>("otherFileSystem");

    QTest::newRow("at 10 %") << 10 << "" << false;
    QTest::newRow("at 50 %") << 50 << "" << false;
    QTest::newRow("during the final move") << 0 << "moving" << false;
    QTest::newRow("during the final copy to another file system") << 0 << "copied" << true;
}

void TestKillCourseDownload::killedOnTheWay()
{
    QFETCH(int, killAtPercent);
    QFETCH(QString, point);
    QFETCH(bool, otherFileSystem);
    QString stagingPath;
    if (otherFileSystem) {
        stagingPath = otherFileSystemFolder();
        QVERIFY2(!stagingPath.isEmpty(), "this machine has no second file system in /dev/shm");
    }
    auto removeStaging = qScopeGuard([stagingPath] {
        if (!stagingPath.isEmpty())
            QDir(stagingPath).removeRecursively();
    });

    ScriptedReply reply;
    reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream"))
                  << qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment; filename=\"lesson1.mp4\""));
    reply.body = m_content;
    // About a second per tenth of the file: the browser reports progress twice a second.
    reply.chunkSize = 32 * 1024;
    reply.chunkIntervalMs = 80;
    // The rest never comes, so the file cannot be whole before the kill.
    if (killAtPercent > 0)
        reply.stallAfterBytes = kFileBytes / 100 * (killAtPercent + 10);
    m_server->setReply(kFilePath, reply);

    const QStringList arguments{QLatin1String(kChildSwitch), m_server->baseUrl(), stagingPath};
    KilledChild killed;
    QVERIFY(killed.start(QCoreApplication::applicationFilePath(), arguments, point));
    if (killAtPercent > 0) {
        QVERIFY2(killed.waitForLine([killAtPercent](const QString &line) {
                     return line.startsWith(QLatin1String("progress ")) && line.mid(9).toInt() >= killAtPercent;
                 }, kChildMs),
                 killed.tail().constData());
    } else {
        QVERIFY2(killed.waitForKillPoint(point, kChildMs), killed.tail().constData());
    }
    QVERIFY(killed.kill());

    // Nothing short in the place, and the row not complete.
    QVERIFY(!QFileInfo::exists(targetPath()));
    QList<QVariantMap> rows = cacheRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("progress")).toInt(), 0);
    QVERIFY(!stagingLeftovers(stagingPath).isEmpty()); // the killed run's half download

    // The page starts the task again; the server sends the whole file now.
    reply.stallAfterBytes = -1;
    reply.chunkSize = 256 * 1024;
    reply.chunkIntervalMs = 10;
    m_server->setReply(kFilePath, reply);
    KilledChild again;
    QVERIFY(again.start(QCoreApplication::applicationFilePath(), arguments));
    QVERIFY2(again.finish(kChildMs), again.tail().constData());
    QVERIFY2(again.output().split(QLatin1Char('\n')).contains(QStringLiteral("complete")), again.tail().constData());

    QFile file(targetPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == m_content);
    rows = cacheRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("progress")).toInt(), 100);
    QCOMPARE(rows.first().value(QStringLiteral("filePath")).toString(), targetPath());
    QCOMPARE(rows.first().value(QStringLiteral("tmId")).toLongLong(), kStudent);
    QCOMPARE(QDir(QFileInfo(targetPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("lesson1.mp4")});
    if (stagingPath.isEmpty())
        QCOMPARE(stagingLeftovers(stagingPath), QStringList());
}

QList<QVariantMap> TestKillCourseDownload::cacheRows()
{
    QList<QVariantMap> rows;
    QString error;
    if (!ManagerLibs::Instance().getSqliteDB()->queryRows(
            PATH::Instance().db(), QStringLiteral("SELECT * FROM datacache WHERE lessonId = ? AND resourceId = ?"),
            {602, QStringLiteral("res-9")}, rows, error))
        qWarning().noquote() << "cannot read the cache rows:" << error;
    return rows;
}

QStringList TestKillCourseDownload::stagingLeftovers(const QString &stagingPath) const
{
    QStringList files;
    const QStringList folders = stagingPath.isEmpty()
        ? QDir(QDir::tempPath()).entryList({QStringLiteral("qcefview-downloads-*")}, QDir::Dirs | QDir::NoDotAndDotDot)
        : QStringList{QStringLiteral(".")};
    const QDir base(stagingPath.isEmpty() ? QDir::tempPath() : stagingPath);
    for (const QString &folder : folders) {
        files << folder;
        for (const QString &name : QDir(base.filePath(folder)).entryList(QDir::Files))
            files << folder + QLatin1Char('/') + name;
    }
    if (!stagingPath.isEmpty() && files.size() == 1)
        files.clear(); // the configured folder itself stays
    return files;
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        return runDownload(QString::fromLocal8Bit(argv[2]), argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    TestKillCourseDownload test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_kill_coursedownload.moc"
