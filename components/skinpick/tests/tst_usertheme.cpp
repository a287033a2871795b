// The student's skin: the cached skin code in the user's settings and the
// fetch of the current skin with its cover image.

#include "configuremanager.h"
#include "getusertheme.h"
#include "path.h"
#include "skinpick.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "userdatautil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>
#include <QThread>

// Both tests share one environment and one local server, set up once in initTestCase. The init
// slot empties the theme folder before each test and each data row, so a cover file from one row
// cannot satisfy the next.
class TestUserTheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void localCache();
    void fetch_data();
    void fetch();

private:
    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_server;
};

void TestUserTheme::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    // The server must be listening before the configuration is built, because its base address is
    // written into serverDomain.
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/img/cover.png"), QByteArray("cover"), "image/png");
    // The Url entry skin/user is the path fetch() later registers its JSON reply under, so the two
    // must be changed together.
    const QByteArray config =
        QStringLiteral(R"({"Config":{"serverDomain":"%1","environment":0},"Url":{"userChatPrivilegeInfo":"skin/user"}})")
            .arg(m_server.baseUrl()).toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(config));
}

void TestUserTheme::cleanupTestCase()
{
    delete m_env;
}

void TestUserTheme::init()
{
    // The folder is removed and made again, because the cached-cover row writes a file straight
    // into it and the other rows must start without one.
    QDir(PATH::Instance().chatThemePath()).removeRecursively();
    QVERIFY(QDir().mkpath(PATH::Instance().chatThemePath()));
}

void TestUserTheme::localCache()
{
    // This needs settings that hold no skin code yet, so nothing may store one before this test
    // runs.
    QCOMPARE(Skinpick::getLocalCache(), QString());
    QVERIFY(Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("spring")));
    // A number is stored on purpose: it reads back as the text "5" below, and storing it must
    // leave skinCode untouched.
    QVERIFY(Skinpick::setLoacalCache(QStringLiteral("other"), 5));
    QCOMPARE(Skinpick::getLocalCache(), QStringLiteral("spring"));
    QCOMPARE(Skinpick::getLocalCache(QStringLiteral("skinCode")), QStringLiteral("spring"));
    QCOMPARE(Skinpick::getLocalCache(QStringLiteral("other")), QStringLiteral("5"));
    QCOMPARE(Skinpick::getLocalCache(QStringLiteral("missing")), QString());

    // Written through to the user's settings file.
    QSettings file(PATH::Instance().userConfig(), QSettings::IniFormat);
    // Reading through a separate QSettings object shows that the value reached the file, under the
    // Theme group.
    QCOMPARE(file.value(QStringLiteral("Theme/skinCode")).toString(), QStringLiteral("spring"));
}

// Each row gives a server reply and the expected outcome. A state of 2 goes with the skin code
// handed over, and a state of 0 with an empty one.
void TestUserTheme::fetch_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("coverUrl");    // "" keeps the cover absent from the server
    QTest::addColumn<bool>("coverCached");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("skinCode");

    // The code goes in without quotes, so "0" becomes a JSON number and "\"0\"" a JSON text. COVER
    // is a marker that fetch() swaps for a real address.
    const auto reply = [](const QString &code, const QString &skin) {
        return QStringLiteral(R"({"code":%1,"data":{"userSkin":{"skinCode":"%2","playerCameraCoverImage":"COVER"}}})")
            .arg(code, skin).toUtf8();
    };
    QTest::newRow("fetched with its cover") << reply("0", "blue") << "/img/cover.png" << false << 2 << "blue";
    // With no cover on the server, this row can reach state 2 only through the file already in the
    // theme folder.
    QTest::newRow("cover already cached") << reply("0", "blue") << "" << true << 2 << "blue";
    QTest::newRow("cover cannot be fetched") << reply("0", "blue") << "" << false << 0 << "";
    QTest::newRow("code 1") << reply("1", "blue") << "/img/cover.png" << false << 0 << "";
    QTest::newRow("code as text") << reply("\"0\"", "blue") << "/img/cover.png" << false << 0 << "";
    QTest::newRow("no code") << QByteArray(R"({"data":{"userSkin":{"skinCode":"blue"}}})") << "/img/cover.png" << false
                             << 0 << "";
    QTest::newRow("not JSON") << QByteArray("<html>") << "/img/cover.png" << false << 0 << "";
    // Joined to the theme folder, this code would name a file two levels above it, and fetch()
    // checks that no such file appears.
    QTest::newRow("skin code leading out of the folder") << reply("0", "../../evil") << "/img/cover.png" << false
                                                         << 0 << "";
}

void TestUserTheme::fetch()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, coverUrl);
    QFETCH(bool, coverCached);
    QFETCH(int, state);
    QFETCH(QString, skinCode);

    // An empty coverUrl becomes an address the test registers no reply for, so the cover download
    // fails while the skin request still works.
    const QString cover = coverUrl.isEmpty() ? m_server.url(QStringLiteral("/img/none.png")).toString()
                                             : m_server.url(coverUrl).toString();
    m_server.setJsonReply(QStringLiteral("/skin/user"), reply.replace("COVER", cover.toUtf8()));
    // The cover's file name is the skin code followed by the reply's field name, hence blue_ for
    // every row that succeeds.
    const QString coverPath = PATH::Instance().chatThemePath() + QStringLiteral("/blue_playerCameraCoverImage.png");
    if (coverCached) {
        QFile file(coverPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
    }

    // These locals are declared before the fetcher because its callback holds references to them;
    // they are destroyed after it. The -1 matches neither expected state, so it cannot pass for an
    // answer.
    int answers = 0;
    int gotState = -1;
    QJsonObject gotSkin;
    QThread *answeredOn = nullptr;
    GetUserTheme fetcher([&](ThemeDownloadTask::State s, const QJsonObject &skin) {
        ++answers;
        gotState = s;
        gotSkin = skin;
        answeredOn = QThread::currentThread();
    });
    fetcher.start();
    // This runs the event loop while waiting, so the answer can be delivered to this thread.
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 15000);
    QCOMPARE(gotState, state);
    QCOMPARE(gotSkin.value(QStringLiteral("skinCode")).toString(), skinCode);
    // The callback must run on the thread that called start(), whatever thread the download uses.
    QCOMPARE(answeredOn, QThread::currentThread());
    if (state == 2)
        QVERIFY(QFile::exists(coverPath));
    QVERIFY(!QFile::exists(PATH::Instance().chatThemePath() + QStringLiteral("/../../evil_playerCameraCoverImage.png")));
    // The cover is requested only in the row that succeeds without a cached file. A refused reply
    // must not lead to a cover request.
    QCOMPARE(m_server.requestCount(QStringLiteral("/img/cover.png")) > 0, !coverCached && state == 2);
    // The server outlives the row, so its counts are cleared before the next one.
    m_server.clearRequests();
}

QTEST_GUILESS_MAIN(TestUserTheme)
#include "tst_usertheme.moc"
