// The IM wrapper against the simulated IM SDK: its refusals before init, login,
// group and send results, the message it builds, and what every received message
// raises. The wrapper is one per process, so the first tests run before any init.

#include "configuremanager.h"
#include "imsdkwrap.h"
#include "imwrapcallback.h"
#include "secretmatcher.h"
#include "seatlinktestsupport.h"
#include "signalsendercheck.h"
#include "tempappenvironment.h"
#include "timsdk.h"
#include "timsimulator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <iostream>
#include <sstream>

using tim::sim::TimSimulator;

namespace {

// The login id is bare, while init() gives the recorder the prefixed form room-9_im-student-1 as
// its own id. Messages name the student by the prefixed form. The signature is a recognisable text
// so that tests can search the captured output for it.
const char kStudent[] = "im-student-1";
const char kSignature[] = "user-sig-secret-7f3a";
const char kTeacher[] = "im-teacher-2";
const char kGroup[] = "group-5";

TimSimulator *simulator()
{
    return TimSimulator::instance();
}

ImSdkWrap &wrap()
{
    return ImSdkWrap::Instance();
}

// What the library prints on standard output while it lives.
class StdoutCapture
{
public:
    // rdbuf() with an argument installs the new buffer and returns the one it replaces, so a
    // single call both redirects std::cout and yields the pointer to restore.
    StdoutCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    // The old buffer goes back before m_buffer is destroyed; otherwise std::cout would go on
    // writing to a dead stream buffer after the test.
    ~StdoutCapture() { std::cout.rdbuf(m_previous); }
    QString text() const { return QString::fromStdString(m_buffer.str()); }

private:
    // Must stay declared ahead of m_previous: members are initialised in declaration order, and
    // the initialiser of m_previous already uses this buffer.
    std::ostringstream m_buffer;
    std::streambuf *m_previous;
};

// Stands in for the application's rule on who may send a command. It notes each question the
// wrapper asks and refuses by type alone, whatever the carrier or sender, so a test sees both
// whether it was asked and what a refusal does.
class RecordingSenderCheck : public SignalSenderCheck
{
public:
    bool allows(const char *type, SignalCarrier carrier, const char *sender) override
    {
        QMutexLocker lock(&mutex);
        // The entry is added before the answer is worked out, so refused commands are listed too.
        // A group start command from the teacher becomes "MICROPHONE_START group im-teacher-2",
        // the form the asked column of the table uses. The three-argument arg() substitutes in one
        // pass, so a percent sign in a type is not taken for a placeholder.
        asked << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromUtf8(type), carrier == SignalCarrier::ImGroup ? "group" : "one-to-one",
                          QString::fromUtf8(sender));
        return !refused.contains(QString::fromUtf8(type));
    }

    // Guards both lists inside allows(). The tests themselves read asked without the lock, and do
    // so only after receive() has flushed the simulator.
    QMutex mutex;
    QStringList asked;
    QStringList refused;
};

} // namespace

// Qt Test runs the private slots in declaration order, with init() and cleanup() around each test
// and around each row of a _data table. The two tests that need an uninitialised wrapper therefore
// have to stay above the first one that passes a real handler to init(), since the wrapper keeps
// its state from test to test.
class TestSeatlinkIm : public QObject
{
    Q_OBJECT

private:
    // Initialised with the recorder, logged in and in the class group; a clean slate.
    void enterClass()
    {
        // A QCOMPARE that fails in this helper returns from the helper only. The calling test goes
        // on, already marked as failed, so later failures in the same test may just be
        // consequences of this one.
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        // The login result is delivered before the join is sent, which fixes the order of the two
        // callbacks compared below.
        simulator()->flush();
        QCOMPARE(wrap().groupJoin(kGroup), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList({"onLoginSuccess()", "onGroupJoinSuccess()"}));
        // The traces of the setup are dropped on both sides, so a test can compare complete
        // callback lists and count SDK calls from zero.
        m_callback.clear();
        simulator()->clearCalls();
    }

    // Kind 1 is one-to-one, where the sender also identifies the conversation; any other value
    // goes to kGroup. The numbers match the conversation types the SDK messages carry. Because of
    // the flush, the callbacks a message raises have been recorded when this returns.
    void receive(int kind, const QByteArray &sender, const QByteArray &text)
    {
        if (kind == 1)
            simulator()->farSide()->oneToOneMessage(sender.toStdString(), text.toStdString());
        else
            simulator()->farSide()->groupMessage(kGroup, sender.toStdString(), text.toStdString());
        simulator()->flush();
    }

private Q_SLOTS:
    void init()
    {
        // Events an earlier test left posted for this thread are delivered now, before the
        // simulator and the recorder are cleared, so that they cannot show up in the new test's
        // results.
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_callback.clear();
        // The hooks set by tests capture local variables by reference. One left in place would
        // write to the stack of a test that has already returned.
        m_callback.onCall = nullptr;
        // This is the unifiedId by which a message refers to the student. A group announcement
        // carrying it concerns the student's own action and is expected to raise nothing, as the
        // rows "naming the student" show.
        m_callback.ownUserId = "room-9_im-student-1";
        m_check.asked.clear();
        m_check.refused.clear();
    }

    // Runs after failed tests too. The sender check is removed because the wrapper outlives the
    // test and would go on asking it. The count of command type copies is read last: a copy
    // travels with its send until the result arrives, so pending results and refusals must be
    // through first. A leak then fails the test that caused it.
    void cleanup()
    {
        wrap().setSenderCheck(nullptr);
        simulator()->flush();
        wrap().drainRefusals();
        QCOMPARE(CommandTypeCopy::alive(), 0);
    }

    // ---- before init ----

    void everyCallIsRefusedBeforeInit()
    {
        StdoutCapture out;
        QCOMPARE(ImSdkWrap::getCallback(), static_cast<ImWrapCallback *>(nullptr));
        // A refused call still returns 0, so the return value does not tell the caller that
        // nothing was done. Only the printed notice and the absence of SDK calls show it.
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        QCOMPARE(wrap().logOut(), 0);
        QCOMPARE(wrap().groupJoin(kGroup), 0);
        QCOMPARE(wrap().groupQuit(kGroup), 0);
        QCOMPARE(wrap().msgSendNewMsg(kTeacher, "{}", ImSdkWrap::ConvOneToOne, "MICROPHONE_HANDUP"), 0);
        QCOMPARE(wrap().getImCustomMessage("{}", kStudent), std::string());
        const QString notice = QStringLiteral("The SDK is not initialized,Please initialize the SDK first;\n");
        // Six notices for six calls: login, logOut, groupJoin, groupQuit, msgSendNewMsg and
        // getImCustomMessage. getCallback() returns null without printing.
        QCOMPARE(out.text(), notice.repeated(6));
        QVERIFY(simulator()->calls().isEmpty());
        QCOMPARE(CommandTypeCopy::alive(), 0);
        QVERIFY(!out.text().contains(kSignature));
    }

    void aNullHandlerIsRefused()
    {
        StdoutCapture out;
        // Both forms of init, with and without an application id, reject a null handler and print
        // one line each.
        QCOMPARE(wrap().init(1400, nullptr), ImSdkWrap::kNullCallback);
        QCOMPARE(wrap().init(nullptr), -10000);
        QCOMPARE(out.text(), QStringLiteral("CALLBACK functions are not allowed to be null!\n").repeated(2));
        QCOMPARE(ImSdkWrap::getCallback(), static_cast<ImWrapCallback *>(nullptr));
        QVERIFY(simulator()->calls().isEmpty());
        // The failed init calls must leave the wrapper uninitialised. The login is again refused
        // with 0 and does not reach the SDK.
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        QVERIFY(simulator()->calls().isEmpty());
    }

    // ---- init and login ----

    void theDefaultApplicationIdIsConfiguredAndNeverPrinted()
    {
        TempAppEnvironment env;
        QVERIFY(ConfigureManager::Instance().loadFromJson(R"({"Config":{"tencentIMAppId":1000032750}})"));
        // Capturing begins after the configuration is loaded, so the check on the id below covers
        // what init itself prints.
        StdoutCapture out;
        QCOMPARE(wrap().init(&m_callback), 0);
        QVERIFY(ImSdkWrap::getCallback());
        QCOMPARE(simulator()->sdkAppId(), quint64(1000032750));
        QCOMPARE(simulator()->sdkConfig(), QStringLiteral(R"({"sdk_config_log_file_path":"./log"})"));
        QVERIFY(!out.text().contains("1000032750"));
        // By now the id also counts as a secret, so any text that passes through redact() shows
        // asterisks in its place.
        QCOMPARE(SecretMatcher::redact("app 1000032750"), QStringLiteral("app ***"));
        // Given as text, the id is read as well.
        QVERIFY(ConfigureManager::Instance().loadFromJson(R"({"Config":{"tencentIMAppId":"1000032751"}})"));
        // The second init picks up the newly loaded value, so the id is read at each init and not
        // kept from the first.
        QCOMPARE(wrap().init(&m_callback), 0);
        QCOMPARE(simulator()->sdkAppId(), quint64(1000032751));
    }

    void theReceiverIsRegisteredBeforeTheLoginIsReported()
    {
        StdoutCapture out;
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        // The starting value -1 tells "the login callback never ran" apart from "it ran with no
        // receiver registered", which would give 0.
        int receiversAtLogin = -1;
        // The hook samples the receiver count from inside the callback. Looking after flush()
        // would only show that the receiver exists in the end, not that it was there when the
        // application learned of the login. Messages arriving right after the login would be lost
        // if the order were reversed.
        m_callback.onCall = [&](const QString &call) {
            if (call == "onLoginSuccess()")
                receiversAtLogin = simulator()->receiverCount();
        };
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList{"onLoginSuccess()"});
        QCOMPARE(m_callback.calls().first().thread, simulator()->callbackThreadId());
        QCOMPARE(receiversAtLogin, 1);
        QStringList calls;
        for (const auto &call : simulator()->calls())
            calls << call.method;
        // Registration follows the TIMLogin call, so it belongs to the handling of the successful
        // result. The login failure row of resultCodes() shows the other side: no receiver at all.
        QCOMPARE(calls, QStringList({"TIMInit", "TIMLogin", "TIMAddRecvNewMsgCallback"}));
        const auto login = simulator()->calls("TIMLogin").first();
        QCOMPARE(login.args.value("userId").toString(), QString(kStudent));
        QCOMPARE(login.args.value("userSig").toString(), QString(kSignature));
        QVERIFY(!out.text().contains(kSignature));
        // A second successful login registers the same receiver once.
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        simulator()->flush();
        // With a second registration, each incoming message would be dispatched twice.
        QCOMPARE(simulator()->receiverCount(), 1);
    }

    // Code 0 raises the success callback; other codes raise the failure callback with the code as
    // its argument. The exception is 10013 on a join: the student is already a member, which is
    // what the caller wanted, so it counts as success.
    void resultCodes_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("callback");

        QTest::newRow("login failure") << "TIMLogin" << 6206 << "onLoginFailure(6206)";
        QTest::newRow("logout") << "TIMLogout" << 0 << "onLogoutSuccess()";
        QTest::newRow("logout failure") << "TIMLogout" << 6014 << "onLogoutFailure(6014)";
        QTest::newRow("group joined") << "TIMGroupJoin" << 0 << "onGroupJoinSuccess()";
        QTest::newRow("group member already") << "TIMGroupJoin" << 10013 << "onGroupJoinSuccess()";
        QTest::newRow("group join refused") << "TIMGroupJoin" << 10010 << "onGroupJoinFailure(10010)";
        QTest::newRow("group quit") << "TIMGroupQuit" << 0 << "onGroupQuitSuccess()";
        QTest::newRow("group quit refused") << "TIMGroupQuit" << 10007 << "onGroupQuitFailure(10007)";
    }

    void resultCodes()
    {
        QFETCH(QString, function);
        QFETCH(int, code);
        QFETCH(QString, callback);

        QCOMPARE(wrap().init(1400, &m_callback), 0);
        // The other functions need a logged-in user. The login row skips this step because the
        // login itself is under test and has to be the first one the simulator sees.
        if (function != "TIMLogin") {
            QCOMPARE(wrap().login(kStudent, kSignature), 0);
            simulator()->flush();
            m_callback.clear();
        }
        // setOutcome() sets the code that arrives later through the callback; the call itself
        // still returns 0, as the comparisons below expect. setResult(), used for refused sends,
        // makes the call itself return an error.
        simulator()->setOutcome(function, code);
        if (function == "TIMLogin")
            QCOMPARE(wrap().login(kStudent, kSignature), 0);
        else if (function == "TIMLogout")
            QCOMPARE(wrap().logOut(), 0);
        else if (function == "TIMGroupJoin")
            QCOMPARE(wrap().groupJoin(kGroup), 0);
        else if (function == "TIMGroupQuit")
            QCOMPARE(wrap().groupQuit(kGroup), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList{callback});
        QCOMPARE(m_callback.calls().first().thread, simulator()->callbackThreadId());
        if (function == "TIMGroupJoin") {
            QCOMPARE(simulator()->calls("TIMGroupJoin").first().args.value("helloMsg").toString(), QString());
            // For 0 and for 10013 the list holds group-5; only the 10010 row leaves it empty.
            QCOMPARE(simulator()->joinedGroups(), code == 10010 ? QStringList() : QStringList{kGroup});
        }
        if (function == "TIMLogin")
            QCOMPARE(simulator()->receiverCount(), 0);
    }

    // ---- sending ----

    void sendResultsByTag_data()
    {
        // The tag passed with a send decides which pair of callbacks reports its result. Any code
        // other than 0 counts as failure, be it 20003, 1 or -1, and the code is not handed on to
        // the application. Tags without a pair raise nothing, whether the send succeeds or fails.
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("callbacks");

        QTest::newRow("hand up") << QByteArray("MICROPHONE_HANDUP") << 1 << 0 << QStringList{"onMultipleLinkHandsUpSucceed()"};
        QTest::newRow("hand up failed") << QByteArray("MICROPHONE_HANDUP") << 1 << 20003 << QStringList{"onMultipleLinkHandsUpFailure()"};
        QTest::newRow("cancel") << QByteArray("MICROPHONE_CANCEL_HANDUP") << 1 << 0 << QStringList{"onMultipleLinkCancleHandsUpSucceed()"};
        QTest::newRow("cancel failed") << QByteArray("MICROPHONE_CANCEL_HANDUP") << 1 << 6011 << QStringList{"onMultipleLinkCancleHandsUpFailure()"};
        QTest::newRow("accept") << QByteArray("MICROPHONE_APP_AGREE") << 1 << 0 << QStringList{"onSingleConnectOneselfSucceed(true)"};
        QTest::newRow("accept failed") << QByteArray("MICROPHONE_APP_AGREE") << 1 << 1 << QStringList{"onSingleConnectOneselfFailed(true)"};
        QTest::newRow("hang up") << QByteArray("MICROPHONE_HANGUP") << 1 << 0 << QStringList{"onHangUpSuccess()"};
        QTest::newRow("hang up failed") << QByteArray("MICROPHONE_HANGUP") << 1 << -1 << QStringList{"onHangUpFailed()"};
        QTest::newRow("refusal") << QByteArray("MICROPHONE_APP_REJECT") << 1 << 0 << QStringList{"onRejectInteractionSuccess()"};
        QTest::newRow("refusal failed") << QByteArray("MICROPHONE_APP_REJECT") << 1 << 6013 << QStringList{"onRejectInteractionFailed()"};
        QTest::newRow("single hang-up tag tracks nothing") << QByteArray("MICROPHONE_SINGLE_HANGUP") << 1 << 0 << QStringList();
        QTest::newRow("announcement to the group") << QByteArray("upMicrophone") << 2 << 0 << QStringList();
        QTest::newRow("announcement failed") << QByteArray("upMicrophone") << 2 << 10017 << QStringList();
        QTest::newRow("empty tag") << QByteArray("") << 2 << 0 << QStringList();
        // A default-constructed QByteArray is null while QByteArray("") is only empty. The test
        // turns the first into a null pointer, so the two rows exercise different arguments.
        QTest::newRow("null tag") << QByteArray() << 2 << 1 << QStringList();
        // The tag is compared with regard to case: the lower-case form matches no pair.
        QTest::newRow("tag of other case") << QByteArray("microphone_handup") << 1 << 0 << QStringList();
    }

    void sendResultsByTag()
    {
        QFETCH(QByteArray, tag);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QStringList, callbacks);

        enterClass();
        simulator()->setOutcome("TIMMsgSendNewMsg", code);
        // A null sender stands for the logged-in user, see theCustomMessage().
        const std::string message = wrap().getImCustomMessage(R"({"type": "X"})", nullptr);
        const char *conv = kind == 1 ? kTeacher : kGroup;
        QCOMPARE(wrap().msgSendNewMsg(conv, message.c_str(), ImSdkWrap::ConvType(kind), tag.isNull() ? nullptr : tag.constData()), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), callbacks);
        for (const auto &call : m_callback.calls())
            QCOMPARE(call.thread, simulator()->callbackThreadId());
        const auto sends = simulator()->calls("TIMMsgSendNewMsg");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.first().args.value("convId").toString(), QString(conv));
        QCOMPARE(sends.first().args.value("convType").toInt(), kind);
        // The message reaches the SDK exactly as given, character for character; the wrapper adds
        // nothing and does not reformat it.
        QCOMPARE(sends.first().args.value("message").toString().toStdString(), message);
        // The command type's copy went with the send and came back.
        QCOMPARE(CommandTypeCopy::alive(), 0);
    }

    // The keys of the refusal map choose the cause: a result code the SDK call returns, a logout
    // beforehand, or a text that is not JSON. For the last two only the presence of the key
    // matters, not its value.
    void aSendRefusedAtOnceFreesItsCopyAndRaisesItsFailureLater_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QVariantMap>("refusal");
        QTest::addColumn<QStringList>("callbacks");

        QTest::newRow("hand up refused") << QByteArray("MICROPHONE_HANDUP") << QVariantMap{{"TIMMsgSendNewMsg", -3}}
                                         << QStringList{"onMultipleLinkHandsUpFailure()"};
        QTest::newRow("hang up before login") << QByteArray("MICROPHONE_HANGUP") << QVariantMap{{"logout", 1}}
                                              << QStringList{"onHangUpFailed()"};
        QTest::newRow("announcement refused") << QByteArray("upMicrophone") << QVariantMap{{"TIMMsgSendNewMsg", -4}}
                                              << QStringList();
        QTest::newRow("message no JSON") << QByteArray("MICROPHONE_APP_REJECT") << QVariantMap{{"badJson", 1}}
                                         << QStringList{"onRejectInteractionFailed()"};
    }

    void aSendRefusedAtOnceFreesItsCopyAndRaisesItsFailureLater()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QVariantMap, refusal);
        QFETCH(QStringList, callbacks);

        enterClass();
        if (refusal.contains("TIMMsgSendNewMsg"))
            simulator()->setResult("TIMMsgSendNewMsg", refusal.value("TIMMsgSendNewMsg").toInt());
        // The logout's own callback is delivered and cleared, so the list compared at the end
        // holds only what the send raises.
        if (refusal.contains("logout")) {
            QCOMPARE(wrap().logOut(), 0);
            simulator()->flush();
            m_callback.clear();
        }
        const std::string message = refusal.contains("badJson") ? std::string("not json")
                                                                : wrap().getImCustomMessage("{}", nullptr);
        const std::thread::id gui = std::this_thread::get_id();
        bool insideTheCall = true;
        bool raisedInside = false;
        // Detects a handler that runs on the calling thread while msgSendNewMsg() is still on the
        // stack. An application that holds a lock or is halfway through an update around the send
        // would be re-entered by such a callback.
        m_callback.onCall = [&](const QString &) {
            if (insideTheCall && std::this_thread::get_id() == gui)
                raisedInside = true;
        };
        QVERIFY(wrap().msgSendNewMsg(kTeacher, message.c_str(), ImSdkWrap::ConvOneToOne, tag.constData()) != 0);
        insideTheCall = false;
        // Checked before drainRefusals(): no result will arrive for a refused send, so the call
        // itself has to free the copy and cannot leave that to a later callback.
        QCOMPARE(CommandTypeCopy::alive(), 0);
        // The failure is raised after the call has returned, so it has to be waited for before the
        // recorded list is compared.
        wrap().drainRefusals();
        simulator()->flush();
        QCOMPARE(m_callback.texts(), callbacks);
        QVERIFY(!raisedInside);
        // Here the thread only has to differ from the caller's. Unlike for results that come from
        // the SDK, it is not compared with the simulator's callback thread.
        for (const auto &call : m_callback.calls())
            QVERIFY(call.thread != gui);
    }

    void aResultReachesTheHandlerOfTheNewestInit()
    {
        enterClass();
        // Holding the events keeps the send result back until another handler has been installed.
        // Without that, the result could arrive at the old handler before the second init.
        simulator()->setEventsHeld(true);
        const std::string message = wrap().getImCustomMessage("{}", nullptr);
        QCOMPARE(wrap().msgSendNewMsg(kTeacher, message.c_str(), ImSdkWrap::ConvOneToOne, "MICROPHONE_HANGUP"), 0);
        // This handler lives only as long as the test, so the wrapper has to be pointed back at
        // m_callback before the function returns.
        RecordingImCallback newer;
        QCOMPARE(wrap().init(1400, &newer), 0);
        simulator()->flush();
        QCOMPARE(newer.texts(), QStringList{"onHangUpSuccess()"});
        QCOMPARE(m_callback.texts(), QStringList());
        // The recorder of the other tests is the handler again.
        QCOMPARE(wrap().init(1400, &m_callback), 0);
    }

    void eachHandlerKeepsOneAdapterAcrossInits()
    {
        // Every class initialises again with its handler: no new adapter for a handler
        // that has one, so a process that enters many classes keeps one per handler.
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        ImWrapCallback *const first = ImSdkWrap::getCallback();
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        QCOMPARE(ImSdkWrap::getCallback(), first);
        RecordingImCallback other;
        QCOMPARE(wrap().init(1400, &other), 0);
        QVERIFY(ImSdkWrap::getCallback() != first);
        QCOMPARE(ImSdkWrap::getCallback()->callback(), static_cast<imWrapTMCallback *>(&other));
        // Going back to the first handler after another has been in use shows that adapters are
        // looked up per handler, not merely reused when the same handler is passed twice in a row.
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        QCOMPARE(ImSdkWrap::getCallback(), first);
    }

    void theCustomMessage()
    {
        QCOMPARE(wrap().init(1400, &m_callback), 0);
        // No flush() follows, so the default sender checked below must not depend on the login
        // result having been delivered.
        QCOMPARE(wrap().login(kStudent, kSignature), 0);
        const std::string text = wrap().getImCustomMessage("{}", nullptr);
        // The payload "{}" holds no line break, so one in the text shows that the JSON is written
        // in its indented form.
        QVERIFY(text.find('\n') != std::string::npos);
        QJsonParseError error;
        const QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole
        // list also rules out extra fields.
        QCOMPARE(message.keys(), QStringList({"message_client_time", "message_elem_array", "message_sender",
                                              "message_server_time"}));
        QCOMPARE(message.value("message_sender").toString(), QString(kStudent));
        QCOMPARE(message.value("message_client_time"), message.value("message_server_time"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The time is in whole seconds since the epoch; two seconds of slack cover the time
        // passing between building the message and reading the clock. A value in milliseconds
        // would fail here.
        QVERIFY(qAbs(qint64(message.value("message_client_time").toDouble()) - now) <= 2);
        const QJsonArray elements = message.value("message_elem_array").toArray();
        QCOMPARE(elements.size(), 1);
        // The payload stays a string inside the element; "{}" is not parsed into a nested object.
        QCOMPARE(elements.first().toObject(), QJsonObject({{"elem_type", 3}, {"custom_elem_data", "{}"}}));

        // Non-ASCII characters, quotes and a line break must come through escaping and parsing
        // unchanged. A sender given explicitly replaces the logged-in user.
        const std::string fromTeacher = wrap().getImCustomMessage("名字 \"quoted\"\n", kTeacher);
        const QJsonObject other = QJsonDocument::fromJson(QByteArray::fromStdString(fromTeacher)).object();
        QCOMPARE(other.value("message_sender").toString(), QString(kTeacher));
        QCOMPARE(other.value("message_elem_array").toArray().first().toObject().value("custom_elem_data").toString(),
                 QStringLiteral("名字 \"quoted\"\n"));
    }

    // ---- receiving ----

    void unreadMessagesAreReportedRead()
    {
        enterClass();
        // The type is not one the wrapper acts on, so the text goes to the general callback and
        // the test can look at the read report on its own.
        receive(1, kTeacher, R"({"type":"CHAT"})");
        const auto reports = simulator()->calls("TIMMsgReportReaded");
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().args.value("convId").toString(), QString(kTeacher));
        QCOMPARE(reports.first().args.value("convType").toInt(), 1);
        const QString written = reports.first().args.value("message").toString();
        QVERIFY(written.contains('\n'));
        const QJsonObject message = QJsonDocument::fromJson(written.toUtf8()).object();
        QCOMPARE(message.value("message_sender").toString(), QString(kTeacher));
        QCOMPARE(message.value("message_elem_array").toArray().first().toObject().value("custom_elem_data").toString(),
                 QStringLiteral(R"({"type":"CHAT"})"));
        QCOMPARE(m_callback.texts(), QStringList{R"(onMessageReceived({"type":"CHAT"}))"});

        // A message read already is not reported again.
        simulator()->clearCalls();
        // Built by hand because receive() offers no way to set the read flag. The message must
        // still be dispatched: the flag governs the report, not the delivery.
        const QJsonObject read{{"message_conv_id", kTeacher}, {"message_conv_type", 1}, {"message_sender", kTeacher},
                               {"message_is_read", true},
                               {"message_elem_array", QJsonArray{QJsonObject{{"elem_type", 3}, {"custom_elem_data", "x"}}}}};
        simulator()->farSide()->rawMessages(QJsonDocument(QJsonArray{read}).toJson().toStdString());
        simulator()->flush();
        QVERIFY(simulator()->calls("TIMMsgReportReaded").isEmpty());
        // Only the simulator's calls were cleared, so the first message's callback is still in the
        // list and the new one has to be looked up at its end.
        QCOMPARE(m_callback.texts().last(), QStringLiteral("onMessageReceived(x)"));
    }

    void systemMessagesAreReportedReadButNotDispatched()
    {
        enterClass();
        // The same text sent to the group would raise an invitation. It is used here to show that
        // the conversation kind, 3 for system messages, stops the dispatch and not an unknown
        // type.
        simulator()->farSide()->systemMessage(R"({"type":"MICROPHONE_START"})");
        simulator()->flush();
        QCOMPARE(simulator()->calls("TIMMsgReportReaded").size(), 1);
        QCOMPARE(simulator()->calls("TIMMsgReportReaded").first().args.value("convType").toInt(), 3);
        QCOMPARE(m_callback.texts(), QStringList());
    }

    void messagesOfUnknownKindsAreNeitherReportedNorDispatched_data()
    {
        QTest::addColumn<QJsonValue>("kind");
        QTest::newRow("0") << QJsonValue(0);
        QTest::newRow("4") << QJsonValue(4);
        QTest::newRow("negative") << QJsonValue(-1);
        // 4294967298 is 2 to the power of 32, plus 2. Cut down to 32 bits it would become 2, the
        // group kind, so the range has to be checked before any narrowing.
        QTest::newRow("past 32 bits") << QJsonValue(4294967298.0);
        // An undefined value makes the test leave the field out of the message altogether.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    }

    void messagesOfUnknownKindsAreNeitherReportedNorDispatched()
    {
        QFETCH(QJsonValue, kind);
        enterClass();
        // The message is unread and carries valid custom data, so with a known kind it would be
        // both reported and dispatched. Only the kind can account for the silence.
        QJsonObject message{{"message_conv_id", kGroup}, {"message_sender", kTeacher}, {"message_is_read", false},
                            {"message_elem_array", QJsonArray{QJsonObject{{"elem_type", 3}, {"custom_elem_data", "x"}}}}};
        if (!kind.isUndefined())
            message.insert("message_conv_type", kind);
        simulator()->farSide()->rawMessages(QJsonDocument(QJsonArray{message}).toJson().toStdString());
        simulator()->flush();
        QVERIFY(simulator()->calls("TIMMsgReportReaded").isEmpty());
        QCOMPARE(m_callback.texts(), QStringList());
    }

    // Each row gives a message from the teacher, the callback it must raise with its arguments,
    // and the questions the sender check must receive. An empty last column means that the check
    // is not consulted: the message is an announcement from a student, concerns the student's own
    // action, or is no command on that carrier.
    void everyRowReachesItsOperation_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("callbacks");
        QTest::addColumn<QStringList>("asked");

        auto row = [](const char *name, int kind, const QByteArray &text, QStringList callbacks, QStringList asked) {
            QTest::newRow(name) << kind << text << callbacks << asked;
        };
        const QString teacher(kTeacher);

        // One-to-one.
        row("one-to-one MICROPHONE_SINGLE_INVATE", 1,
            R"({"type":"MICROPHONE_SINGLE_INVATE","videoType":2,"wholeBodySize":"16:9","data":{"interactionId":"i-1"}})",
            {"onSingleLinkMicrophoneInvitation(im-teacher-2, 2, i-1, 16:9)"}, {"MICROPHONE_SINGLE_INVATE one-to-one " + teacher});
        row("one-to-one MICROPHONE_SINGLE_CANCEL", 1, R"({"type":"MICROPHONE_SINGLE_CANCEL"})",
            {"onSingleLinkTeacherCancel()"}, {"MICROPHONE_SINGLE_CANCEL one-to-one " + teacher});
        // Over the one-to-one carrier, a command that names the student is carried out. The group
        // form with the same unifiedId, further down, is ignored.
        row("one-to-one MICROPHONE_END_ALL", 1,
            R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":"i-2","userprofile":{"tm_id":"70","unifiedId":"room-9_im-student-1"}}})",
            {"onHangUpAll(70, i-2)"}, {"MICROPHONE_END_ALL one-to-one " + teacher});
        // The callback's argument says "muted", the reverse of the camera field: 0 gives true, and
        // 2 in the next row gives false.
        row("one-to-one SETTING_VIDEO_SWITCH off", 1, R"({"type":"SETTING_VIDEO_SWITCH","data":{"selectedUser":{},"camera":0}})",
            {"onMuteInteractiveVideo(true)"}, {"SETTING_VIDEO_SWITCH one-to-one " + teacher});
        row("one-to-one SETTING_VIDEO_SWITCH on", 1, R"({"type":"SETTING_VIDEO_SWITCH","data":{"selectedUser":{},"camera":2}})",
            {"onMuteInteractiveVideo(false)"}, {"SETTING_VIDEO_SWITCH one-to-one " + teacher});
        // The interaction id may come as a number; 9 reaches the handler as the text "9".
        row("one-to-one MICROPHONE_AGREE naming the student", 1,
            R"({"type":"MICROPHONE_AGREE","videoType":1,"data":{"interactionId":9,"userprofile":{"unifiedId":"room-9_im-student-1"}}})",
            {"onMultipleLinkTeacherAgreeOnself(1, 9)"}, {"MICROPHONE_AGREE one-to-one " + teacher});
        row("one-to-one MICROPHONE_END_USER", 1, R"({"type":"MICROPHONE_END_USER"})",
            {"onMultipleLinkTeacherHangupOneself()"}, {"MICROPHONE_END_USER one-to-one " + teacher});
        // The type is a command for the group only. Over one-to-one it is passed on as plain text,
        // and nobody is asked about the sender.
        row("one-to-one unknown type", 1, R"({"type":"PROBLEM_START"})", {R"(onMessageReceived({"type":"PROBLEM_START"}))"}, {});
        row("one-to-one no JSON", 1, "hi", {"onMessageReceived(hi)"}, {});

        // The group.
        row("group MICROPHONE_START", 2,
            R"({"type":"MICROPHONE_START","videoType":2,"wholeBodySize":"4:3","data":{"timeout":15,"interactionId":"i-3"}})",
            {"onMultipleLinkMicrophoneInvitation(im-teacher-2, 2, i-3, 4:3, 15)"}, {"MICROPHONE_START group " + teacher});
        row("group MICROPHONE_END_ALL", 2,
            R"({"type":"MICROPHONE_END_ALL","data":{"interactionId":"i-4","userprofile":{"tm_id":"71","unifiedId":"u71"}}})",
            {"onHangUpAll(71, i-4)"}, {"MICROPHONE_END_ALL group " + teacher});
        // The message is dropped before the sender check, hence both lists are empty.
        row("group MICROPHONE_END_ALL naming the student", 2,
            R"({"type":"MICROPHONE_END_ALL","data":{"userprofile":{"tm_id":"1","unifiedId":"room-9_im-student-1"}}})", {}, {});
        row("group MICROPHONE_APP_AGREE", 2,
            R"({"type":"MICROPHONE_APP_AGREE","videoType":1,"data":{"userprofile":{"unifiedId":"u8","tm_id":"88","avatar":"a8","name":"孙"}}})",
            {"onSingleTeacherConnectOther(1, 88, u8, a8, 孙)"}, {});
        // The chosen student is described under selectedUser, and the handler gets trtc_id first,
        // so 99 from tm_id does not appear. The MICROPHONE_APP_AGREE row above reads userprofile
        // and passes tm_id instead.
        row("group MICROPHONE_AGREE for another student", 2,
            R"({"type":"MICROPHONE_AGREE","videoType":2,"data":{"selectedUser":{"unifiedId":"u9","trtc_id":"t9","tm_id":"99","avatar":"a9","name":"Li"}}})",
            {"onMultipleLinkTeacherAgreeOther(2, t9, u9, a9, Li)"}, {"MICROPHONE_AGREE group " + teacher});
        row("group MICROPHONE_AGREE naming the student", 2,
            R"({"type":"MICROPHONE_AGREE","data":{"selectedUser":{"unifiedId":"room-9_im-student-1"}}})", {}, {});
        // Swallowed completely, unlike MICROPHONE_SINGLE_HANGUP below, which has no group
        // operation either but still reaches the general callback.
        row("group MICROPHONE_SINGLE_AGREE is ignored", 2, R"({"type":"MICROPHONE_SINGLE_AGREE"})", {}, {});
        // In the group this type announces that some student has hung up, so the handler gets that
        // student's id. Over one-to-one the same type tells this student to hang up and is subject
        // to the sender check.
        row("group MICROPHONE_END_USER", 2,
            R"({"type":"MICROPHONE_END_USER","data":{"interactionId":"i-5","userprofile":{"tm_id":"72"}}})",
            {"onMultipleLinkHangUp(72, i-5)"}, {});
        // For this type and the two homework types the handler receives the entire message text,
        // not single fields.
        row("group SWITCH_CHANNEL", 2, R"({"type":"SWITCH_CHANNEL"})", {R"(onSwitchChannel({"type":"SWITCH_CHANNEL"}))"},
            {"SWITCH_CHANNEL group " + teacher});
        row("group PROBLEM_START", 2, R"({"type":"PROBLEM_START","data":{"id":1}})",
            {R"(onBeginHomeWork({"type":"PROBLEM_START","data":{"id":1}}))"}, {"PROBLEM_START group " + teacher});
        row("group PROBLEM_END", 2, R"({"type":"PROBLEM_END"})", {R"(onEndHomeWork({"type":"PROBLEM_END"}))"},
            {"PROBLEM_END group " + teacher});
        row("group MICROPHONE_SINGLE_HANGUP passes on", 2, R"({"type":"MICROPHONE_SINGLE_HANGUP"})",
            {R"(onMessageReceived({"type":"MICROPHONE_SINGLE_HANGUP"}))"}, {});
        row("group unknown type", 2, R"({"type":"GIFT"})", {R"(onMessageReceived({"type":"GIFT"}))"}, {});
        row("group no JSON", 2, "not json", {"onMessageReceived(not json)"}, {});
    }

    void everyRowReachesItsOperation()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, callbacks);
        QFETCH(QStringList, asked);

        enterClass();
        // The check is set with an empty refusal list: it allows everything and only records, so
        // the row's callbacks are unaffected by it.
        wrap().setSenderCheck(&m_check);
        receive(kind, kTeacher, text);
        QCOMPARE(m_callback.texts(), callbacks);
        for (const auto &call : m_callback.calls())
            QCOMPARE(call.thread, simulator()->callbackThreadId());
        QCOMPARE(m_check.asked, asked);
    }

    void aRefusedCommandIsDroppedAndPrinted()
    {
        enterClass();
        m_check.refused = QStringList{"MICROPHONE_START", "MICROPHONE_END_USER"};
        wrap().setSenderCheck(&m_check);
        StdoutCapture out;
        // The interaction id is marked text: the exact comparison of the output below proves that
        // a refusal prints the type and the sender but nothing from the message body.
        receive(2, "im-student-4", R"({"type":"MICROPHONE_START","data":{"interactionId":"secret-body"}})");
        receive(1, "im-student-4", R"({"type":"MICROPHONE_END_USER","data":{"interactionId":"secret-body"}})");
        // The group's MICROPHONE_END_USER is an announcement: not asked about.
        receive(2, "im-student-4", R"({"type":"MICROPHONE_END_USER","data":{"interactionId":"i-6"}})");
        // The announcement has no userprofile, so the id before the comma is empty; a missing
        // field does not stop the callback.
        QCOMPARE(m_callback.texts(), QStringList{"onMultipleLinkHangUp(, i-6)"});
        QCOMPARE(out.text(), QStringLiteral("IM command MICROPHONE_START from im-student-4 refused\n"
                                            "IM command MICROPHONE_END_USER from im-student-4 refused\n"));
        QCOMPARE(m_check.asked.size(), 2);
    }

    void noTextStopsTheReceiver_data()
    {
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QStringList>("callbacks");

        // Starts from a group message that is already read, and lets the given fields replace or
        // extend it. There is no element array by default, so each row states its own.
        auto message = [](const QJsonObject &fields) {
            QJsonObject m{{"message_conv_id", kGroup}, {"message_conv_type", 2}, {"message_sender", kTeacher},
                          {"message_is_read", true}};
            for (auto it = fields.begin(); it != fields.end(); ++it)
                m.insert(it.key(), it.value());
            return QJsonDocument(QJsonArray{m}).toJson(QJsonDocument::Compact);
        };
        const QJsonArray custom{QJsonObject{{"elem_type", 3}, {"custom_elem_data", "x"}}};

        QTest::newRow("empty") << QByteArray("") << QStringList();
        QTest::newRow("no JSON") << QByteArray("[{") << QStringList();
        QTest::newRow("an object, not an array") << QByteArray(R"({"message_conv_type":2})") << QStringList();
        QTest::newRow("elements of other kinds") << QByteArray(R"([1,"x",null,[],true])") << QStringList();
        // Nesting this deep would exhaust the stack of a parser that recurses without a limit. The
        // next row closes its brackets, so there the depth alone is the difficulty and not broken
        // syntax.
        QTest::newRow("deeply nested") << QByteArray("[").repeated(100000) << QStringList();
        QTest::newRow("deeply nested and closed") << QByteArray("[").repeated(5000) + QByteArray("]").repeated(5000) << QStringList();
        QTest::newRow("kind as text") << message({{"message_conv_type", "2"}, {"message_elem_array", custom}}) << QStringList();
        QTest::newRow("kind past 32 bits") << message({{"message_conv_type", 4294967298.0}, {"message_elem_array", custom}}) << QStringList();
        QTest::newRow("negative kind") << message({{"message_conv_type", -1}, {"message_elem_array", custom}}) << QStringList();
        QTest::newRow("element array as object") << message({{"message_elem_array", QJsonObject{{"elem_type", 3}}}}) << QStringList();
        // A number written as text is not converted, neither here nor for the conversation kind
        // above.
        QTest::newRow("element type as text") << message({{"message_elem_array", QJsonArray{QJsonObject{{"elem_type", "3"}, {"custom_elem_data", "x"}}}}}) << QStringList();
        QTest::newRow("custom data as number") << message({{"message_elem_array", QJsonArray{QJsonObject{{"elem_type", 3}, {"custom_elem_data", 5}}}}}) << QStringList();
        // An element of another type is passed over without ending the loop, so the custom element
        // after it is still delivered.
        QTest::newRow("text element skipped") << message({{"message_elem_array", QJsonArray{QJsonObject{{"elem_type", 0}, {"text_elem_content", "hi"}}, custom.first()}}})
                                              << QStringList{"onMessageReceived(x)"};
        // Wrong types in these fields do not cost the message; only the kind and the element
        // itself decide whether it is dispatched.
        QTest::newRow("sender and id of other types") << message({{"message_sender", 5}, {"message_conv_id", QJsonArray()}, {"message_is_read", "no"},
                                                               {"message_elem_array", custom}})
                                                      << QStringList{"onMessageReceived(x)"};
        // The message is marked unread, so the malformed bytes take the read report path as well
        // as the dispatch. The expected text is decoded from the same bytes, which makes both
        // sides contain the replacement characters QString puts in their place.
        QTest::newRow("invalid UTF-8 in the data") << QByteArray("[{\"message_conv_type\":2,\"message_is_read\":false,\"message_elem_array\":[{\"elem_type\":3,\"custom_elem_data\":\"\xff\xfe\"}]}]")
                                                   << QStringList{"onMessageReceived(" + QString::fromUtf8("\xff\xfe") + ")"};
    }

    void noTextStopsTheReceiver()
    {
        QFETCH(QByteArray, messages);
        QFETCH(QStringList, callbacks);

        enterClass();
        simulator()->farSide()->rawMessages(messages.toStdString());
        simulator()->flush();
        QCOMPARE(m_callback.texts(), callbacks);
        // The receiver goes on.
        receive(2, kTeacher, R"({"type":"GIFT"})");
        // An ordinary message after the malformed one must still arrive. Only the last entry is
        // compared, since some rows have already raised a callback.
        QCOMPARE(m_callback.texts().last(), QStringLiteral(R"(onMessageReceived({"type":"GIFT"}))"));
    }

private:
    // A member and not a local, because the wrapper keeps the pointer between tests and the
    // handler must outlive each of them.
    RecordingImCallback m_callback;
    RecordingSenderCheck m_check;
};

// Supplies main() with the Qt application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSeatlinkIm)
#include "tst_seatlink_im.moc"
