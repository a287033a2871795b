// The skin list and the user's skin on the task's worker thread: one reply
// check for both, the images of every skin kept in the image folder, and skin
// codes that would name files outside it.

#include "configuremanager.h"
#include "path.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "themedownloadtask.h"
#include "userdatautil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Both must match the "Url" entries of the config in initTestCase; the second belongs to
// "userChatPrivilegeInfo".
const QString kListPath = QStringLiteral("/skin/list");
const QString kUserPath = QStringLiteral("/skin/user");

// A task on a worker thread of its own, as its owners run it.
class Worker
{
public:
    // The task is created without a parent, because an object with a parent cannot be moved to
    // another thread.
    Worker()
    {
        m_task->moveToThread(&m_thread);
        m_thread.start();
    }
    // The order matters: quit() ends the event loop once a running slot has returned, wait()
    // blocks until the thread is over, and only then can the task be deleted from this thread.
    ~Worker()
    {
        m_thread.quit();
        m_thread.wait();
        delete m_task;
    }
    ThemeDownloadTask *task() const { return m_task; }

    // The arguments of the one signal that answers the slot.
    QList<QVariant> run(const char *slot, void (ThemeDownloadTask::*finished)(ThemeDownloadTask::State, const QJsonArray &,
                                                                             const QStringList &))
    {
        // The spy has to exist before the slot is queued, since the worker may answer at once.
        QSignalSpy spy(m_task, finished);
        // Queued, so the slot runs on the thread the task lives in. It is looked up by name at run
        // time: a misspelt name still compiles and ends as an empty result.
        QMetaObject::invokeMethod(m_task, slot, Qt::QueuedConnection);
        // Empty on a timeout or on more than one signal, which is why callers check the number of
        // arguments first.
        return spy.wait(15000) && spy.size() == 1 ? spy.takeFirst() : QList<QVariant>();
    }
    // The signal's type picks the overload: this one is for the user's skin and gives two
    // arguments, the other is for the list and gives three.
    QList<QVariant> run(const char *slot, void (ThemeDownloadTask::*finished)(ThemeDownloadTask::State, const QJsonObject &))
    {
        QSignalSpy spy(m_task, finished);
        QMetaObject::invokeMethod(m_task, slot, Qt::QueuedConnection);
        return spy.wait(15000) && spy.size() == 1 ? spy.takeFirst() : QList<QVariant>();
    }

private:
    QThread m_thread;
    ThemeDownloadTask *m_task = new ThemeDownloadTask;
};

// Paths are relative to the folder and sorted, as the iterator promises no order. System and
// Hidden are included so that a dangling link or a hidden leftover is listed too.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Each test starts with an empty image folder and no reply for either service path, so it has to
// set the replies it needs. The image replies stay for the whole run.
class TestThemeDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void replyCheck_data();
    void replyCheck();
    void images_data();
    void images();
    void hostileCodesStayOutOfTheFolder();

private:
    QString image(const QString &name) const { return m_server.url(QStringLiteral("/img/") + name).toString(); }
    QJsonObject skin(const QString &code, const QString &thumb, const QString &cover) const
    {
        return {{"skinCode", code}, {"skinName", code}, {"skinId", code + "-id"}, {"thumbImage", image(thumb)},
                {"playerCameraCoverImage", image(cover)}};
    }
    QString folder() const { return PATH::Instance().chatThemePath(); }
    void setList(const QJsonArray &list)
    {
        m_server.setJsonReply(kListPath, QJsonDocument(QJsonObject{{"code", 0}, {"data", list}}).toJson());
    }
    // Counts what was asked for, not what succeeded: a request for "missing.png" counts, the one
    // for the list does not.
    int imageRequests() const
    {
        int count = 0;
        for (const RecordedRequest &request : m_server.requests())
            count += request.path.startsWith(QLatin1String("/img/")) ? 1 : 0;
        return count;
    }

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_server;
};

void TestThemeDownload::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    QVERIFY(m_server.listen());
    // The task stores the bytes without decoding them, so plain text will do as a picture. Each
    // body names its file, which lets images() tell a cover from a thumbnail.
    for (const char *name : {"thumb.png", "cover.png"})
        m_server.setFileReply(QStringLiteral("/img/") + QLatin1String(name), QByteArray("picture ") + name, "image/png");
    const QByteArray config =
        QStringLiteral(R"({"Config":{"serverDomain":"%1","environment":0},"Url":{"playerSkin":"skin/list","userChatPrivilegeInfo":"skin/user"}})")
            .arg(m_server.baseUrl()).toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(config));
}

void TestThemeDownload::cleanupTestCase()
{
    delete m_env;
}

// Emptying the folder matters because a file already there is not downloaded again, which would
// change the counts of requests.
void TestThemeDownload::init()
{
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    m_server.clearRequests();
    m_server.removeReply(kListPath);
    m_server.removeReply(kUserPath);
}

// The states are compared as numbers: 0 is Failed, 1 PartlyFetched, 2 AllFetched. One reply is
// served to both requests, so each row says what the list and the user's skin make of the same
// body.
void TestThemeDownload::replyCheck_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("listState");
    QTest::addColumn<int>("listSize");
    QTest::addColumn<int>("userState");

    const auto ok = [](const char *body) { return scriptedReply(200, body); };
    // The user's skin with its cover cached; its list entry has both images.
    const QByteArray oneSkin = R"({"code":0,"data":{"userSkin":{"skinCode":"blue"}}})";
    // An empty list is a success, as there is no image that could fail. For the user's skin the
    // same reply fails, because its data is not an object with a userSkin.
    QTest::newRow("empty list") << ok(R"({"code":0,"data":[]})") << 2 << 0 << 0;
    QTest::newRow("a skin") << ok(R"({"code":0,"data":[{"skinCode":"blue"}]})") << 2 << 1 << 0;
    // The list accepts this reply too, though its data is an object: the state is 2 with no
    // entries.
    QTest::newRow("the user's skin") << scriptedReply(200, oneSkin) << 2 << 0 << 2;
    QTest::newRow("code 1") << ok(R"({"code":1,"data":[]})") << 0 << 0 << 0;
    QTest::newRow("code as text") << ok(R"({"code":"0","data":[]})") << 0 << 0 << 0;
    QTest::newRow("no code") << ok(R"({"data":[]})") << 0 << 0 << 0;
    QTest::newRow("no data") << ok(R"({"code":0})") << 0 << 0 << 0;
    QTest::newRow("not JSON") << ok("<html>busy</html>") << 0 << 0 << 0;
    QTest::newRow("a list, not an object") << ok(R"([{"code":0,"data":[]}])") << 0 << 0 << 0;
    // The body alone would pass; the status 500 refuses it.
    QTest::newRow("failed request") << scriptedReply(500, R"({"code":0,"data":[]})") << 0 << 0 << 0;
}

void TestThemeDownload::replyCheck()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(int, listState);
    QFETCH(int, listSize);
    QFETCH(int, userState);
    m_server.setReply(kListPath, reply);
    m_server.setReply(kUserPath, reply);
    // With both images of "blue" in place no download is needed, and the entries carry no image
    // URLs anyway. The result then depends on the reply check alone. The content does not matter,
    // since only the file's existence is looked at.
    for (const char *name : {"blue.png", "blue_playerCameraCoverImage.png"}) {
        QFile file(folder() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
    }

    Worker worker;
    const QList<QVariant> list = worker.run("getThemeList", &ThemeDownloadTask::getThemeListFinished);
    QCOMPARE(list.size(), 3);
    QCOMPARE(int(list.at(0).value<ThemeDownloadTask::State>()), listState);
    QCOMPARE(list.at(1).toJsonArray().size(), listSize);
    QCOMPARE(list.at(2).toStringList(), QStringList());

    const QList<QVariant> user = worker.run("getUserTheme", &ThemeDownloadTask::getUserThemeFinished);
    QCOMPARE(user.size(), 2);
    QCOMPARE(int(user.at(0).value<ThemeDownloadTask::State>()), userState);
    // The user's skin is handed over only on success; a failure comes with an empty object.
    QCOMPARE(user.at(1).toJsonObject().isEmpty(), userState == 0);
    QCOMPARE(imageRequests(), 0);
}

// The failed codes are listed once per image, not per skin, so a skin that lost both images
// appears twice. The downloads count attempts.
void TestThemeDownload::images_data()
{
    QTest::addColumn<QStringList>("cached");     // files in the folder before the run
    QTest::addColumn<QStringList>("thumbs");     // the thumbnail of a, b ("missing.png" fails)
    QTest::addColumn<QStringList>("covers");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<int>("downloads");

    const QStringList all{"a.png", "a_playerCameraCoverImage.png", "b.png", "b_playerCameraCoverImage.png"};
    const QStringList served{"thumb.png", "thumb.png"};
    const QStringList covers{"cover.png", "cover.png"};
    QTest::newRow("all present") << all << served << covers << 2 << QStringList() << 0;
    QTest::newRow("all downloaded") << QStringList() << served << covers << 2 << QStringList() << 4;
    // The thumbnail of "a" fails, yet the other three images are still fetched: state 1, "a" once
    // in the failed list, four requests.
    QTest::newRow("one failing") << QStringList() << QStringList{"missing.png", "thumb.png"} << covers << 1
                                 << QStringList{"a"} << 4;
    QTest::newRow("both of one failing") << QStringList() << QStringList{"missing.png", "thumb.png"}
                                         << QStringList{"missing.png", "cover.png"} << 1 << QStringList{"a", "a"} << 4;
    // The cache comes first: none of the failing URLs is asked for, so the state is 2 with no
    // requests.
    QTest::newRow("failing but cached") << all << QStringList{"missing.png", "missing.png"}
                                        << QStringList{"missing.png", "missing.png"} << 2 << QStringList() << 0;
}

void TestThemeDownload::images()
{
    QFETCH(QStringList, cached);
    QFETCH(QStringList, thumbs);
    QFETCH(QStringList, covers);
    QFETCH(int, state);
    QFETCH(QStringList, failed);
    QFETCH(int, downloads);
    for (const QString &name : cached) {
        QFile file(folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
    }
    const QJsonArray list{skin("a", thumbs.at(0), covers.at(0)), skin("b", thumbs.at(1), covers.at(1))};
    setList(list);

    Worker worker;
    const QList<QVariant> answer = worker.run("getThemeList", &ThemeDownloadTask::getThemeListFinished);
    QCOMPARE(answer.size(), 3);
    QCOMPARE(int(answer.at(0).value<ThemeDownloadTask::State>()), state);
    // The list is passed on whole, including skins whose images failed; those are named only in
    // the third argument.
    QCOMPARE(answer.at(1).toJsonArray(), list);
    QCOMPARE(answer.at(2).toStringList(), failed);
    QCOMPARE(imageRequests(), downloads);

    // What came is in place and whole; what failed left nothing behind.
    QStringList expected = cached;
    for (const QString &code : {QStringLiteral("a"), QStringLiteral("b")}) {
        const int index = code == QLatin1String("a") ? 0 : 1;
        if (thumbs.at(index) != QLatin1String("missing.png"))
            expected << code + QStringLiteral(".png");
        if (covers.at(index) != QLatin1String("missing.png"))
            expected << code + QStringLiteral("_playerCameraCoverImage.png");
    }
    // With everything cached, the four names are in the list already and the loop adds them again.
    expected.removeDuplicates();
    expected.sort();
    QCOMPARE(filesUnder(folder()), expected);
    // In each row that downloads, the cover of "b" is served. Its text shows that the cover's own
    // URL was saved under the cover's name, not the thumbnail's.
    if (downloads > 0) {
        QFile cover(ThemeDownloadTask::coverImagePath(QStringLiteral("b")));
        QVERIFY(cover.open(QIODevice::ReadOnly));
        QCOMPARE(cover.readAll(), QByteArray("picture cover.png"));
    }
}

void TestThemeDownload::hostileCodesStayOutOfTheFolder()
{
    const QString data = PATH::Instance().dataDir();
    const QString outside = data + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    // A link in the folder pointing out, to a file not there yet.
    QVERIFY(QFile::link(outside + QStringLiteral("/planted.png"), folder() + QStringLiteral("/evil.png")));
    // Taken after the link is planted, so the link itself is in both listings and cancels out.
    const QStringList before = filesUnder(data);

    // One character over the limit and refused, while the "y" code below has exactly the longest
    // length and is accepted.
    const QString longCode(ThemeDownloadTask::kMaxSkinCodeLength + 1, QLatin1Char('x'));
    // The first six contain characters outside letters, digits, underscore and hyphen, and
    // longCode fails on length. "evil" is a plain name: only its thumbnail is refused, because a
    // link already has that file name.
    const QStringList hostile{"..", "../x", "a/b", "C:x", "..\\x", "a b", longCode, "evil"};
    QJsonArray list;
    for (const QString &code : hostile)
        list.append(skin(code, "thumb.png", "cover.png"));
    list.append(QJsonObject{{"thumbImage", image("thumb.png")}});  // no code
    // Read as an object this is empty, so it fails like the entry without a code: one empty code
    // for each of its two images.
    list.append(QStringLiteral("not an object"));
    list.append(skin(QString(ThemeDownloadTask::kMaxSkinCodeLength, QLatin1Char('y')), "thumb.png", "cover.png"));
    setList(list);

    Worker worker;
    const QList<QVariant> answer = worker.run("getThemeList", &ThemeDownloadTask::getThemeListFinished);
    QCOMPARE(answer.size(), 3);
    QCOMPARE(int(answer.at(0).value<ThemeDownloadTask::State>()), 1);
    QCOMPARE(answer.at(1).toJsonArray(), list);
    QStringList failed;
    // Seven refused codes give two entries each, "evil" gives one, and the two entries without a
    // code add four empty ones: 19 in all, in the order of the list.
    for (const QString &code : hostile) {
        if (code != QLatin1String("evil"))
            failed << code << code;
        else
            failed << code;  // its cover is a plain file
    }
    failed << QString() << QString() << QString() << QString();
    QCOMPARE(answer.at(2).toStringList(), failed);

    // Only the plain codes' images were written, all inside the folder.
    QStringList after = filesUnder(data);
    for (const QString &name : {QStringLiteral("theme/evil_playerCameraCoverImage.png"),
                                QStringLiteral("theme/") + QString(ThemeDownloadTask::kMaxSkinCodeLength, QLatin1Char('y'))
                                    + QStringLiteral(".png"),
                                QStringLiteral("theme/") + QString(ThemeDownloadTask::kMaxSkinCodeLength, QLatin1Char('y'))
                                    + QStringLiteral("_playerCameraCoverImage.png")})
        QVERIFY2(after.removeOne(name), qPrintable(name));
    // Once the three expected images are taken out, the whole data folder must be as before, so a
    // file written beside the image folder would show as well.
    QCOMPARE(after, before);
    // Writing through the link would have created its target.
    QVERIFY(!QFile::exists(outside + QStringLiteral("/planted.png")));
    QCOMPARE(ThemeDownloadTask::thumbImagePath(QStringLiteral("evil")), QString());
    // One cover for "evil" and two images for the "y" code. A refused name is dropped before its
    // URL is requested.
    QCOMPARE(imageRequests(), 3);
}

// No GUI application is needed, as no picture is decoded; the core application supplies the event
// loop that the spies wait in.
QTEST_GUILESS_MAIN(TestThemeDownload)
#include "tst_themedownload.moc"
