// Engine events from the far side of the simulated engine through the engine's
// event handler: the line each writes, the notice some show, and the owner's
// callback with its arguments on the engine's thread.

#include "cseatlink.h"
#include "modalboxrecorder.h"
#include "seatlinktestsupport.h"
#include "tempappenvironment.h"

#include <QApplication>
#include <QThread>
#include <QtTest>

#include <memory>

using agora::sim::AgoraSimulator;
using agora::sim::RtcFarSide;

using FarAction = std::function<void(RtcFarSide *)>;
// Lets a FarAction travel through the test data table and QFETCH. The macro has to stand outside
// any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(FarAction)

namespace {

// The local user who joins in these tests; kTeacher is the remote user most events are about.
constexpr unsigned kStudent = 1001;
constexpr unsigned kTeacher = 2002;

// Sets just the three values that the expected callback texts show; the other members keep what
// RtcStats gives them.
agora::rtc::RtcStats statsOf(unsigned duration, double appUsage, double totalUsage)
{
    agora::rtc::RtcStats stats;
    stats.duration = duration;
    stats.cpuAppUsage = appUsage;
    stats.cpuTotalUsage = totalUsage;
    return stats;
}

} // namespace

class TestSeatlinkEvents : public QObject
{
    Q_OBJECT

private:
    QString logDir() const { return m_env->filePath(QStringLiteral("log")); }
    AgoraSimulator *simulator() const { return AgoraSimulator::instance(); }
    // Usable only after start(), because the engine comes into being with rtcInit().
    RtcFarSide *farSide() const { return simulator()->engine()->farSide(); }

    // The spy is attached after rtcInit(), so it holds only deliveries from then on. waitFor() and
    // join() use both the link and the spy, so start() has to run before them.
    void start(rtcSdkCallback *callback)
    {
        m_link.reset(new CSeatlink("app-events", "room-1", int(kStudent), 3003, int(kTeacher), 0, 0, 0, 0, 0,
                                   "rtc-token", "rtm-token", callback, nullptr, logDir().toUtf8().constData()));
        QCOMPARE(m_link->rtcInit(), 0);
        m_delivered.reset(new QSignalSpy(simulator(), &AgoraSimulator::callbackDelivered));
    }

    // Looks through the deliveries recorded since the spy was last cleared, so an event that has
    // already arrived counts at once. Otherwise it runs the event loop for up to 10 seconds. Clear
    // the spy before waiting for a second event of the same name.
    bool waitFor(const QString &event)
    {
        return QTest::qWaitFor([&] { return delivered(*m_delivered, event); }, 10000);
    }

    // Joins and then forgets the traces of the join. Without the two clears, a row that waits for
    // onJoinChannelSuccess would be satisfied by this join, and the callback list would start with
    // an entry the row does not expect.
    void join()
    {
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), 0);
        QVERIFY(waitFor("onJoinChannelSuccess"));
        m_delivered->clear();
        m_callback.clear();
    }

private Q_SLOTS:
    // Events still queued from an earlier test are sent before the simulator is reset, so they
    // cannot land in the new recorder or callback list.
    void init()
    {
        QCoreApplication::sendPostedEvents();
        simulator()->reset();
        m_env.reset(new TempAppEnvironment);
        m_boxes.reset(new ModalBoxRecorder);
        m_callback.clear();
    }

    // The order matters. The link goes first, while its callback, the simulator and the log folder
    // still exist. Posted events are then sent while the box recorder is still there to take a
    // late notice. The environment goes last because the log lies inside it.
    void cleanup()
    {
        m_link.reset();
        m_delivered.reset();
        QCoreApplication::sendPostedEvents();
        m_boxes.reset();
        m_env.reset();
    }

    // One row per event. "event" is the name the simulator reports on delivery, "lines" are the
    // log lines in order with their level letter, and "callback" is the text the recording
    // callback makes of the call. An empty callback or notice means that none may come.
    void everyEventFromTheFarSide_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<FarAction>("action");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("notice");

        // Callback and notice default to empty, so a row that leaves them out still checks that
        // the owner is not called and no box appears.
        auto row = [](const char *name, const char *event, FarAction action, QStringList lines,
                      QString callback = QString(), QString notice = QString()) {
            QTest::newRow(name) << QString::fromLatin1(event) << action << lines << callback << notice;
        };

        row("warning", "onWarning", [](RtcFarSide *f) { f->warning(104, "弱网"); },
            {"W RTC 警告代码：104", "W RTC 错误内容：弱网"});
        // A null text gives one line instead of two: the code is still logged, and the content
        // line is left out.
        row("warning without text", "onWarning", [](RtcFarSide *f) { f->warning(8, nullptr); },
            {"W RTC 警告代码：8"});
        row("error", "onError", [](RtcFarSide *f) { f->error(17, "boom"); },
            {"E RTC  错误代码：17", "E RTC 错误内容：boom"});
        row("error without text", "onError", [](RtcFarSide *f) { f->error(2, nullptr); }, {"E RTC  错误代码：2"});
        row("join", "onJoinChannelSuccess", [](RtcFarSide *f) { f->joinChannelSuccess("room-2", kStudent, 5); },
            {"I RTC  本地用户 1001 加入 RTC 频道成功"}, "onJoinChannelSuccess(room-2, 1001)");
        // The uid is 2^32 - 1, the largest 32-bit value. This join is delivered but leaves neither
        // a line nor a callback.
        row("join of uid 4294967295", "onJoinChannelSuccess",
            [](RtcFarSide *f) { f->joinChannelSuccess("room-2", 4294967295u, 5); }, {});
        row("rejoin", "onRejoinChannelSuccess", [](RtcFarSide *f) { f->rejoinChannelSuccess("room-1", kStudent, 9); },
            {"I RTC  本地用户 1001 重新加入 RTC 频道成功"});
        // The stats also hold the usages 3 and 4, but the owner receives only the 61.
        row("leave: the duration only", "onLeaveChannel", [](RtcFarSide *f) { f->leftChannel(statsOf(61, 3, 4)); },
            {}, "onLeaveChannel(61)");
        row("role", "onClientRoleChanged", [](RtcFarSide *f) { f->clientRoleChanged(2, 1); },
            {"I RTC  设置角色：2 转换为 1"}, "onClientRoleChanged(2, 1)");
        row("user joined", "onUserJoined", [](RtcFarSide *f) { f->userJoined(kTeacher, 3); },
            {"I RTC  远端用户 2002 加入 RTC 频道"}, "onUserJoined(2002)");
        row("user left", "onUserOffline", [](RtcFarSide *f) { f->userOffline(kTeacher, 0); },
            {"I RTC  远端用户 2002 主动离开"}, "onUserOffline(2002, 0)");
        row("user dropped", "onUserOffline", [](RtcFarSide *f) { f->userOffline(kTeacher, 1); },
            {"I RTC  远端用户 2002 超时掉线"}, "onUserOffline(2002, 1)");
        row("user became audience", "onUserOffline", [](RtcFarSide *f) { f->userOffline(kTeacher, 2); },
            {"I RTC  远端用户 2002 由主播切换为观众"}, "onUserOffline(2002, 2)");
        // A reason without a text of its own writes no line, yet the owner still gets the number.
        row("user offline, other reason", "onUserOffline", [](RtcFarSide *f) { f->userOffline(kTeacher, 3); }, {},
            "onUserOffline(2002, 3)");
        // Indexed by the quality value, 0 to 9, so the array and the loop bound below must change
        // together.
        const char *const quality[] = {"RTC 当前网络状况：未知", "RTC 当前网络状况：极好",
                                       "RTC RTC 当前网络状况：良好", "RTC 当前网络状况：一般",
                                       "RTC 当前网络状况：略差", "RTC 当前网络状况：非常差",
                                       "RTC 当前网络状况：极差", "RTC 当前网络状况：无法检测",
                                       "RTC 当前网络状况：检测未完成", "RTC 当前网络状况：错误"};
        for (int q = 0; q <= 9; ++q) {
            // The lambda is wrapped in FarAction because the stream operator takes its type from
            // the argument, and a bare lambda would not match the column. It captures q by value,
            // since it runs after this function has returned.
            QTest::newRow(qPrintable(QStringLiteral("last mile %1").arg(q)))
                << "onLastmileQuality" << FarAction([q](RtcFarSide *f) { f->lastmileQuality(q); })
                << QStringList{QStringLiteral("I ") + QString::fromUtf8(quality[q])}
                << QStringLiteral("onLastmileQuality(%1)").arg(q) << QString();
        }
        row("connection lost", "onConnectionLost", [](RtcFarSide *f) { f->connectionLost(); },
            {"I RTC  网络连接断开"}, "onConnectionLost()");
        row("token expired", "onRequestToken", [](RtcFarSide *f) { f->requestToken(); }, {"E  RTC Token 过期"},
            "onRequestToken()");
        // The owner gets the token, while the log line only announces the expiry.
        row("token expires soon: not logged", "onTokenPrivilegeWillExpire",
            [](RtcFarSide *f) { f->tokenPrivilegeWillExpire("tok-0f9e"); }, {"W  RTC Token 即将失效"},
            "onTokenPrivilegeWillExpire(tok-0f9e)");
        // Passed to the owner without a log line.
        row("statistics", "onRtcStats", [](RtcFarSide *f) { f->rtcStats(statsOf(33, 1.5, 20.25)); }, {},
            "onRtcStats(33, 1.5, 20.25)");
        row("network quality", "onNetworkQuality", [](RtcFarSide *f) { f->networkQuality(kTeacher, 1, 2); }, {},
            "onNetworkQuality(2002, 1, 2)");

        // Indexed by the states 0 to 2, each sent with error 0. State 3 means failure and has its
        // own table below.
        const char *const audioStates[] = {"RTC  本地音频默认初始状态", "RTC  本地音频录制设备启动成功",
                                           "RTC  本地音频首帧编码成功"};
        for (int s = 0; s <= 2; ++s) {
            QTest::newRow(qPrintable(QStringLiteral("local audio state %1").arg(s)))
                << "onLocalAudioStateChanged" << FarAction([s](RtcFarSide *f) { f->localAudioStateChanged(s, 0); })
                << QStringList{QStringLiteral("I ") + QString::fromUtf8(audioStates[s])}
                << QStringLiteral("onLocalAudioStateChanged(%1, 0)").arg(s) << QString();
        }
        // Indexed by the error that comes with state 3: first the log line, then the notice. A
        // null notice becomes an empty string, which the test reads as "no box may appear". Errors
        // 0 and 1 are therefore only logged.
        const char *const audioFailures[][2] = {
            {"RTC  本地音频状态正常", nullptr},
            {"RTC  本地音频设备出错原因不明确", nullptr},
            {"RTC  没有权限启动本地音频录制设备", "没有权限启动本地音频录制设备！"},
            {"RTC  本地音频录制设备已经在使用中", "本地音频录制设备已经在使用中！"},
            {"RTC  本地音频录制失败，建议你检查录制设备是否正常工作", "RTC 本地音频录制失败，建议你检查设备是否正常工作！"},
            {"RTC  本地音频编码失败", "本地音频编码失败！"},
        };
        for (int e = 0; e <= 5; ++e) {
            QTest::newRow(qPrintable(QStringLiteral("local audio failed, error %1").arg(e)))
                << "onLocalAudioStateChanged" << FarAction([e](RtcFarSide *f) { f->localAudioStateChanged(3, e); })
                << QStringList{QStringLiteral("I ") + QString::fromUtf8(audioFailures[e][0])}
                << QStringLiteral("onLocalAudioStateChanged(3, %1)").arg(e) << QString::fromUtf8(audioFailures[e][1]);
        }
        // Error 6 is one past the table: no line and no notice, but the owner still gets both
        // numbers.
        row("local audio failed, unknown error", "onLocalAudioStateChanged",
            [](RtcFarSide *f) { f->localAudioStateChanged(3, 6); }, {}, "onLocalAudioStateChanged(3, 6)");
        row("local audio, unknown state", "onLocalAudioStateChanged",
            [](RtcFarSide *f) { f->localAudioStateChanged(4, 0); }, {}, "onLocalAudioStateChanged(4, 0)");

        const char *const videoStates[] = {"RTC  本地视频默认初始状态", "RTC  本地视频采集设备启动成功",
                                           "RTC  本地视频首帧编码成功"};
        for (int s = 0; s <= 2; ++s) {
            QTest::newRow(qPrintable(QStringLiteral("local video state %1").arg(s)))
                << "onLocalVideoStateChanged" << FarAction([s](RtcFarSide *f) { f->localVideoStateChanged(s, 0); })
                << QStringList{QStringLiteral("I ") + QString::fromUtf8(videoStates[s])}
                << QStringLiteral("onLocalVideoStateChanged(%1, 0)").arg(s) << QString();
        }
        const char *const videoFailures[][2] = {
            {"I RTC  本地视频状态正常", nullptr},
            {"E RTC  本地视频启动失败：出错原因不明确", "本地视频启动失败！"},
            {"E RTC  本地视频启动失败：没有权限启动本地视频采集设备", "没有权限启动本地视频采集设备！"},
            {"E RTC  本地视频启动失败：正在使用", "本地视频设备正在使用！"},
            {"E RTC  本地视频启动失败：采集失败，建议检查采集设备是否正常工作", "本地视频启动失败，建议检查采集设备是否正常工作！"},
            {"E RTC  本地视频启动失败：编码失败", "本地视频启动编码失败！"},
        };
        for (int e = 0; e <= 5; ++e) {
            QTest::newRow(qPrintable(QStringLiteral("local video failed, error %1").arg(e)))
                << "onLocalVideoStateChanged" << FarAction([e](RtcFarSide *f) { f->localVideoStateChanged(3, e); })
                << QStringList{QString::fromUtf8(videoFailures[e][0])}
                << QStringLiteral("onLocalVideoStateChanged(3, %1)").arg(e) << QString::fromUtf8(videoFailures[e][1]);
        }

        // State and reason are written as two separate lines, in that order. The last argument,
        // 10, reaches neither the log nor the owner.
        row("remote audio", "onRemoteAudioStateChanged",
            [](RtcFarSide *f) { f->remoteAudioStateChanged(kTeacher, 2, 6, 10); },
            {"I RTC 远端用户 2002 的音频状态：正在解码，正常播放",
             "I RTC 远端用户 2002 的音频状态改变原因：远端用户恢复发送音频流或远端用户启用音频模块"},
            "onRemoteAudioStateChanged(2002, 2, 6)");
        // State and reason are looked up independently, so a state without a text does not hold
        // back the line for the reason.
        row("remote audio, state 7: the reason only", "onRemoteAudioStateChanged",
            [](RtcFarSide *f) { f->remoteAudioStateChanged(kTeacher, 7, 2, 10); },
            {"I RTC 远端用户 2002 的音频状态改变原因：网络恢复正常"}, "onRemoteAudioStateChanged(2002, 7, 2)");
        row("remote audio, reason 8: the state only", "onRemoteAudioStateChanged",
            [](RtcFarSide *f) { f->remoteAudioStateChanged(kTeacher, 3, 8, 10); },
            {"I RTC 远端用户 2002 的音频状态：播放卡顿"}, "onRemoteAudioStateChanged(2002, 3, 8)");
        row("remote video", "onRemoteVideoStateChanged",
            [](RtcFarSide *f) { f->remoteVideoStateChanged(kTeacher, 1, 0, 10); },
            {"I RTC 远端用户 2002 的视频状态：已接收远端视频首包", "I RTC 远端用户 2002 的视频状态改变原因： 内部原因"},
            "onRemoteVideoStateChanged(2002, 1, 0)");
        row("remote video, fallback", "onRemoteVideoStateChanged",
            [](RtcFarSide *f) { f->remoteVideoStateChanged(kTeacher, 4, 9, 10); },
            {"I RTC 远端用户 2002 的视频状态：播放失败",
             "I RTC 远端用户 2002 的视频状态改变原因：回退的远端视频流恢复为视频流"},
            "onRemoteVideoStateChanged(2002, 4, 9)");
        row("first local video frame", "onFirstLocalVideoFrame",
            [](RtcFarSide *f) { f->firstLocalVideoFrame(640, 360, 80); }, {"I RTC 本地用户视频宽高：640*360"},
            "onFirstLocalVideoFrame(640, 360)");
        // Logged only; the owner is not told about size changes.
        row("video size", "onVideoSizeChanged", [](RtcFarSide *f) { f->videoSizeChanged(kTeacher, 1280, 720, 90); },
            {"I 主播 2002 视频宽高：1280*720"});
        row("audio muted", "onUserMuteAudio", [](RtcFarSide *f) { f->userMuteAudio(kTeacher, true); },
            {"I RTC 主播 2002 暂停发送音频"}, "onUserMuteAudio(2002, true)");
        row("audio resumed", "onUserMuteAudio", [](RtcFarSide *f) { f->userMuteAudio(kTeacher, false); },
            {"I RTC 主播 2002 恢复发送音频"}, "onUserMuteAudio(2002, false)");
        row("video muted", "onUserMuteVideo", [](RtcFarSide *f) { f->userMuteVideo(kTeacher, true); },
            {"I RTC 主播 2002 暂停发送视频"}, "onUserMuteVideo(2002, true)");
        row("video resumed", "onUserMuteVideo", [](RtcFarSide *f) { f->userMuteVideo(kTeacher, false); },
            {"I RTC 主播 2002 恢复发送视频"}, "onUserMuteVideo(2002, false)");
        // Type 1 and state 8 become words in the line, while the callback receives the raw
        // numbers.
        row("microphone unplugged", "onAudioDeviceStateChanged",
            [](RtcFarSide *f) { f->audioDeviceStateChanged("mic-7", 1, 8); },
            {"I 设备类型：音频录制设备 设备状态：设备被拔出 设备ID：mic-7"}, "onAudioDeviceStateChanged(mic-7, 1, 8)");
        row("audio device of unknown type and state", "onAudioDeviceStateChanged",
            [](RtcFarSide *f) { f->audioDeviceStateChanged("x", 9, 3); }, {"I 设备类型：未知 设备状态：未知 设备ID：x"},
            "onAudioDeviceStateChanged(x, 9, 3)");
        row("camera in use", "onVideoDeviceStateChanged",
            [](RtcFarSide *f) { f->videoDeviceStateChanged("cam-1", 3, 1); },
            {"I 设备类型：视频采集设备 设备状态：设备正在使用 设备ID：cam-1"}, "onVideoDeviceStateChanged(cam-1, 3, 1)");
        // The owner's callback has another name than the engine event, so the two columns differ
        // here.
        row("connected", "onConnectionStateChanged", [](RtcFarSide *f) { f->connectionStateChanged(3, 1); },
            {"I RTC  网络连接状态：网络已连接", "I RTC  网络连接状态变化原因：成功加入频道"},
            "onRtcConnectionStateChanged(3, 1)");
        row("reconnecting after a keep-alive timeout", "onConnectionStateChanged",
            [](RtcFarSide *f) { f->connectionStateChanged(4, 14); },
            {"I RTC  网络连接状态：重新建立网络连接中", "I RTC  网络连接状态：SDK 和服务器连接保活超时，进入自动重连状态"},
            "onRtcConnectionStateChanged(4, 14)");
        // State 0 and reason 15 have no text, so nothing is logged, but the owner is still called.
        row("connection values outside the tables", "onConnectionStateChanged",
            [](RtcFarSide *f) { f->connectionStateChanged(0, 15); }, {}, "onRtcConnectionStateChanged(0, 15)");
        // The value -1 has a text of its own, whereas 6 further down has none and writes nothing.
        // Network type changes do not reach the owner in either case.
        row("network type unknown", "onNetworkTypeChanged", [](RtcFarSide *f) { f->networkTypeChanged(-1); },
            {"I RTC  网络连接类型：未知"});
        row("network type Wi-Fi", "onNetworkTypeChanged", [](RtcFarSide *f) { f->networkTypeChanged(2); },
            {"I RTC  网络连接类型：Wi-Fi（包含热点）"});
        row("network type outside the table", "onNetworkTypeChanged", [](RtcFarSide *f) { f->networkTypeChanged(6); },
            {});
    }
    // Runs one row against a fresh, joined link. The join is needed because remote users are
    // passed to the owner only while joined.
    void everyEventFromTheFarSide()
    {
        QFETCH(QString, event);
        QFETCH(FarAction, action);
        QFETCH(QStringList, lines);
        QFETCH(QString, callback);
        QFETCH(QString, notice);

        start(&m_callback);
        join();
        // Taken after the join, so that newLines() returns only what the action under test writes.
        SeatlinkLogCursor log(logDir());
        action(farSide());
        // The log and the callback list are read right after this without a further wait, so both
        // must be complete by the time the delivery is seen.
        QVERIFY(waitFor(event));

        QCOMPARE(log.newLines(), lines);
        const auto calls = m_callback.calls();
        if (callback.isEmpty()) {
            QCOMPARE(m_callback.texts(), QStringList());
        } else {
            QCOMPARE(m_callback.texts(), QStringList{callback});
            // The owner is called directly on the engine's callback thread, not handed over to the
            // GUI thread, so an owner must be ready for calls from there.
            QVERIFY(calls.first().thread == simulator()->engine()->callbackThreadId());
        }
        // Absence cannot be waited for, so pending events are processed once to give a queued
        // notice its chance to show. In the other branch the check is retried, because the box
        // opens on the GUI thread some time after the delivery.
        if (notice.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(m_boxes->count(), 0);
        } else {
            QTRY_COMPARE(m_boxes->count(), 1);
            const ShownBox box = m_boxes->last();
            QCOMPARE(box.title, QStringLiteral("错误"));
            QCOMPARE(box.text, notice);
            QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
    }

    // Sends the same kind of event before joining, while joined and after leaving. The first is
    // logged but kept from the owner, the second reaches the owner, and the third does not.
    void remoteUsersReachTheOwnerOnlyWhileJoined()
    {
        start(&m_callback);
        SeatlinkLogCursor log(logDir());
        farSide()->userJoined(kTeacher, 1);
        QVERIFY(waitFor("onUserJoined"));
        QCOMPARE(log.newLines(), QStringList{"I RTC  远端用户 2002 加入 RTC 频道"});
        QCOMPARE(m_callback.texts(), QStringList());

        join();
        farSide()->userJoined(kTeacher, 1);
        QTRY_COMPARE(m_callback.texts(), QStringList{"onUserJoined(2002)"});

        // The spy still holds the earlier onUserJoined. Without this clear, the last wait would
        // return before user 3003 had been delivered.
        m_delivered->clear();
        m_callback.clear();
        QCOMPARE(m_link->rtcLeaveChannel(), 0);
        QVERIFY(waitFor("onLeaveChannel"));
        farSide()->userJoined(3003, 1);
        QVERIFY(waitFor("onUserJoined"));
        // The list holds the leave alone, so the user who joined afterwards was not passed on.
        QCOMPARE(m_callback.texts(), QStringList{"onLeaveChannel(60)"});
    }

    // The second event serves as a marker: once it has been delivered, the ignored join before it
    // has been handled too. It also shows that the ignored join did not count as joining, since
    // the remote user is not passed to the owner.
    void theIgnoredUidChangesNothing()
    {
        start(&m_callback);
        SeatlinkLogCursor log(logDir());
        farSide()->joinChannelSuccess("room-1", 4294967295u, 3);
        farSide()->userJoined(kTeacher, 1);
        QVERIFY(waitFor("onUserJoined"));
        QCOMPARE(log.newLines(), QStringList{"I RTC  远端用户 2002 加入 RTC 频道"});
        QCOMPARE(m_callback.texts(), QStringList());
    }

    void withoutACallbackEventsAreStillLoggedAndShown()
    {
        // A null callback must be accepted: the events below still have to produce their lines and
        // the notice.
        start(nullptr);
        QCOMPARE(m_link->rtcJoinChannel("rtc-token", "room-1", kStudent), 0);
        QVERIFY(waitFor("onJoinChannelSuccess"));
        SeatlinkLogCursor log(logDir());
        farSide()->userJoined(kTeacher, 1);
        farSide()->localVideoStateChanged(3, 3);
        farSide()->metadataReceived(kTeacher, "abc", 0);
        QVERIFY(waitFor("onLocalVideoStateChanged"));
        // Error 3 of the video table gives both this E line and the notice checked next.
        QCOMPARE(log.newLines(), (QStringList{"I RTC  远端用户 2002 加入 RTC 频道", "E RTC  本地视频启动失败：正在使用"}));
        QTRY_COMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, QStringLiteral("本地视频设备正在使用！"));
    }

    // A notice never holds the engine's thread: the next event is delivered while
    // the student still reads it, and it is answered on the GUI thread.
    void aNoticeDoesNotHoldTheEngineThread()
    {
        start(&m_callback);
        bool nextDeliveredMeanwhile = false;
        bool onGuiThread = false;
        // Runs while the notice is open and waits there for the callback of the second event. If
        // the engine's thread were held until the notice was answered, that callback could not
        // come and the wait would end with false after 10 seconds. The lambda refers to local
        // variables, so the box must be answered before the test returns.
        m_boxes->answerNext([&](QDialog *) {
            onGuiThread = QThread::currentThread() == qApp->thread();
            nextDeliveredMeanwhile =
                QTest::qWaitFor([&] { return m_callback.texts().contains("onConnectionLost()"); }, 10000);
            return int(QMessageBox::Ok);
        });
        // Error 2 is one that shows a notice; the connection loss sent right after it is the event
        // that must overtake the reading.
        farSide()->localAudioStateChanged(3, 2);
        farSide()->connectionLost();
        QTRY_COMPARE(m_boxes->count(), 1);
        QVERIFY(onGuiThread);
        QVERIFY(nextDeliveredMeanwhile);
        // The callbacks keep the order in which the events were sent.
        QCOMPARE(m_callback.texts(), (QStringList{"onLocalAudioStateChanged(3, 2)", "onConnectionLost()"}));
    }

private:
    std::unique_ptr<TempAppEnvironment> m_env;
    std::unique_ptr<ModalBoxRecorder> m_boxes;
    std::unique_ptr<CSeatlink> m_link;
    std::unique_ptr<QSignalSpy> m_delivered;
    // Held by value for the life of the test object, so it outlives each link that points to it.
    // init() empties it because the tests share it.
    RecordingRtcCallback m_callback;
};

// Creates the application object, which the message boxes and the event loop need.
QTEST_MAIN(TestSeatlinkEvents)
#include "tst_seatlink_events.moc"
