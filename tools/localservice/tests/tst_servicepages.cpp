// The service's pages in the browser layer, talking to native code only through
// the page API: the login page signs in with LOGIN.setLoginData, the course page
// opens lessons with the opener's commands, the chat page hands the teacher's
// classroom commands on as page commands, the game page asks for its data, and
// the teacher console speaks Chinese.

#include "servicefixture.h"
#include "webviewtesthelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

// One page command as the bridge got it. A default-made one, with no name and no parameters, is
// what waitForQuery returns when nothing of that name arrived.
struct SentQuery {
    QString funcName;
    // The parameters stay as the page sent them. Several commands pass an object as JSON text
    // inside a string, so the tests parse such an entry a second time.
    QJsonArray param;
};

} // namespace

class TestServicePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void loginPageSignsInThroughThePageCommand();
    void wrongPasswordStaysOnTheLoginPage();
    void coursePageOpensLessonsWithTheOpenersCommands();
    void chatPageHandsTheTeachersCommandsOn();
    void gamePageAsksForItsData();
    void consoleSpeaksChinese();

private:
    // Takes a file name below the service's page/ path, with its query string if it has one. True
    // only once the page has loaded and marked itself ready.
    bool open(const QString &page);
    // The last query of that name, waiting for it.
    SentQuery waitForQuery(const QString &funcName, int count = 1);
    int countOf(const QString &funcName) const;
    void console(const char *action, const QJsonObject &extra = QJsonObject());

    // One service and one view serve all the tests, so what a test does in room 8001 stays in the
    // service for the next one. Only m_sent starts afresh.
    std::unique_ptr<ServiceFixture> m_fixture;
    std::unique_ptr<RecordingView> m_view;
    QString m_token;
    QList<SentQuery> m_sent;
};

void TestServicePages::initTestCase()
{
    m_fixture = std::make_unique<ServiceFixture>();
    QString error;
    // On failure this leaves initTestCase before m_view exists. Qt Test then runs no test
    // function, so none of them meets the null view.
    QVERIFY2(m_fixture->start(&error), qPrintable(error));
    m_token = m_fixture->signIn();
    m_view = std::make_unique<RecordingView>();
    // Stands in for the client's command bridge: records each query and answers it.
    m_view->onQuery = [this](const QCefQuery &query) {
        // The page sends a JSON object with funcName and param. Text that is not JSON parses to an
        // empty object and is recorded under an empty name.
        const QJsonObject request = QJsonDocument::fromJson(query.request().toUtf8()).object();
        const QString funcName = request.value(QStringLiteral("funcName")).toString();
        m_sent.append({funcName, request.value(QStringLiteral("param")).toArray()});
        // Every command is answered with success, known or not. Only getUserInfo and GAME.appInfo
        // get a data member as well.
        QJsonObject reply{{QStringLiteral("return"), true}, {QStringLiteral("message"), QString()}};
        if (funcName == QLatin1String("getUserInfo"))
            reply.insert(QStringLiteral("data"),
                         QJsonObject{{QStringLiteral("header"), QJsonObject{{QStringLiteral("lgtk"), m_token}}},
                                     {QStringLiteral("user"), QJsonObject{{QStringLiteral("tmid"), 20230000001LL}}}});
        if (funcName == QLatin1String("GAME.appInfo"))
            reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("nick"), QStringLiteral("林小雨")},
                                                             {QStringLiteral("grade"), QStringLiteral("高二")}});
        query.setResponseResult(true, QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        m_view->responseQCefQuery(query);
    };
    m_view->show();
}

void TestServicePages::cleanupTestCase()
{
    // The view goes before the service whose pages it shows.
    m_view.reset();
    m_fixture.reset();
}

void TestServicePages::init()
{
    // Runs before each test function, and so before the test opens its page. Queries the page
    // sends while loading are therefore kept, and counts such as the zero for a wrong password
    // leave out earlier tests.
    m_sent.clear();
}

bool TestServicePages::open(const QString &page)
{
    // Loading alone is not enough: the second wait polls the body's data-ready attribute for up to
    // 20 seconds. A failed load skips that wait.
    return m_view->loadAndWait(m_fixture->url(QStringLiteral("page/") + page))
           && m_view->waitFor(QStringLiteral("document.body.dataset.ready === 'true'"), 20000);
}

int TestServicePages::countOf(const QString &funcName) const
{
    int count = 0;
    for (const SentQuery &sent : m_sent)
        count += sent.funcName == funcName ? 1 : 0;
    return count;
}

// The count is a minimum over the whole test, not over new arrivals. With one PROBLEM_START
// already recorded, the default of 1 returns at once with that one; waiting for a second needs a
// count of 2.
SentQuery TestServicePages::waitForQuery(const QString &funcName, int count)
{
    // The caller judges what came back.
    static_cast<void>(QTest::qWaitFor([&] { return countOf(funcName) >= count; }, 20000));
    // Searching from the end finds the newest match: for A, B, A it returns index 2. After a
    // timeout it still returns an earlier match if there is one.
    for (int i = m_sent.size() - 1; i >= 0; --i) {
        if (m_sent.at(i).funcName == funcName)
            return m_sent.at(i);
    }
    return SentQuery();
}

void TestServicePages::console(const char *action, const QJsonObject &extra)
{
    QJsonObject body = extra;
    // Inserted after the copy of extra, so action and liveRoomId replace entries of the same name.
    // The room is fixed, so a page that should react must be opened for 8001.
    body.insert(QStringLiteral("action"), QLatin1String(action));
    body.insert(QStringLiteral("liveRoomId"), QStringLiteral("8001"));
    QCOMPARE(QJsonDocument::fromJson(m_fixture->consoleAction(body)).object().value(QStringLiteral("code")).toInt(), 0);
}

void TestServicePages::loginPageSignsInThroughThePageCommand()
{
    QVERIFY(open(QStringLiteral("login.html")));
    const QString password = m_fixture->service().secrets().password(QStringLiteral("13800000001"));
    // requestSubmit raises the form's submit event, as a click on its button would; a plain
    // submit() would bypass the page's handler.
    m_view->eval(QStringLiteral("document.getElementById('password').value = '%1';"
                                "document.getElementById('form').requestSubmit();").arg(password));
    const SentQuery login = waitForQuery(QStringLiteral("LOGIN.setLoginData"));
    QCOMPARE(login.param.size(), 2);
    const QJsonObject user = QJsonDocument::fromJson(login.param.at(0).toString().toUtf8()).object();
    // The page sends tmid as a string here, while the bridge's getUserInfo reply and the service's
    // records use a number.
    QCOMPARE(user.value(QStringLiteral("tmid")).toString(), QStringLiteral("20230000001"));
    QCOMPARE(user.value(QStringLiteral("nick")).toString(), QStringLiteral("林小雨"));
    // The token is looked up in the service's own records, which shows that it belongs to a real
    // session of this student.
    QVERIFY(m_fixture->service().records().sessionStudent(user.value(QStringLiteral("lgtk")).toString()) == 20230000001LL);
    QCOMPARE(login.param.at(1).toString(), m_fixture->url(QStringLiteral("page/course.html")));
}

void TestServicePages::wrongPasswordStaysOnTheLoginPage()
{
    QVERIFY(open(QStringLiteral("login.html")));
    m_view->eval(QStringLiteral("document.getElementById('password').value = 'guess';"
                                "document.getElementById('form').requestSubmit();"));
    QVERIFY(m_view->waitFor(QStringLiteral("document.getElementById('error').textContent.length > 0")));
    // A count of zero means something only after the error text has appeared, since by then the
    // sign-in has been answered.
    QCOMPARE(countOf(QStringLiteral("LOGIN.setLoginData")), 0);
}

void TestServicePages::coursePageOpensLessonsWithTheOpenersCommands()
{
    QVERIFY(open(QStringLiteral("course.html")));
    // The lesson decides the command: 6001 gives lookLiveVideo3, 6002 lookWholeBodyLive and 6003
    // lookPlayBack3.
    m_view->eval(QStringLiteral("document.querySelector('[data-lesson-id=\"6001\"]').click()"));
    const SentQuery live = waitForQuery(QStringLiteral("MYCOURSE.lookLiveVideo3"));
    QCOMPARE(live.param.size(), 3);
    const QJsonObject classInfo = QJsonDocument::fromJson(live.param.at(0).toString().toUtf8()).object();
    QCOMPARE(classInfo.value(QStringLiteral("lessonId")).toString(), QStringLiteral("6001"));
    QCOMPARE(classInfo.value(QStringLiteral("productId")).toString(), QStringLiteral("5001"));
    // Only the start of the address is compared, so the page may add further query values after
    // the room.
    QVERIFY(live.param.at(1).toString().startsWith(m_fixture->url(QStringLiteral("page/chat.html?liveRoomId=8001"))));
    QCOMPARE(QJsonDocument::fromJson(live.param.at(2).toString().toUtf8()).object().value(QStringLiteral("liveRoomId")).toString(),
             QStringLiteral("8001"));

    m_view->eval(QStringLiteral("document.querySelector('[data-lesson-id=\"6002\"]').click()"));
    QCOMPARE(waitForQuery(QStringLiteral("MYCOURSE.lookWholeBodyLive")).param.size(), 3);
    m_view->eval(QStringLiteral("document.querySelector('[data-lesson-id=\"6003\"]').click()"));
    const SentQuery recorded = waitForQuery(QStringLiteral("MYCOURSE.lookPlayBack3"));
    // For a recorded lesson the third parameter is a plain media address, where the live lesson
    // has JSON text with its room.
    QCOMPARE(recorded.param.at(2).toString(), m_fixture->url(QStringLiteral("media/lesson-clip.mp4")));
}

void TestServicePages::chatPageHandsTheTeachersCommandsOn()
{
    QVERIFY(open(QStringLiteral("chat.html?liveRoomId=8001&lessonId=6001")));
    // The judge kind must reach the client as problemType "2", a string, with "T" as the one
    // correct answer.
    console("question", {{QStringLiteral("kind"), QStringLiteral("judge")}});
    const SentQuery question = waitForQuery(QStringLiteral("PROBLEM_START"));
    const QJsonObject asked = QJsonDocument::fromJson(question.param.at(0).toString().toUtf8()).object();
    QCOMPARE(asked.value(QStringLiteral("problemType")).toString(), QStringLiteral("2"));
    QCOMPARE(asked.value(QStringLiteral("correct")).toArray(), QJsonArray{QStringLiteral("T")});

    console("closeAnswering");
    QVERIFY(waitForQuery(QStringLiteral("PROBLEM_END")).param.isEmpty());
    console("redEnvelope");
    const SentQuery envelope = waitForQuery(QStringLiteral("REWARD.REDPACKET"));
    QCOMPARE(envelope.param.at(0).toInt(), 10);
    // The id is read from the classroom's state after the command has arrived, so it is the one
    // belonging to this envelope.
    QCOMPARE(envelope.param.at(1).toString(), m_fixture->service().classroom().state(QStringLiteral("8001")).redEnvelopeId);
    console("chatMessage", {{QStringLiteral("text"), QStringLiteral("同学们好")}});
    QCOMPARE(waitForQuery(QStringLiteral("DANMU_MESSAGE")).param, QJsonArray{QStringLiteral("同学们好")});
    // The message has two destinations: the client as DANMU_MESSAGE, checked above, and the page's
    // own list, checked here.
    QVERIFY(m_view->waitFor(QStringLiteral("document.getElementById('messages').textContent.indexOf('同学们好') >= 0")));
    console("banChat");
    const QJsonObject ban = QJsonDocument::fromJson(waitForQuery(QStringLiteral("COMMAND_MESSAGE")).param.at(0).toString().toUtf8()).object();
    QCOMPARE(ban.value(QStringLiteral("content")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("FORBIDDEN_ALL"));
    console("startGame");
    QVERIFY(!waitForQuery(QStringLiteral("START_INTERACTIVE_GAME")).param.isEmpty());
    // In order, each once.
    QCOMPARE(countOf(QStringLiteral("PROBLEM_START")), 1);
}

void TestServicePages::gamePageAsksForItsData()
{
    QVERIFY(open(QStringLiteral("game.html")));
    // Only the wait matters here; the checks below rest on GAME.REQUEST.
    waitForQuery(QStringLiteral("GAME.appInfo"));
    const SentQuery request = waitForQuery(QStringLiteral("GAME.REQUEST"));
    const QJsonObject message = QJsonDocument::fromJson(request.param.at(0).toString().toUtf8()).object();
    QCOMPARE(message.value(QStringLiteral("type")).toString(), QStringLiteral("NATIVE_MESSAGE"));
    QCOMPARE(message.value(QStringLiteral("data")).toObject().value(QStringLiteral("action")).toString(),
             QStringLiteral("GET_USER_JOIN_ROOM_DATA"));
}

// The teacher console in the teacher's language: the class's doings, who did
// them and the vendors by their names, no word of the service's own.
void TestServicePages::consoleSpeaksChinese()
{
    // The chat page and the two actions come before the console is loaded, so that its events list
    // has something to show.
    QVERIFY(open(QStringLiteral("chat.html?liveRoomId=8001&lessonId=6001")));
    console("startClass");
    console("publishVideo");
    // Loaded directly because open() would put page/ before the address. The waits on the text
    // below take the place of the ready mark.
    QVERIFY(m_view->loadAndWait(m_fixture->service().consoleUrl()));
    // This is script source, not the text itself. Pasted into the later conditions, it is read
    // anew at each poll.
    const QString text = QStringLiteral("document.getElementById('events').textContent");
    QVERIFY(m_view->waitFor(text + QStringLiteral(".indexOf('开始上课') >= 0 && ") + text
                            + QStringLiteral(".indexOf('推送视频') >= 0 && ") + text + QStringLiteral(".indexOf('聊天页') >= 0"), 20000));
    // Joining with spaces keeps the end of one element and the start of the next from forming a
    // word that neither contains.
    const QString shown = QStringLiteral("[document.getElementById('lesson').textContent, document.getElementById('state').textContent, "
                                         "document.getElementById('links').textContent, %1].join(' ')").arg(text);
    QVERIFY(m_view->waitFor(shown + QStringLiteral(".indexOf('腾讯') >= 0 && ") + shown + QStringLiteral(".indexOf('声网') >= 0")));
    // No English word anywhere the console writes what the service says, but
    // for the vendors' product names.
    const QString words = shown + QStringLiteral(".replace(/TRTC|Agora|RTC|RTM/g, '')");
    // Three Latin letters in a row count as a word. "TRTC 8001" passes, because the product name
    // is removed first and digits do not match; "joined" would fail.
    const bool chinese = m_view->waitFor(QStringLiteral("!/[A-Za-z]{3,}/.test(") + words + QLatin1Char(')'), 3000);
    // The failure message lists the words found. match gives null when there are none, and the
    // empty array in its place keeps join from throwing.
    QVERIFY2(chinese, qPrintable(m_view->eval(QStringLiteral("(") + words + QStringLiteral(".match(/[A-Za-z]{3,}/g) || []).join(', ')"))
                                     .toString()));
}

WEBVIEW_TEST_MAIN(TestServicePages)
#include "tst_servicepages.moc"
