// The command bridge's two stages, its parameter rules and helpers, its
// registration with the window registry and the forced closing of the players.

#include "datapointreport.h"
#include "dualpaneliveplayer.h"
#include "dualpaneplaybackplayer.h"
#include "interactionlivemanager.h"
#include "managerinvoke.h"
#include "managerwindow.h"
#include "querycommands.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "safetylock.h"
#include "tempappenvironment.h"
#include "threesplitscreenplaybackwidget.h"
#include "threesplitscreenwidget.h"
#include "toast.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Stage = QueryCommands::Stage;

// QTest runs the private slots in declaration order and calls each test once per row of its _data
// slot, with cleanup() after each row. The commands that initTestCase() registers live in the
// process-wide QueryCommands registry, so the request tests rely on them. The window tests share
// two singletons and the safety lock, which resetWindows() puts back to a known start.
class TestManagerInvoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void twoStages_data();
    void twoStages();
    void registryReachesBothStages();
    void secondStageCommandMayAnswerUnhandled();

    void intHelper_data();
    void intHelper();
    void stringHelper_data();
    void stringHelper();
    void stringListHelper_data();
    void stringListHelper();

    void forceQuitPlayer_data();
    void forceQuitPlayer();

private:
    // The road every web view takes: first stage, then the second only when
    // the first declines the name.
    QJsonObject road(const QString &request, bool &firstHandled, bool &secondHandled);
    void resetWindows();

    // Created in initTestCase() and deleted by hand in cleanupTestCase(), after the windows are
    // gone.
    TempAppEnvironment *m_env = nullptr;
};

namespace {
// Text that is not a JSON object gives an empty object instead of an error, so a typing slip in an
// expected reply shows up as a comparison with {}. Comparing objects also makes the key order in
// the rows irrelevant.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The reply form of every command that takes one text: a short parameter
// array and a parameter that is not a text are answered with the messages
// every such command gives.
bool oneTextCommand(QueryCommands::CommandCall &call)
{
    // The parameter is read only after this check has passed. The branch itself adds just the
    // message, while the "no param" row also expects "return" to be false.
    if (!ManagerInvoke::checkParamCount(call.params, 1, call.reply)) {
        call.reply.insert(QStringLiteral("message"), QStringLiteral("The number of arguments does not match"));
        // True means that this stage has dealt with the request, not that the command succeeded.
        // Returning false here would send the request on to the second stage.
        return true;
    }
    QString text;
    if (!ManagerInvoke::getParamByTypeString(call.params.at(0), text)) {
        call.reply.insert(QStringLiteral("return"), false);
        call.reply.insert(QStringLiteral("message"), QStringLiteral("param1 is not string"));
        return true;
    }
    call.reply.insert(QStringLiteral("return"), true);
    call.reply.insert(QStringLiteral("data"), text);
    return true;
}
} // namespace

void TestManagerInvoke::initTestCase()
{
    m_env = new TempAppEnvironment;
    QVERIFY(m_env->isValid());
    Toast::setDisplayMs(1);

    QueryCommands &commands = QueryCommands::instance();
    commands.registerCommand(Stage::First, QStringLiteral("TEST.oneText"), QueryTrust::anyPage(), oneTextCommand);
    // Takes its copy of the keys before adding its own. Otherwise seenMessage would turn up in
    // seenKeys, and the row that expects just ["message"] would fail.
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.seeReply"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &call) {
        // What the second stage finds in the reply when it takes over.
        const QStringList keys = call.reply.keys();
        call.reply.insert(QStringLiteral("seenMessage"), call.reply.value(QStringLiteral("message")));
        call.reply.insert(QStringLiteral("seenKeys"), QJsonArray::fromStringList(keys));
        call.reply.insert(QStringLiteral("return"), true);
        return true;
    });
    // A command that fails but is still handled: the failure is in the reply, the return value
    // stays true, and no unknown-name answer replaces "boom".
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.fail"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &call) {
        call.reply.insert(QStringLiteral("return"), false);
        call.reply.insert(QStringLiteral("message"), QStringLiteral("boom"));
        return true;
    });
}

void TestManagerInvoke::cleanupTestCase()
{
    // The windows go first, while the temporary environment they were created under still exists.
    resetWindows();
    delete m_env;
}

// Waits up to 30 seconds after each row for the count of running reports to reach zero. This also
// keeps cleanupTestCase() from deleting the environment while a report is still running.
void TestManagerInvoke::cleanup()
{
    // The data points a class started post, and log, on threads of their own.
    QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
}

QJsonObject TestManagerInvoke::road(const QString &request, bool &firstHandled, bool &secondHandled)
{
    // Both stages get the same reply object, so the second starts from whatever the first left in
    // it. TEST.seeReply makes that visible.
    QJsonObject reply;
    ManagerInvoke &invoke = ManagerInvoke::Instance();
    firstHandled = invoke.parseRequest(request, reply);
    secondHandled = false;
    if (!firstHandled)
        secondHandled = invoke.parseRequestInvokeC(request, reply);
    return reply;
}

// The handled flags and the reply are separate results. A request that is no JSON object is
// answered by the first stage and counts as handled, while a readable request with an unknown name
// is declined by both stages and is the one case that also raises a toast.
void TestManagerInvoke::twoStages_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("firstHandled");
    QTest::addColumn<bool>("secondHandled");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("toast");

    const QString notObject = QStringLiteral(R"({"return":false,"message":"request not jsonobject"})");
    const QString unknown = QStringLiteral(R"({"return":false,"message":"未找到对应的funcName"})");
    const QString countMismatch =
        QStringLiteral(R"({"return":false,"message":"The number of arguments does not match"})");

    QTest::newRow("not JSON") << "abc" << true << false << notObject << false;
    QTest::newRow("JSON array") << "[1,2]" << true << false << notObject << false;
    QTest::newRow("empty text") << "" << true << false << notObject << false;
    // A missing "param" and one that is not an array both count as zero parameters, so they end in
    // the count message and not in a message of their own.
    QTest::newRow("no param") << R"({"funcName":"TEST.oneText"})" << true << false << countMismatch << false;
    QTest::newRow("param not an array") << R"({"funcName":"TEST.oneText","param":"x"})" << true << false
                                        << countMismatch << false;
    // The required count is a minimum: three values pass a check for one, and the command reads
    // just the first, "a".
    QTest::newRow("extra params ignored") << R"({"funcName":"TEST.oneText","param":["a","b","c"]})" << true
                                          << false << R"({"return":true,"message":"","data":"a"})" << false;
    QTest::newRow("number as text") << R"({"funcName":"TEST.oneText","param":[42]})" << true << false
                                    << R"({"return":true,"message":"","data":"42"})" << false;
    QTest::newRow("null refused") << R"({"funcName":"TEST.oneText","param":[null]})" << true << false
                                  << R"({"return":false,"message":"param1 is not string"})" << false;
    // The first stage does not know the name and leaves only an empty "message" behind. The
    // command therefore records seenMessage "" and seenKeys ["message"], then adds "return"
    // itself.
    QTest::newRow("second stage sees message") << R"({"funcName":"TEST.seeReply"})" << false << true
                                               << R"({"return":true,"message":"","seenMessage":"","seenKeys":["message"]})"
                                               << false;
    QTest::newRow("failing command") << R"({"funcName":"TEST.fail","param":[]})" << false << true
                                     << R"({"return":false,"message":"boom"})" << false;
    QTest::newRow("unknown name") << R"({"funcName":"TEST.nothing"})" << false << false << unknown << true;
    QTest::newRow("letter case differs") << R"({"funcName":"test.onetext","param":["a"]})" << false << false
                                         << unknown << true;
    // A missing funcName, or one that is not a text such as 7, is treated like an unknown name and
    // not like a malformed request.
    QTest::newRow("no funcName") << R"({"param":["a"]})" << false << false << unknown << true;
    QTest::newRow("funcName not a string") << R"({"funcName":7})" << false << false << unknown << true;
}

void TestManagerInvoke::twoStages()
{
    QFETCH(QString, request);
    QFETCH(bool, firstHandled);
    QFETCH(bool, secondHandled);
    QFETCH(QString, expected);
    QFETCH(bool, toast);

    // The spy must exist before the request is sent, because it records only signals emitted after
    // its construction.
    QSignalSpy toasts(Toast::notifier(), &Toast::toastShown);
    bool first = false;
    bool second = false;
    const QJsonObject reply = road(request, first, second);
    QCOMPARE(first, firstHandled);
    QCOMPARE(second, secondHandled);
    QCOMPARE(reply, parse(expected));
    QCOMPARE(toasts.count(), toast ? 1 : 0);
    // The arguments are read only in rows that expect a toast, since first() on an empty list is
    // not allowed.
    if (toast) {
        QCOMPARE(toasts.first().at(0).toInt(), 20);
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("请升级至最新版本体验"));
    }
}

void TestManagerInvoke::registryReachesBothStages()
{
    // The result is unused. The call makes sure the bridge exists before the window registry is
    // asked, even when this test is run on its own.
    ManagerInvoke::Instance();
    QJsonObject reply;
    QVERIFY(ManagerWindow::Instance().parseRequest(QStringLiteral(R"({"funcName":"TEST.oneText","param":["x"]})"),
                                                   reply));
    QCOMPARE(reply.value(QStringLiteral("data")).toString(), QStringLiteral("x"));

    // Starts from an empty reply, so that the "return": true of the first request cannot satisfy
    // the check on the second.
    reply = QJsonObject();
    ManagerWindow::Instance().parseRequest(QStringLiteral(R"({"funcName":"TEST.seeReply"})"), reply);
    QCOMPARE(reply.value(QStringLiteral("return")).toBool(), true);
    QCOMPARE(reply.value(QStringLiteral("seenMessage")).toString(), QString());
}

void TestManagerInvoke::secondStageCommandMayAnswerUnhandled()
{
    QueryCommands &commands = QueryCommands::instance();
    commands.registerCommand(Stage::Second, QStringLiteral("TEST.unhandled"), QueryTrust::anyPage(), [](QueryCommands::CommandCall &call) {
        call.reply.insert(QStringLiteral("return"), false);
        return false;
    });
    // Shows that the name is known, so the "unhandled" result below comes from the command's own
    // false and not from a failed lookup.
    QVERIFY(commands.hasCommand(Stage::Second, QStringLiteral("TEST.unhandled")));
    // Both flags start as true, so the checks pass only if road() really sets them to false.
    bool first = true;
    bool second = true;
    road(QStringLiteral(R"({"funcName":"TEST.unhandled"})"), first, second);
    QVERIFY(!first);
    QVERIFY(!second);
    // The registry outlives this test, so the command is taken out again.
    QVERIFY(commands.unregisterCommand(Stage::Second, QStringLiteral("TEST.unhandled")));
    QVERIFY(!commands.hasCommand(Stage::Second, QStringLiteral("TEST.unhandled")));
}

// There are three outcomes: null and undefined are refused, whole numbers and numeric texts are
// converted, and the other values are accepted but give 0. A caller therefore cannot tell a real 0
// from an unusable value by the return value.
void TestManagerInvoke::intHelper_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("expected");

    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << 0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << 0;
    QTest::newRow("numeric text") << QJsonValue(QStringLiteral("12")) << true << 12;
    QTest::newRow("negative text") << QJsonValue(QStringLiteral("-3")) << true << -3;
    QTest::newRow("other text") << QJsonValue(QStringLiteral("abc")) << true << 0;
    QTest::newRow("whole number") << QJsonValue(7) << true << 7;
    QTest::newRow("negative number") << QJsonValue(-5) << true << -5;
    // Not truncated: 3.5 gives 0, not 3.
    QTest::newRow("fraction") << QJsonValue(3.5) << true << 0;
    // 2147483648 is one more than the largest 32-bit int, 2147483647. The result is 0, neither
    // wrapped to a negative number nor clamped.
    QTest::newRow("beyond 32 bits") << QJsonValue(2147483648.0) << true << 0;
    QTest::newRow("true") << QJsonValue(true) << true << 0;
    QTest::newRow("false") << QJsonValue(false) << true << 0;
    QTest::newRow("array") << QJsonValue(QJsonArray{1}) << true << 0;
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << true << 0;
}

void TestManagerInvoke::intHelper()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    QFETCH(int, expected);
    // No row expects -99, so a helper that accepts a value without writing the result is caught.
    int result = -99;
    QCOMPARE(ManagerInvoke::getParamByTypeInt(value, result), accepted);
    // After a refusal the content of the result is left unchecked; the expected value in those
    // rows is only a filler.
    if (accepted)
        QCOMPARE(result, expected);
}

// Follows the integer rules where the value is not a text: 42 becomes "42", while fractions,
// booleans, arrays and objects become the text "0". An empty text is accepted as it is, unlike
// null.
void TestManagerInvoke::stringHelper_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << QString();
    QTest::newRow("text") << QJsonValue(QStringLiteral("x y")) << true << QStringLiteral("x y");
    QTest::newRow("empty text") << QJsonValue(QString()) << true << QString();
    QTest::newRow("whole number") << QJsonValue(42) << true << QStringLiteral("42");
    QTest::newRow("negative number") << QJsonValue(-42) << true << QStringLiteral("-42");
    QTest::newRow("fraction") << QJsonValue(3.5) << true << QStringLiteral("0");
    QTest::newRow("true") << QJsonValue(true) << true << QStringLiteral("0");
    QTest::newRow("array") << QJsonValue(QJsonArray{QStringLiteral("a")}) << true << QStringLiteral("0");
    QTest::newRow("object") << QJsonValue(QJsonObject()) << true << QStringLiteral("0");
}

void TestManagerInvoke::stringHelper()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    QString result = QStringLiteral("unchanged");
    QCOMPARE(ManagerInvoke::getParamByTypeString(value, result), accepted);
    if (accepted)
        QCOMPARE(result, expected);
}

// Only an array is accepted; a single text is refused and not wrapped into a list of one.
void TestManagerInvoke::stringListHelper_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << QStringList();
    QTest::newRow("text") << QJsonValue(QStringLiteral("a")) << false << QStringList();
    QTest::newRow("number") << QJsonValue(3) << false << QStringList();
    QTest::newRow("object") << QJsonValue(QJsonObject()) << false << QStringList();
    QTest::newRow("empty array") << QJsonValue(QJsonArray()) << true << QStringList();
    // Elements that are not texts become empty strings and keep their place, so ["a", 1, "b",
    // null] gives four entries. The 1 does not become "1" here, unlike in the single-text helper.
    QTest::newRow("mixed array") << QJsonValue(QJsonArray{QStringLiteral("a"), 1, QStringLiteral("b"), QJsonValue()})
                                 << true << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
}

void TestManagerInvoke::stringListHelper()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, accepted);
    QFETCH(QStringList, expected);
    QStringList result;
    QCOMPARE(ManagerInvoke::getParamByTypeStringList(value, result), accepted);
    if (accepted)
        QCOMPARE(result, expected);
}

// Clears the lock left by a locked row and frees both singletons, so the next getInstance() starts
// without old windows. Window pointers taken before this call must not be used after it.
void TestManagerInvoke::resetWindows()
{
    SafetyLock::setLocked(false);
    NoninteractiveManager::freeSingleton();
    InteractionLiveManager::freeSingleton();
}

// The names in stillOpen must stand in the order live, playback, classroom, playbackRoom, because
// the test builds its list that way and compares the lists entry by entry.
void TestManagerInvoke::forceQuitPlayer_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("open");         // windows shown before the question
    QTest::addColumn<QString>("stillOpen");    // windows visible afterwards

    QTest::newRow("confirmed, second-screen live only") << true << false << "live" << "";
    QTest::newRow("confirmed, every window") << true << false << "live,playback,classroom,playbackRoom" << "";
    QTest::newRow("cancelled") << false << false << "live,playback,classroom,playbackRoom"
                               << "live,playback,classroom,playbackRoom";
    // The lock keeps the two second-screen players open, but the classroom window closes all the
    // same.
    QTest::newRow("confirmed, control lock on") << true << true << "live,playback,classroom"
                                                << "live,playback";
}

void TestManagerInvoke::forceQuitPlayer()
{
    QFETCH(bool, confirm);
    QFETCH(bool, locked);
    QFETCH(QString, open);
    QFETCH(QString, stillOpen);

    resetWindows();
    // Skipping empty parts turns "" into an empty list; otherwise it would hold one empty name and
    // never match a result with no visible windows.
    const QStringList opened = open.split(QLatin1Char(','), Qt::SkipEmptyParts);
    NoninteractiveManager *players = NoninteractiveManager::getInstance();
    InteractionLiveManager *live = InteractionLiveManager::getInstance();

    DualpaneLivePlayer *livePlayer = players->getDualpaneLivePlayer();
    DualpanePlayBackPlayer *playbackPlayer = players->getDualpaneLivePlayerPlayback();
    if (opened.contains(QStringLiteral("live")))
        livePlayer->show();
    if (opened.contains(QStringLiteral("playback")))
        playbackPlayer->show();
    if (opened.contains(QStringLiteral("classroom")))
        live->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    if (opened.contains(QStringLiteral("playbackRoom"))) {
        // A recorded lesson's window as the facade keeps it once its video plays.
        auto *playbackRoom = new ThreeSplitScreenPlaybackWidget(nullptr, QStringLiteral("about:blank"));
        playbackRoom->setPlaybackHost(players);
        players->setThreeSplitScreenPlaybackWidget(playbackRoom);
        playbackRoom->show();
    }
    // Set only after the windows are up, so the lock is tested against the closing and not against
    // the opening.
    SafetyLock::setLocked(locked);

    // Attached after show(), so only state changes caused by the closing are counted.
    QSignalSpy liveState(livePlayer, &DualpaneLivePlayer::sigWindowState);
    // Null in rows that do not open the classroom, in which case no spy is made and its count is
    // taken as 0 below.
    ThreeSplitScreenWidget *classroom = live->getThreeSplitScreenWidget();
    std::unique_ptr<QSignalSpy> classroomLeaves(
        classroom ? new QSignalSpy(classroom, &ThreeSplitScreenWidget::sigLeaveLive) : nullptr);

    ModalBoxRecorder boxes;
    // The answer has to be queued before the call, because the question is asked and answered
    // inside forceQuitPlayer().
    boxes.answerNext(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    // True is expected in the cancelled row too, so the return value does not tell whether
    // anything was closed.
    QVERIFY(ManagerInvoke::Instance().forceQuitPlayer(QStringLiteral("确定关闭吗?"), QStringLiteral("关闭"),
                                                      QStringLiteral("再看看")));

    // One question covers all open windows, however many there are.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("确定关闭吗?"));
    QCOMPARE(boxes.last().icon, QMessageBox::Question);
    QVERIFY(boxes.last().buttons.contains(QStringLiteral("关闭")));
    QVERIFY(boxes.last().buttons.contains(QStringLiteral("再看看")));

    QStringList visible;
    if (livePlayer->isVisible())
        visible << QStringLiteral("live");
    if (playbackPlayer->isVisible())
        visible << QStringLiteral("playback");
    // Asks the manager again instead of using the earlier classroom pointer, which may no longer
    // be valid after the closing. A window that is gone counts as not visible.
    if (live->getThreeSplitScreenWidget() && live->getThreeSplitScreenWidget()->isVisible())
        visible << QStringLiteral("classroom");
    if (players->getThreeSplitScreenPlaybackWidget() && players->getThreeSplitScreenPlaybackWidget()->isVisible())
        visible << QStringLiteral("playbackRoom");
    QCOMPARE(visible, stillOpen.split(QLatin1Char(','), Qt::SkipEmptyParts));

    // In the locked row this is true && false, so no state signal is expected from the live
    // player, while the classroom must still report leaving once: its condition leaves the lock
    // out.
    const bool liveClosed = confirm && !locked && opened.contains(QStringLiteral("live"));
    QCOMPARE(liveState.count(), liveClosed ? 1 : 0);
    QCOMPARE(classroomLeaves ? classroomLeaves->count() : 0,
             confirm && opened.contains(QStringLiteral("classroom")) ? 1 : 0);
    // Windows that were never opened are not created by the closing.
    if (!opened.contains(QStringLiteral("classroom")))
        QVERIFY(!live->getThreeSplitScreenWidget());
    // A failed check returns before this line, which is why the test also resets at its start.
    resetWindows();
}

// The application object must exist before any widget is created. The result of qExec() becomes
// the exit code, so a failed test makes the program end with a non-zero value.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestManagerInvoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_managerinvoke.moc"
