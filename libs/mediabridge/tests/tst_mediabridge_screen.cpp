// Screen sharing and the sub stream of the TRTC engine against the simulated room
// client: the capture target, capture and sub-stream calls with their defaults, the
// capture events, and the sources listing with its buffer protocol and its images,
// whose bytes travel as base64.

#include "mbenginecase.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

using mediabridge::TxSdkWrapper;
using trtc::sim::SimScreenSource;
using trtc::sim::TrtcSimulator;

namespace {

// Links the operation name in a data row to the member function to run, so a row for a further
// operation needs an entry here. GetScreenCaptureSources has tests of its own, as it also takes a
// length pointer and writes into its buffer.
const QHash<QString, EngineOperation> &operations()
{
    static const QHash<QString, EngineOperation> table{
        {"SelectScreenCaptureTarget", &TxSdkWrapper::SelectScreenCaptureTarget},
        {"StartScreenCapture", &TxSdkWrapper::StartScreenCapture},
        {"StopScreenCapture", &TxSdkWrapper::StopScreenCapture},
        {"PauseScreenCapture", &TxSdkWrapper::PauseScreenCapture},
        {"ResumeScreenCapture", &TxSdkWrapper::ResumeScreenCapture},
        {"StartRemoteSubStreamView", &TxSdkWrapper::StartRemoteSubStreamView},
        {"StopRemoteSubStreamView", &TxSdkWrapper::StopRemoteSubStreamView},
        {"SetSubStreamEncoderParam", &TxSdkWrapper::SetSubStreamEncoderParam},
        {"SetSubStreamMixVolume", &TxSdkWrapper::SetSubStreamMixVolume},
    };
    return table;
}

// Builds the expected text of a selection call. The arguments stand in byte order of their names,
// which puts highPerformance before highlight, so the flags text must keep that order too. The
// fields written out as fixed values are the same in every row.
QString target(const QString &flags, const QString &rect, qint64 sourceId, const QString &name, int type)
{
    return QStringLiteral("main.selectScreenCaptureTarget(captureChildWindow=false,%1,highlightColor=0,"
                          "highlightSize=0,rect={%2},sourceId=%3,sourceName=%4,type=%5)")
        .arg(flags, rect)
        .arg(sourceId)
        .arg(name)
        .arg(type);
}

// The flags a request gets when it names none of them, or when reading them fails.
const QString kNoMouseNoHighlight = QStringLiteral("captureMouse=false,highPerformance=true,highlight=false");
const QString kZeroRect = QStringLiteral("bottom=0,left=0,right=0,top=0");

// Every byte value, zero and non-UTF-8 ones among them.
QByteArray everyByte(int count)
{
    QByteArray bytes;
    // The value wraps after 255, so the byte at index 256 would be 0 again.
    for (int i = 0; i < count; ++i)
        bytes.append(char(i & 0xff));
    return bytes;
}

// After a successful read, length is the size of the text without a terminating zero. After a
// refusal for lack of room it is the size needed. text stays empty if only the first call was
// made.
struct Listing {
    int result = 0;
    int length = 0;
    QByteArray text;
};

// The two-call form: learn the length, then read with one byte more.
Listing listSources(TxSdkWrapper *engine, const QByteArray &request)
{
    // The request goes in through the same buffer the listing comes out of. The extra zero byte
    // terminates the request.
    std::vector<char> small(size_t(request.size()) + 1, '\0');
    memcpy(small.data(), request.constData(), size_t(request.size()));
    Listing first;
    // One byte is too little for any listing, so this call is meant to fail with -1 and leave the
    // needed size in length.
    first.length = 1;
    first.result = engine->GetScreenCaptureSources(small.data(), &first.length);
    // Any other outcome is handed back as it is, with empty text, so that the caller's own checks
    // show it.
    if (first.result != -1 || first.length <= 0)
        return first;
    // The buffer has to hold the request on the way in and the listing on the way out, hence the
    // larger of the two plus one byte. The filler 'x' makes sure that a zero behind a longer
    // listing was written by the engine.
    std::vector<char> buffer(size_t(qMax(first.length + 1, request.size() + 1)), 'x');
    memcpy(buffer.data(), request.constData(), size_t(request.size()));
    // Ends the request, which would otherwise run on into the filler.
    buffer[size_t(request.size())] = '\0';
    Listing second;
    // With one byte more than the text, the engine fills that last byte with zero. Reading the
    // buffer as a C string in the line after the call depends on it.
    second.length = first.length + 1;
    second.result = engine->GetScreenCaptureSources(buffer.data(), &second.length);
    second.text = QByteArray(buffer.data());
    return second;
}

} // namespace

class TestScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_case.init(); }
    void cleanup()
    {
        // Checked before the case is taken down, so that objects a test left open are still
        // counted.
        QCOMPARE(TrtcSimulator::instance()->outstandingDeviceObjects(), 0);
        m_case.cleanup();
    }

    // Each row gives the operation, its request, the expected return value and the expected calls
    // in order. An empty list means that the room client must not be called.
    void operation_data()
    {
        addOperationColumns();

        QTest::newRow("target: source and one edge, mouse and highlight off, high performance on")
            << "SelectScreenCaptureTarget" << QByteArray(R"({"sourceId":4242,"captureRect":{"left":10}})") << 0
            << QStringList{target(kNoMouseNoHighlight, "bottom=0,left=10,right=0,top=0", 4242, "", 1)};
        QTest::newRow("target: {} is screen type 1 without rectangle")
            << "SelectScreenCaptureTarget" << QByteArray("{}") << 0
            << QStringList{target(kNoMouseNoHighlight, kZeroRect, 0, "", 1)};
        // captureMouse comes as a bool and highlightWindow as the number 2, and both turn into
        // true.
        QTest::newRow("target: flags as bool or number, every key")
            << "SelectScreenCaptureTarget"
            << QByteArray(R"({"type":0,"sourceId":77,"sourceName":"Whiteboard","captureMouse":true,"highlightWindow":2,)"
                          R"("captureRect":{"left":1,"top":2,"right":3,"bottom":4}})")
            << 0
            << QStringList{target("captureMouse=true,highPerformance=true,highlight=true", "bottom=4,left=1,right=3,top=2",
                                  77, "Whiteboard", 0)};
        // Reading stops at "yes": the source id 5 is kept, while highlightWindow 1 is not applied
        // and highlight stays false. The selection is made with these values although the answer
        // is -1.
        QTest::newRow("target: a text flag answers -1, selected anyway")
            << "SelectScreenCaptureTarget" << QByteArray(R"({"sourceId":5,"captureMouse":"yes","highlightWindow":1})") << -1
            << QStringList{target(kNoMouseNoHighlight, kZeroRect, 5, "", 1)};
        // Unlike a flag of the wrong type, this does not count as a failure: the answer is 0 and
        // the four edges are zero.
        QTest::newRow("target: a rectangle that is no object holds no edges")
            << "SelectScreenCaptureTarget" << QByteArray(R"({"captureRect":5})") << 0
            << QStringList{target(kNoMouseNoHighlight, kZeroRect, 0, "", 1)};
        QTest::newRow("capture: {} shares the sub stream, no window, no audio")
            << "StartScreenCapture" << QByteArray("{}") << 0 << QStringList{"main.startScreenCapture(streamType=2,view=0)"};
        // The order of the two expected calls matters: local audio has to be running before the
        // capture starts. renderWnd 9 is passed on as the view.
        QTest::newRow("capture: audio first, then the capture")
            << "StartScreenCapture" << QByteArray(R"({"renderWnd":9,"startLocalAudio":true})") << 0
            << QStringList{"main.startLocalAudio(quality=2)", "main.startScreenCapture(streamType=2,view=9)"};
        // An absent sub-room cloud is no error here: the answer is 0 and nothing is called.
        QTest::newRow("capture: absent sub room")
            << "StartScreenCapture" << QByteArray(R"({"channelType":2})") << 0 << QStringList{};
        QTest::newRow("stop capture") << "StopScreenCapture" << QByteArray("{}") << 0
                                      << QStringList{"main.stopScreenCapture()"};
        QTest::newRow("pause capture") << "PauseScreenCapture" << QByteArray("{}") << 0
                                       << QStringList{"main.pauseScreenCapture()"};
        QTest::newRow("resume capture") << "ResumeScreenCapture" << QByteArray() << 0
                                        << QStringList{"main.resumeScreenCapture()"};
        // The request asks for stream type 0, but the call carries 2, so the key has no effect on
        // this operation.
        QTest::newRow("teacher's screen: always stream type 2")
            << "StartRemoteSubStreamView" << QByteArray(R"({"userId":"t1","renderWnd":5,"streamType":0,"channelType":1})")
            << 0 << QStringList{"main.startRemoteView(streamType=2,userId=t1,view=5)"};
        // The view is kept and the user id stays empty. The call is made all the same, and only
        // the -1 tells of the failure.
        QTest::newRow("teacher's screen: a number for userId")
            << "StartRemoteSubStreamView" << QByteArray(R"({"renderWnd":5,"userId":7})") << -1
            << QStringList{"main.startRemoteView(streamType=2,userId=,view=5)"};
        QTest::newRow("teacher's screen removed")
            << "StopRemoteSubStreamView" << QByteArray(R"({"userId":"t1","channelType":1})") << 0
            << QStringList{"main.stopRemoteView(streamType=2,userId=t1)"};
        QTest::newRow("sub-stream encoder defaults")
            << "SetSubStreamEncoderParam" << QByteArray("{}") << 0
            << QStringList{"main.setSubStreamEncoderParam(enableAdjustRes=false,minVideoBitrate=1000,resMode=0,"
                           "videoBitrate=1800,videoFps=15,videoResolution=64)"};
        // A null bitrate fails the parse. videoFps 10 had already been read and is used, while the
        // bitrate falls back to its default of 1800.
        QTest::newRow("sub-stream encoder: a failing key keeps what was read")
            << "SetSubStreamEncoderParam" << QByteArray(R"({"videoFps":10,"videoBitrate":null})") << -1
            << QStringList{"main.setSubStreamEncoderParam(enableAdjustRes=false,minVideoBitrate=1000,resMode=0,"
                           "videoBitrate=1800,videoFps=10,videoResolution=64)"};
        QTest::newRow("sub-stream mix volume default")
            << "SetSubStreamMixVolume" << QByteArray("{}") << 0 << QStringList{"main.setSubStreamMixVolume(volume=100)"};
    }
    void operation() { verifyOperation(m_case, operations()); }

    void captureEventsFollowTheCalls()
    {
        RecordingAvCallback receiver;
        m_case.engine->SetAvCallback(&receiver);
        // Set up before the first call, so that no delivery can slip by before the wait begins.
        QSignalSpy delivered(TrtcSimulator::instance(), &TrtcSimulator::callbackDelivered);
        m_case.engine->StartScreenCapture("{}");
        m_case.engine->PauseScreenCapture("{}");
        m_case.engine->ResumeScreenCapture("{}");
        m_case.engine->StopScreenCapture("{}");
        // Waits for the event of the last call only. The comparison below then requires all four,
        // in the order of the calls.
        QVERIFY(waitDelivered(delivered, QStringLiteral("onScreenCaptureStoped")));
        QStringList names;
        for (const auto &e : receiver.events())
            names << e.name;
        // The names are compared letter for letter with what the receiver gets, including
        // "ScreenCaptureStoped".
        QCOMPARE(names, (QStringList{"ScreenCaptureStarted", "ScreenCapturePaused", "ScreenCaptureResumed",
                                     "ScreenCaptureStoped"}));
        // Detaches the receiver, which is a local object, before it is destroyed.
        m_case.engine->SetAvCallback(nullptr);
    }

    // One buffer carries the request in and the listing out, and length carries the room given in
    // and the text size out. The steps go through no length pointer, too little room, no buffer,
    // an exact fit and room to spare.
    void listingBufferProtocol()
    {
        SimScreenSource screen;
        screen.type = 1;
        screen.sourceId = 1;
        screen.name = QStringLiteral("Screen 1");
        // Has an id but no name, so it must be missing from the expected text, which lists two of
        // the three sources.
        SimScreenSource unnamed;
        unnamed.sourceId = 2;
        SimScreenSource window;
        window.type = 0;
        // A negative id has to come through with its sign.
        window.sourceId = -5;
        window.name = QStringLiteral("Tafel \u00fcber alles");
        TrtcSimulator::instance()->setScreenCaptureSources({screen, unnamed, window});
        // The name stands unescaped, in UTF-8.
        const QByteArray text = "[{\"sourceId\":1,\"sourceName\":\"Screen 1\",\"type\":1},"
                                "{\"sourceId\":-5,\"sourceName\":\"Tafel \xc3\xbc" "ber alles\",\"type\":0}]";
        // Counts UTF-8 bytes, so the umlaut adds two. The literal above is split behind \xbc
        // because the letters "be" that follow would be read as further hex digits of the escape.
        const int n = text.size();

        // No length pointer: nothing listed, nothing touched.
        char request[] = "{}";
        QCOMPARE(m_case.engine->GetScreenCaptureSources(request, nullptr), -1);
        QVERIFY(TrtcSimulator::instance()->calls("getScreenCaptureSources").isEmpty());
        QCOMPARE(QByteArray(request), QByteArray("{}"));

        // A 1-byte buffer: -1, the length needed, the buffer untouched.
        int length = 1;
        QCOMPARE(m_case.engine->GetScreenCaptureSources(request, &length), -1);
        QCOMPARE(length, n);
        // The refused call leaves the request in place, so a caller can use it again for the next
        // one.
        QCOMPARE(QByteArray(request), QByteArray("{}"));

        // No buffer: -1 and the length.
        length = 0;
        QCOMPARE(m_case.engine->GetScreenCaptureSources(nullptr, &length), -1);
        QCOMPARE(length, n);

        // Exactly n: the text without a terminating zero; the bytes after it untouched.
        std::vector<char> buffer(size_t(n) + 4, 'x');
        // The buffer is read as a request before it is written, so it must start with a terminated
        // text, not with filler.
        buffer[0] = '{';
        buffer[1] = '}';
        buffer[2] = '\0';
        length = n;
        QCOMPARE(m_case.engine->GetScreenCaptureSources(buffer.data(), &length), 0);
        QCOMPARE(length, n);
        // Read with an explicit size, as an exact fit leaves no room for a terminating zero.
        QCOMPARE(QByteArray(buffer.data(), n), text);
        QCOMPARE(QByteArray(buffer.data() + n, 4), QByteArray("xxxx"));

        // Larger: the whole given length zero-filled behind the text.
        std::fill(buffer.begin(), buffer.end(), 'x');
        // An empty request text lists the sources just as "{}" does.
        buffer[0] = '\0';
        // Of the n + 4 bytes, n + 3 are offered: the text takes n, the next three become zero, and
        // the last one, outside the given length, keeps its 'x'.
        length = n + 3;
        QCOMPARE(m_case.engine->GetScreenCaptureSources(buffer.data(), &length), 0);
        QCOMPARE(length, n);
        QCOMPARE(QByteArray(buffer.data(), n + 4), text + QByteArray(3, '\0') + "x");

        const auto exits = m_case.log("TxSdkWrapper::GetScreenCaptureSources");
        QVERIFY(exits.size() >= 2);
        // The entry of the call without a length pointer, which has no "ret" part. The next entry,
        // from the 1-byte call, logs length -1 although the caller was given n.
        QCOMPARE(exits.first().text, QStringLiteral(" length: -1 params: {}"));
        QCOMPARE(exits.at(1).text, QStringLiteral(" ret: -1 length: -1 params: {}"));
        // On success the params part shows the listing, not the request, since the buffer has been
        // overwritten by then.
        QCOMPARE(exits.last().text, " ret: 0 length: " + QString::number(n) + " params: " + QString::fromUtf8(text));
    }

    void listingWithoutSources_data()
    {
        QTest::addColumn<bool>("listAvailable");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("buffer");
        // With every source left out for want of a name, the text is the four bytes of the JSON
        // null, not an empty array.
        QTest::newRow("no named source lists as null") << true << 0 << 4 << QByteArray("null");
        // The unchanged length tells this -1 from the one for a short buffer, where length becomes
        // the size needed.
        QTest::newRow("no list at all: -1, length as given") << false << -1 << 16 << QByteArray("{}");
    }
    void listingWithoutSources()
    {
        QFETCH(bool, listAvailable);
        QFETCH(int, result);
        QFETCH(int, length);
        QFETCH(QByteArray, buffer);
        SimScreenSource unnamed;
        unnamed.sourceId = 3;
        unnamed.name = QString();
        TrtcSimulator::instance()->setScreenCaptureSources({unnamed});
        TrtcSimulator::instance()->setScreenCaptureListAvailable(listAvailable);
        char text[16] = "{}";
        int given = 16;
        QCOMPARE(m_case.engine->GetScreenCaptureSources(text, &given), result);
        QCOMPARE(given, length);
        // The buffer is read up to its first zero: behind "null" the remaining 12 of the 16 bytes
        // are zero-filled.
        QCOMPARE(QByteArray(text), buffer);
    }

    // The window below carries both images in every row, so only the request decides which are
    // listed. A request that fails to parse does not fail the listing, whose result must be 0
    // throughout.
    void listingImages_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("thumb");
        QTest::addColumn<bool>("icon");
        QTest::newRow("none asked for, none given though the room client made them") << QByteArray("{}") << false << false;
        QTest::newRow("thumbnails") << QByteArray(R"({"thumbSize":{"cx":160,"cy":90}})") << true << false;
        QTest::newRow("thumbnails and icons")
            << QByteArray(R"({"thumbSize":{"cx":160,"cy":90},"iconSize":{"cx":32,"cy":32}})") << true << true;
        QTest::newRow("not JSON: neither") << QByteArray("{\"thumbSize\":{\"cx\":160,\"cy\":90}") << false << false;
        // The icon's cx is a text and fails, but the thumbnail size had been read before it and
        // still counts.
        QTest::newRow("a failing icon size keeps the thumbnails")
            << QByteArray(R"({"thumbSize":{"cx":160,"cy":90},"iconSize":{"cx":"32"}})") << true << false;
        // The thumbnail size comes first, so its failure also keeps the valid icon size from being
        // used.
        QTest::newRow("a failing thumbnail size: neither")
            << QByteArray(R"({"thumbSize":{"cx":"160"},"iconSize":{"cx":32,"cy":32}})") << false << false;
    }
    void listingImages()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, thumb);
        QFETCH(bool, icon);
        SimScreenSource window;
        window.type = 0;
        window.sourceId = 4242;
        window.name = QStringLiteral("Whiteboard");
        // Four bytes per pixel: 6 x 4 x 4 = 96 bytes. That is 32 full groups of three, so the
        // base64 text is 128 characters long without padding.
        window.thumb = everyByte(6 * 4 * 4);
        window.thumbWidth = 6;
        window.thumbHeight = 4;
        // Takes 17 bytes and drops the first, which leaves the values 1 to 16 for 2 x 2 pixels. 16
        // is no multiple of three, so this base64 text ends in padding, unlike the thumbnail's.
        window.icon = everyByte(2 * 2 * 4 + 1).mid(1); // another alignment of the base64 groups
        window.iconWidth = 2;
        window.iconHeight = 2;
        SimScreenSource bare;
        bare.sourceId = 1;
        bare.name = QStringLiteral("Screen 1");
        TrtcSimulator::instance()->setScreenCaptureSources({window, bare});

        const Listing listing = listSources(m_case.engine, request);
        QCOMPARE(listing.result, 0);
        // The text was read up to its first zero, so equal sizes show that it ends exactly where
        // the reported length says.
        QCOMPARE(listing.text.size(), listing.length);
        const QJsonArray sources = QJsonDocument::fromJson(listing.text).array();
        QCOMPARE(sources.size(), 2);
        const QJsonObject first = sources.at(0).toObject();
        QCOMPARE(first.contains("thumbSize"), thumb);
        QCOMPARE(first.contains("iconSize"), icon);
        if (thumb) {
            // The same key that holds the wanted cx and cy in the request holds the image itself
            // in the answer.
            const QJsonObject image = first.value("thumbSize").toObject();
            QCOMPARE(image.keys(), (QStringList{"buffer", "height", "length", "width"}));
            // Counts the raw bytes, 96 here, not the 128 characters of base64.
            QCOMPARE(image.value("length").toInt(), window.thumb.size());
            QCOMPARE(image.value("width").toInt(), 6);
            QCOMPARE(image.value("height").toInt(), 4);
            QCOMPARE(QByteArray::fromBase64(image.value("buffer").toString().toLatin1()), window.thumb);
        }
        if (icon) {
            const QJsonObject image = first.value("iconSize").toObject();
            QCOMPARE(image.value("length").toInt(), window.icon.size());
            QCOMPARE(QByteArray::fromBase64(image.value("buffer").toString().toLatin1()), window.icon);
        }
        // A source without images never gets an image object.
        QCOMPARE(sources.at(1).toObject().keys(), (QStringList{"sourceId", "sourceName", "type"}));
        // Compact, keys in byte order.
        QVERIFY(!listing.text.contains("\": ") && !listing.text.contains(", ") && !listing.text.contains('\n'));
        // The order is checked in the raw text because QJsonObject sorts its keys and so could not
        // show how they were written.
        QStringList order;
        if (icon)
            order << "iconSize";
        order << "sourceId" << "sourceName";
        if (thumb)
            order << "thumbSize" << "buffer" << "height" << "length" << "width";
        order << "type";
        int at = -1;
        for (const QString &key : order) {
            // Searches behind the previous hit, so each key must follow the one before. A missing
            // key gives -1, which is never greater than the last position and fails too.
            const int next = listing.text.indexOf("\"" + key.toLatin1() + "\":", at + 1);
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }
    }

    // No sources are set here, so the simulator's own two are listed, with pictures made in the
    // size the request names.
    void paintedThumbnailsOfTheAskedSize()
    {
        const Listing listing = listSources(m_case.engine, R"({"thumbSize":{"cx":160,"cy":90}})");
        QCOMPARE(listing.result, 0);
        const auto asked = TrtcSimulator::instance()->calls("getScreenCaptureSources");
        QVERIFY(!asked.isEmpty());
        // listSources calls the engine twice, so the last recorded call is looked at, the one
        // behind the text that was read.
        QCOMPARE(asked.last().args.value("thumbWidth").toInt(), 160);
        QCOMPARE(asked.last().args.value("thumbHeight").toInt(), 90);
        const QJsonArray sources = QJsonDocument::fromJson(listing.text).array();
        QCOMPARE(sources.size(), 2);
        for (const auto &value : sources) {
            const QJsonObject image = value.toObject().value("thumbSize").toObject();
            QCOMPARE(image.value("width").toInt(), 160);
            QCOMPARE(image.value("height").toInt(), 90);
            // 160 x 90 pixels of four bytes make 57600 bytes, checked both in the reported length
            // and in the decoded data.
            QCOMPARE(image.value("length").toInt(), 160 * 90 * 4);
            const QByteArray pixels = QByteArray::fromBase64(image.value("buffer").toString().toLatin1());
            QCOMPARE(pixels.size(), 160 * 90 * 4);
            // The top-left pixel of the test picture, as B, G, R, A.
            QCOMPARE(pixels.left(4), QByteArray("\xa0\x5a\x28\xff", 4));
        }
    }

private:
    EngineCase m_case;
};

// Runs with a QCoreApplication only, so this test needs no display. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestScreen)
#include "tst_mediabridge_screen.moc"
