// The player theme notice: the cached skin goes to the classroom's web view
// once its page has loaded, the student's skin is fetched afterwards and a
// changed skin is noticed again.

#include "cefview.h"
#include "chatcefview.h"
#include "configuremanager.h"
#include "datapointreport.h"
#include "interactionlivemanager.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "path.h"
#include "skinpick.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "themenotice.h"
#include "threesplitscreenwidget.h"
#include "userdatautil.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {
// Stands in for a real page: the overridden InvokeJs keeps each event in a list, so a test can
// count and read what a view was sent. Being a template, it gives one recorder per view class,
// which matters because the view's class helps decide whether a notice is delivered.
template <typename View>
class NoticeRecorder : public View
{
public:
    NoticeRecorder() : View(QString(), nullptr) {}
    QList<QCefEvent> notices;
    void InvokeJs(const QCefEvent &event) override { notices << event; }
};

using RecordingChatView = NoticeRecorder<ChatCefView>;
using RecordingCefView = NoticeRecorder<CefView>;

// The body property is itself JSON text, so it is parsed a second time:
// {"data":{"skinCode":"sk1"}} gives "sk1". A missing key or unparsable text gives an empty string
// instead of an error.
QString noticedSkin(const QCefEvent &event)
{
    return QJsonDocument::fromJson(event.stringProperty(QStringLiteral("body")).toUtf8())
        .object().value(QStringLiteral("data")).toObject().value(QStringLiteral("skinCode")).toString();
}
} // namespace

// The tests drive process-wide singletons that outlive each test, so init() takes fresh baselines
// and cleanup() undoes the registrations. Counts are therefore checked as differences, not as
// totals.
class TestThemeNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noCachedSkinFetchesAtOnce();
    void noticeReachesReadyView_data();
    void noticeReachesReadyView();
    void viewThatLoadsLater();
    void changedSkinNoticedAgain();
    void onlyCompleteFetchesCount_data();
    void onlyCompleteFetchesCount();

private:
    void serveSkin(const QString &skinCode);
    // Waits until the fetches started so far have been answered.
    void settle(int fetches);

    TempAppEnvironment *m_env = nullptr;
    TestHttpServer m_server;
    // Values of ThemeNotice's counters when the current test or data row began; settle() subtracts
    // them.
    int m_fetchesBefore = 0;
    int m_answersBefore = 0;
};

// The server has to listen before the configuration is built, since its base URL goes into
// serverDomain. The relative "api/userSkin" then matches the "/api/userSkin" path that serveSkin()
// answers. The three-split widget shown at the end is the one init() and the cover checks use
// without a null check.
void TestThemeNotice::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    QVERIFY(PATH::Instance().InitPath());
    UserDataUtil::getInstance()->setUserId(QStringLiteral("student"));
    QVERIFY(m_server.listen());
    m_server.setFileReply(QStringLiteral("/img/cover.png"), QByteArray("png"), "image/png");
    const QByteArray config =
        QStringLiteral(R"({"Config":{"serverDomain":"%1","environment":0},"Url":{"userChatPrivilegeInfo":"api/userSkin"}})")
            .arg(m_server.baseUrl()).toUtf8();
    QVERIFY(ConfigureManager::Instance().loadFromJson(config));
    ThemeNotice::setIntervalForTest(5);
    InteractionLiveManager::getInstance()->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
    // Its data point posts, and logs, on a thread of its own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Runs before every test and every data row. The cover's style sheet is emptied so that a row
// expecting no notice can tell an untouched cover from one styled by an earlier row.
void TestThemeNotice::init()
{
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QString());
    m_server.clearRequests();
    m_fetchesBefore = ThemeNotice::instance().fetchCount();
    m_answersBefore = ThemeNotice::instance().answerCount();
    InteractionLiveManager::getInstance()->getThreeSplitScreenWidget()->teacherVideoCover()->setStyleSheet(QString());
}

// Runs after failed rows too, so neither a registered view nor a target name carries over into the
// next row.
void TestThemeNotice::cleanup()
{
    ManagerWindow::Instance().releaseCefView();
    ThemeNotice::instance().setTargetName(QString());
    // The data points the class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

// Teardown runs in reverse of the setup: the live manager goes first, the environment it was
// created under last.
void TestThemeNotice::cleanupTestCase()
{
    InteractionLiveManager::freeSingleton();
    delete m_env;
}

// Sets the reply for the fetches that follow. The cover URL points at the picture registered in
// initTestCase(), so the image download is answered by the same local server.
void TestThemeNotice::serveSkin(const QString &skinCode)
{
    const QJsonObject reply{
        {QStringLiteral("code"), 0},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("userSkin"),
                      QJsonObject{{QStringLiteral("skinCode"), skinCode},
                                  {QStringLiteral("skinName"), QStringLiteral("皮肤")},
                                  {QStringLiteral("playerCameraCoverImage"),
                                   m_server.url(QStringLiteral("/img/cover.png")).toString()}}}}}};
    m_server.setJsonReply(QStringLiteral("/api/userSkin"), QJsonDocument(reply).toJson());
}

// Expects an exact number, not a minimum: with a baseline of 7, settle(2) waits for 9, and a count
// that has run past 9 times out and fails. Answers are awaited after starts, and the server's own
// request count confirms both. A failed check leaves only this helper; the calling test runs on,
// already marked as failed.
void TestThemeNotice::settle(int fetches)
{
    QTRY_COMPARE_WITH_TIMEOUT(ThemeNotice::instance().fetchCount() - m_fetchesBefore, fetches, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ThemeNotice::instance().answerCount() - m_answersBefore, fetches, 10000);
    QCOMPARE(m_server.requestCount(QStringLiteral("/api/userSkin")), fetches);
}

void TestThemeNotice::noCachedSkinFetchesAtOnce()
{
    serveSkin(QStringLiteral("fresh"));
    ManagerInvoke::Instance().initTheme();
    // Checked before the event loop runs again, so the fetch has to start inside initTheme()
    // itself.
    QCOMPARE(ThemeNotice::instance().fetchCount() - m_fetchesBefore, 1);
    QTRY_COMPARE_WITH_TIMEOUT(Skinpick::getLocalCache(), QStringLiteral("fresh"), 10000);
    // Has no wait of its own: the picture must be on disk by the time the cache reads "fresh". Its
    // file name is the skin code followed by the image's key.
    QVERIFY(QFile::exists(PATH::Instance().chatThemePath() + QStringLiteral("/fresh_playerCameraCoverImage.png")));
    // No view takes the notice: after the last attempt the skin is fetched once more, and it is the same.
    settle(2);
}

// Name and view class must match for a notice to arrive. The two swapped rows show that a known
// name with the other class is not enough, nor is a suitable class under the other name.
void TestThemeNotice::noticeReachesReadyView_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("noticed");

    QTest::newRow("chat view as DualpaneWeb") << "DualpaneWeb" << "chat" << true;
    QTest::newRow("classroom view by its name") << "ThreeSplitScreenWidgetChat" << "cef" << true;
    QTest::newRow("classroom view as DualpaneWeb") << "DualpaneWeb" << "cef" << false;
    QTest::newRow("chat view by another name") << "ThreeSplitScreenWidgetChat" << "chat" << false;
    QTest::newRow("plain view (the main one)") << "MainCef" << "plain" << false;
    QTest::newRow("nothing registered") << "Nobody" << "none" << false;
}

void TestThemeNotice::noticeReachesReadyView()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, noticed);

    // Cache and server agree on sk1, so the fetch finds no change and the sequence ends after one
    // round.
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("sk1"));
    serveSkin(QStringLiteral("sk1"));

    RecordingChatView chatView;
    RecordingCefView cefView;
    QCefView plainView;
    chatView.onLoadEnd(200);
    cefView.onLoadEnd(200);
    // Only the row's own view is registered, and "none" registers nothing. Both recorders are
    // ready anyway, so a notice sent to the wrong one would show up in the joined list below.
    if (kind == QLatin1String("chat"))
        ManagerWindow::Instance().pushCefViewPtr(&chatView, name);
    else if (kind == QLatin1String("cef"))
        ManagerWindow::Instance().pushCefViewPtr(&cefView, name);
    else if (kind == QLatin1String("plain"))
        ManagerWindow::Instance().pushCefViewPtr(&plainView, name);

    ManagerInvoke &invoke = ManagerInvoke::Instance();
    ThemeNotice &themeNotice = ThemeNotice::instance();
    themeNotice.setTargetName(name);
    invoke.initTheme();
    // With a skin in the cache no fetch starts right away, unlike in noCachedSkinFetchesAtOnce().
    // One follows in every row, whether or not a view took the notice.
    QCOMPARE(themeNotice.fetchCount(), m_fetchesBefore);
    settle(1);

    const QList<QCefEvent> notices = chatView.notices + cefView.notices;
    QWidget *cover = InteractionLiveManager::getInstance()->getThreeSplitScreenWidget()->teacherVideoCover();
    if (!noticed) {
        QVERIFY(notices.isEmpty());
        QCOMPARE(cover->styleSheet(), QString());
        return;
    }
    QCOMPARE(notices.size(), 1);
    const QCefEvent &notice = notices.first();
    QCOMPARE(notice.eventName(), QStringLiteral("sendMessage"));
    QCOMPARE(notice.intProperty(QStringLiteral("code")), 200);
    QCOMPARE(notice.stringProperty(QStringLiteral("message")), QStringLiteral("ok"));
    // Compared as parsed objects, so the order of keys in the text doesn't matter.
    QCOMPARE(QJsonDocument::fromJson(notice.stringProperty(QStringLiteral("body")).toUtf8()).object(),
             QJsonObject({{QStringLiteral("type"), QStringLiteral("ON_PLAYERTHEME_CHANGED")},
                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("skinCode"), QStringLiteral("sk1")}}}}));
    QCOMPARE(cover->styleSheet(), QStringLiteral("QWidget{border-image:url(%1/sk1_playerCameraCoverImage.png)}")
                                      .arg(PATH::Instance().chatThemePath()));
    // Both branches convert to the common base class, so the pointer compared is the one view()
    // returns. Only "chat" and "cef" rows get this far.
    QCOMPARE(themeNotice.view(), static_cast<QCefView *>(kind == QLatin1String("chat")
                                                               ? static_cast<QCefView *>(&chatView)
                                                               : static_cast<QCefView *>(&cefView)));
}

void TestThemeNotice::viewThatLoadsLater()
{
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("sk1"));
    serveSkin(QStringLiteral("sk1"));
    RecordingChatView chatView;
    // Registered without onLoadEnd(), so the first attempts meet a view that isn't ready.
    ManagerWindow::Instance().pushCefViewPtr(&chatView, QStringLiteral("DualpaneWeb"));
    ThemeNotice::instance().setTargetName(QStringLiteral("DualpaneWeb"));
    ManagerInvoke::Instance().initTheme();

    // Still loading for a while, then ready.
    QTimer::singleShot(40, &chatView, [&chatView]() { chatView.onLoadEnd(200); });
    // The waiting inside settle() runs the event loop, which lets the timer above fire. Had the
    // attempts run out before the page loaded, the fetch would still come but the list would stay
    // empty.
    settle(1);
    QCOMPARE(chatView.notices.size(), 1);
}

void TestThemeNotice::changedSkinNoticedAgain()
{
    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("sk1"));
    // Differs from the cached skin on purpose: the first fetch brings sk2, which replaces sk1 in
    // the cache and sets off the second round.
    serveSkin(QStringLiteral("sk2"));
    RecordingChatView chatView;
    chatView.onLoadEnd(200);
    ManagerWindow::Instance().pushCefViewPtr(&chatView, QStringLiteral("DualpaneWeb"));
    ThemeNotice::instance().setTargetName(QStringLiteral("DualpaneWeb"));
    ManagerInvoke::Instance().initTheme();

    // Notice, fetch (another skin), notice again, fetch (the same skin): done.
    settle(2);
    QCOMPARE(chatView.notices.size(), 2);
    QCOMPARE(noticedSkin(chatView.notices.at(0)), QStringLiteral("sk1"));
    QCOMPARE(noticedSkin(chatView.notices.at(1)), QStringLiteral("sk2"));
    QCOMPARE(Skinpick::getLocalCache(), QStringLiteral("sk2"));
}

// "cached" is the skin code expected afterwards, starting from sk1: only a complete download may
// replace it.
void TestThemeNotice::onlyCompleteFetchesCount_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("cached");

    QTest::newRow("failed") << int(ThemeDownloadTask::Failed) << "sk1";
    QTest::newRow("images missing") << int(ThemeDownloadTask::PartlyFetched) << "sk1";
    QTest::newRow("complete") << int(ThemeDownloadTask::AllFetched) << "other";
}

void TestThemeNotice::onlyCompleteFetchesCount()
{
    QFETCH(int, state);
    QFETCH(QString, cached);

    Skinpick::setLoacalCache(QStringLiteral("skinCode"), QStringLiteral("sk1"));
    serveSkin(QStringLiteral("other"));
    // Hands over a download's outcome directly, without a request, so each state can be tested by
    // itself.
    ManagerInvoke::Instance().getUserThemeNotifyCef(static_cast<ThemeDownloadTask::State>(state),
                                                    QJsonObject{{QStringLiteral("skinCode"), QStringLiteral("other")}});
    QCOMPARE(Skinpick::getLocalCache(), cached);
    if (cached == QLatin1String("other")) {
        // The new skin's notice found no view and fetched after its last attempt.
        m_answersBefore += 1;
        // The direct call above counted as an answer without a fetch. Raising the baseline by one
        // evens this out: two answers in all, one of them to a real fetch.
        settle(1);
    }
}

// Written out because the attribute has to be set before the application object exists. A
// QApplication is needed since the tests create widgets.
int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestThemeNotice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themenotice.moc"
