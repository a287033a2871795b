// The Tencent video of the classroom drawn into our windows: each request reaches
// the simulated engine in the room its channel type names, with its window and
// user; an empty user id sends nothing; a window of ours shows the test picture.
#include "mediabridge.h"
#include "tempappenvironment.h"
#include "tencentvideorender.h"
#include "trtcsimulator.h"

#include <QWidget>
#include <QtTest>

#include <functional>

using trtc::sim::TrtcSimulator;

using Render = std::function<void()>;
// The macro lets a Render travel through QVariant, which the data tables use to store each column.
// It has to stand at global scope, before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(Render)

namespace {

// No widget is made for this number: the request rows only check that the same value comes back as
// the call's "view".
constexpr int kWindow = 1234;
// The "streamType" values expected in remote requests: main stream rows expect 0, sub stream rows
// expect 2.
constexpr int kMainStream = 0;
constexpr int kSubStream = 2;

} // namespace

class TestTencentVideoRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void requests_data();
    void requests();
    void anEmptyUserIdSendsNothing_data();
    void anEmptyUserIdSendsNothing();
    void ourWindowShowsTheTestPicture();

private:
    // Lives from initTestCase to cleanupTestCase, so all the tests share one environment.
    std::unique_ptr<TempAppEnvironment> m_env;
};

void TestTencentVideoRender::initTestCase()
{
    // The environment comes first so that it is in place when the bridge initializes. A failed
    // check in this function makes QtTest skip the tests.
    m_env.reset(new TempAppEnvironment);
    QCOMPARE(Mediabridge::GetInstance()->Initialize(R"({"sdkType":1})"), 0);
    // The sub room's requests need its cloud.
    QCOMPARE(Mediabridge::GetInstance()->CreateSubChannel("{}"), 0);
}

void TestTencentVideoRender::cleanupTestCase()
{
    // The bridge goes down while the environment still exists, the reverse of the order in
    // initTestCase.
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    m_env.reset();
}

void TestTencentVideoRender::init()
{
    // QtTest runs this before every data row too, so a row sees only its own calls and none left
    // by initTestCase.
    TrtcSimulator::instance()->clearCalls();
}

void TestTencentVideoRender::requests_data()
{
    // QFETCH finds a column by name and type, so both must match the ones in requests().
    QTest::addColumn<Render>("render");
    QTest::addColumn<bool>("subRoom");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("userId"); // empty: the call takes none
    QTest::addColumn<int>("streamType"); // -1: the call takes none
    QTest::addColumn<bool>("withWindow");

    const QString u = QStringLiteral("trtc-teacher");
    // Six rows for each room, twelve in all; the suffix keeps their names apart.
    for (const bool sub : {false, true}) {
        const QByteArray room = sub ? " in the sub room" : " in the main room";
        // The lambdas capture by value because they run in requests(), after this function and its
        // loop variables are gone.
        QTest::newRow("local preview" + room) << Render([sub] { TencentVideoRender::startLocalVideo(kWindow, sub); })
                                              << sub << "startLocalPreview" << "" << -1 << true;
        QTest::newRow("remote view" + room)
            << Render([sub, u] { TencentVideoRender::startRemoteVideo(u, kWindow, sub); }) << sub << "startRemoteView"
            << u << kMainStream << true;
        QTest::newRow("remote view moved" + room)
            << Render([sub, u] { TencentVideoRender::updateRemoteVideo(u, kWindow, sub); }) << sub
            << "updateRemoteView" << u << kMainStream << true;
        QTest::newRow("remote view stopped" + room)
            << Render([sub, u] { TencentVideoRender::stopRemoteVideo(u, sub); }) << sub << "stopRemoteView" << u
            << kMainStream << false;
        QTest::newRow("remote sub stream" + room)
            << Render([sub, u] { TencentVideoRender::startRemoteSubVideo(u, kWindow, sub); }) << sub
            << "startRemoteView" << u << kSubStream << true;
        QTest::newRow("remote sub stream stopped" + room)
            << Render([sub, u] { TencentVideoRender::stopRemoteSubVideo(u, sub); }) << sub << "stopRemoteView" << u
            << kSubStream << false;
    }
}

void TestTencentVideoRender::requests()
{
    QFETCH(Render, render);
    QFETCH(bool, subRoom);
    QFETCH(QString, method);
    QFETCH(QString, userId);
    QFETCH(int, streamType);
    QFETCH(bool, withWindow);

    render();

    const QList<trtc::sim::RecordedCall> calls = TrtcSimulator::instance()->calls();
    // A failed QCOMPARE leaves the function, so first() below is never asked of an empty list.
    QCOMPARE(calls.size(), 1);
    const trtc::sim::RecordedCall &call = calls.first();
    QCOMPARE(call.method, method);
    // The main room's cloud must have exactly the name "main", while a sub room's only has to
    // begin with "sub".
    QVERIFY2(subRoom ? call.cloud.startsWith(QLatin1String("sub")) : call.cloud == QLatin1String("main"),
             qPrintable(call.cloud));
    // A missing argument reads as an empty string, so the local preview rows, which expect "",
    // pass without a "userId".
    QCOMPARE(call.args.value("userId").toString(), userId);
    if (streamType >= 0)
        QCOMPARE(call.args.value("streamType").toInt(), streamType);
    // Checked in both directions: a stop row fails if its call carries a "view" at all.
    QCOMPARE(call.args.contains("view"), withWindow);
    if (withWindow)
        QCOMPARE(call.args.value("view").toLongLong(), qlonglong(kWindow));
}

void TestTencentVideoRender::anEmptyUserIdSendsNothing_data()
{
    // No expected values are needed, since every row must leave the call list empty. The rows use
    // both rooms.
    QTest::addColumn<Render>("render");
    QTest::newRow("remote view") << Render([] { TencentVideoRender::startRemoteVideo(QString(), kWindow, false); });
    QTest::newRow("remote view moved") << Render([] { TencentVideoRender::updateRemoteVideo(QString(), kWindow, true); });
    QTest::newRow("remote view stopped") << Render([] { TencentVideoRender::stopRemoteVideo(QString(), false); });
    QTest::newRow("sub stream") << Render([] { TencentVideoRender::startRemoteSubVideo(QString(), kWindow, false); });
    QTest::newRow("sub stream stopped") << Render([] { TencentVideoRender::stopRemoteSubVideo(QString(), true); });
    // Stopping the local video never sends anything.
    QTest::newRow("local video stopped") << Render([] { TencentVideoRender::stopLocalVideo(QStringLiteral("me"), false); });
}

void TestTencentVideoRender::anEmptyUserIdSendsNothing()
{
    QFETCH(Render, render);
    render();
    QVERIFY(TrtcSimulator::instance()->calls().isEmpty());
}

void TestTencentVideoRender::ourWindowShowsTheTestPicture()
{
    QWidget cell;
    cell.resize(160, 90);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    // The handle is passed as an int, the same form as kWindow, but this one belongs to a real
    // widget.
    const int window = int(cell.winId());

    TencentVideoRender::startRemoteVideo(QStringLiteral("trtc-teacher"), window, false);
    // QTRY_VERIFY keeps the event loop running while it waits, so the picture may appear after the
    // call has returned.
    QTRY_VERIFY(cell.findChild<QObject *>(QStringLiteral("simulatedVideo")));
    QCOMPARE(cell.grab().toImage().pixelColor(0, 0), QColor(40, 90, 160));

    // The stop names only the user and the room, not the window, yet the picture has to leave this
    // cell.
    TencentVideoRender::stopRemoteVideo(QStringLiteral("trtc-teacher"), false);
    QTRY_VERIFY(!cell.findChild<QObject *>(QStringLiteral("simulatedVideo")));
}

// The class is declared in a source file, so the moc output has to be included here for its
// Q_OBJECT code to be built.
QTEST_MAIN(TestTencentVideoRender)
#include "tst_tencentvideorender.moc"
