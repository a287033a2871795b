// Video operations of the TRTC engine against the simulated room client: each
// request's keys and defaults as the calls they make, the result, the log entry,
// a failing key that still makes the call, and the test picture in our own window.

#include "mbenginecase.h"

#include <QHash>
#include <QWidget>
#include <QtTest>

using mediabridge::TxSdkWrapper;
using trtc::sim::TrtcSimulator;

namespace {

// Rows name their operation as text, and this table turns the name into the member function to
// call. An operation needs an entry here before a row can use it. The table is built on first use
// and then shared by all rows.
const QHash<QString, EngineOperation> &operations()
{
    static const QHash<QString, EngineOperation> table{
        {"StartLocalPreview", &TxSdkWrapper::StartLocalPreview},
        {"UpdateLocalView", &TxSdkWrapper::UpdateLocalView},
        {"StopLocalPreview", &TxSdkWrapper::StopLocalPreview},
        {"StartRemoteView", &TxSdkWrapper::StartRemoteView},
        {"UpdateRemoteView", &TxSdkWrapper::UpdateRemoteView},
        {"StopRemoteView", &TxSdkWrapper::StopRemoteView},
        {"SetVideoEncoderParam", &TxSdkWrapper::SetVideoEncoderParam},
        {"SetNetworkQosParam", &TxSdkWrapper::SetNetworkQosParam},
        {"EnableSmallVideoStream", &TxSdkWrapper::EnableSmallVideoStream},
        {"SnapshotVideo", &TxSdkWrapper::SnapshotVideo},
        {"SetLocalRenderParams", &TxSdkWrapper::SetLocalRenderParams},
        {"SetRemoteRenderParams", &TxSdkWrapper::SetRemoteRenderParams},
        {"SetVideoEncoderRotation", &TxSdkWrapper::SetVideoEncoderRotation},
        {"SetVideoEncoderMirror", &TxSdkWrapper::SetVideoEncoderMirror},
        {"MuteLocalVideo", &TxSdkWrapper::MuteLocalVideo},
        {"MuteRemoteVideo", &TxSdkWrapper::MuteRemoteVideo},
        {"MuteAllRemoteVideo", &TxSdkWrapper::MuteAllRemoteVideo},
    };
    return table;
}

// Written as the journal writes arguments, in alphabetical order and joined by commas, so these
// texts can be put straight into an expected call.
const QString kEncoderDefaults = QStringLiteral(
    "enableAdjustRes=false,minVideoBitrate=150,resMode=0,videoBitrate=250,videoFps=15,videoResolution=56");
// Differs from the encoder's defaults in two values: bitrate 100 instead of 250, and minimum
// bitrate 0 instead of 150.
const QString kSmallStreamDefaults = QStringLiteral(
    "enableAdjustRes=false,minVideoBitrate=0,resMode=0,videoBitrate=100,videoFps=15,videoResolution=56");

} // namespace

class TestVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_case.init(); }
    void cleanup() { m_case.cleanup(); }

    // Each row holds the operation's name, the request, the result and the complete list of
    // expected calls. The list is exact, so an empty one means that nothing may be called. Many
    // rows pair result -1 with a call: a bad key is reported, yet the operation still runs with
    // what it has.
    void operation_data()
    {
        // Has to come first: Qt Test needs the columns before the first row is added.
        addOperationColumns();

        // Local preview
        QTest::newRow("preview: {} shows no window, no audio")
            << "StartLocalPreview" << QByteArray("{}") << 0 << QStringList{"main.startLocalPreview(view=0)"};
        QTest::newRow("preview: null request counts as {}")
            << "StartLocalPreview" << QByteArray() << 0 << QStringList{"main.startLocalPreview(view=0)"};
        // One request makes two calls, and their order is part of the check: the picture starts
        // before the sound.
        QTest::newRow("preview: window, then local audio at quality 2")
            << "StartLocalPreview" << QByteArray(R"({"renderWnd":1234,"startLocalAudio":true})") << 0
            << QStringList{"main.startLocalPreview(view=1234)", "main.startLocalAudio(quality=2)"};
        // A missing sub room is not an error: the result is 0 and nothing is called. In
        // particular, the request does not fall back to the main room.
        QTest::newRow("preview: sub room before any exists calls nothing")
            << "StartLocalPreview" << QByteArray(R"({"channelType":2,"renderWnd":1234})") << 0 << QStringList{};
        // The text "w" fails as a window, which ends the reading. The view stays 0, and
        // startLocalAudio keeps its default of false although the request says true, so no audio
        // call follows.
        QTest::newRow("preview: failing key, flag not read yet stays false")
            << "StartLocalPreview" << QByteArray(R"({"renderWnd":"w","startLocalAudio":true})") << -1
            << QStringList{"main.startLocalPreview(view=0)"};
        QTest::newRow("preview: text that is not JSON still previews")
            << "StartLocalPreview" << QByteArray("{renderWnd") << -1 << QStringList{"main.startLocalPreview(view=0)"};
        // Valid JSON without any keys counts as a request that leaves everything out, so the
        // result is 0 and not -1 as for broken text.
        QTest::newRow("preview: an array holds no keys")
            << "StartLocalPreview" << QByteArray("[5]") << 0 << QStringList{"main.startLocalPreview(view=0)"};
        // 12.7 becomes window 12 with result 0; a fraction is not treated as a wrong type.
        QTest::newRow("preview: fraction cut toward zero")
            << "StartLocalPreview" << QByteArray(R"({"renderWnd":12.7})") << 0
            << QStringList{"main.startLocalPreview(view=12)"};
        QTest::newRow("update local view")
            << "UpdateLocalView" << QByteArray(R"({"renderWnd":77})") << 0 << QStringList{"main.updateLocalView(view=77)"};
        QTest::newRow("stop preview: camera only")
            << "StopLocalPreview" << QByteArray("{}") << 0 << QStringList{"main.stopLocalPreview()"};
        // Camera first, then microphone. Without the flag, as in the row above, the microphone is
        // left running.
        QTest::newRow("stop preview: link ends, camera then microphone")
            << "StopLocalPreview" << QByteArray(R"({"stopLocalAudio":true})") << 0
            << QStringList{"main.stopLocalPreview()", "main.stopLocalAudio()"};

        // Remote views
        QTest::newRow("remote view: the wrapper's request")
            << "StartRemoteView" << QByteArray(R"({"userId":"t1","channelType":1,"renderWnd":55})") << 0
            << QStringList{"main.startRemoteView(streamType=0,userId=t1,view=55)"};
        // The window 1234 is kept although userId fails; the user stays empty and the call is
        // still made. Only the result of -1 tells the caller that something was wrong.
        QTest::newRow("remote view: a number for userId answers -1, view still started")
            << "StartRemoteView" << QByteArray(R"({"renderWnd":1234,"userId":7})") << -1
            << QStringList{"main.startRemoteView(streamType=0,userId=,view=1234)"};
        // Stream type 1 selects the small stream; rows that leave the key out expect 0.
        QTest::newRow("remote view: small stream")
            << "StartRemoteView" << QByteArray(R"({"userId":"t1","renderWnd":5,"streamType":1})") << 0
            << QStringList{"main.startRemoteView(streamType=1,userId=t1,view=5)"};
        QTest::newRow("remote view moves")
            << "UpdateRemoteView" << QByteArray(R"({"userId":"t1","renderWnd":9})") << 0
            << QStringList{"main.updateRemoteView(streamType=0,userId=t1,view=9)"};
        // Taking a view away needs the user and the stream type but no window, so the recorded
        // call has no view.
        QTest::newRow("remote view removed")
            << "StopRemoteView" << QByteArray(R"({"userId":"t1","channelType":1})") << 0
            << QStringList{"main.stopRemoteView(streamType=0,userId=t1)"};

        // Encoder, QoS, small stream
        QTest::newRow("encoder defaults")
            << "SetVideoEncoderParam" << QByteArray("{}") << 0
            << QStringList{"main.setVideoEncoderParam(" + kEncoderDefaults + ")"};
        // Traced: resolution 108 is read, then "x" fails as a frame rate and reading ends. The
        // frame rate stays 15 and the bitrate stays 250, although the request asks for 900. The
        // mixed set is still applied, with result -1.
        QTest::newRow("encoder: given keys, failing key keeps what was read")
            << "SetVideoEncoderParam" << QByteArray(R"({"videoResolution":108,"videoFps":"x","videoBitrate":900})") << -1
            << QStringList{"main.setVideoEncoderParam(enableAdjustRes=false,minVideoBitrate=150,resMode=0,"
                           "videoBitrate=250,videoFps=15,videoResolution=108)"};
        // All six values differ from their defaults, so a key that is skipped or stored in the
        // wrong place cannot go unnoticed.
        QTest::newRow("encoder: every key")
            << "SetVideoEncoderParam"
            << QByteArray(R"({"videoResolution":114,"resMode":1,"videoFps":20,"videoBitrate":800,)"
                          R"("minVideoBitrate":300,"enableAdjustRes":true})")
            << 0
            << QStringList{"main.setVideoEncoderParam(enableAdjustRes=true,minVideoBitrate=300,resMode=1,"
                           "videoBitrate=800,videoFps=20,videoResolution=114)"};
        QTest::newRow("network QoS defaults")
            << "SetNetworkQosParam" << QByteArray("{}") << 0
            << QStringList{"main.setNetworkQosParam(controlMode=1,preference=2)"};
        QTest::newRow("small stream enabled with its defaults")
            << "EnableSmallVideoStream" << QByteArray(R"({"enable":true})") << 0
            << QStringList{"main.enableSmallVideoStream(enable=true," + kSmallStreamDefaults + ")"};
        // Leaving out "enable" means off. The encoder values are passed along even then, so the
        // call looks the same as the enabling one except for the flag.
        QTest::newRow("small stream: {} disables")
            << "EnableSmallVideoStream" << QByteArray("{}") << 0
            << QStringList{"main.enableSmallVideoStream(enable=false," + kSmallStreamDefaults + ")"};

        // Snapshot, render parameters, rotation, mirror
        QTest::newRow("snapshot defaults to stream type 1, source type 1")
            << "SnapshotVideo" << QByteArray("{}") << 0
            << QStringList{"main.snapshotVideo(sourceType=1,streamType=1,userId=)"};
        // Unlike the remote form below, the local call carries neither user nor stream type.
        QTest::newRow("local render defaults")
            << "SetLocalRenderParams" << QByteArray("{}") << 0
            << QStringList{"main.setLocalRenderParams(fillMode=1,mirrorType=2,rotation=0)"};
        // Given and default values mix: fill mode 0 and rotation 2 come from the request, while
        // mirror type 2 and stream type 0 are filled in.
        QTest::newRow("remote render")
            << "SetRemoteRenderParams" << QByteArray(R"({"userId":"t1","fillMode":0,"rotation":2})") << 0
            << QStringList{"main.setRemoteRenderParams(fillMode=0,mirrorType=2,rotation=2,streamType=0,userId=t1)"};
        QTest::newRow("encoder rotation")
            << "SetVideoEncoderRotation" << QByteArray(R"({"rotation":1})") << 0
            << QStringList{"main.setVideoEncoderRotation(rotation=1)"};
        // The default here is true, the opposite of the mute operations below, where {} means
        // false. A caller who wants no mirroring has to say so.
        QTest::newRow("mirror: {} turns it on")
            << "SetVideoEncoderMirror" << QByteArray("{}") << 0 << QStringList{"main.setVideoEncoderMirror(mirror=true)"};
        QTest::newRow("mirror off")
            << "SetVideoEncoderMirror" << QByteArray(R"({"mirror":false})") << 0
            << QStringList{"main.setVideoEncoderMirror(mirror=false)"};
        // Conversion does not work in this direction: 0 is not taken as false. Reading fails with
        // -1 and the default stays, so the picture is mirrored although the caller probably meant
        // to turn it off.
        QTest::newRow("mirror: a number where a bool is expected")
            << "SetVideoEncoderMirror" << QByteArray(R"({"mirror":0})") << -1
            << QStringList{"main.setVideoEncoderMirror(mirror=true)"};

        // Mutes
        QTest::newRow("teacher turns the student's video off")
            << "MuteLocalVideo" << QByteArray(R"({"mute":true})") << 0 << QStringList{"main.muteLocalVideo(mute=true)"};
        // An empty request turns the video back on, so a caller that wants to mute must send
        // "mute":true.
        QTest::newRow("local video: {} unmutes")
            << "MuteLocalVideo" << QByteArray("{}") << 0 << QStringList{"main.muteLocalVideo(mute=false)"};
        QTest::newRow("remote video")
            << "MuteRemoteVideo" << QByteArray(R"({"userId":"t1","mute":true})") << 0
            << QStringList{"main.muteRemoteVideoStream(mute=true,userId=t1)"};
        QTest::newRow("all remote video")
            << "MuteAllRemoteVideo" << QByteArray(R"({"mute":true})") << 0
            << QStringList{"main.muteAllRemoteVideoStreams(mute=true)"};
        // The same rule as for the preview: addressed to a sub room that does not exist, the
        // request answers 0 and leaves the main room's streams alone.
        QTest::newRow("all remote video: sub room absent")
            << "MuteAllRemoteVideo" << QByteArray(R"({"mute":true,"channelType":2})") << 0 << QStringList{};
    }
    // One body for all rows: the row's name is looked up in operations() and the found function is
    // called on the engine of `m_case`.
    void operation() { verifyOperation(m_case, operations()); }

    // Uses a real widget instead of a made-up number, because the simulated client draws only into
    // a window that belongs to this process.
    void ourWindowShowsATestPicture()
    {
        QWidget cell;
        cell.resize(160, 90);
        cell.show();
        // The window must really be on screen before its handle is used and its content grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        // The handle's type differs between platforms, so it is cast to a 64-bit integer to be
        // written as a plain JSON number.
        const QByteArray request = "{\"renderWnd\":" + QByteArray::number(qlonglong(cell.winId())) + "}";

        QCOMPARE(m_case.engine->StartLocalPreview(request.constData()), 0);
        // The picture is a child object of the window and may appear only after StartLocalPreview
        // has returned, so the check polls while events are processed. Its removal is awaited the
        // same way below.
        QTRY_VERIFY(cell.findChild<QObject *>(QStringLiteral("simulatedVideo")));
        const QImage shown = cell.grab().toImage();
        // One corner pixel is enough to tell the test picture from the widget's own background.
        QCOMPARE(shown.pixelColor(0, 0), QColor(40, 90, 160));

        QCOMPARE(m_case.engine->StopLocalPreview("{}"), 0);
        QTRY_VERIFY(!cell.findChild<QObject *>(QStringLiteral("simulatedVideo")));
    }

    void aRemoteUserMovesBetweenOurWindows()
    {
        QWidget first, second;
        // Loops over addresses because widgets cannot be copied. Both windows are visible before
        // the first request, so either can take the picture at once.
        for (QWidget *w : {&first, &second}) {
            w->resize(80, 60);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        auto request = [](QWidget &w) {
            return R"({"userId":"t1","renderWnd":)" + QByteArray::number(qlonglong(w.winId())) + "}";
        };
        m_case.engine->StartRemoteView(request(first).constData());
        QTRY_VERIFY(first.findChild<QObject *>(QStringLiteral("simulatedVideo")));
        // The same user with another window. The two checks after this belong together: the second
        // window gains the picture and the first one loses it, so this is a move and not a second
        // copy.
        m_case.engine->UpdateRemoteView(request(second).constData());
        QTRY_VERIFY(second.findChild<QObject *>(QStringLiteral("simulatedVideo")));
        QTRY_VERIFY(!first.findChild<QObject *>(QStringLiteral("simulatedVideo")));
        // Names only the user. The picture has to vanish from the second window, which shows that
        // the client followed the move and did not remember just the first window.
        m_case.engine->StopRemoteView(R"({"userId":"t1"})");
        QTRY_VERIFY(!second.findChild<QObject *>(QStringLiteral("simulatedVideo")));
    }

private:
    // Set up and taken down around each row and test, so no view or mute carries over from one to
    // the next.
    EngineCase m_case;
};

// The tests create widgets, which need a full application object; the variant without a GUI would
// not do here.
QTEST_MAIN(TestVideo)
#include "tst_mediabridge_video.moc"
