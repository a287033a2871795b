// The facade: its own state, the log it runs for its life, the machine it describes
// there, and what never reaches any log.

#include "cseatlink.h"
#include "libagora.h"
#include "seatlinklog.h"
#include "seatlinktestsupport.h"
#include "systeminformation.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QtTest>

#include <memory>

using agora::sim::AgoraSimulator;

namespace {

// One instance serves the whole process, so results and calls set by one test would reach the next
// without the reset in init().
AgoraSimulator *simulator()
{
    return AgoraSimulator::instance();
}

// A plain function pointer cannot carry a capture, so the count has to live outside the test. The
// test that uses it sets it to 0 first.
int g_plainCallbackCalls = 0;
void plainCallback(int, const char *)
{
    ++g_plainCallbackCalls;
}

} // namespace

class TestSeatlinkFacade : public QObject
{
    Q_OBJECT

private:
    QString folder(const char *name) const { return m_env->filePath(QString::fromLatin1(name)); }

    // The ids differ from one another, so a mixed-up argument shows in the room line of the log.
    // The UTF-8 copy of the folder name lives only until the constructor returns.
    std::unique_ptr<CSeatlink> make(const QString &logDir, rtcSdkCallback *callback = nullptr,
                                    const char *appId = "app-facade", const char *rtcToken = "rtc-token")
    {
        return std::make_unique<CSeatlink>(appId, "room-1", 1001, 3003, 2002, 2003, 2004, 2102, 2103, 2104, rtcToken,
                                           "rtm-token", callback, nullptr, logDir.toUtf8().constData());
    }

private Q_SLOTS:
    void init()
    {
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_env.reset(new TempAppEnvironment);
    }

    // The links are local to the tests and are gone by now, so a holder count other than 0 means
    // that an object did not give up its share of the log. The folder is removed only after that.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents();
        QCOMPARE(SeatlinkLog::holders(), 0);
        m_env.reset();
    }

    void aFreshObject()
    {
        auto link = make(folder("log"));
        QCOMPARE(link->isAudience(), true);
        QCOMPARE(link->getSwitchChannelType(), SwitchChannelNone);
        // Fixes the number behind the name as well, since callers may see it as a plain int.
        QCOMPARE(int(link->getSwitchChannelType()), 1);
        QCOMPARE(link->isJoined(), false);
        QCOMPARE(link->getRtmChannel(), std::string());
        // No engine before rtcInit.
        QVERIFY(!simulator()->engine());
    }

    // None of these values needs the engine: they are set and read back without rtcInit().
    void theCallersState()
    {
        auto link = make(folder("log"));
        link->setAudience(false);
        QCOMPARE(link->isAudience(), false);
        link->setSwitchChannelType(SwitchChannelDeferred);
        QCOMPARE(link->getSwitchChannelType(), SwitchChannelDeferred);
        link->setRtmChannel("class-7");
        QCOMPARE(link->getRtmChannel(), std::string("class-7"));
    }

    // The flag follows the result of the latest join call: 0 sets it and -17 clears it. Leaving
    // does not touch it, so it is still true after rtcLeaveChannel().
    void joinedFollowsEveryJoin()
    {
        auto link = make(folder("log"));
        QCOMPARE(link->rtcInit(), 0);
        QCOMPARE(link->rtcJoinChannel("rtc-token", "room-1", 1001), 0);
        QCOMPARE(link->isJoined(), true);
        QCOMPARE(link->rtcLeaveChannel(), 0);
        QCOMPARE(link->isJoined(), true);
        simulator()->setJoinChannelResult(-17);
        QCOMPARE(link->rtcJoinChannel("rtc-token", "room-1", 1001), -17);
        QCOMPARE(link->isJoined(), false);
        simulator()->setJoinChannelResult(0);
        QCOMPARE(link->rtcJoinChannel("rtc-token", "room-1", 1001), 0);
        QCOMPARE(link->isJoined(), true);
    }

    // The engine refuses both role changes with -5 and the caller gets that code, yet the flag
    // takes the requested value both times.
    void theAudienceFlagFollowsTheRequestNotTheAnswer()
    {
        auto link = make(folder("log"));
        QCOMPARE(link->rtcInit(), 0);
        simulator()->setResult("setClientRole", -5);
        QCOMPARE(link->rtcSetClientRole(false, true), -5);
        QCOMPARE(link->isAudience(), false);
        QCOMPARE(link->rtcSetClientRole(true, false), -5);
        QCOMPARE(link->isAudience(), true);
    }

    void screenShotTakesNoPicture()
    {
        auto link = make(folder("log"));
        QCOMPARE(link->rtcInit(), 0);
        // Drops the calls made by rtcInit(), so that the empty list at the end speaks for
        // screenShot() alone.
        simulator()->clearCalls();
        g_plainCallbackCalls = 0;
        int functionCalls = 0;
        QCOMPARE(link->screenShot("shot.png", &plainCallback), 0);
        // The explicit std::function picks the second overload. Both return 0 without calling back
        // and without reaching the engine.
        QCOMPARE(link->screenShot("shot.png", std::function<void(int, char *)>([&](int, char *) { ++functionCalls; })), 0);
        QCOMPARE(g_plainCallbackCalls, 0);
        QCOMPARE(functionCalls, 0);
        QVERIFY(simulator()->calls().isEmpty());
    }

    void theLogFramesTheObjectsLife()
    {
        const QString logDir = folder("log");
        QVERIFY(!QFileInfo::exists(logDir));
        auto link = make(logDir);
        QCOMPARE(link->rtcInit(), 0);
        // The object must be gone before the log is read, because its last two lines are written
        // during destruction.
        link.reset();

        const QStringList files = seatlinkLogFiles(logDir);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(R"(^Seatlink-\d{8}-\d{6}\.\d+\.log$)").match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        const QStringList lines = seatlinkLogLines(logDir);
        // The positions are fixed: the constructor line at 0, the machine at 1 to 4, the room at 5
        // and the program folder at 6. A new line near the start shifts the indexes below.
        QCOMPARE(lines.first(), QStringLiteral("I 接口构造函数。"));
        QCOMPARE(lines.last(), QStringLiteral("I 接口析构函数。"));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("I  RTC 实例化释放"));

        // The machine, then the room, then the program folder.
        const std::vector<std::string> machine = SystemInformation::ofThisMachine().lines();
        for (int i = 0; i < 2; ++i)
            QCOMPARE(lines.at(1 + i), QStringLiteral("I ") + QString::fromStdString(machine[size_t(i)]));
        // The available memory moves while the test runs; the total does not.
        const QString total = QString::fromStdString(machine[2]).section(QLatin1Char('('), 0, 0);
        QVERIFY2(QRegularExpression("^I " + QRegularExpression::escape(total) + R"(\(\d+\.\d\d GB可用\)$)")
                     .match(lines.at(3))
                     .hasMatch(),
                 qPrintable(lines.at(3)));
        // The uptime moves on between the two readings, so only its shape is checked. One or two
        // digits are allowed because the parts are not padded with zeros.
        QVERIFY2(QRegularExpression(R"(^I 系统已运行了 \d+ 天 \d{1,2}:\d{1,2}:\d{1,2}$)").match(lines.at(4)).hasMatch(),
                 qPrintable(lines.at(4)));
        QCOMPARE(lines.at(5), QStringLiteral("I  Channel：room-1 AudienceId：1001 HostUserId：2002 "
                                             "WindowUserId：2003 VideoUserId：2004"));
        QCOMPARE(lines.at(6), QStringLiteral("I  日志目录：") + m_env->appDir());
        QVERIFY(QFileInfo(m_env->appDir() + "/log").isDir());
    }

    // The first object decides the folder, and the log runs until the last holder is gone. The
    // second object's folder stays without a log file, its lines go to the first, and a warning
    // names both folders.
    void aSecondObjectSharesTheRunningLog()
    {
        const QString first = folder("first");
        const QString second = folder("second");
        auto a = make(first);
        auto b = make(second);
        QCOMPARE(SeatlinkLog::holders(), 2);
        a.reset();
        // Still running for the second object.
        QCOMPARE(b->rtcInit(), 0);
        b.reset();
        QCOMPARE(SeatlinkLog::holders(), 0);
        QVERIFY(seatlinkLogFiles(second).isEmpty());
        const QStringList lines = seatlinkLogLines(first);
        QCOMPARE(lines.count("I 接口构造函数。"), 2);
        QCOMPARE(lines.count("I 接口析构函数。"), 2);
        QVERIFY(lines.contains("W log already running in " + first + ", " + second + " not used"));
        QVERIFY(lines.contains("I  RTC 初始化成功"));
        QCOMPARE(lines.last(), QStringLiteral("I 接口析构函数。"));

        // Once stopped, the next object starts a log of its own.
        const QString third = folder("third");
        // The object is destroyed at once; its short life is enough to produce one file in the new
        // folder.
        make(third).reset();
        QCOMPARE(seatlinkLogFiles(third).size(), 1);
    }

    // Sends five distinctive values through each way in: constructor, join, switch and expiry
    // event. It then searches the files under the program folder for them.
    void noTokenOrApplicationIdInAnyLog()
    {
        const QByteArray appId = "app-5f1c9a0e";
        const QByteArray rtcToken = "rtc-tok-7b2e44";
        const QByteArray joinToken = "join-tok-c81d";
        const QByteArray switchToken = "switch-tok-e02a";
        const QByteArray expiring = "expiring-tok-4d4d";
        // Declared before the link, so it is destroyed after the link that points to it.
        RecordingRtcCallback callback;
        auto link = make(folder("log"), &callback, appId.constData(), rtcToken.constData());
        QCOMPARE(link->rtcInit(), 0);
        QSignalSpy spy(simulator(), &AgoraSimulator::callbackDelivered);
        QCOMPARE(link->rtcJoinChannel(joinToken.constData(), "room-1", 1001), 0);
        QCOMPARE(link->rtcSwitchChannel(switchToken.constData(), "room-2"), 0);
        simulator()->engine()->farSide()->tokenPrivilegeWillExpire(expiring.toStdString());
        simulator()->engine()->farSide()->requestToken();
        // requestToken is the later of the two events, so its arrival means that the expiring
        // token has been handled as well.
        QTRY_VERIFY(delivered(spy, "onRequestToken"));
        QCOMPARE(link->rtcLeaveChannel(), 0);
        link.reset();

        // The engine did get them.
        QCOMPARE(simulator()->calls("initialize").last().args.value("appId").toByteArray(), appId);
        QVERIFY(callback.texts().contains("onTokenPrivilegeWillExpire(" + expiring + ")"));
        QVERIFY(QFileInfo::exists(m_env->filePath("log")));
        for (const QByteArray &secret : {appId, rtcToken, joinToken, switchToken, expiring})
            QCOMPARE(filesHolding(m_env->appDir(), secret), QStringList());
        // The room name is found by the same search, which proves that it does look into the files
        // written here.
        QVERIFY(!filesHolding(m_env->appDir(), "room-2").isEmpty());
    }

    void createdByName()
    {
        // The factory returns a plain pointer and the caller owns the object, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<CSeatlink> link(libAgora::createAgora("app-facade", "room-1", 1001, 3003, 2002, 2003, 2004, 0,
                                                              0, 0, "rtc-token", "rtm-token", nullptr, nullptr,
                                                              folder("log").toUtf8().constData()));
        QVERIFY(link);
        QCOMPARE(link->rtcInit(), 0);
        QCOMPARE(link->isAudience(), true);
    }

    void systemInformationLines_data()
    {
        QTest::addColumn<qulonglong>("upTimeMs");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QStringList>("lines");
        // The time is 183845 seconds and 999 ms. The milliseconds are dropped, 172800 seconds make
        // 2 days, and the remaining 11045 give 3:4:5 without leading zeros.
        QTest::newRow("known") << qulonglong((2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000ULL + 999) << true
                               << QStringList{"系统信息：Debian GNU/Linux 12 (bookworm)(12) OS内部版本: 6.1.0.18",
                                              "处理器：Example CPU @ 3.00GHz", "已安装的内存：16.00 GB (2.50 GB可用)",
                                              "系统已运行了 2 天 3:4:5"};
        // The structure is still filled with a name and sizes in this row; the flags alone decide
        // that the fixed word is written in their place.
        QTest::newRow("unknown") << qulonglong(59000) << false
                                 << QStringList{"系统信息：Debian GNU/Linux 12 (bookworm)(12) OS内部版本: 6.1.0.18",
                                                "处理器：unkown", "已安装的内存：unkown", "系统已运行了 0 天 0:0:59"};
    }
    void systemInformationLines()
    {
        QFETCH(qulonglong, upTimeMs);
        QFETCH(bool, known);
        QFETCH(QStringList, lines);
        SystemInformation info;
        info.productName = "Debian GNU/Linux 12 (bookworm)";
        info.releaseId = "12";
        info.currentBuildNumber = "6.1.0";
        info.ubr = 18;
        info.processorKnown = known;
        info.processorName = "Example CPU @ 3.00GHz";
        info.memoryKnown = known;
        // Sizes are shown in units of 2^30 bytes: 16 << 30 gives 16.00 GB, and 5 << 29 is two and
        // a half such units, 2.50 GB.
        info.totalMemoryBytes = 16ULL << 30;
        info.availableMemoryBytes = 5ULL << 29;
        info.upTimeMs = upTimeMs;
        QStringList written;
        for (const std::string &line : info.lines())
            written << QString::fromStdString(line);
        QCOMPARE(written, lines);
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
};

QTEST_MAIN(TestSeatlinkFacade)
#include "tst_seatlink_facade.moc"
