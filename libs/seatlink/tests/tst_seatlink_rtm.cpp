// Signalling through the facade against the simulated service: the service and
// channel calls with their answers, calls and lines; the student's link-mic
// senders and the outcome each send raises; the service's and channel's events.

#include "cseatlink.h"
#include "rtmsimulator.h"
#include "seatlinktestsupport.h"
#include "tempappenvironment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using agora::sim::RtmFarSide;
using agora::sim::RtmSimulator;

using FarAction = std::function<void(RtmFarSide *)>;
// QTest keeps each data cell in the metatype system, so addColumn<FarAction>() and QFETCH need the
// std::function type declared. The macro specialises a template, so it has to stand at global
// scope and before the first use.
Q_DECLARE_METATYPE(FarAction)

namespace {

// Unlike the "rtm-token" given to the constructor in make(), this text reaches the library only
// through rtmLogin, so a search of the files for it can only find a leak of the login.
const char kToken[] = "rtm-secret-token-1";
const char kUser[] = "student-3";
const char kChannel[] = "class-1";
const char kTeacher[] = "teacher-9";

RtmSimulator *simulator()
{
    return RtmSimulator::instance();
}

// Log lines with what varies from run to run (the log path, message ids) fixed.
QStringList normalized(const QStringList &lines)
{
    // The full-width colon anchors the match: in "日志路径设置失败，错误代码：-5 路径：/a/b" the first 路径 has no
    // colon after it and stays, and the second takes everything to the end of the line, giving
    // "路径：<path>".
    static const QRegularExpression path(QStringLiteral("路径：.*$"));
    static const QRegularExpression id(QStringLiteral("MSGID \\d+"));
    QStringList out;
    // Taken by value because QString::replace edits in place; the caller's list stays as it was.
    for (QString line : lines)
        out << line.replace(path, QStringLiteral("路径：<path>")).replace(id, QStringLiteral("MSGID <id>"));
    return out;
}

// The journal as "method", or "<channel>.method" for a call on a channel object.
QStringList journal()
{
    QStringList calls;
    for (const auto &call : simulator()->calls()) {
        // A channel object's engine is the service tag, a dot and the channel name, so
        // "<tag>.class-1" with the method "join" becomes "class-1.join". The split is at the first
        // dot, so the tag itself must hold none. Without a dot, indexOf gives -1 and the bare
        // method is kept.
        const int dot = call.engine.indexOf(QLatin1Char('.'));
        calls << (dot < 0 ? call.method : call.engine.mid(dot + 1) + QLatin1Char('.') + call.method);
    }
    return calls;
}

} // namespace

// Every test and every data row gets its own environment, CSeatlink and log cursor from init(),
// while the simulator is a shared instance that is reset. Most tests then call enterClass(), steer
// the simulator, make a call, flush the events and compare callbacks, journal and log lines.
class TestSeatlinkRtm : public QObject
{
    Q_OBJECT

private:
    // The library and the log cursor must look at the same directory. Valid only while m_env is
    // set.
    QString logDir() const { return m_env->filePath(QStringLiteral("log")); }

    // Replaces the object under test together with its cursor, so a test can call it again with
    // another callback, as aNullCallbackOnlyLogs does. reset() receives an object that is already
    // built, so the new CSeatlink exists for a moment beside the old one.
    void make(rtmSdkCallback *callback)
    {
        // The UTF-8 log path is a temporary that lives until the end of this statement, so its
        // pointer holds for the constructor call and no longer.
        m_link.reset(new CSeatlink("app-rtm", "room-1", 1001, 3003, 2002, 0, 0, 0, 0, 0, "rtc-token", "rtm-token",
                                   nullptr, callback, logDir().toUtf8().constData()));
        m_log.reset(new SeatlinkLogCursor(logDir()));
    }

    int login()
    {
        // The constants are const, so local copies supply the writable char pointers that data()
        // returns; they last for the whole call.
        QByteArray token(kToken), user(kUser), channel(kChannel);
        return m_link->rtmLogin(token.data(), user.data(), channel.data());
    }

    // Initialised, logged in and in the class channel, with a clean slate.
    void enterClass()
    {
        // A failed QCOMPARE or QVERIFY returns from this helper only. The test is then marked
        // failed, but the body of the calling test still runs on.
        QCOMPARE(m_link->rtmInit(), 0);
        QCOMPARE(login(), 0);
        // Delivers the login's events before the join. A join without a login is answered 0 as
        // well and fails only in a later event, so the return value alone would not show it.
        simulator()->flush();
        QCOMPARE(m_link->rtmJoinChannel(kChannel), 0);
        simulator()->flush();
        QVERIFY(m_callback.texts().contains("onJoinSuccess()"));
        // Forgets the callbacks, calls and lines of the set-up, so that each test can compare
        // whole lists instead of searching for its own entries.
        m_callback.clear();
        simulator()->clearCalls();
        m_log->skip();
    }

    // Carries out one step of a data row: "rtmJoinChannel class-1" splits into the method and its
    // argument. For a step without an argument, value(1) gives an empty string instead of reading
    // past the list. "answer ..." steps are not known here; serviceAndChannelRules handles them
    // itself.
    int run(const QString &step)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QByteArray argument = parts.value(1).toUtf8();
        if (parts.first() == "rtmInit")
            return m_link->rtmInit();
        if (parts.first() == "rtmLogin")
            return login();
        if (parts.first() == "rtmLogout")
            return m_link->rtmLogout();
        if (parts.first() == "rtmJoinChannel")
            return m_link->rtmJoinChannel(argument.constData());
        if (parts.first() == "rtmLeaveChannel")
            return m_link->rtmLeaveChannel();
        if (parts.first() == "rtmSwitchChannel")
            return m_link->rtmSwitchChannel(argument.constData());
        if (parts.first() == "rtmGetMembers")
            return m_link->rtmGetMembers();
        // A misspelt step in a data row aborts the whole run. qFatal does not come back, so the
        // return below only satisfies the signature.
        qFatal("unknown step %s", qPrintable(step));
        return 0;
    }

    // One of the student's tracked link-mic sends, to the teacher.
    int send(const QString &sender, const QByteArray &text)
    {
        if (sender == "handsUp")
            return m_link->handsUp(text, kTeacher);
        if (sender == "cancelHand")
            return m_link->cancelHand(text, kTeacher);
        // The last argument picks the route: with true the acceptance goes to the teacher as a
        // peer message and raises an outcome, with false it goes out on the channel and raises
        // none, as channelMessagesRaiseNoOutcome checks.
        if (sender == "agreeInteraction")
            return m_link->agreeInteraction(text, kTeacher, true);
        if (sender == "hangUp")
            return m_link->hangUp(text, kTeacher);
        if (sender == "rejectInteraction")
            return m_link->rejectInteraction(text, kTeacher);
        qFatal("unknown sender %s", qPrintable(sender));
        return 0;
    }

    // The message id of the newest peer send.
    long long lastPeerMessageId() const
    {
        // Read from the simulator's journal, which also holds sends it refused;
        // theRefusedIdIsDropped relies on that. The id is read as a 64-bit number because ids lie
        // above 2^32. With no send recorded the answer is 0.
        const auto sends = simulator()->calls(QStringLiteral("sendMessageToPeer"));
        return sends.isEmpty() ? 0 : sends.last().args.value(QStringLiteral("messageId")).toLongLong();
    }

private Q_SLOTS:
    // Runs before each row as well as each test. The simulator is reset before the new object is
    // made, so no answer set by an earlier test can reach it.
    void init()
    {
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_env.reset(new TempAppEnvironment);
        m_callback.clear();
        // Hooks capture locals of the test that set them, so none may stay for the next object to
        // call.
        m_callback.onCall = nullptr;
        make(&m_callback);
        // Drops whatever the construction may have recorded; the journal then starts with the
        // test's first own call.
        simulator()->clearCalls();
    }

    // The link goes before its cursor and before the environment that holds its log directory. The
    // counts are read only after the link is destroyed and posted events are handled, since the
    // object may rightly own messages or a channel until then.
    void cleanup()
    {
        // Several tests return with events still held, so the hold is lifted before the object is
        // destroyed.
        simulator()->setEventsHeld(false);
        m_link.reset();
        m_log.reset();
        QCoreApplication::sendPostedEvents();
        // Each test thereby also checks ownership: messages of refused sends and channels that
        // were replaced or left must all have been given back to the service.
        QCOMPARE(simulator()->outstandingMessages(), 0);
        QCOMPARE(simulator()->outstandingChannels(), 0);
        m_env.reset();
    }

    void serviceAndChannelRules_data()
    {
        // "answers" is keyed by the service method that is to refuse, or by loginOutcome or
        // joinOutcome for a result that arrives later. "results" has one entry for each step
        // except the "answer" steps. "calls" and "lines" must match in full and in order, so an
        // additional call fails the row.
        QTest::addColumn<QVariantMap>("answers");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("lines");

        const QStringList initCalls{"createRtmService", "initialize", "setLogFile", "setLogFileSize", "setLogFilter"};
        const QString logPath = QStringLiteral("I  RTM 设置日志路径成功，路径：<path>");
        // Compared character for character, including the missing separators and the one or two
        // blanks after the level letter. The login lines name the user and the channel but not the
        // token.
        const QStringList loginLines{"I RTM 登录的rtm频道", "I RTC rtcUserIdstudent-3", "I RTC 频道号class-1"};
        // The login success text appears twice. The first line follows the accepted call, which is
        // why it also appears when the login fails later; the last one comes with the success
        // event, after both state changes.
        const QStringList loggedIn = QStringList{"I  RTM 登录结果：登录成功", "I  RTM 连接状态：正在登录",
                                                 "I  RTM 连接状态改变原因：正在登录", "I  RTM 连接状态：已登录",
                                                 "I  RTM 连接状态改变原因：登录成功", "I  RTM 登录结果：登录成功"};
        // The typed parameters let the rows pass bare brace lists, which the stream operator of
        // newRow could not convert by itself.
        auto row = [](const char *name, QVariantMap answers, QStringList steps, QList<int> results, QStringList calls,
                      QStringList lines) {
            QTest::newRow(name) << answers << steps << results << calls << lines;
        };

        // Initialisation.
        row("init", {}, {"rtmInit"}, {0}, initCalls, {logPath});
        // Only the key counts here: the -1 is not read, it just makes the creation fail. The 1 is
        // the facade's own answer.
        row("no service can be made", {{"createRtmService", -1}}, {"rtmInit"}, {1}, {"createRtmService"},
            {"E  RTM 初始化实例失败"});
        row("initialisation refused", {{"initialize", 3}}, {"rtmInit"}, {3}, {"createRtmService", "initialize"},
            {"E  RTM 初始化失败，错误代码：3"});
        // Initialisation stops at the first refusal and hands the service's code back unchanged:
        // -5 from setLogFile is returned as -5, and the two calls after it are not made.
        row("log path refused", {{"setLogFile", -5}}, {"rtmInit"}, {-5}, {"createRtmService", "initialize", "setLogFile"},
            {"E  RTM 日志路径设置失败，错误代码：-5 路径：<path>"});
        // mid(0, 4) keeps createRtmService to setLogFileSize and leaves out setLogFilter, so these
        // rows depend on the order of initCalls.
        row("log size refused", {{"setLogFileSize", -6}}, {"rtmInit"}, {-6}, initCalls.mid(0, 4),
            {logPath, "E  RTM 设置日志文件大小失败，错误代码：-6"});
        row("log filter refused", {{"setLogFilter", -7}}, {"rtmInit"}, {-7}, initCalls,
            {logPath, "E  RTM 设置日志输出等级失败，错误代码：-7"});
        row("an initialised service is kept", {}, {"rtmInit", "rtmInit"}, {0, 0}, initCalls,
            {logPath, "I  RTM 实例已初始化，沿用当前实例"});
        // The failed service is not released at once but by the next rtmInit, before that one
        // creates its own. Three steps give two results, because "answer initialize=0" only
        // changes the simulator.
        row("a service whose initialisation failed is made again", {{"initialize", 3}},
            {"rtmInit", "answer initialize=0", "rtmInit"}, {3, 0},
            QStringList{"createRtmService", "initialize", "release"} + initCalls,
            {"E  RTM 初始化失败，错误代码：3", logPath});

        // Login and logout.
        row("login", {}, {"rtmInit", "rtmLogin"}, {0, 0}, initCalls + QStringList{"login"},
            QStringList{logPath} + loginLines + loggedIn);
        // The three login lines are written before the service is looked for, so they appear
        // although the answer is -1 and nothing is called.
        row("login without a service", {}, {"rtmLogin"}, {-1}, {}, loginLines + QStringList{"E  RTM 对象未创建或创建失败"});
        row("login refused at once", {{"login", 5}}, {"rtmInit", "rtmLogin"}, {0, 5}, initCalls + QStringList{"login"},
            QStringList{logPath} + loginLines + QStringList{"E  RTM 登录失败：无效的 Token"});
        row("login refused with a code without text", {{"login", 55}}, {"rtmInit", "rtmLogin"}, {0, 55},
            initCalls + QStringList{"login"}, QStringList{logPath} + loginLines);
        // The call itself is accepted, so rtmLogin answers 0; code 6 reaches the log only through
        // the later event. The row "login refused at once" differs in that its code is returned
        // directly.
        row("login failing later", {{"loginOutcome", 6}}, {"rtmInit", "rtmLogin"}, {0, 0}, initCalls + QStringList{"login"},
            QStringList{logPath} + loginLines
                + QStringList{"I  RTM 登录结果：登录成功", "I  RTM 连接状态：正在登录", "I  RTM 连接状态改变原因：正在登录",
                              "I  RTM 连接状态：初始状态", "I  RTM 连接状态改变原因：登录失败", "I  RTM 登录失败：Token 已过期"});
        row("logout without a service", {}, {"rtmLogout"}, {0}, {}, {"I  RTM 登录未成功却调用了退出"});
        row("logout", {}, {"rtmInit", "rtmLogin", "rtmLogout"}, {0, 0, 0}, initCalls + QStringList{"login", "logout"},
            QStringList{logPath} + loginLines + loggedIn
                + QStringList{"I  RTM 登出接口调用成功", "I  RTM 连接状态：初始状态", "I  RTM 连接状态改变原因：登出",
                              "I  RTM 登出结果：登出成功"});
        row("logout refused is still answered 0", {{"logout", 9}}, {"rtmInit", "rtmLogout"}, {0, 0},
            initCalls + QStringList{"logout"}, {logPath, "I  RTM 登出接口调用成功"});

        // The channel.
        const QStringList entered = initCalls + QStringList{"login"};
        const QStringList enteredLines = QStringList{logPath} + loginLines + loggedIn;
        row("join without a service", {}, {"rtmJoinChannel class-1"}, {-1}, {},
            {"I RTM 进入rtm频道:class-1", "E  RTM 对象未创建或创建失败"});
        row("join", {}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1"}, {0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功"});
        // As with the service, the value in "answers" is ignored; the -1 in the results is what
        // rtmJoinChannel answers when it gets no channel object.
        row("no channel object", {{"createChannel", -1}}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1"}, {0, 0, -1},
            entered + QStringList{"createChannel"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "E  RTM 创建频道失败"});
        row("join refused at once", {{"join", -2}}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1"}, {0, 0, -2},
            entered + QStringList{"createChannel", "class-1.join"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "E  RTM 加入频道失败，错误代码：-2"});
        row("join failing later", {{"joinOutcome", 5}}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1"}, {0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功",
                                       "I  RTM 加入频道失败：同时加入的频道数超过上限"});
        // The channel object is created and the join accepted with 0 even though nobody is logged
        // in. The refusal comes as an event, which channelMessageAnswers uses to get a channel
        // without a login.
        row("join before the login", {}, {"rtmInit", "rtmJoinChannel class-1"}, {0, 0},
            initCalls + QStringList{"createChannel", "class-1.join"},
            {logPath, "I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功",
             "I  RTM 加入频道失败：用户加入频道前未调用 login 方法或者 login 方法调用未成功"});
        // The order matters: class-2 is created and joined first, and class-1 is released only
        // after that.
        row("a second join replaces and releases the channel", {},
            {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmJoinChannel class-2"}, {0, 0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join", "createChannel", "class-2.join", "class-1.release"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "I RTM 进入rtm频道:class-2", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功"});
        row("leave without a channel", {}, {"rtmInit", "rtmLeaveChannel"}, {0, -1}, initCalls,
            {logPath, "I  RTM 频道未创建"});
        row("leave", {}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmLeaveChannel"}, {0, 0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join", "class-1.leave"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "I  RTM  离开频道结果：离开成功"});
        row("leave refused", {{"leave", -4}}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmLeaveChannel"},
            {0, 0, 0, -4}, entered + QStringList{"createChannel", "class-1.join", "class-1.leave"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "E  RTM 离开频道接口调用失败，错误代码：-4"});
        // Also answers -1, but without the "channel not created" line that rtmLeaveChannel writes.
        row("members without a channel", {}, {"rtmInit", "rtmGetMembers"}, {0, -1}, initCalls, {logPath});
        row("members", {}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmGetMembers"}, {0, 0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join", "class-1.getMembers"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功"});

        // The switch joins only after a successful leave.
        row("switch without a channel", {}, {"rtmInit", "rtmLogin", "rtmSwitchChannel class-2"}, {0, 0, -1}, entered,
            enteredLines + QStringList{"I RTM 切换rtm频道class-2", "I  RTM 频道未创建"});
        // The leave result is logged after the line of the new join because events are held until
        // the whole step has returned. Unlike a second join, a switch has not released class-1 by
        // the end of the row; cleanup() still requires that it is given back when the object goes.
        row("switch", {}, {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmSwitchChannel class-2"}, {0, 0, 0, 0},
            entered + QStringList{"createChannel", "class-1.join", "class-1.leave", "createChannel", "class-2.join"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "I RTM 切换rtm频道class-2", "I  RTM 加入频道接口调用成功",
                                       "I  RTM  离开频道结果：离开成功", "I  RTM 加入频道成功"});
        row("switch after a refused leave joins nothing", {{"leave", -4}},
            {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "rtmSwitchChannel class-2"}, {0, 0, 0, -4},
            entered + QStringList{"createChannel", "class-1.join", "class-1.leave"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "I RTM 切换rtm频道class-2", "E  RTM 离开频道接口调用失败，错误代码：-4"});
        // The refusal is set between the steps, because set in "answers" it would already hit the
        // join of class-1. By then the leave has gone through, so its result still arrives after
        // the failed join.
        row("switch whose join is refused", {},
            {"rtmInit", "rtmLogin", "rtmJoinChannel class-1", "answer join=-2", "rtmSwitchChannel class-2"},
            {0, 0, 0, -2},
            entered + QStringList{"createChannel", "class-1.join", "class-1.leave", "createChannel", "class-2.join"},
            enteredLines + QStringList{"I RTM 进入rtm频道:class-1", "I  RTM 加入频道接口调用成功", "I  RTM 加入频道成功",
                                       "I RTM 切换rtm频道class-2", "E  RTM 加入频道失败，错误代码：-2",
                                       "I  RTM  离开频道结果：离开成功"});
    }

    void serviceAndChannelRules()
    {
        QFETCH(QVariantMap, answers);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, results);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, lines);

        // Turns the answers into simulator settings. The two creation keys act as switches, the
        // two outcome keys set what a later event reports, and any other key is a method whose
        // immediate answer is set: login=5 is refused in the call, loginOutcome=6 afterwards.
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            if (it.key() == "createRtmService")
                simulator()->setServiceCreationFails(true);
            else if (it.key() == "createChannel")
                simulator()->setChannelCreationFails(true);
            else if (it.key() == "loginOutcome")
                simulator()->setLoginOutcome(it.value().toInt());
            else if (it.key() == "joinOutcome")
                simulator()->setJoinOutcome(it.value().toInt());
            else
                simulator()->setResult(it.key(), it.value().toInt());
        }
        m_log->skip();
        // Held events cannot run between the lines a call writes, so the log order is the same in
        // every run: first the call's lines, then those of its events.
        simulator()->setEventsHeld(true);
        QList<int> answered;
        for (const QString &step : steps) {
            // mid(7) cuts off "answer " with its blank, so "answer join=-2" becomes the pair
            // "join" and "-2". The step adds nothing to the results.
            if (step.startsWith("answer ")) {
                const QStringList pair = step.mid(7).split(QLatin1Char('='));
                simulator()->setResult(pair.at(0), pair.at(1).toInt());
                continue;
            }
            answered << run(step);
            // The events a step caused are handed over before the next step.
            simulator()->flush();
        }
        QCOMPARE(answered, results);
        QCOMPARE(journal(), calls);
        QCOMPARE(normalized(m_log->newLines()), lines);
    }

    void loginKeepsTheChannelWhateverItAnswers()
    {
        // Has no effect on the first login, which ends with -1 before any service is asked. The
        // second one gets the 5, and in both cases getRtmChannel() must give the channel just
        // passed.
        simulator()->setResult("login", 5);
        QCOMPARE(login(), -1); // no service yet
        QCOMPARE(m_link->getRtmChannel(), std::string(kChannel));
        QCOMPARE(m_link->rtmInit(), 0);
        QByteArray token(kToken), user(kUser), channel("class-7");
        QCOMPARE(m_link->rtmLogin(token.data(), user.data(), channel.data()), 5);
        QCOMPARE(m_link->getRtmChannel(), std::string("class-7"));
    }

    void theLoginGoesToTheServiceButNeverToALog()
    {
        QCOMPARE(m_link->rtmInit(), 0);
        QCOMPARE(login(), 0);
        simulator()->flush();
        const auto logins = simulator()->calls("login");
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().args.value("token").toString(), QString(kToken));
        QCOMPARE(logins.first().args.value("userId").toString(), QString(kUser));
        QCOMPARE(simulator()->service()->appId(), QString("app-rtm"));
        // The service's own log and the library's log.
        QVERIFY(QFile::exists(simulator()->service()->logFile()));
        // The exists check above keeps this from passing just because the service wrote no log.
        // The user id is not searched for, since the login lines contain it by design.
        QCOMPARE(filesHolding(m_env->appDir(), kToken), QStringList());
        QCOMPARE(filesHolding(m_env->appDir(), "app-rtm"), QStringList());
    }

    void eventsFromTheFarSide_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<FarAction>("action");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("callbacks");

        auto row = [](const char *name, const char *event, FarAction action, QStringList lines, QStringList callbacks) {
            QTest::newRow(name) << QString::fromLatin1(event) << action << lines << callbacks;
        };
        // The actions capture nothing: they use only namespace constants and the far side they are
        // handed, so they can be stored in a row and run later in the test.
        row("member joined", "onMemberJoined", [](RtmFarSide *f) { f->memberJoined(kChannel, "student-8"); },
            {"I  远端 RTM 用户 student-8 加入频道"}, {"onMemberJoined()"});
        row("member left", "onMemberLeft", [](RtmFarSide *f) { f->memberLeft(kChannel, "student-8"); },
            {"I  远端 RTM 用户 student-8 离开频道"}, {"onMemberLeft()"});
        row("member count", "onMemberCountUpdated", [](RtmFarSide *f) { f->memberCountUpdated(kChannel, 31); },
            {"I  当前 RTM 频道内用户数： 31"}, {"onMemberCountUpdated(31)"});
        // The object is in class-1, so an event for class-2 must leave neither a line nor a
        // callback.
        row("member of another channel", "", [](RtmFarSide *f) { f->memberJoined("class-2", "student-8"); }, {}, {});
        row("connection interrupted", "onConnectionStateChanged", [](RtmFarSide *f) { f->connectionStateChanged(4, 5); },
            {"I  RTM 连接状态：网络中断，正在重连", "I  RTM 连接状态改变原因：连接中断"},
            {"onRtmConnectionStateChanged(4, 5)"});
        row("logged in elsewhere", "onConnectionStateChanged", [](RtmFarSide *f) { f->connectionStateChanged(5, 8); },
            {"I  RTM 连接状态：停止登录", "I  RTM 连接状态改变原因：已登录"}, {"onRtmConnectionStateChanged(5, 8)"});
        // The callback receives the raw numbers even when there is no text for them; only the log
        // lines are left out.
        row("a state and reason without text", "onConnectionStateChanged",
            [](RtmFarSide *f) { f->connectionStateChanged(9, 99); }, {}, {"onRtmConnectionStateChanged(9, 99)"});
        row("channel send result", "onSendMessageResult",
            [](RtmFarSide *f) { f->channelMessageResult(kChannel, 77, 3); },
            {"I  RTM MSGID <id> 发送失败：发送消息频率超过上限"}, {});
    }

    void eventsFromTheFarSide()
    {
        QFETCH(QString, event);
        QFETCH(FarAction, action);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, callbacks);

        enterClass();
        action(simulator()->farSide());
        simulator()->flush();
        QCOMPARE(normalized(m_log->newLines()), lines);
        QCOMPARE(m_callback.texts(), callbacks);
        // Events are raised directly on the service's callback thread and not moved to the GUI
        // thread. For rows without callbacks the loop has nothing to check.
        for (const auto &call : m_callback.calls())
            QCOMPARE(call.thread, simulator()->service()->callbackThreadId());
        Q_UNUSED(event);
    }

    void theMemberListArrives()
    {
        enterClass();
        // Created after enterClass(), so only deliveries from here on are counted. The signal
        // comes on the test's own thread, which is why the wait below has to keep the event loop
        // running.
        QSignalSpy spy(simulator(), &RtmSimulator::callbackDelivered);
        simulator()->farSide()->memberJoined(kChannel, "teacher-9");
        QCOMPARE(m_link->rtmGetMembers(), 0);
        // Announced on this thread once the handler returned.
        QVERIFY(QTest::qWaitFor([&] { return delivered(spy, "onGetMembers"); }, 10000));
        QCOMPARE(m_callback.texts(), QStringList({"onMemberJoined()", "onGetMembers()"}));
    }

    // ---- senders ----

    void peerSendsWithTheirOutcomes_data()
    {
        // "state" is what the simulated service reports for the message: 0 raises the sender's
        // success callback and the other values used here its failure callback. "line" is the end
        // of the log line after the message id, so it starts with a blank.
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("line");

        QTest::newRow("hand up delivered") << "handsUp" << 0 << "onMultipleLinkHandsUpSucceed()" << " 发送结果：发送成功";
        QTest::newRow("hand up, teacher offline") << "handsUp" << 3 << "onMultipleLinkHandsUpFailure()" << " 发送结果：对方不在线";
        QTest::newRow("cancel delivered") << "cancelHand" << 0 << "onMultipleLinkCancleHandsUpSucceed()" << " 发送结果：发送成功";
        QTest::newRow("cancel timed out") << "cancelHand" << 2 << "onMultipleLinkCancleHandsUpFailure()" << " 发送结果：发送超时";
        QTest::newRow("accept delivered") << "agreeInteraction" << 0 << "onSingleConnectOneselfSucceed(true)" << " 发送结果：发送成功";
        QTest::newRow("accept failed") << "agreeInteraction" << 1 << "onSingleConnectOneselfFailed(true)" << " 发送结果：发送失败";
        QTest::newRow("hang up delivered") << "hangUp" << 0 << "onHangUpSuccess()" << " 发送结果：发送成功";
        QTest::newRow("hang up too often") << "hangUp" << 5 << "onHangUpFailed()" << " 发送结果：发送频繁";
        QTest::newRow("refusal delivered") << "rejectInteraction" << 0 << "onRejectInteractionSuccess()" << " 发送结果：发送成功";
        QTest::newRow("refusal, teacher offline") << "rejectInteraction" << 3 << "onRejectInteractionFailed()" << " 发送结果：对方不在线";
        // A state without a text still raises the failure, but writes no result line; the empty
        // "line" tells the test to expect only the send line.
        QTest::newRow("state without text") << "handsUp" << 42 << "onMultipleLinkHandsUpFailure()" << "";
    }

    void peerSendsWithTheirOutcomes()
    {
        QFETCH(QString, sender);
        QFETCH(int, state);
        QFETCH(QString, outcome);
        QFETCH(QString, line);

        enterClass();
        // Keeps the result from being logged before the send line, whose place in the list is
        // fixed below.
        simulator()->setEventsHeld(true);
        simulator()->setPeerSendState(state);
        const QByteArray text = R"({"type": "MICROPHONE_HANDUP","data":{}})";
        // Each sender answers 0 here even in the failing rows: the service accepted the message,
        // and its fate is known only from the later result.
        QCOMPARE(send(sender, text), 0);
        simulator()->flush();

        const auto sends = simulator()->calls("sendMessageToPeer");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.first().args.value("peerId").toString(), QString(kTeacher));
        QCOMPARE(sends.first().args.value("text").toString(), QString::fromUtf8(text));
        QCOMPARE(sends.first().args.value("offline").toBool(), false);
        QCOMPARE(sends.first().args.value("history").toBool(), false);
        // 1LL << 32 is 4294967296. With ids above that, a 32-bit variable on the way from the send
        // to its result would change the id, and the outcome would no longer be found.
        QVERIFY(sends.first().args.value("messageId").toLongLong() > (1LL << 32));

        QCOMPARE(m_callback.texts(), QStringList{outcome});
        QCOMPARE(m_callback.calls().first().thread, simulator()->service()->callbackThreadId());
        QStringList lines{"I  RTM 发送P2P消息成功，消息内容：" + QString::fromUtf8(text)};
        if (!line.isEmpty())
            lines << "I  RTM Peer MSGID <id>" + line;
        QCOMPARE(normalized(m_log->newLines()), lines);
    }

    void aResultBeforeTheSendReturnsFindsItsId()
    {
        enterClass();
        // Makes the service deliver the result while handsUp is still running, so no flush is
        // needed before the callbacks are compared.
        simulator()->setPeerResultBeforeReturn(true);
        QCOMPARE(m_link->handsUp("{}", kTeacher), 0);
        // The result ran inside the send: the id was filed before it went out.
        QCOMPARE(m_callback.texts(), QStringList{"onMultipleLinkHandsUpSucceed()"});
        // A further call must still be answered after a result has run inside a send.
        QCOMPARE(m_link->rtmGetMembers(), 0);
    }

    void eachFiledResultRaisesOnce()
    {
        enterClass();
        QCOMPARE(m_link->hangUp("{}", kTeacher), 0);
        simulator()->flush();
        // The only peer send of this test, so id + 1000 below cannot be an id the library has
        // filed.
        const long long id = lastPeerMessageId();
        QCOMPARE(m_callback.texts(), QStringList{"onHangUpSuccess()"});

        // The same result again, a result for an id never filed, and a channel result
        // for the id: none raises anything.
        simulator()->farSide()->peerMessageResult(id, 0);
        simulator()->farSide()->peerMessageResult(id, 3);
        simulator()->farSide()->peerMessageResult(id + 1000, 0);
        simulator()->farSide()->channelMessageResult(kChannel, id, 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList{"onHangUpSuccess()"});
    }

    void twoSendsInFlightEachFindTheirOwnOutcome()
    {
        enterClass();
        // One state for both messages, so the two failures differ only in the command each id was
        // filed under, and they must arrive in the order of the sends.
        simulator()->setPeerSendState(3);
        QCOMPARE(m_link->handsUp("{}", kTeacher), 0);
        QCOMPARE(m_link->cancelHand("{}", kTeacher), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(),
                 QStringList({"onMultipleLinkHandsUpFailure()", "onMultipleLinkCancleHandsUpFailure()"}));
        QCOMPARE(m_link->rtmGetMembers(), 0);
    }

    void channelMessagesRaiseNoOutcome_data()
    {
        QTest::addColumn<bool>("upMicrophone");
        QTest::newRow("accepting on the channel") << false;
        QTest::newRow("announcing on the microphone") << true;
    }

    void channelMessagesRaiseNoOutcome()
    {
        QFETCH(bool, upMicrophone);
        enterClass();
        simulator()->setEventsHeld(true);
        const QByteArray text = R"({"type": "MICROPHONE_APP_AGREE","data":{}})";
        // Both ways use the channel although a teacher is named; the checks below require one
        // sendMessage and no peer send.
        const int answer = upMicrophone ? m_link->upMicrophone(text, kTeacher) : m_link->agreeInteraction(text, kTeacher, false);
        QCOMPARE(answer, 0);
        simulator()->flush();
        const auto sends = simulator()->calls("sendMessage");
        QCOMPARE(sends.size(), 1);
        // Gives the composed engine name that journal() takes apart.
        QCOMPARE(sends.first().engine, simulator()->service()->tag() + ".class-1");
        QCOMPARE(sends.first().args.value("text").toString(), QString::fromUtf8(text));
        QVERIFY(simulator()->calls("sendMessageToPeer").isEmpty());
        QCOMPARE(m_callback.texts(), QStringList());
        QCOMPARE(normalized(m_log->newLines()),
                 QStringList({"I  RTM 发送广播消息成功，消息内容：" + QString::fromUtf8(text),
                              "I  RTM MSGID <id> 发送结果：发送成功"}));
    }

    // The acceptance confirmed to the teacher: a peer message filed under no
    // command, so neither its delivery nor its failure raises an outcome.
    void untrackedPeerMessageRaisesNoOutcome_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("delivered") << 0;
        QTest::newRow("failed") << 3;
    }

    void untrackedPeerMessageRaisesNoOutcome()
    {
        QFETCH(int, state);
        enterClass();
        // Set before the send, as the state belongs to the message sent next. Events are not held
        // in this test because it does not compare log lines.
        simulator()->setPeerSendState(state);
        const QByteArray text = R"({"type": "MICROPHONE_APP_AGREE","data":{}})";
        QCOMPARE(m_link->connectChat(text, kTeacher, false), 0);
        simulator()->flush();
        const auto sends = simulator()->calls("sendMessageToPeer");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends.first().args.value("peerId").toString(), QString::fromUtf8(kTeacher));
        QCOMPARE(sends.first().args.value("text").toString(), QString::fromUtf8(text));
        QCOMPARE(m_callback.texts(), QStringList());
    }

    void channelMessageAnswers_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("lines");

        // Without a service or a channel nothing is sent, so the refusal of 0 plays no part: the
        // answer is -1 and no line is written.
        QTest::newRow("without a service") << false << false << 0 << -1 << QStringList();
        QTest::newRow("without a channel") << true << false << 0 << -1 << QStringList();
        QTest::newRow("refused") << true << true << 4 << 4
                                 << QStringList{"E  RTM 发送广播消息失败，错误代码：4 消息内容：{}"};
    }

    void channelMessageAnswers()
    {
        QFETCH(bool, service);
        QFETCH(bool, channel);
        QFETCH(int, refusal);
        QFETCH(int, answer);
        QFETCH(QStringList, lines);

        if (service)
            QCOMPARE(m_link->rtmInit(), 0);
        // There was no login, so the join is accepted with 0 and later fails. The channel object
        // stays, and that is enough for the sends below to reach the service and be refused with
        // 4.
        if (channel)
            QCOMPARE(m_link->rtmJoinChannel(kChannel), 0);
        simulator()->flush();
        simulator()->setResult("sendMessage", refusal);
        m_log->skip();
        QCOMPARE(m_link->upMicrophone("{}", kTeacher), answer);
        QCOMPARE(m_link->agreeInteraction("{}", kTeacher, false), answer);
        simulator()->flush();
        // Two sends are made, so the expected lines are doubled.
        QCOMPARE(normalized(m_log->newLines()), lines + lines);
        // Confirms that the channel was never really joined: the only callback naming a join is
        // the failure with 102, and without a join there is none.
        QCOMPARE(m_callback.texts().filter("Join"), QStringList(channel ? QStringList{"onJoinFailure(102)"} : QStringList()));
    }

    void aSendRefusedAtOnceRaisesItsFailureAfterTheCall_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("hand up refused") << true << "handsUp" << "onMultipleLinkHandsUpFailure()";
        QTest::newRow("cancel refused") << true << "cancelHand" << "onMultipleLinkCancleHandsUpFailure()";
        QTest::newRow("accept refused") << true << "agreeInteraction" << "onSingleConnectOneselfFailed(true)";
        QTest::newRow("hang up refused") << true << "hangUp" << "onHangUpFailed()";
        QTest::newRow("refusal refused") << true << "rejectInteraction" << "onRejectInteractionFailed()";
        QTest::newRow("hand up without a service") << false << "handsUp" << "onMultipleLinkHandsUpFailure()";
    }

    void aSendRefusedAtOnceRaisesItsFailureAfterTheCall()
    {
        QFETCH(bool, service);
        QFETCH(QString, sender);
        QFETCH(QString, outcome);

        if (service)
            enterClass();
        simulator()->setResult("sendMessageToPeer", 6);
        // Atomic because the hook runs on the callback's thread while the test's thread sets the
        // flags.
        std::atomic<bool> insideTheCall{false};
        std::atomic<bool> raisedInside{false};
        const std::thread::id gui = std::this_thread::get_id();
        // The failure may come on another thread while the call is still running; what must not
        // happen is the caller being called back from inside its own call. Hence the test for the
        // thread as well as the flag.
        m_callback.onCall = [&](const QString &) {
            if (insideTheCall && std::this_thread::get_id() == gui)
                raisedInside = true;
        };
        insideTheCall = true;
        const int answer = send(sender, "{}");
        insideTheCall = false;
        // Only agreeInteraction passes the refusal on: 6 from the service, or -1 if there is none.
        // The other senders answer 0 and report the failure through the callback alone. The one
        // row without a service uses handsUp, so it expects 0.
        QCOMPARE(answer, sender == "agreeInteraction" ? (service ? 6 : -1) : 0);

        // The failure is raised on another thread at a time of its own, so the comparison is
        // repeated until it holds or times out.
        QTRY_COMPARE(m_callback.texts(), QStringList{outcome});
        QVERIFY(!raisedInside);
        QVERIFY(m_callback.calls().first().thread != gui);
        // Nothing more comes for it.
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList{outcome});
        if (service) {
            QCOMPARE(normalized(m_log->newLines()),
                     QStringList{"E  RTM 发送P2P消息失败，错误代码：6 消息内容：{}"});
        }
    }

    void theRefusedIdIsDropped()
    {
        enterClass();
        simulator()->setResult("sendMessageToPeer", 6);
        QCOMPARE(m_link->handsUp("{}", kTeacher), 0);
        QTRY_COMPARE(m_callback.texts(), QStringList{"onMultipleLinkHandsUpFailure()"});
        // A late result for the refused id finds nothing.
        simulator()->farSide()->peerMessageResult(lastPeerMessageId(), 0);
        simulator()->flush();
        QCOMPARE(m_callback.texts(), QStringList{"onMultipleLinkHandsUpFailure()"});
    }

    void aHandlerSendingAgainFromItsCallbackGoesOn_data()
    {
        QTest::addColumn<bool>("resultBeforeReturn");
        QTest::newRow("results later") << false;
        QTest::newRow("results before the send returns") << true;
    }

    void aHandlerSendingAgainFromItsCallbackGoesOn()
    {
        QFETCH(bool, resultBeforeReturn);
        enterClass();
        simulator()->setPeerResultBeforeReturn(resultBeforeReturn);
        CSeatlink *link = m_link.get();
        m_callback.onCall = [link](const QString &call) {
            // Sends again only for the first outcome; the success of cancelHand passes through the
            // same hook and must not start another round.
            if (call == "onMultipleLinkHandsUpSucceed()") {
                link->cancelHand("{}", kTeacher);
                link->upMicrophone("{}", kTeacher);
            }
        };
        QCOMPARE(m_link->handsUp("{}", kTeacher), 0);
        // A result before the send returns reaches the callback inside the first
        // outcome's hook, so it is recorded first.
        QTRY_COMPARE(m_callback.texts().size(), 2);
        // Sorted because the order depends on the row: with results before the return, the nested
        // outcome is recorded ahead of the one that caused it.
        QStringList outcomes = m_callback.texts();
        outcomes.sort();
        QCOMPARE(outcomes, QStringList({"onMultipleLinkCancleHandsUpSucceed()", "onMultipleLinkHandsUpSucceed()"}));
        simulator()->flush();
        // The microphone message is the last thing the hook sends, so finding it exactly once
        // shows that the hook ran to its end and ran its sends once.
        QCOMPARE(simulator()->calls("sendMessage").size(), 1);
    }

    void aNullCallbackOnlyLogs()
    {
        // Replaces the object made by init(), which had the recording callback.
        make(nullptr);
        QCOMPARE(m_link->rtmInit(), 0);
        QCOMPARE(login(), 0);
        simulator()->flush();
        QCOMPARE(m_link->rtmJoinChannel(kChannel), 0);
        simulator()->flush();
        // With no callback to report onJoinSuccess(), the simulator itself is asked whether the
        // join went through.
        QCOMPARE(simulator()->service()->joinedChannels(), QStringList{kChannel});
        m_log->skip();
        simulator()->setResult("sendMessageToPeer", 6);
        // The refusal has nobody to be told to; the call still answers 0 and only the log line
        // remains.
        QCOMPARE(m_link->handsUp("{}", kTeacher), 0);
        simulator()->farSide()->channelMessage(kChannel, kTeacher, R"({"type":"MICROPHONE_START"})");
        simulator()->flush();
        QCOMPARE(normalized(m_log->newLines()),
                 QStringList({"E  RTM 发送P2P消息失败，错误代码：6 消息内容：{}",
                              R"(I RTM 收到源自 teacher-9 的消息：{"type":"MICROPHONE_START"})"}));
    }

    void theServiceEndsWithTheObject()
    {
        enterClass();
        // Serves only to show that a service exists beforehand. The pointer must not be used after
        // the reset below, so the simulator is asked again instead.
        agora::sim::SimulatedRtmService *service = simulator()->service();
        QVERIFY(service);
        m_link.reset();
        QVERIFY(!simulator()->service());
        const QStringList calls = journal();
        // The last two calls must be the channel's release and then the service's, since the
        // channel was made by that service.
        QCOMPARE(calls.mid(calls.size() - 2), QStringList({"class-1.release", "release"}));
    }

private:
    // Members are destroyed from the last to the first, so the link goes before the callback it
    // points to and before the environment with its log directory. Keep this order when adding
    // members.
    std::unique_ptr<TempAppEnvironment> m_env;
    RecordingRtmCallback m_callback;
    std::unique_ptr<CSeatlink> m_link;
    std::unique_ptr<SeatlinkLogCursor> m_log;
};

// Provides the application object that posted events, qWaitFor and QTRY_COMPARE depend on. The
// class with Q_OBJECT lives in this source file, so the moc output has to be included after it, or
// its meta-object would be missing at link time.
QTEST_MAIN(TestSeatlinkRtm)
#include "tst_seatlink_rtm.moc"
