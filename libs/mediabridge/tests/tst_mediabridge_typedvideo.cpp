// The typed video entries against the text operations of the same names: on the
// TRTC engine, in the main and the sub room, each typed request makes the calls,
// answers and writes the log entry that its text makes; on the Agora engine, which
// has no typed road of its own, it answers as its text does.

#include "agorasdkwrapper.h"
#include "agorasimulator.h"
#include "mbenginecase.h"

#include <QtTest>

#include <functional>

using mediabridge::TxSdkWrapper;
using mediabridge::VideoKeys;
using VideoRequest = Mediabridge::VideoRequest;
using TypedOperation = int (mediabridge::TmAvBase::*)(const VideoRequest &);
using TextOperation = int (mediabridge::TmAvBase::*)(const char *);

// Qt Test keeps column values in QVariant, which accepts pointers to member functions only once
// their types are declared as metatypes. Without these lines addColumn and QFETCH would not
// compile for them.
Q_DECLARE_METATYPE(TypedOperation)
Q_DECLARE_METATYPE(TextOperation)

namespace {

// One operation in both forms. `name` is more than a label: textOf picks the keys by it, and the
// log check looks for entries under "TxSdkWrapper::" plus this name, so it must be spelled like
// the text operation.
struct Entry {
    const char *name;
    TypedOperation typed;
    TextOperation text;
};

const Entry kEntries[] = {
    {"StartLocalPreview", &mediabridge::TmAvBase::StartLocalPreviewWith, &mediabridge::TmAvBase::StartLocalPreview},
    {"StartRemoteView", &mediabridge::TmAvBase::StartRemoteViewWith, &mediabridge::TmAvBase::StartRemoteView},
    {"UpdateRemoteView", &mediabridge::TmAvBase::UpdateRemoteViewWith, &mediabridge::TmAvBase::UpdateRemoteView},
    {"StopRemoteView", &mediabridge::TmAvBase::StopRemoteViewWith, &mediabridge::TmAvBase::StopRemoteView},
    {"StartRemoteSubStreamView", &mediabridge::TmAvBase::StartRemoteSubStreamViewWith,
     &mediabridge::TmAvBase::StartRemoteSubStreamView},
    {"StopRemoteSubStreamView", &mediabridge::TmAvBase::StopRemoteSubStreamViewWith,
     &mediabridge::TmAvBase::StopRemoteSubStreamView},
};

// The text a caller of the text operation would send for `request`.
QByteArray textOf(const char *name, const VideoRequest &request)
{
    const QByteArray op(name);
    // Starting and updating a remote view use user, window and stream, so that set is the default;
    // the branches pick the other sets. A new row in kEntries whose operation takes different keys
    // needs a branch here, or its text will not match its typed request.
    VideoKeys keys = VideoKeys::UserWindowStream;
    if (op == "StartLocalPreview")
        keys = VideoKeys::Window;
    else if (op == "StopRemoteView")
        keys = VideoKeys::UserStream;
    else if (op == "StartRemoteSubStreamView")
        keys = VideoKeys::UserWindow;
    else if (op == "StopRemoteSubStreamView")
        keys = VideoKeys::User;
    return QByteArray::fromStdString(mediabridge::VideoRequestText(request, keys));
}

// Shared by the TRTC and the Agora test. Each of the six operations gets four rows, 24 in all:
// main room, sub room, a user id that needs escaping, and no user.
void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TypedOperation>("typed");
    QTest::addColumn<TextOperation>("text");
    QTest::addColumn<QByteArray>("userId");
    QTest::addColumn<int>("streamType");
    QTest::addColumn<int>("channelType");
    for (const Entry &entry : kEntries) {
        for (const int channel : {1, 2}) {
            const QByteArray room = channel == 2 ? " in the sub room" : " in the main room";
            QTest::newRow(QByteArray(entry.name) + room) << entry.name << entry.typed << entry.text
                                                         << QByteArray("trtc-teacher") << 0 << channel;
        }
        // The user id holds a quote, a backslash and a two-byte UTF-8 letter. The first two must
        // be escaped in JSON, so a typed road that logs or passes on the id differently from the
        // text shows up here.
        QTest::newRow(QByteArray(entry.name) + ", small stream, a user id to escape")
            << entry.name << entry.typed << entry.text << QByteArray("t\"1\\\xc3\xa9") << 1 << 1;
        // A null QByteArray, not an empty one: requestOf turns it into a null pointer, which
        // stands for a request without a user.
        QTest::newRow(QByteArray(entry.name) + ", no user") << entry.name << entry.typed << entry.text << QByteArray()
                                                           << 0 << 1;
    }
}

// The request only points into `userId` and does not own the text, so the caller must keep that
// QByteArray alive and unchanged while the request is in use. The window number is arbitrary;
// these tests compare recorded calls and show no picture.
VideoRequest requestOf(const QByteArray &userId, int streamType, int channelType)
{
    VideoRequest request;
    request.userId = userId.isNull() ? nullptr : userId.constData();
    request.renderWnd = 4321;
    request.streamType = streamType;
    request.channelType = channelType;
    return request;
}

} // namespace

class TestTypedVideo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_case.init();
        // The rows with channelType 2 need an existing sub room. Without one those operations
        // would make no call, and the check for a non-empty journal would fail. The calls made by
        // the set-up are then forgotten.
        QCOMPARE(m_case.engine->CreateSubChannel("{}"), 0);
        trtc::sim::TrtcSimulator::instance()->clearCalls();
    }
    void cleanup() { m_case.cleanup(); }

    void trtcAnswersAsItsText_data() { addRows(); }
    void trtcAnswersAsItsText()
    {
        QFETCH(QString, name);
        QFETCH(TypedOperation, typed);
        QFETCH(TextOperation, text);
        QFETCH(QByteArray, userId);
        QFETCH(int, streamType);
        QFETCH(int, channelType);
        const VideoRequest request = requestOf(userId, streamType, channelType);
        const QByteArray asText = textOf(name.toLatin1().constData(), request);
        mediabridge::TmAvBase *engine = m_case.engine;

        // The text operation runs first and sets the standard. Its calls are copied before the
        // journal is cleared, so the typed request is compared on its own calls alone.
        const int textResult = (engine->*text)(asText.constData());
        const QStringList textCalls = journal();
        trtc::sim::TrtcSimulator::instance()->clearCalls();
        QCOMPARE((engine->*typed)(request), textResult);
        QCOMPARE(journal(), textCalls);
        // Two empty journals would be equal too; this makes sure that a real call was compared.
        QVERIFY(!textCalls.isEmpty());

        const auto entries = m_case.log("TxSdkWrapper::" + name);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).level, entries.at(0).level);
        QCOMPARE(entries.at(1).text, entries.at(0).text);
        // The two entries could agree and both be wrong, so the text is checked outright as well.
        // It also shows that a typed request, which brings no JSON, is logged as the JSON it
        // stands for.
        QCOMPARE(entries.at(1).text, QStringLiteral(" ret: 0 params: ") + QString::fromUtf8(asText));
    }

    void agoraAnswersAsItsText_data() { addRows(); }
    void agoraAnswersAsItsText()
    {
        QFETCH(QString, name);
        QFETCH(TypedOperation, typed);
        QFETCH(TextOperation, text);
        QFETCH(QByteArray, userId);
        QFETCH(int, streamType);
        QFETCH(int, channelType);
        const VideoRequest request = requestOf(userId, streamType, channelType);
        const QByteArray asText = textOf(name.toLatin1().constData(), request);
        // Reset before the engine is made, so that whatever the engine does to the simulator while
        // starting up is not wiped out again.
        agora::sim::AgoraSimulator::instance()->reset();
        mediabridge::AgoraSdkWrapper engine(R"({"appId":"app-1"})");
        engine.Initialize(nullptr);

        // Answers the recorded names and clears them in one step, so each use covers the calls
        // since the last one. Arguments are not compared here.
        auto methods = [] {
            QStringList names;
            for (const auto &call : agora::sim::AgoraSimulator::instance()->calls())
                names << call.method;
            agora::sim::AgoraSimulator::instance()->clearCalls();
            return names;
        };
        // Called for its clearing alone: the calls made by construction and Initialize must not be
        // counted as the text operation's.
        methods();
        const int textResult = (engine.*text)(asText.constData());
        const QStringList textCalls = methods();
        QCOMPARE((engine.*typed)(request), textResult);
        QCOMPARE(methods(), textCalls);
    }

    // The facade's typed entries reach the engine it holds, and answer -1 without one.
    void facadeEntries()
    {
        // The facade makes an engine of its own over the shared room client.
        m_case.cleanup();
        Mediabridge *bridge = Mediabridge::GetInstance();
        // A named variable, because the request below keeps a pointer into it until the last call
        // of the test.
        const QByteArray user("t1");
        const VideoRequest request = requestOf(user, 0, 1);
        // Checked at both ends of the engine's life: -1 before Initialize, and -1 again after
        // Uninitialize, with working calls in between.
        QCOMPARE(bridge->StartRemoteViewWith(request), -1);
        QCOMPARE(bridge->Initialize(R"({"sdkType":1})"), 0);
        trtc::sim::TrtcSimulator::instance()->clearCalls();
        QCOMPARE(bridge->StartRemoteViewWith(request), 0);
        QCOMPARE(bridge->StopRemoteViewWith(request), 0);
        // The literal journal shows that the values arrive: user t1, window 4321 and stream 0 for
        // the start, and no window for the stop.
        QCOMPARE(journal(), (QStringList{"main.startRemoteView(streamType=0,userId=t1,view=4321)",
                                         "main.stopRemoteView(streamType=0,userId=t1)"}));
        bridge->Uninitialize(nullptr);
        QCOMPARE(bridge->StopRemoteViewWith(request), -1);
        // cleanup runs after this test as after the others, so the case taken down at the top has
        // to be set up again for it.
        m_case.init();
    }

private:
    EngineCase m_case;
};

QTEST_MAIN(TestTypedVideo)
#include "tst_mediabridge_typedvideo.moc"
