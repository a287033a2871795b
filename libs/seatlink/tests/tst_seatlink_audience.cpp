// The audience engine against the simulated engine: its set-up and release, the
// channel, video windows, devices, volumes, the tests and metadata, as calls with
// their values, results and log lines.

#include "cagoraaudience.h"
#include "cmetadataobserver.h"
#include "cseatlink.h"
#include "seatlinktestsupport.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <memory>

using agora::sim::AgoraSimulator;
using agora::sim::DeviceKind;
using agora::sim::SimDevice;

// Lets DeviceKind travel in a QVariant, which the typed test column of deviceChoice_data needs.
// The macro specialises a Qt template and therefore stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(DeviceKind)

namespace {

// The user id given to the link and to the joins, so it returns in the expected texts as 1001.
constexpr unsigned kStudent = 1001;

AgoraSimulator *simulator()
{
    return AgoraSimulator::instance();
}

// winId() creates the native window if the widget has none yet. The handle is valid as long as
// that widget lives, which videoWindows uses on purpose.
HWND handleOf(QWidget &widget)
{
    return reinterpret_cast<HWND>(widget.winId());
}

// "method" or "method key=value ..." (keys sorted), for the calls of the current
// engine and its parameters.
QStringList engineCalls(bool withArgs = false)
{
    QStringList list;
    // Without a current engine the tag is empty. Calls of an engine that has been released are
    // therefore not listed, and a test that wants them reads simulator()->calls() directly.
    const QString tag = simulator()->engine() ? simulator()->engine()->tag() : QString();
    for (const auto &call : simulator()->calls()) {
        // The tags must be equal, so calls on device managers, whose tags add a suffix such as
        // ".audio1" to the engine's, are left out too.
        if (call.engine != tag)
            continue;
        QString text = call.method;
        if (withArgs) {
            // The arguments are in a QVariantMap, which is walked in key order. A join is written
            // as "joinChannel channelId=room-1 token=rtc-token uid=1001", whatever the order of
            // its parameters.
            for (auto it = call.args.begin(); it != call.args.end(); ++it)
                text += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value().toString();
        }
        list << text;
    }
    return list;
}

// Looks at the latest call of the method on any engine, current or released. When there was none,
// the map is empty.
QVariantMap lastArgs(const QString &method)
{
    const auto calls = simulator()->calls(method);
    return calls.isEmpty() ? QVariantMap() : calls.last().args;
}

// Joins id and name with "|" so that a whole list, its order included, is checked in one
// comparison.
QStringList idsAndNames(const std::vector<AV_Device> &devices)
{
    QStringList list;
    for (const auto &device : devices)
        list << QString::fromStdString(device.deviceId) + QLatin1Char('|') + QString::fromStdString(device.deviceName);
    return list;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// supplies the rows for the slot of the same name, and init and cleanup surround each row, so
// every row starts with a new environment and a reset simulator.
class TestSeatlinkAudience : public QObject
{
    Q_OBJECT

private:
    QString logDir() const { return m_env->filePath(QStringLiteral("log")); }
    // Creates the link without starting its engine; a test calls rtcInit itself or uses
    // makeAndInit.
    void make(rtcSdkCallback *callback = nullptr)
    {
        m_link.reset(new CSeatlink("app-audience", "room-1", int(kStudent), 3003, 2002, 2003, 2004, 0, 0, 0,
                                   "rtc-token", "rtm-token", callback ? callback : &m_callback, nullptr,
                                   logDir().toUtf8().constData()));
        // Made after the link, so lines written by the link's constructor already count as seen.
        m_log.reset(new SeatlinkLogCursor(logDir()));
    }

    // The starting point for tests of a running engine. The calls and log lines of the start are
    // dropped, so a test compares with what its own actions cause.
    void makeAndInit()
    {
        make();
        QCOMPARE(m_link->rtcInit(), 0);
        simulator()->clearCalls();
        m_log->skip();
    }

private Q_SLOTS:
    void init()
    {
        // Delivers events still queued from an earlier test before the simulator is reset, so they
        // cannot act on the new state.
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_env.reset(new TempAppEnvironment);
        m_callback.clear();
    }

    // The link goes first, because it was given a pointer to the callback and the log folder
    // inside the environment. Events it leaves behind are delivered next, and the environment goes
    // last.
    void cleanup()
    {
        m_link.reset();
        m_log.reset();
        QCoreApplication::sendPostedEvents();
        m_env.reset();
    }

    void initialisationCallsTheEngineInOrder()
    {
        make();
        QCOMPARE(m_link->rtcInit(), 0);
        // The engine's log: the program folder's "log", named by the time the object was made.
        const QString logFile = lastArgs("setLogFile").value("filePath").toString();
        // The folder is escaped because a path may contain characters with a meaning in an
        // expression, such as dots or backslashes. The time in the name varies with each run, so
        // it is checked by its shape alone.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(m_env->appDir())
                                    + R"(/log/rtc-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log$)")
                     .match(logFile)
                     .hasMatch(),
                 qPrintable(logFile));
        // The whole start as one list, so a missing, extra or moved step makes the comparison
        // fail. The two encoder lines have no comma between them and form one entry.
        QCOMPARE(engineCalls(true), (QStringList{
            "initialize appId=app-audience areaCode=0 eventHandler=true",
            "setLogFile filePath=" + logFile,
            "setLogFileSize fileSizeInKBytes=2048",
            "setLogFilter filter=15",
            R"(setParameters parameters={"che.audio.current.invalidDeviceCheck" : false})",
            R"(setParameters parameters={"che.audio.current.noUsingHDMIDevice" : false})",
            "setChannelProfile profile=1",
            "enableWebSdkInteroperability enabled=true",
            "setCameraCapturerConfiguration preference=1",
            "setVideoEncoderConfiguration bitrate=200 degradationPreference=0 frameRate=15 height=120 minBitrate=-1 "
            "minFrameRate=-1 mirrorMode=0 orientationMode=0 width=160",
            "setInt key=che.video.renderer.type value=9",
            "enableVideo",
            "setClientRole role=2",
            "queryAudioDeviceManager",
            "queryAudioDeviceManager",
            "queryVideoDeviceManager",
        }));
        // One for each of the three manager queries at the end of the list: two for audio devices
        // and one for video devices.
        QCOMPARE(simulator()->outstandingDeviceObjects(), 3);
        QVERIFY(simulator()->engine()->eventHandler());
        QVERIFY(QFileInfo::exists(logFile));
    }

    // Checks the messages of a successful start, in contrast to the test before it, which checks
    // the engine's calls.
    void initialisationLogsItsSuccess()
    {
        make();
        m_log->skip();
        QCOMPARE(m_link->rtcInit(), 0);
        const QStringList lines = m_log->newLines();
        QCOMPARE(lines.size(), 4);
        // The first line holds the path with its time, which differs in each run, so its beginning
        // and end are checked. The other three are fixed and are compared in full.
        QVERIFY(lines[0].startsWith(QStringLiteral("E  RTC 设置日志路径成功，路径：") + m_env->appDir() + "/log/rtc-"));
        QVERIFY(lines[0].endsWith(QStringLiteral(".log")));
        QCOMPARE(lines.mid(1), (QStringList{"I RTC 打通与web端互通，代码：0", "I  RTC 设置角色：2，代码：0",
                                            "I  RTC 初始化成功"}));
    }

    // Each row lets one engine method refuse with a code of its own, so the result shows which
    // step ended the start.
    void aFailingStepKeepsTheEngine_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("initialise") << "initialize" << -3 << "E  RTC 初始化失败，错误代码：-3";
        // The path follows at the end of this line, so the row holds the part before it.
        QTest::newRow("log path") << "setLogFile" << -2 << "E  RTC 设置日志路径失败，错误代码：-2 路径：";
        QTest::newRow("log size") << "setLogFileSize" << -4 << "E  RTC 设置日志文件大小失败，错误代码：-4";
        QTest::newRow("log filter") << "setLogFilter" << -5 << "E  RTC 设置日志输出等级失败，错误代码：-5";
        QTest::newRow("channel profile") << "setChannelProfile" << -6 << "E  RTC 设置直播模式失败，错误代码：-6";
        QTest::newRow("renderer") << "setInt" << -7 << "E  RTC 设置视频渲染方式失败，错误代码：-7";
        QTest::newRow("video module") << "enableVideo" << -8 << "E  RTC 引用视频模块失败，错误代码：-8";
    }
    // A refused step ends the start, and its code is returned unchanged. The engine object stays,
    // which is why the second half needs a release before a start can succeed.
    void aFailingStepKeepsTheEngine()
    {
        QFETCH(QString, method);
        QFETCH(int, code);
        QFETCH(QString, line);
        make();
        m_log->skip();
        // Set before rtcInit, so the named method meets this answer during the start.
        simulator()->setResult(method, code);
        QCOMPARE(m_link->rtcInit(), code);
        const QStringList lines = m_log->newLines();
        // Compares the beginning of the last line: it has to be the message of the failed step,
        // with nothing logged after it.
        QVERIFY2(lines.last().startsWith(line), qPrintable(lines.last()));
        QVERIFY(!lines.contains("I  RTC 初始化成功"));
        QVERIFY(simulator()->engine());
        // The managers are queried after all of the steps listed here, so a start that ends at one
        // of them holds none.
        QCOMPARE(simulator()->outstandingDeviceObjects(), 0);

        // Until it is released, the kept engine answers every new start.
        simulator()->reset();
        // The reset has removed the refusal, so the 2 comes from the engine that is still held and
        // not from the failed step.
        QCOMPARE(m_link->rtcInit(), 2);
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 实例化重复"});
        // Counted after the refused repeat. One more at the end shows that the start after the
        // release made a new engine.
        const int created = simulator()->enginesCreated();
        QCOMPARE(m_link->rtcRelease(), 0);
        QCOMPARE(m_link->rtcInit(), 0);
        QCOMPARE(simulator()->enginesCreated(), created + 1);
    }

    void stepsWhoseFailureIsIgnored_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("parameter texts") << "setParameters";
        QTest::newRow("web interoperability") << "enableWebSdkInteroperability";
        QTest::newRow("camera capturer") << "setCameraCapturerConfiguration";
        QTest::newRow("video encoder") << "setVideoEncoderConfiguration";
        QTest::newRow("audience role") << "setClientRole";
    }
    // The counterpart of the previous test: these methods also answer with an error, yet rtcInit
    // returns 0 and goes on.
    void stepsWhoseFailureIsIgnored()
    {
        QFETCH(QString, method);
        make();
        simulator()->setResult(method, -1);
        QCOMPARE(m_link->rtcInit(), 0);
        // The role is set after the other steps of this table, so finding its call shows that the
        // start went past the refused one. In the role's own row the call is listed although it
        // was refused.
        QVERIFY(engineCalls().contains("setClientRole"));
        // The device managers are queried after the role, so holding all three shows that the
        // start ran to its end.
        QCOMPARE(simulator()->outstandingDeviceObjects(), 3);
    }

    // A failed creation returns 1 and leaves nothing to release. That is why the next rtcInit
    // succeeds at once, where a kept engine would have answered 2.
    void creationFailureLeavesNoEngine()
    {
        make();
        m_log->skip();
        simulator()->setEngineCreationFails(true);
        QCOMPARE(m_link->rtcInit(), 1);
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 实例化失败"});
        QVERIFY(!simulator()->engine());
        simulator()->setEngineCreationFails(false);
        QCOMPARE(m_link->rtcInit(), 0);
    }

    void releaseWithAndWithoutAnEngine()
    {
        make();
        m_log->skip();
        // Releasing without an engine counts as success and differs in its log line alone.
        QCOMPARE(m_link->rtcRelease(), 0);
        QCOMPARE(m_log->newLines(), QStringList{"I  RTC 未实例化时释放"});

        QCOMPARE(m_link->rtcInit(), 0);
        // Kept because the engine is gone when the calls are read, and the tag is needed to
        // shorten them.
        const QString tag = simulator()->engine()->tag();
        simulator()->clearCalls();
        m_log->skip();
        QCOMPARE(m_link->rtcRelease(), 0);
        QCOMPARE(m_log->newLines(), QStringList{"I  RTC 实例化释放"});
        QVERIFY(!simulator()->engine());
        // The device managers go first, then the engine, without waiting for it.
        QStringList released;
        // Takes all calls, since engineCalls finds no current engine here. Cutting off the
        // engine's tag leaves ".audio1" for a manager and nothing for the engine itself, so its
        // entry is " release" with a leading space.
        for (const auto &call : simulator()->calls())
            released << call.engine.mid(tag.size()) + QLatin1Char(' ') + call.method;
        QCOMPARE(released, (QStringList{".audio1 release", ".audio2 release", ".video3 release", " release"}));
        QCOMPARE(lastArgs("release").value("sync").toBool(), false);
        QCOMPARE(simulator()->outstandingDeviceObjects(), 0);

        QCOMPARE(m_link->rtcInit(), 0);
        // A different tag shows that the start after the release did not take up the old engine
        // again.
        QVERIFY(simulator()->engine()->tag() != tag);
    }

    // Goes through the link's operations before any start. Those with a result answer kNoEngine,
    // apart from enumDevices, and those without one must simply leave the simulator alone.
    void operationsWithoutAnEngineCallNothing()
    {
        make();
        simulator()->clearCalls();
        // One entry in the microphone list and none in the others, so an unwanted clearing or
        // appending would show in the sizes.
        std::vector<AV_Device> mics(1), speakers, cameras;
        // Start values that differ from zero and false, so a getter that wrote a default into them
        // would be noticed.
        int volume = 7;
        bool mute = true;
        const int noEngine = CAgoraAudience::kNoEngine;
        QCOMPARE(m_link->rtcJoinChannel("t", "c", 1), noEngine);
        QCOMPARE(m_link->rtcSwitchChannel("t", "c"), noEngine);
        QCOMPARE(m_link->rtcLeaveChannel(), noEngine);
        QCOMPARE(m_link->rtcSetClientRole(false, true), noEngine);
        QCOMPARE(m_link->rtcSetupRemoteVideo(5, nullptr), noEngine);
        QCOMPARE(m_link->rtcAdjustPlaybackSignalVolume(5), noEngine);
        QCOMPARE(m_link->muteVideo(true), noEngine);
        m_link->muteRemoteAudioStream(5, true);
        m_link->setVideoSize(640, 360);
        // Answers 0 even without an engine, so a caller cannot tell from the result that nothing
        // was listed; the list keeps its one entry.
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QCOMPARE(int(mics.size()), 1);
        QCOMPARE(m_link->setMacphone("m"), noEngine);
        QCOMPARE(m_link->setCamera("c"), noEngine);
        QCOMPARE(m_link->setSpeakerVolume(5), noEngine);
        QCOMPARE(m_link->getMacphoneVolume(volume), noEngine);
        QCOMPARE(volume, 7);
        QCOMPARE(m_link->getSpeakerMute(mute), noEngine);
        QCOMPARE(m_link->testNetwork(true), noEngine);
        QCOMPARE(m_link->testAudio(true), noEngine);
        QCOMPARE(m_link->testVideo(true, nullptr), noEngine);
        QCOMPARE(m_link->testSpeaker("a.wav"), noEngine);
        QCOMPARE(m_link->playAudio("a.wav"), noEngine);
        QVERIFY(simulator()->calls().isEmpty());
        // These messages end with a space and carry no code, unlike those of calls that reached a
        // device manager. The comparison covers the whole line, so the space matters.
        QVERIFY(seatlinkLogLines(logDir()).contains("I  RTC 设置摄像头设备失败 "));
        QVERIFY(seatlinkLogLines(logDir()).contains("I  RTC 设置扬声器音量失败 "));
    }

    // Follows one student through join, switch and leave. Calls, callbacks and log are cleared
    // between the first two stages, so each expected list holds one stage alone.
    void joinSwitchAndLeave()
    {
        makeAndInit();
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), 0);
        // The metadata observer is registered before the join, so packets can be received from the
        // moment the channel is entered.
        QCOMPARE(engineCalls(true), (QStringList{
            "registerMediaMetadataObserver maxMetadataSize=0 observer=true type=0",
            "joinChannel channelId=room-1 token=rtc-token uid=1001",
        }));
        // The callback comes from the engine's thread after rtcJoinChannel has returned, so the
        // list is checked repeatedly until it matches or the time runs out.
        QTRY_COMPARE(m_callback.texts(), QStringList{"onJoinChannelSuccess(room-1, 1001)"});
        // The engine's own report of the join comes at its own time.
        QStringList lines = m_log->newLines();
        // removeAll returns how many lines it removed, so this checks that the report came once
        // and also takes it out. The remaining lines have a fixed order and can be compared as a
        // list.
        QCOMPARE(lines.removeAll("I RTC  本地用户 1001 加入 RTC 频道成功"), 1);
        QCOMPARE(lines, (QStringList{"I RTC 进入的rtc频道", "I RTC channelId:room-1", "I RTC rtcUserId:1001",
                                     "I  RTC 加入频道，代码：0"}));

        simulator()->clearCalls();
        m_callback.clear();
        m_log->skip();
        QCOMPARE(m_link->rtcSwitchChannel("rtc-token-2", "room-2"), 0);
        QCOMPARE(engineCalls(true), QStringList{"switchChannel channelId=room-2 token=rtc-token-2"});
        // A switch is reported as leaving the old channel and then joining the new one, with the
        // same user id.
        QTRY_COMPARE(m_callback.texts(), (QStringList{"onLeaveChannel(60)", "onJoinChannelSuccess(room-2, 1001)"}));
        // The engine's own report of the join follows the switch.
        QCOMPARE(m_log->newLines(), (QStringList{"I RTC 切换rtc频道channelId:room-2",
                                                 "I RTC  本地用户 1001 加入 RTC 频道成功"}));

        QCOMPARE(m_link->rtcLeaveChannel(), 0);
        QCOMPARE(m_log->newLines(), QStringList{"I  RTC 离开频道接口调用成功"});
        // The answer is changed after a successful leave, so the same call shows both log lines,
        // and the engine's code is returned as it is.
        simulator()->setResult("leaveChannel", -5);
        QCOMPARE(m_link->rtcLeaveChannel(), -5);
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 离开频道接口调用失败，错误代码：-5"});
    }

    // The engine's refusal is returned unchanged and logged by the same line as a success, with
    // the code as the difference.
    void refusedJoinIsLogged()
    {
        makeAndInit();
        simulator()->setJoinChannelResult(-17);
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), -17);
        QCOMPARE(m_log->newLines().last(), QStringLiteral("I  RTC 加入频道，代码：-17"));
    }

    void role_data()
    {
        // An audience of true gives role 2 and false gives role 1. enableVideo goes to
        // enableLocalVideo, which is called before the role is set.
        QTest::addColumn<bool>("audience");
        QTest::addColumn<bool>("enableVideo");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("line");
        QTest::newRow("audience") << true << false << 0
                                  << QStringList{"enableLocalVideo enabled=false", "setClientRole role=2"}
                                  << "I  RTC 设置角色：2，代码：0";
        QTest::newRow("broadcaster with video") << false << true << 0
                                                << QStringList{"enableLocalVideo enabled=true", "setClientRole role=1"}
                                                << "I  RTC 设置角色：1，代码：0";
        // The same calls as the row above: a refusal by setClientRole comes after the video call
        // and changes the result and the logged code alone.
        QTest::newRow("refused") << false << true << -3
                                 << QStringList{"enableLocalVideo enabled=true", "setClientRole role=1"}
                                 << "I  RTC 设置角色：1，代码：-3";
    }
    void role()
    {
        QFETCH(bool, audience);
        QFETCH(bool, enableVideo);
        QFETCH(int, answer);
        QFETCH(QStringList, calls);
        QFETCH(QString, line);
        makeAndInit();
        // Set after makeAndInit, because the start sets the role as well and would otherwise use
        // up its place in the log and calls with this answer.
        simulator()->setResult("setClientRole", answer);
        // The local video's own answer never decides.
        simulator()->setResult("enableLocalVideo", -1);
        QCOMPARE(m_link->rtcSetClientRole(audience, enableVideo), answer);
        QCOMPARE(engineCalls(true), calls);
        QCOMPARE(m_log->newLines(), QStringList{line});
    }

    // Here the role changes while the student is in the channel, and the callback carries the old
    // role followed by the new one.
    void aRoleChangeInTheChannelIsReported()
    {
        makeAndInit();
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), 0);
        // Waits for the join first. Without it, last() below could be called on an empty list, and
        // the join could arrive after the role change.
        QTRY_COMPARE(m_callback.texts().size(), 1);
        QCOMPARE(m_link->rtcSetClientRole(false, true), 0);
        QTRY_COMPARE(m_callback.texts().last(), QStringLiteral("onClientRoleChanged(2, 1)"));
    }

    // Width and height are replaced, while the other encoder values equal those sent at the start,
    // where the size was 160 by 120.
    void videoSize()
    {
        makeAndInit();
        m_link->setVideoSize(640, 360);
        QCOMPARE(engineCalls(true), QStringList{"setVideoEncoderConfiguration bitrate=200 degradationPreference=0 "
                                                "frameRate=15 height=360 minBitrate=-1 minFrameRate=-1 mirrorMode=0 "
                                                "orientationMode=0 width=640"});
    }

    // Each operation is called once with success and once with a refusal, so both log lines are
    // seen. The remote mute is the exception, as it has no result.
    void playbackVolumeMutesAndRemoteAudio()
    {
        makeAndInit();
        QCOMPARE(m_link->rtcAdjustPlaybackSignalVolume(80), 0);
        QCOMPARE(m_log->newLines(), (QStringList{"I 正在设置声网的音量:80", "I  RTC 音量设置成功:80"}));
        simulator()->setResult("adjustPlaybackSignalVolume", -2);
        // The requested volume is logged before the engine is asked, so 500 appears in the log
        // although the engine refuses it.
        QCOMPARE(m_link->rtcAdjustPlaybackSignalVolume(500), -2);
        QCOMPARE(m_log->newLines(), (QStringList{"I 正在设置声网的音量:500", "E  RTC 音量设置失败，错误代码：-2"}));

        QCOMPARE(m_link->muteVideo(true), 0);
        QCOMPARE(m_log->newLines(), QStringList{"I  RTC 设置开关本地视频发送成功"});
        simulator()->setResult("muteLocalVideoStream", -4);
        QCOMPARE(m_link->muteVideo(false), -4);
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 设置开关本地视频发送失败，错误代码：-4"});

        // muteRemoteAudioStream returns nothing and logs nothing when refused, so the engine's
        // recorded arguments are the only trace to check.
        simulator()->setResult("muteRemoteAudioStream", -1);
        m_link->muteRemoteAudioStream(2002, true);
        QCOMPARE(lastArgs("muteRemoteAudioStream"), (QVariantMap{{"uid", 2002u}, {"mute", true}}));
        QCOMPARE(m_log->newLines(), QStringList());
    }

    // The local window is checked before the engine is called, while a remote window is handed on
    // as given.
    void videoWindows()
    {
        makeAndInit();
        QWidget cell;
        cell.resize(160, 90);
        cell.show();
        QCOMPARE(m_link->rtcSetupLocalVideo(nullptr), -1);
        // Makes a handle that belonged to a real window and then destroys the window, so the
        // handle is not null but no longer names one. It has to be refused like a null handle,
        // without a call to the engine.
        auto *gone = new QWidget;
        const HWND goneHandle = handleOf(*gone);
        delete gone;
        QCOMPARE(m_link->rtcSetupLocalVideo(goneHandle), -1);
        QVERIFY(engineCalls().isEmpty());

        QCOMPARE(m_link->rtcSetupLocalVideo(handleOf(cell)), 0);
        // The view is recorded as the window's number, and the user id 0 stands for the local
        // user.
        QCOMPARE(lastArgs("setupLocalVideo"),
                 (QVariantMap{{"view", qlonglong(cell.winId())}, {"renderMode", 2}, {"uid", 0u}}));
        // The simulation shows where the picture goes.
        QTRY_VERIFY(cell.findChild<QObject *>("simulatedVideo"));

        QWidget teacher;
        teacher.show();
        QCOMPARE(m_link->rtcSetupRemoteVideo(2002, handleOf(teacher)), 0);
        QCOMPARE(lastArgs("setupRemoteVideo"),
                 (QVariantMap{{"view", qlonglong(teacher.winId())}, {"renderMode", 2}, {"uid", 2002u}}));
        QTRY_VERIFY(teacher.findChild<QObject *>("simulatedVideo"));
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 远端主播 2002 视频设置成功"});
        simulator()->setResult("setupRemoteVideo", -3);
        // A null window for a remote user reaches the engine: the -3 returned here is the answer
        // set for setupRemoteVideo, not the -1 of the local check.
        QCOMPARE(m_link->rtcSetupRemoteVideo(2002, nullptr), -3);
        QCOMPARE(m_log->newLines(), QStringList{"E  RTC 远端主播 2002 视频布局设置失败，错误代码：-3"});
    }

    // Each row is a small script. steps names the link operations in order, answers gives the
    // engine methods that refuse and their codes, and results holds one value per step. calls and
    // lines are what the engine and the log have received after the last step.
    void tests_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QVariantMap>("answers");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("network: start, stop")
            << QStringList{"network start", "network stop"} << QVariantMap() << QList<int>{0, 0}
            << QStringList{"enableLastmileTest", "disableLastmileTest"}
            << QStringList{"I  RTC 开始网络检测", "I  RTC 停止网络检测"};
        // The link keeps track of whether the test runs, so a stop without a start is answered
        // with -2 and does not reach the engine.
        QTest::newRow("network: stop before a start")
            << QStringList{"network stop"} << QVariantMap() << QList<int>{-2} << QStringList()
            << QStringList{"E  RTC 未开始网络检测"};
        // The second start is answered with -1 by the link itself, which is why the engine is
        // called once for two steps.
        QTest::newRow("network: start twice")
            << QStringList{"network start", "network start"} << QVariantMap() << QList<int>{0, -1}
            << QStringList{"enableLastmileTest"} << QStringList{"I  RTC 开始网络检测", "E  RTC 未停止网络检测"};
        // The engine's -5 is passed on and the test does not count as running, so the following
        // stop gets the same -2 as a stop without a start.
        QTest::newRow("network: start refused, not running")
            << QStringList{"network start", "network stop"} << QVariantMap{{"enableLastmileTest", -5}}
            << QList<int>{-5, -2} << QStringList{"enableLastmileTest"}
            << QStringList{"E  RTC 开始网络检测失败，错误代码：-5", "E  RTC 未开始网络检测"};
        // A refused stop leaves the test running. The third step therefore gets -1 as a repeated
        // start, and the engine sees two calls for three steps.
        QTest::newRow("network: stop refused, still running")
            << QStringList{"network start", "network stop", "network start"}
            << QVariantMap{{"disableLastmileTest", -6}} << QList<int>{0, -6, -1}
            << QStringList{"enableLastmileTest", "disableLastmileTest"}
            << QStringList{"I  RTC 开始网络检测", "E  RTC 停止网络检测失败，错误代码：-6", "E  RTC 未停止网络检测"};

        // A start needs three engine calls: local audio on, the broadcaster role, then the echo
        // test. The stop undoes the last of them alone.
        QTest::newRow("loop-back: start, stop")
            << QStringList{"loop-back start", "loop-back stop"} << QVariantMap() << QList<int>{0, 0}
            << QStringList{"enableLocalAudio enabled=true", "setClientRole role=1",
                           "startEchoTest intervalInSeconds=3", "stopEchoTest"}
            << QStringList{"I  RTC 设置角色：1，代码：0", "I  RTC 开始音频回路检测", "I  RTC 停止音频回路检测"};
        // Here the missing start is -4, since -2 and -3 already stand for a failed microphone and
        // a failed role in this operation.
        QTest::newRow("loop-back: stop before a start")
            << QStringList{"loop-back stop"} << QVariantMap() << QList<int>{-4} << QStringList()
            << QStringList{"E  RTC 未开始音频回路检测"};
        // The repeated start is refused before the first of its three calls, so audio and role are
        // not set again.
        QTest::newRow("loop-back: start twice")
            << QStringList{"loop-back start", "loop-back start"} << QVariantMap() << QList<int>{0, -1}
            << QStringList{"enableLocalAudio enabled=true", "setClientRole role=1", "startEchoTest intervalInSeconds=3"}
            << QStringList{"I  RTC 设置角色：1，代码：0", "I  RTC 开始音频回路检测", "E  RTC 未停止音频回路检测"};
        // The first call fails, so the other two are not made. The engine's -9 goes to the log,
        // and the caller gets the link's own -2.
        QTest::newRow("loop-back: no microphone")
            << QStringList{"loop-back start"} << QVariantMap{{"enableLocalAudio", -9}} << QList<int>{-2}
            << QStringList{"enableLocalAudio enabled=true"}
            << QStringList{"E  RTC 获取本地音频设备权限失败，错误代码：-9"};
        // Two lines hold the code -10: one from setting the role, which logs its result in any
        // case, and one from the test that used it. The caller gets -3.
        QTest::newRow("loop-back: broadcaster refused")
            << QStringList{"loop-back start"} << QVariantMap{{"setClientRole", -10}} << QList<int>{-3}
            << QStringList{"enableLocalAudio enabled=true", "setClientRole role=1"}
            << QStringList{"I  RTC 设置角色：1，代码：-10", "E  RTC 设置主播角色失败，错误代码：-10"};
        // In the last step of the start the engine's code is returned directly, so -11 is both the
        // result and the logged value.
        QTest::newRow("loop-back: echo refused")
            << QStringList{"loop-back start"} << QVariantMap{{"startEchoTest", -11}} << QList<int>{-11}
            << QStringList{"enableLocalAudio enabled=true", "setClientRole role=1", "startEchoTest intervalInSeconds=3"}
            << QStringList{"I  RTC 设置角色：1，代码：0", "E  RTC 开始音频回路检测失败，错误代码：-11"};
        // The start succeeds because the answers name stopEchoTest alone, and the stop then
        // returns the engine's -12.
        QTest::newRow("loop-back: stop refused")
            << QStringList{"loop-back start", "loop-back stop"} << QVariantMap{{"stopEchoTest", -12}}
            << QList<int>{0, -12}
            << QStringList{"enableLocalAudio enabled=true", "setClientRole role=1",
                           "startEchoTest intervalInSeconds=3", "stopEchoTest"}
            << QStringList{"I  RTC 设置角色：1，代码：0", "I  RTC 开始音频回路检测",
                           "E  RTC 停止音频回路检测失败，错误代码：-12"};

        // Stopping makes the matching calls with the video off and the view 0, although the step
        // passes the cell's handle as well. Both directions write the same log line.
        QTest::newRow("camera: start in a window, stop")
            << QStringList{"camera start", "camera stop"} << QVariantMap() << QList<int>{0, 0}
            << QStringList{"enableLocalVideo enabled=true", "setupLocalVideo renderMode=2 uid=0 view=<cell>",
                           "startPreview", "enableLocalVideo enabled=false",
                           "setupLocalVideo renderMode=2 uid=0 view=0", "stopPreview"}
            << QStringList{"I  RTC 测试本地视频设备", "I  RTC 测试本地视频设备"};
        // The logged -1 comes from the window check that rtcSetupLocalVideo also uses for null, so
        // setupLocalVideo is not called. The test turns this into its own result -2.
        QTest::newRow("camera: start without a window")
            << QStringList{"camera start without a window"} << QVariantMap() << QList<int>{-2}
            << QStringList{"enableLocalVideo enabled=true"}
            << QStringList{"E  RTC 开始/停止本地视频图像渲染失败，错误代码：-1"};
        // When the camera itself is refused, the result is -1 and the engine's -12 appears in the
        // log alone; neither window nor preview is tried.
        QTest::newRow("camera: refused")
            << QStringList{"camera start"} << QVariantMap{{"enableLocalVideo", -12}} << QList<int>{-1}
            << QStringList{"enableLocalVideo enabled=true"}
            << QStringList{"E  RTC 获取/禁用本地视频设备权限失败，错误代码：-12"};
        // The same result -2 as without a window, but here the engine was asked, and its -14 is
        // what the log shows.
        QTest::newRow("camera: window refused")
            << QStringList{"camera start"} << QVariantMap{{"setupLocalVideo", -14}} << QList<int>{-2}
            << QStringList{"enableLocalVideo enabled=true", "setupLocalVideo renderMode=2 uid=0 view=<cell>"}
            << QStringList{"E  RTC 开始/停止本地视频图像渲染失败，错误代码：-14"};
        // The preview is the last step, and its code is the result of the whole operation.
        QTest::newRow("camera: preview refused")
            << QStringList{"camera start"} << QVariantMap{{"startPreview", -13}} << QList<int>{-13}
            << QStringList{"enableLocalVideo enabled=true", "setupLocalVideo renderMode=2 uid=0 view=<cell>",
                           "startPreview"}
            << QStringList{"I  RTC 测试本地视频设备"};
    }
    // Runs one script of tests_data. Results are collected and compared as a list at the end, so a
    // failure shows the answers of all steps together.
    void tests()
    {
        QFETCH(QStringList, steps);
        QFETCH(QVariantMap, answers);
        QFETCH(QList<int>, results);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, lines);
        makeAndInit();
        QWidget cell;
        cell.show();
        // Applied after the start, because methods such as setClientRole are used there too. An
        // answer stays in force for all steps of the row.
        for (auto it = answers.begin(); it != answers.end(); ++it)
            simulator()->setResult(it.key(), it.value().toInt());

        QList<int> answered;
        // Translates the step names into calls. A name without a branch here adds no result, so
        // the lists then differ in length and the row fails.
        for (const QString &step : steps) {
            if (step == "network start")
                answered << m_link->testNetwork(true);
            else if (step == "network stop")
                answered << m_link->testNetwork(false);
            else if (step == "loop-back start")
                answered << m_link->testAudio(true);
            else if (step == "loop-back stop")
                answered << m_link->testAudio(false);
            else if (step == "camera start")
                answered << m_link->testVideo(true, handleOf(cell));
            else if (step == "camera start without a window")
                answered << m_link->testVideo(true, nullptr);
            else if (step == "camera stop")
                answered << m_link->testVideo(false, handleOf(cell));
        }
        QCOMPARE(answered, results);
        // The window's number is known at run time alone, so the rows hold "<cell>" and it is
        // filled in here, in the local copy made by QFETCH.
        calls.replaceInStrings("<cell>", QString::number(qlonglong(cell.winId())));
        QCOMPARE(engineCalls(true), calls);
        QStringList written;
        // The verdict of the network test arrives on the engine's thread, at its own time.
        for (const QString &line : m_log->newLines()) {
            if (!line.contains(QStringLiteral("当前网络状况")))
                written << line;
        }
        QCOMPARE(written, lines);
    }

    // The quality set in the simulator has to arrive unchanged at the owner's callback, after
    // testNetwork has already returned.
    void theNetworkTestReportsItsVerdict()
    {
        makeAndInit();
        simulator()->setLastmileQuality(3);
        QCOMPARE(m_link->testNetwork(true), 0);
        QTRY_COMPARE(m_callback.texts(), QStringList{"onLastmileQuality(3)"});
    }

    // The start switches to role 1 and the stop does not go back to 2. Whoever needs the audience
    // role after this test has to set it again.
    void theLoopBackTestLeavesTheStudentABroadcaster()
    {
        makeAndInit();
        QCOMPARE(m_link->testAudio(true), 0);
        QCOMPARE(simulator()->engine()->clientRole(), 1);
        QCOMPARE(m_link->testAudio(false), 0);
        QCOMPARE(simulator()->engine()->clientRole(), 1);
    }

    // One operation for both directions: a path starts the playback and a null pointer stops it.
    void loudspeakerTest()
    {
        makeAndInit();
        QCOMPARE(m_link->testSpeaker("/sounds/test.wav"), 0);
        QCOMPARE(lastArgs("startPlaybackDeviceTest").value("testAudioFilePath").toString(), QString("/sounds/test.wav"));
        QCOMPARE(m_link->testSpeaker(nullptr), 0);
        QCOMPARE(simulator()->calls("stopPlaybackDeviceTest").size(), 1);
        // A refused start is logged by the same line as an accepted one, with the code as the
        // difference.
        simulator()->setResult("startPlaybackDeviceTest", -3);
        QCOMPARE(m_link->testSpeaker("/sounds/test.wav"), -3);
        QCOMPARE(m_log->newLines(), (QStringList{"I  RTC 开始扬声器测试，代码：0", "I  RTC 停止扬声器测试，代码：0",
                                                 "I  RTC 开始扬声器测试，代码：-3"}));
    }

    // A sound for the student alone, once; no file, nothing played.
    void playAudioOnce()
    {
        makeAndInit();
        QCOMPARE(m_link->playAudio("/sounds/gold.wav"), 0);
        const QVariantMap args = lastArgs("startAudioMixing");
        // loopback true keeps the sound local, replace false leaves the microphone's own sound in
        // place, and cycle 1 plays the file one time.
        QCOMPARE(args.value("filePath").toString(), QString("/sounds/gold.wav"));
        QCOMPARE(args.value("loopback").toBool(), true);
        QCOMPARE(args.value("replace").toBool(), false);
        QCOMPARE(args.value("cycle").toInt(), 1);
        // A null and an empty path are both answered with -1 before the engine is called; the
        // count of one below belongs to the first sound.
        QCOMPARE(m_link->playAudio(nullptr), -1);
        QCOMPARE(m_link->playAudio(""), -1);
        QCOMPARE(simulator()->calls("startAudioMixing").size(), 1);
        simulator()->setResult("startAudioMixing", -2);
        QCOMPARE(m_link->playAudio("/sounds/gold.wav"), -2);
    }

    // The lists belong to the caller, who may have put entries in them, so found devices are added
    // behind what is there.
    void deviceListsAreAppendedTo()
    {
        simulator()->setDevices(DeviceKind::Recording, {{"m1", "Mic 1"}, {"m2", "麦克风 2"}});
        simulator()->setDevices(DeviceKind::Playback, {{"s1", "Speakers"}});
        simulator()->setDevices(DeviceKind::Camera, {{"c1", "Camera"}, {"c2", "摄像头"}});
        make();
        // Entries with ids that no simulated device has, so kept and added ones can be told apart
        // in the results.
        std::vector<AV_Device> mics{{"old", "kept"}}, speakers, cameras{{"c0", "kept"}};
        // Before the engine: nothing changes.
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QCOMPARE(idsAndNames(mics), QStringList{"old|kept"});
        QVERIFY(speakers.empty());

        QCOMPARE(m_link->rtcInit(), 0);
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QCOMPARE(idsAndNames(mics), (QStringList{"old|kept", "m1|Mic 1", "m2|麦克风 2"}));
        QCOMPARE(idsAndNames(speakers), QStringList{"s1|Speakers"});
        QCOMPARE(idsAndNames(cameras), (QStringList{"c0|kept", "c1|Camera", "c2|摄像头"}));
        // Every collection was released: only the three managers remain.
        QCOMPARE(simulator()->outstandingDeviceObjects(), 3);

        // A list that cannot be read leaves its vector alone and does not stop the others. The
        // microphones stay at 3, while the loudspeaker is added a second time and makes 2. The
        // result is still 0.
        simulator()->setDeviceListAvailable(DeviceKind::Recording, false);
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QCOMPARE(int(mics.size()), 3);
        QCOMPARE(int(speakers.size()), 2);
    }

    // The limits follow from buffers of 512 bytes with one byte for the terminator, so 511 bytes
    // are the most that can be kept.
    void longDeviceNamesAreCutToTheirBuffers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("idBytes");
        QTest::addColumn<int>("nameBytes");
        QTest::newRow("fits") << QString(511, 'i') << QString(511, 'n') << 511 << 511;
        // 512 and 700 bytes are both cut to 511, so the amount by which a text is too long makes
        // no difference.
        QTest::newRow("one byte too long") << QString(512, 'i') << QString(700, 'n') << 511 << 511;
        // Three bytes a character: 170 of them fit.
        QTest::newRow("never half a character") << QString(300, QChar(0x9EA6)) << QString(200, QChar(0x9EA6))
                                                << 510 << 510;
    }
    // Id and name are cut separately, each by its own length in bytes and not in characters.
    void longDeviceNamesAreCutToTheirBuffers()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, idBytes);
        QFETCH(int, nameBytes);
        simulator()->setDevices(DeviceKind::Camera, {{id, name}});
        makeAndInit();
        std::vector<AV_Device> mics, speakers, cameras;
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QCOMPARE(int(cameras.size()), 1);
        QCOMPARE(int(cameras[0].deviceId.size()), idBytes);
        QCOMPARE(int(cameras[0].deviceName.size()), nameBytes);
        // Compares the first idBytes bytes of the given id with the whole result, so the kept part
        // must be an unchanged beginning. The next line does the same for the name.
        QVERIFY(id.toStdString().compare(0, size_t(idBytes), cameras[0].deviceId) == 0);
        QVERIFY(name.toStdString().compare(0, size_t(nameBytes), cameras[0].deviceName) == 0);
    }

    // An id that is not in the simulated list is answered with -2, and the log line then differs
    // from a success in the code.
    void deviceChoice_data()
    {
        QTest::addColumn<DeviceKind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("microphone") << DeviceKind::Recording << "m2" << 0 << "I  RTC 设置麦克风设备 m2 ，代码：0";
        QTest::newRow("unknown microphone") << DeviceKind::Recording << "m9" << -2 << "I  RTC 设置麦克风设备 m9 ，代码：-2";
        QTest::newRow("loudspeaker") << DeviceKind::Playback << "s2" << 0 << "I  RTC 设置扬声器设备 s2 ，代码：0";
        QTest::newRow("camera") << DeviceKind::Camera << "c2" << 0 << "I  RTC 设置摄像头设备 c2 ，代码：0";
        QTest::newRow("unknown camera") << DeviceKind::Camera << "c9" << -2 << "I  RTC 设置摄像头设备 c9 ，代码：-2";
    }
    void deviceChoice()
    {
        QFETCH(DeviceKind, kind);
        QFETCH(QString, id);
        QFETCH(int, result);
        QFETCH(QString, line);
        simulator()->setDevices(DeviceKind::Recording, {{"m1", "Mic 1"}, {"m2", "Mic 2"}});
        simulator()->setDevices(DeviceKind::Playback, {{"s1", "Speakers 1"}, {"s2", "Speakers 2"}});
        simulator()->setDevices(DeviceKind::Camera, {{"c1", "Camera 1"}, {"c2", "Camera 2"}});
        makeAndInit();
        // Held in a variable so that the bytes behind constData() exist for the whole call.
        const QByteArray utf8 = id.toUtf8();
        // Read after the start and before the choice, so that a refused id can be shown to leave
        // the current device as it was.
        const QString before = simulator()->currentDevice(kind);
        int answered = 0;
        if (kind == DeviceKind::Recording)
            answered = m_link->setMacphone(utf8.constData());
        else if (kind == DeviceKind::Playback)
            answered = m_link->setSpeaker(utf8.constData());
        else
            answered = m_link->setCamera(utf8.constData());
        QCOMPARE(answered, result);
        QCOMPARE(simulator()->currentDevice(kind), result == 0 ? id : before);
        QCOMPARE(m_log->newLines(), QStringList{line});
    }

    // Volumes are passed through without scaling: 200 and 90 are read back as set, and the
    // simulator holds the same numbers.
    void volumesAndMutes()
    {
        makeAndInit();
        QCOMPARE(m_link->setMacphoneVolume(200), 0);
        QCOMPARE(m_link->setSpeakerVolume(90), 0);
        int volume = -1;
        QCOMPARE(m_link->getMacphoneVolume(volume), 0);
        QCOMPARE(volume, 200);
        QCOMPARE(m_link->getSpeakerVolume(volume), 0);
        QCOMPARE(volume, 90);
        QCOMPARE(simulator()->deviceVolume(DeviceKind::Recording), 200);
        QCOMPARE(simulator()->deviceVolume(DeviceKind::Playback), 90);
        QCOMPARE(m_log->newLines(), (QStringList{"I  RTC 设置麦克风音量大小 200 ，代码：0",
                                                 "I  RTC 设置扬声器音量大小 90 ，代码：0",
                                                 "I  RTC 获取麦克风音量，代码：0 音量大小：200",
                                                 "I  RTC 获取扬声器音量，代码：0 音量大小：90"}));

        simulator()->setResult("getPlaybackDeviceVolume", -5);
        // After a failed read the caller's variable keeps its 33. The log prints that variable
        // too, so its number means something with code 0 alone.
        volume = 33;
        QCOMPARE(m_link->getSpeakerVolume(volume), -5);
        QCOMPARE(volume, 33);
        QCOMPARE(m_log->newLines(), QStringList{"I  RTC 获取扬声器音量，代码：-5 音量大小：33"});

        bool mute = false;
        QCOMPARE(m_link->setMacphoneMute(true), 0);
        QCOMPARE(m_link->getMacphoneMute(mute), 0);
        QCOMPARE(mute, true);
        QCOMPARE(m_link->setSpeakerMute(true), 0);
        // mute is still true from the microphone check, so reading false below shows that the
        // getter really wrote the loudspeaker's state.
        QCOMPARE(m_link->setSpeakerMute(false), 0);
        QCOMPARE(m_link->getSpeakerMute(mute), 0);
        QCOMPARE(mute, false);
        QCOMPARE(simulator()->deviceMuted(DeviceKind::Recording), true);
        // Unlike the volumes, setting and reading the mutes leaves no line in the log.
        QCOMPARE(m_log->newLines(), QStringList());
    }

    // The engine starts, but no device manager can be had. The device operations tried here then
    // answer as if there were no engine, while enumDevices still returns 0 and adds nothing.
    void withoutDeviceManagers()
    {
        simulator()->setDeviceManagersAvailable(false);
        makeAndInit();
        std::vector<AV_Device> mics, speakers, cameras;
        QCOMPARE(m_link->enumDevices(mics, speakers, cameras), 0);
        QVERIFY(mics.empty() && speakers.empty() && cameras.empty());
        QCOMPARE(m_link->setCamera("c1"), CAgoraAudience::kNoEngine);
        QCOMPARE(m_link->setMacphoneVolume(10), CAgoraAudience::kNoEngine);
        QCOMPARE(m_link->setSpeakerVolume(10), CAgoraAudience::kNoEngine);
        QCOMPARE(m_log->newLines(), (QStringList{"I  RTC 设置摄像头设备失败 ", "I  RTC 设置麦克风音量大小失败 ",
                                                 "I  RTC 设置扬声器音量失败 "}));
    }

    void metadataReachesTheOwnerWithEveryByte()
    {
        makeAndInit();
        QSignalSpy spy(simulator(), &AgoraSimulator::callbackDelivered);
        // The explicit length matters: built from the literal alone, the string would end at the
        // zero byte after 7 bytes. The zero and the byte 0xff check that data is carried by length
        // and not read as text.
        const std::string packet("{\"a\":1}\0\xff\x01tail", 13);
        // Before the join the observer is not registered.
        simulator()->engine()->farSide()->metadataReceived(2002, packet, 5);
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), 0);
        QTRY_VERIFY(delivered(spy, "onJoinChannelSuccess"));
        simulator()->engine()->farSide()->metadataReceived(2002, packet, 5);
        QTRY_VERIFY(delivered(spy, "onMetadataReceived"));
        const auto calls = m_callback.calls();
        // One record for the join and one for the second packet, so the packet sent before the
        // join left none.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].call, QStringLiteral("onRecvBroadcastMsg(13)"));
        QCOMPARE(calls[1].data, QByteArray(packet.data(), int(packet.size())));
        // The owner is called directly on the engine's callback thread, so its handler must not
        // assume the main thread.
        QVERIFY(calls[1].thread == simulator()->engine()->callbackThreadId());
    }

    void theMetadataObserverSendsNothing()
    {
        // The observer is one shared object for the whole program, so this test reaches it without
        // a link or an engine.
        CMetadataObserver &observer = CMetadataObserver::instance();
        QCOMPARE(observer.getMaxMetadataSize(), 0);
        agora::rtc::Metadata metadata;
        // A maximum size of 0 and the answer false both tell the engine that there is no packet to
        // send.
        QCOMPARE(observer.onReadyToSendMetadata(metadata), false);
        // Without a callback a packet goes nowhere.
        observer.setCallback(nullptr);
        unsigned char byte = 7;
        metadata.buffer = &byte;
        metadata.size = 1;
        // There is nothing to compare: the test passes when a valid one-byte packet is taken
        // without a callback to call.
        observer.onMetadataReceived(metadata);
    }

private:
    // Holds the program's folders for one test, the log folder included, so it has to outlive the
    // link.
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<CSeatlink> m_link;
    // Replaced by each make(), because its count of seen lines belongs to one log folder.
    std::unique_ptr<SeatlinkLogCursor> m_log;
    // The link gets its address from make(). Members are destroyed in reverse order, so this one
    // would go before the link, and cleanup therefore releases the link after each test.
    RecordingRtcCallback m_callback;
};

// Provides main() with the application object that the widgets in these tests need. The class with
// Q_OBJECT is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestSeatlinkAudience)
#include "tst_seatlink_audience.moc"
