// The simulated room client itself: a callback thread per cloud, the journal, the
// engine's answers, the encoder and frame hooks, devices, the VOD player, and test
// pictures in video windows.

#include "trtcsimulator.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <cstring>
#include <mutex>

using namespace trtc;
using namespace trtc::sim;

namespace {

// Notes each callback as text, with the thread that ran the latest one. Callbacks come on a
// cloud's own thread while the test reads from the main one, so both fields are used under the
// mutex.
class Recorder : public ITRTCCloudCallback
{
public:
    void onEnterRoom(int result) override { add("onEnterRoom " + QString::number(result)); }
    void onRemoteUserEnterRoom(const char *userId) override { add("onRemoteUserEnterRoom " + QString::fromUtf8(userId)); }
    void onStartPublishing(int errCode, const char *) override { add("onStartPublishing " + QString::number(errCode)); }
    void onCameraDidReady() override { add("onCameraDidReady"); }

    // Returns a copy, so the test can compare it while further callbacks arrive.
    QStringList events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::thread::id thread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_thread;
    }

private:
    void add(const QString &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << event;
        m_thread = std::this_thread::get_id();
    }
    std::mutex m_mutex;
    QStringList m_events;
    std::thread::id m_thread;
};

// Puts an 'S' in front of frames of stream type 0, so "frame" (5 bytes) becomes "Sframe" (6
// bytes). For other streams it returns false and writes nothing.
class PrefixListener : public liteav::ITXLiteAVEncodedDataProcessingListener
{
public:
    bool onEncodedVideo(liteav::EncodedFrame &frame) override
    {
        if (frame.streamType != 0)
            return false;
        const size_t size = frame.originData->size();
        // The output is sized for the extra byte before anything is written to it.
        frame.processedData->setSize(size + 1);
        frame.processedData->data()[0] = 'S';
        std::memcpy(frame.processedData->data() + 1, frame.originData->cdata(), size);
        thread = std::this_thread::get_id();
        return true;
    }
    // Has no lock: the test reads it only after encodeVideoFrame() has returned the rewritten
    // frame.
    std::thread::id thread;
};

// Keeps the stream type, length and thread of the last frame and counts them all.
class FrameCounter : public ITRTCVideoRenderCallback
{
public:
    void onRenderVideoFrame(const char *, int streamType, TRTCVideoFrame *frame) override
    {
        lastStreamType = streamType;
        lastLength = frame->length;
        thread = std::this_thread::get_id();
        // Raised last: a thread that sees the new count also sees the plain fields written before
        // it.
        ++frames;
    }
    std::atomic<int> frames{0};
    int lastStreamType = -1;
    uint32_t lastLength = 0;
    std::thread::id thread;
};

} // namespace

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *count) : m_count(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Lets the event go on, so counting does not change what gets painted.
        return false;
    }

private:
    // Not owned; the counted variable must outlive this filter.
    int *m_count;
};

class TestTrtcSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs picture changes still queued by the previous test, so they cannot reach into this
        // one; after that the answers return to their defaults.
        QCoreApplication::sendPostedEvents();
        TrtcSimulator::instance()->reset();
    }
    // Runs after a failed test too, so each test starts without a shared cloud and the first
    // sharedCloud() call builds a new one.
    void cleanup() { destroySharedCloud(); }

    void answersOnACallbackThreadPerCloud()
    {
        // The cast holds because sharedCloud() builds nothing but SimulatedCloud objects.
        auto *main = static_cast<SimulatedCloud *>(sharedCloud());
        auto *sub = static_cast<SimulatedCloud *>(main->createSubCloud());
        QVERIFY(sub);
        Recorder mainRecorder, subRecorder;
        main->addCallback(&mainRecorder);
        sub->addCallback(&subRecorder);

        // Set up before the calls below, as a spy does not see signals sent earlier.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        TRTCParams params;
        params.roomId = 7;
        main->enterRoom(params, 1);
        sub->remoteUserEnterRoom("1001");
        QTRY_COMPARE(delivered.size(), 2);
        // 120 is the default enter result that init() restored through reset().
        QCOMPARE(mainRecorder.events(), QStringList{"onEnterRoom 120"});
        QCOMPARE(subRecorder.events(), QStringList{"onRemoteUserEnterRoom 1001"});
        // Each recorder must have been called on its own cloud's thread; the checks below also
        // tell the two threads from each other and from the test's thread.
        QVERIFY(mainRecorder.thread() == main->callbackThreadId());
        QVERIFY(subRecorder.thread() == sub->callbackThreadId());
        QVERIFY(main->callbackThreadId() != sub->callbackThreadId());
        QVERIFY(main->callbackThreadId() != std::this_thread::get_id());

        const auto calls = TrtcSimulator::instance()->calls("enterRoom");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().cloud, QStringLiteral("main"));
        QCOMPARE(calls.first().args.value("roomId").toUInt(), 7u);
        QCOMPARE(calls.first().args.value("scene").toInt(), 1);
        // The journal entry holds the room and the scene, but the signature must stay out of it.
        QVERIFY(!calls.first().args.contains("userSig"));
        QCOMPARE(TrtcSimulator::instance()->subClouds().size(), 1);
        // Must also take the sub cloud off the simulator's list, or subClouds() would keep a stale
        // pointer.
        main->destroySubCloud(sub);
        QVERIFY(TrtcSimulator::instance()->subClouds().isEmpty());
    }

    void answersCanBeScripted()
    {
        auto *cloud = static_cast<SimulatedCloud *>(sharedCloud());
        Recorder recorder;
        cloud->addCallback(&recorder);
        // Scripted before the calls, since each answer is drawn from the state at that time.
        TrtcSimulator::instance()->setStartPublishingResult(-1, "refused");
        TrtcSimulator::instance()->setSubCloudCreationFails(true);
        cloud->startPublishing("s1", 2);
        // Polled, because the answer arrives on the callback thread some time after
        // startPublishing() returns.
        QTRY_COMPARE(recorder.events(), QStringList{"onStartPublishing -1"});
        QVERIFY(!cloud->createSubCloud());
        cloud->removeCallback(&recorder);
        cloud->startLocalPreview(0);
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        // Waiting for a delivery gives the next check its meaning: without it, the count could
        // still be 1 only because the callback had not run yet.
        QVERIFY(delivered.wait(10000));
        QCOMPARE(recorder.events().size(), 1);
    }

    void encoderHookRewritesFrames()
    {
        auto *cloud = static_cast<SimulatedCloud *>(sharedCloud());
        PrefixListener listener;
        // The baseline: without a listener the bytes come back unchanged.
        QCOMPARE(cloud->encodeVideoFrame(0, "frame"), QByteArray("frame"));
        // The listener travels as its address, written as a decimal number inside the JSON text.
        // Nothing keeps the object alive through that number, so it has to exist as long as it is
        // registered.
        const QByteArray command = R"({"api":"setEncodedDataProcessingListener","params":{"listener":)"
                                   + QByteArray::number(qulonglong(reinterpret_cast<uintptr_t>(&listener))) + "}}";
        cloud->callExperimentalAPI(command.constData());
        QCOMPARE(cloud->encodeVideoFrame(0, "frame"), QByteArray("Sframe"));
        // The listener returns false for stream type 1, and the frame must then pass unchanged.
        QCOMPARE(cloud->encodeVideoFrame(1, "small"), QByteArray("small"));
        QVERIFY(listener.thread == cloud->encoderThreadId());
        // A null command takes the listener off again, as the plain "frame" below shows.
        cloud->callExperimentalAPI(nullptr);
        QCOMPARE(cloud->encodeVideoFrame(0, "frame"), QByteArray("frame"));
    }

    void localFramesReachTheRenderCallback()
    {
        auto *cloud = static_cast<SimulatedCloud *>(sharedCloud());
        FrameCounter counter;
        QCOMPARE(cloud->setLocalVideoRenderCallback(3, 1, &counter), 0);
        cloud->deliverLocalVideoFrame(0, 4, 4, QByteArray(64, 'x'));
        // Checked without waiting: deliverLocalVideoFrame() returns only once the callback has run
        // on the frame thread.
        QCOMPARE(counter.frames.load(), 1);
        QCOMPARE(counter.lastLength, 64u);
        QVERIFY(counter.thread == cloud->frameThreadId());
        // A null callback ends the delivery, so the second frame leaves the count at 1.
        cloud->setLocalVideoRenderCallback(0, 0, nullptr);
        cloud->deliverLocalVideoFrame(0, 4, 4, QByteArray(64, 'x'));
        QCOMPARE(counter.frames.load(), 1);
    }

    void devices()
    {
        auto *sim = TrtcSimulator::instance();
        // Replaces the default camera. The Chinese name checks that UTF-8 text survives the trip
        // through the char pointers.
        sim->setDevices(DeviceType::Camera, {{"前置摄像头", "cam-a"}, {"USB Camera", "cam-b"}});
        ITRTCDeviceManager *manager = sharedCloud()->getDeviceManager();
        QVERIFY(manager);
        ITRTCDeviceCollection *cameras = manager->getDevicesList(DeviceType::Camera);
        QCOMPARE(cameras->getCount(), 2u);
        QCOMPARE(QString::fromUtf8(cameras->getDeviceName(0)), QStringLiteral("前置摄像头"));
        QCOMPARE(QByteArray(cameras->getDevicePID(1)), QByteArray("cam-b"));
        // The whole collection counts as one object, not one per camera, until release() gives it
        // back.
        QCOMPARE(sim->outstandingDeviceObjects(), 1);
        cameras->release();
        QCOMPARE(sim->outstandingDeviceObjects(), 0);

        QCOMPARE(manager->setCurrentDevice(DeviceType::Camera, "cam-b"), 0);
        ITRTCDeviceInfo *current = manager->getCurrentDevice(DeviceType::Camera);
        QCOMPARE(QByteArray(current->getDevicePID()), QByteArray("cam-b"));
        // The current device is an object of its own, and the caller has to release it as well.
        current->release();

        sim->setDeviceListAvailable(DeviceType::Speaker, false);
        // An unavailable list is a null pointer, not a collection with a count of 0.
        QVERIFY(!manager->getDevicesList(DeviceType::Speaker));
        sim->setDeviceManagerAvailable(false);
        QVERIFY(!sharedCloud()->getDeviceManager());
    }

    void vodPlayer()
    {
        // The player plays real files (the Mediabridge tests play one); a file that is
        // not there reports an error when started.
        struct Events : ITXVodPlayerEventCallback {
            void onVodPlayerStarted(uint64_t) override { ++started; }
            void onVodPlayerError(int) override { ++errors; }
            // Atomic, so a callback on another thread can raise the counts while the test polls
            // them.
            std::atomic<int> started{0};
            std::atomic<int> errors{0};
        } events;
        const QString missing = QDir::tempPath() + QStringLiteral("/no-such-vod-file.mp4");
        IVodPlayer *player = sharedCloud()->createVodPlayer(missing.toUtf8().constData(), false);
        player->setEventCallback(&events);
        // -1 stands for an unknown length, as nothing has been opened.
        QCOMPARE(player->getDuration(), int64_t(-1));
        player->start();
        // Waits for the error first; only then does the zero count of starts below prove anything.
        QTRY_COMPARE(events.errors.load(), 1);
        QCOMPARE(events.started.load(), 0);
        // Unset before the player is destroyed, while the local events object still exists.
        player->setEventCallback(nullptr);
        sharedCloud()->destroyVodPlayer(player);
        QCOMPARE(TrtcSimulator::instance()->calls("createVodPlayer").first().args.value("mediaFile").toString(), missing);
    }

    void videoWindowsShowATestPicture()
    {
        QWidget cell;
        cell.resize(160, 90);
        cell.show();
        // winId() makes Qt create a native window for the cell, and the painter finds the widget
        // again by that id.
        const auto view = TXView(cell.winId());
        sharedCloud()->startRemoteView("1001", 0, view);
        // The picture is queued, so the event loop must run before it exists. It is found as a
        // child because the filter's parent is the cell.
        QTRY_VERIFY(cell.findChild<QObject *>("simulatedVideo"));
        const QImage picture = cell.grab().toImage();
        // Pixel (2, 2) lies near the corner where the gradient starts, well away from the centred
        // label, so it must differ from the plain background.
        QVERIFY(picture.pixelColor(2, 2) != cell.palette().window().color());
        sharedCloud()->stopRemoteView("1001", 0);
        QTRY_VERIFY(!cell.findChild<QObject *>("simulatedVideo"));
    }

    // For benchmarks: the remote view calls are counted, and only counted while
    // asked so: no journal entry, no test picture; then everything as before.
    void remoteViewCallsCountedOnly()
    {
        TrtcSimulator *simulator = TrtcSimulator::instance();
        simulator->clearCalls();
        QWidget cell;
        cell.resize(160, 90);
        cell.show();
        const auto view = TXView(cell.winId());
        // The count runs on across tests, so only differences from this reading are compared.
        const quint64 before = simulator->remoteViewCalls();
        simulator->setRemoteViewCallsCountedOnly(true);
        sharedCloud()->startRemoteView("1003", 0, view);
        sharedCloud()->updateRemoteView("1003", 0, view);
        sharedCloud()->stopRemoteView("1003", 0);
        simulator->setRemoteViewCallsCountedOnly(false);
        // Start, update and stop make three calls.
        QCOMPARE(simulator->remoteViewCalls() - before, quint64(3));
        QVERIFY(simulator->calls().isEmpty());
        // Runs whatever is queued; a picture requested by mistake would exist by now, so its
        // absence below means something.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!cell.findChild<QObject *>("simulatedVideo"));

        sharedCloud()->startRemoteView("1003", 0, view);
        // The fourth call is counted although the mode is off again; now it also leaves a journal
        // entry and a picture.
        QCOMPARE(simulator->remoteViewCalls() - before, quint64(4));
        QCOMPARE(simulator->calls("startRemoteView").size(), 1);
        QTRY_VERIFY(cell.findChild<QObject *>("simulatedVideo"));
        sharedCloud()->stopRemoteView("1003", 0);
        QTRY_VERIFY(!cell.findChild<QObject *>("simulatedVideo"));
    }

    void videoWindowsGetFramesAgainAndAgain()
    {
        // As the classroom leaves a video area: Qt's painting off, the engine draws.
        QWidget cell;
        cell.resize(160, 90);
        cell.show();
        cell.setUpdatesEnabled(false);
        sharedCloud()->startRemoteView("1002", 0, TXView(cell.winId()));
        QTRY_VERIFY(cell.findChild<QObject *>("simulatedVideo"));
        // What covered the window for a while is drawn over by the next frames.
        int frames = 0;
        PaintCounter counter(&frames);
        // Qt asks the filter installed last first, so this one sees a paint before the picture
        // filter ends it.
        cell.installEventFilter(&counter);
        QTRY_VERIFY(frames >= 3);
        sharedCloud()->stopRemoteView("1002", 0);
        QTRY_VERIFY(!cell.findChild<QObject *>("simulatedVideo"));
    }
};

// With Qt Widgets in use this creates a QApplication, without which VideoPainter does nothing, and
// runs the tests on the GUI thread.
QTEST_MAIN(TestTrtcSimulator)
#include "tst_trtc_simulator.moc"
