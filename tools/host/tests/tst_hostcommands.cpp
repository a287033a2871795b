// The host's commands of the class's chat page, read by the client's rules and
// handed to the frame's controller: a question and its end, a red packet and
// its close, praise, the chat ban for the class and for this student; each
// command's parameters refused as the client refuses them; any page may ask
// them, while the course commands stay the service's.

#include "classroomtestsupport.h"

#include "atrion/threesplitscreenwidget.h"
#include "controller.h"
#include "hostcommands.h"
#include "classroomtest.h"
#include "pagetest.h"
#include "qcefquerypolicy.h"
#include "qcefview.h"
#include "testhttpserver.h"
#include "toast.h"
#include "webquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sends a command as a chat page would: name and parameters are packed into compact JSON, parsed
// by WebQuery with a chat page's address, and dispatched without any web view. dispatch fills the
// reply through its reference argument, so the answer is there as soon as the call returns.
QJsonObject ask(const QString &name, const QJsonArray &params)
{
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"funcName", name}, {"param", params}}).toJson(QJsonDocument::Compact));
    QJsonObject reply;
    HostCommands::dispatch(WebQuery::parse(text, QUrl(QStringLiteral("http://chat.example/page/chat.html"))), reply);
    return reply;
}

// The whole reply expected for a refused command. Tests compare entire objects, so an extra key in
// the reply fails them as well as a wrong message.
QJsonObject refusal(const QString &message)
{
    return {{"return", false}, {"message", message}};
}

// The command's own name and data sit under "content", and the finished text is the one string
// parameter of COMMAND_MESSAGE. Once ask() has packed it, this is JSON inside a JSON string.
QString chatCommand(const char *name, const QJsonObject &data = {})
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"messageName", "CommandMessage"},
                                                       {"content", QJsonObject{{"name", name}, {"data", data}}}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

// Every test starts with a new controller and an open strip class window, and reads the effects of
// a command in up to three places: the boxes the fixture recorded (cards()), the window's traced
// operations (m_operations) and the events sent to the chat page (m_chat).
class TestHostCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionAndItsEnd();
    void redPacketAndItsClose();
    void praise();
    void chatBan_data();
    void chatBan();
    void parametersRefusedAsTheClientRefusesThem_data();
    void parametersRefusedAsTheClientRefusesThem();
    void anyPageMayAskThem();
    void pagesTheClassNamesGetNoPrivilegedCommand_data();
    void pagesTheClassNamesGetNoPrivilegedCommand();

private:
    atrion::ThreeSplitScreenWidget *window() const { return Controller::getInstance()->getThreeSplitScreenWidget(); }
    // The question cards shown since the class opened, by class.
    QStringList cards() const
    {
        QStringList shown;
        for (const ShownBox &box : m_fixture->boxes.shown())
            shown << box.className;
        return shown;
    }

    std::unique_ptr<ClassroomFixture> m_fixture;
    // What the class's window did (its parts' operations) and told its chat page.
    QStringList m_operations;
    std::unique_ptr<QSignalSpy> m_chat;
};

void TestHostCommands::init()
{
    m_fixture = std::make_unique<ClassroomFixture>(QSize(1600, 1000));
    Controller::setSignInDelayForTest(60000);
    Controller *controller = Controller::getInstance();
    controller->init();
    // The id of the student signed in. The FORBIDDEN_USER row of chatBan_data that names 5005
    // therefore bans this student, while the row that names 6006 changes nothing here.
    AppProperties::tmid.set(QStringLiteral("5005"));
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    m_fixture->mainWindow->show();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    m_operations.clear();
    // Trace and spy need the open window, so they are attached only after showThreeSplitWidget.
    // What the window did while it opened is not in m_operations, and tests can count from zero.
    window()->setOperationTraceForTest([this](const QString &operation) { m_operations << operation; });
    m_chat = std::make_unique<QSignalSpy>(window(), &ThreeSplitClassroom::sigChatEvent);
    // Boxes shown while the class opened are dropped, so cards() starts empty.
    m_fixture->boxes.clear();
}

// Takes things down in the reverse order of init(): the spy before the window it listens to, the
// controller before the fixture it ran in. Qt Test calls this after a failed test too, so the next
// init() again gets a new controller.
void TestHostCommands::cleanup()
{
    m_chat.reset();
    Controller::freeSingleton();
    m_fixture.reset();
}

void TestHostCommands::questionAndItsEnd()
{
    const QString question = QStringLiteral(R"({"problemType":"2","problemId":"p-1","options":["T","F"],"correct":["T"]})");
    QCOMPARE(ask(QStringLiteral("PROBLEM_START"), {question}), (QJsonObject{{"return", true}}));
    // The page has its answer first; the card comes after.
    QVERIFY(cards().isEmpty());
    // Runs the event loop until the card shows. A question of type "2" with the options T and F is
    // expected as a JudgeDialog.
    QTRY_COMPARE(cards(), QStringList{QStringLiteral("JudgeDialog")});
    QCOMPARE(AppProperties::correct.get(), QStringList{QStringLiteral("T")});
    // The flag spans the question: set by PROBLEM_START, cleared by PROBLEM_END.
    QVERIFY(AppProperties::PROBLEM_START.get());
    QCOMPARE(ask(QStringLiteral("PROBLEM_END"), {}), (QJsonObject{{"return", true}}));
    QCOMPARE(m_operations.count(QStringLiteral("showStopAnswerDialog")), 1);
    QVERIFY(!AppProperties::PROBLEM_START.get());
}

void TestHostCommands::redPacketAndItsClose()
{
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    // The first parameter is a number of seconds, the second the packet's id, which must end up in
    // redEnvelopeId.
    QCOMPARE(ask(QStringLiteral("REWARD.REDPACKET"), {10, QStringLiteral("re-1")}), (QJsonObject{{"return", true}}));
    QCOMPARE(AppProperties::redEnvelopeId.get(), QStringLiteral("re-1"));
    QCOMPARE(m_operations.count(QStringLiteral("showRedEnvelopeWidget")), 1);
    // A close after a packet that won nothing tells the student; after a won one it passes quietly.
    QCOMPARE(ask(QStringLiteral("REWARD.CLOSEREDPACKET"), {}), (QJsonObject{{"return", true}}));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.last().at(1).toString(), QStringLiteral("手慢了，红包已经抢完了"));
    // Marks a packet as won. The next close must then add no toast, so the count stays at 1, and
    // must clear the flag again; left set, it would silence the close of a later packet that won
    // nothing.
    Controller::getInstance()->setIsHaveRedPacket(true);
    ask(QStringLiteral("REWARD.CLOSEREDPACKET"), {});
    QCOMPARE(toasts.count(), 1);
    QVERIFY(!Controller::getInstance()->getIsHaveRedPacket());
}

void TestHostCommands::praise()
{
    // The list of praised students travels as JSON text in a single string parameter, not as a
    // JSON array.
    QCOMPARE(ask(QStringLiteral("CHATVIEW.PRAISE"), {QStringLiteral(R"([{"name":"Li"}])")}), (QJsonObject{{"return", true}}));
    QCOMPARE(m_operations.count(QStringLiteral("showPraiseWidget")), 1);
}

void TestHostCommands::chatBan_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("bans"); // what the chat page hears: 0 banned, 1 allowed again
    QTest::newRow("the class banned") << chatCommand("FORBIDDEN_ALL") << QList<int>{0};
    QTest::newRow("the classroom speaks again") << chatCommand("RELIEVE_CLASSROOM") << QList<int>{1};
    QTest::newRow("this student banned") << chatCommand("FORBIDDEN_USER", {{"users", QJsonArray{QJsonObject{{"userid", "5005"}}}}})
                                         << QList<int>{0};
    QTest::newRow("another student banned")
        << chatCommand("FORBIDDEN_USER", {{"users", QJsonArray{QJsonObject{{"userid", "6006"}}}}}) << QList<int>();
    // This row and the next cause no chat event, yet chatBan() still expects "return" true for
    // them: the reply confirms that the message was taken, not that it had an effect.
    QTest::newRow("another command") << chatCommand("SOMETHING") << QList<int>();
    QTest::newRow("not JSON") << QStringLiteral("{broken") << QList<int>();
}

void TestHostCommands::chatBan()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, bans);
    QCOMPARE(ask(QStringLiteral("COMMAND_MESSAGE"), {command}), (QJsonObject{{"return", true}}));
    // Comparing the full list of values fails on a missing event and on a doubled one alike.
    QCOMPARE(::chatBans(*m_chat), bans);
}

void TestHostCommands::parametersRefusedAsTheClientRefusesThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonArray>("params");
    QTest::addColumn<QJsonObject>("reply");
    // The one message for a wrong number of parameters. When the number is right, a null parameter
    // is named by its position counted from 1: [null, "re"] for REWARD.REDPACKET gives "param1 is
    // not int".
    const QJsonObject count = refusal(QStringLiteral("The number of arguments does not match"));
    QTest::newRow("question without its text") << "PROBLEM_START" << QJsonArray() << count;
    QTest::newRow("question of null") << "PROBLEM_START" << QJsonArray{QJsonValue()} << refusal("param1 is not string");
    QTest::newRow("red packet short") << "REWARD.REDPACKET" << QJsonArray{10} << count;
    QTest::newRow("red packet of null seconds") << "REWARD.REDPACKET" << QJsonArray{QJsonValue(), "re"}
                                                << refusal("param1 is not int");
    QTest::newRow("praise without its list") << "CHATVIEW.PRAISE" << QJsonArray() << count;
    QTest::newRow("command message of null") << "COMMAND_MESSAGE" << QJsonArray{QJsonValue()} << refusal("param1 is not string");
    QTest::newRow("unknown") << "SOMETHING_ELSE" << QJsonArray() << refusal("unknown command");
}

void TestHostCommands::parametersRefusedAsTheClientRefusesThem()
{
    QFETCH(QString, name);
    QFETCH(QJsonArray, params);
    QFETCH(QJsonObject, reply);
    QCOMPARE(ask(name, params), reply);
    // Lets pending events run first. A question card comes only after the reply, so without this a
    // card queued by a refused command would go unnoticed below.
    QTest::qWait(0);
    QVERIFY(m_operations.isEmpty());
    QVERIFY(m_chat->isEmpty());
    QVERIFY(cards().isEmpty());
}

void TestHostCommands::anyPageMayAskThem()
{
    for (const char *name : {"PROBLEM_START", "PROBLEM_END", "REWARD.REDPACKET", "REWARD.CLOSEREDPACKET",
                             "CHATVIEW.PRAISE", "COMMAND_MESSAGE"}) {
        QVERIFY(HostCommands::isClassroomCommand(QLatin1String(name)));
        QCOMPARE(HostCommands::trustOf(QLatin1String(name)).kinds(), QueryTrust::anyPage().kinds());
    }
    // The counter-check: without it the loop above would also pass if trustOf answered "any page"
    // for every name.
    QVERIFY(HostCommands::trustOf(QStringLiteral("MYCOURSE.lookLiveVideo3")).kinds() != QueryTrust::anyPage().kinds());
}

void TestHostCommands::pagesTheClassNamesGetNoPrivilegedCommand_data()
{
    QTest::addColumn<bool>("classroomTest");
    QTest::newRow("partner courseware") << false;
    QTest::newRow("classroom test") << true;
}

// Loads a page into the class's own view and asks from inside it, so the query passes through the
// installed policy with that page's address. ask() would not do here, as it goes straight to
// dispatch.
void TestHostCommands::pagesTheClassNamesGetNoPrivilegedCommand()
{
    QFETCH(bool, classroomTest);
    // The class's partner courseware and classroom test are pages the
    // service's commands name: any address, judged as any page.
    TestHttpServer server;
    QVERIFY(server.listen());
    ScriptedReply page = scriptedReply(200, PageTest::page());
    page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    server.setReply(QStringLiteral("/named"), page);
    const QString named = server.url(QStringLiteral("/named?x=1")).toString();
    HostCommands::installPolicy();
    // The policy is static state, and a failed check returns early from the test; the guard clears
    // it on every way out.
    const auto restore = qScopeGuard([] { QCefQueryPolicy::clearPolicy(); });

    QCefView *view = nullptr;
    if (classroomTest) {
        window()->showClassroomTest(named);
        view = window()->classroomTestView()->getCefViewPtr();
    } else {
        ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitInteraction);
        ClassManager::getInstance()->setLectureSubsidiaryViewType(SubsidiaryViewShown);
        // The courseware address is handed over as the window opens, so the strip window from
        // init() is closed and the class opened again in interaction mode.
        Controller::getInstance()->hideThreeSplitWidget();
        Controller::getInstance()->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitInteraction,
                                                        named, QString());
        view = qobject_cast<QCefView *>(window()->coursewareView());
    }
    // Catches a missing view and also a courseware view that is no QCefView, for which
    // qobject_cast gives null, before *view is used.
    QVERIFY(view);
    // The page's ask function exists only once its script has run; a request sent earlier would
    // fail for a reason that has nothing to do with permission.
    QVERIFY(PageTest::waitFor(*view, QStringLiteral("typeof window.ask === 'function'")));
    for (const char *name : {"LOGIN.quitLogin", "MYCOURSE.lookLiveVideo3", "SWITCH_LINE", "getUserInfo"}) {
        bool ok = true;
        const QString request = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"funcName", QLatin1String(name)}, {"param", QJsonArray()}}).toJson(QJsonDocument::Compact));
        const QJsonObject reply = PageTest::ask(*view, request, ok);
        // The exact message matters: an unknown command or one with wrong parameters also returns
        // false.
        QCOMPARE(reply, refusal(QStringLiteral("permission denied")));
    }
}

int main(int argc, char **argv)
{
    // No application object exists yet at this point, so whatever needs one is made in init() and
    // not in the test class's constructor.
    TestHostCommands test;
    return PageTest::run(argc, argv, &test);
}
#include "tst_hostcommands.moc"
