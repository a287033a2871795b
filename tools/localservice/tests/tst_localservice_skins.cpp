// The local service's skins as the client's skin code reads them: the list
// with its pictures (one thumbnail address broken on purpose), the stage
// defaults, a student's skin before and after a change, and a refused change.

#include "configuremanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "path.h"
#include "records.h"
#include "servicefixture.h"
#include "tempappenvironment.h"
#include "themedownloadtask.h"
#include "userdatautil.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

// The tests share one running service and one signed-in student, both made in initTestCase. Qt
// Test runs the slots in the order declared here, and that order matters:
// studentSkinFollowsTheChange needs a student who has chosen nothing and leaves one "skin" record
// behind, so a test that changes the skin must not come before it.
class TestLocalServiceSkins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listCarriesWhatTheDialogReads();
    void picturesAreServed();
    void taskFetchesTheListAndItsPictures();
    void studentSkinFollowsTheChange();
    void unknownSkinIsRefused_data();
    void unknownSkinIsRefused();

private:
    // Any result but Ok becomes an empty array, so callers can pass the reply straight to a parser
    // or to QImage::fromData. JSON and picture bytes both come through here.
    QByteArray get(const QString &url)
    {
        QByteArray reply;
        return HttpUtil::getInstance()->get(url, reply, HttpUtil::ReplyFormat::Any) == HttpUtil::Ok ? reply : QByteArray();
    }
    QString setSkinUrl(const QString &skinId) const
    {
        return HttpUtil::appendQuery(ConfigureManager::Instance().themeUrl(QStringLiteral("setUserSkin")),
                                     {{QStringLiteral("skin_id"), skinId}});
    }
    // The parser's verdict is not checked here. A key missing from the skin reads as an empty
    // string and so fails a caller's comparison with a named skin.
    QJsonObject userSkin()
    {
        QJsonObject skin;
        JsonUtil::userTheme(get(ConfigureManager::Instance().themeUrl(QStringLiteral("userChatPrivilegeInfo"))), &skin);
        return skin;
    }

    // Declared before the fixture, so it is also destroyed after it: the fixture's client
    // configuration lies in this environment.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<ServiceFixture> m_fixture;
};

void TestLocalServiceSkins::initTestCase()
{
    m_env = std::make_unique<TempAppEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
    QVERIFY2(m_fixture->loadClientConfig(QStringLiteral(TAMSO_SHIPPED_CONFIG), m_env->filePath(QStringLiteral("configure.json")),
                                         &error),
             qPrintable(error));
    QVERIFY(!m_fixture->signIn().isEmpty());  // the senior student
}

void TestLocalServiceSkins::cleanupTestCase()
{
    // The reverse of the order in initTestCase.
    m_fixture.reset();
    m_env.reset();
}

void TestLocalServiceSkins::listCarriesWhatTheDialogReads()
{
    QJsonArray list;
    QVERIFY(JsonUtil::themeList(get(ConfigureManager::Instance().themeUrl(QStringLiteral("playerSkin"))), &list));
    // Compared with the service's own data instead of a fixed number, so adding a theme there does
    // not break the test.
    QCOMPARE(list.size(), m_fixture->service().data().themes().size());
    QStringList names;
    for (const QJsonValue &value : list) {
        const QJsonObject skin = value.toObject();
        for (const char *key : {"skinCode", "skinName", "skinId", "thumbImage", "playerCameraCoverImage"})
            QVERIFY2(!skin.value(QLatin1String(key)).toString().isEmpty(), key);
        QVERIFY(!ThemeDownloadTask::coverImagePath(skin.value(QStringLiteral("skinCode")).toString()).isEmpty());
        names << skin.value(QStringLiteral("skinName")).toString();
    }
    QVERIFY(names.contains(QStringLiteral("中考默认")));
    QVERIFY(names.contains(QStringLiteral("高考默认")));
}

void TestLocalServiceSkins::picturesAreServed()
{
    QJsonArray list;
    QVERIFY(JsonUtil::themeList(get(ConfigureManager::Instance().themeUrl(QStringLiteral("playerSkin"))), &list));
    QStringList broken;
    for (const QJsonValue &value : list) {
        const QJsonObject skin = value.toObject();
        // fromData gives a null image for empty or undecodable bytes, so a failed request and a
        // bad picture both show here.
        QVERIFY(!QImage::fromData(get(skin.value(QStringLiteral("playerCameraCoverImage")).toString())).isNull());
        // Broken thumbnails are collected, not failed on at once, so that the comparison below
        // pins down exactly which ones: none broken, or a second one, fails too.
        if (QImage::fromData(get(skin.value(QStringLiteral("thumbImage")).toString())).isNull())
            broken << skin.value(QStringLiteral("skinCode")).toString();
    }
    QCOMPARE(broken, QStringList{QStringLiteral("starry")});
}

void TestLocalServiceSkins::taskFetchesTheListAndItsPictures()
{
    QThread worker;
    // Made without a parent, because Qt does not move an object that has one to another thread.
    auto *task = new ThemeDownloadTask;
    task->moveToThread(&worker);
    worker.start();
    // The spy listens before the call is queued, so a quick answer cannot be missed.
    QSignalSpy finished(task, &ThemeDownloadTask::getThemeListFinished);
    QMetaObject::invokeMethod(task, "getThemeList", Qt::QueuedConnection);
    // Kept for later instead of verified here: a failing QVERIFY returns at once, and the QThread
    // would then be destroyed while still running.
    const bool answered = finished.wait(30000);
    worker.quit();
    worker.wait();
    // Deleted only after the worker has stopped, when no slot of the task can still be running
    // there.
    delete task;
    QVERIFY(answered);
    QCOMPARE(int(finished.first().at(0).value<ThemeDownloadTask::State>()), int(ThemeDownloadTask::PartlyFetched));
    QCOMPARE(finished.first().at(2).toStringList(), QStringList{QStringLiteral("starry")});
    QVERIFY(QFile::exists(ThemeDownloadTask::thumbImagePath(QStringLiteral("classic"))));
    // The broken thumbnail costs "starry" only that one file; its cover is still saved.
    QVERIFY(QFile::exists(ThemeDownloadTask::coverImagePath(QStringLiteral("starry"))));
    QVERIFY(!QFile::exists(ThemeDownloadTask::thumbImagePath(QStringLiteral("starry"))));
}

void TestLocalServiceSkins::studentSkinFollowsTheChange()
{
    // A senior student who chose nothing has the senior default.
    QCOMPARE(userSkin().value(QStringLiteral("skinName")).toString(), QStringLiteral("高考默认"));

    QVERIFY(JsonUtil::setUserSkin(get(setSkinUrl(QStringLiteral("102")))));
    const QList<localservice::Records::Row> rows = m_fixture->service().records().rows(QStringLiteral("skin"));
    // Exactly one row also shows that reading the default skin above stored nothing.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().body.value(QStringLiteral("skinId")).toString(), QStringLiteral("102"));
    QCOMPARE(rows.first().body.value(QStringLiteral("skinCode")).toString(), QStringLiteral("forest"));
    QCOMPARE(rows.first().tmId, m_fixture->service().data().students().first().tmId);
    QCOMPARE(userSkin().value(QStringLiteral("skinCode")).toString(), QStringLiteral("forest"));
    QCOMPARE(userSkin().value(QStringLiteral("skinId")).toString(), QStringLiteral("102"));
}

void TestLocalServiceSkins::unknownSkinIsRefused_data()
{
    // Each row's address is built after initTestCase, when the client configuration is already
    // loaded.
    QTest::addColumn<QString>("url");
    QTest::newRow("unknown id") << setSkinUrl(QStringLiteral("999"));
    QTest::newRow("no id") << ConfigureManager::Instance().themeUrl(QStringLiteral("setUserSkin"));
    QTest::newRow("a code, not an id") << setSkinUrl(QStringLiteral("classic"));
}

void TestLocalServiceSkins::unknownSkinIsRefused()
{
    QFETCH(QString, url);
    // Counted afresh for each row, because the accepted change to "forest" is already in the
    // records: 1 must stay 1.
    const int before = m_fixture->service().records().count(QStringLiteral("skin"));
    const QString skinBefore = userSkin().value(QStringLiteral("skinCode")).toString();
    const QByteArray reply = get(url);
    // An empty reply would mean the request itself failed; the refusal has to come as an answer
    // that the client's parser turns down.
    QVERIFY(!reply.isEmpty());
    QVERIFY(!JsonUtil::setUserSkin(reply));
    QCOMPARE(m_fixture->service().records().count(QStringLiteral("skin")), before);
    QCOMPARE(userSkin().value(QStringLiteral("skinCode")).toString(), skinBefore);
}

QTEST_MAIN(TestLocalServiceSkins)
#include "tst_localservice_skins.moc"
