// The Tencent engine's device list: the two-call text protocol, one more ask
// when the list grew in between, and the reading of the text.
#include "tencentconfhubjsonutil.h"

#include <QtTest>

#include <cstring>

namespace {

// The caller's device type, as the real-time wrapper's is built.
struct Device
{
    QString deviceId;
    QString deviceName;
    bool operator==(const Device &other) const { return deviceId == other.deviceId && deviceName == other.deviceName; }
};

const QByteArray kLists = R"({"micList":[{"deviceId":"m1","deviceName":"USB 麦克风"},{"deviceId":"m2","deviceName":"USB 麦克风"}],
    "speakerList":[{"deviceId":"s1","deviceName":"扬声器"}],
    "videoList":[{"deviceId":"c1","deviceName":"摄像头"}]})";
const QByteArray kGrown = R"({"micList":[{"deviceId":"m1","deviceName":"USB 麦克风"},{"deviceId":"m2","deviceName":"USB 麦克风"},
    {"deviceId":"m3","deviceName":"耳机麦克风"}],"speakerList":[{"deviceId":"s1","deviceName":"扬声器"}],
    "videoList":[{"deviceId":"c1","deviceName":"摄像头"}]})";

// The engine's side of the protocol, as Mediabridge::GetDevicesList answers.
struct ScriptedEngine
{
    QList<QByteArray> texts; // the text at each call; the last one stays
    bool engine = true;      // false: no engine set up
    QList<int> lengthsGiven; // what each call was given
    int calls = 0;

    int operator()(char *buffer, int *length)
    {
        lengthsGiven.append(length ? *length : -1);
        const QByteArray text = texts.value(calls, texts.isEmpty() ? QByteArray() : texts.last());
        ++calls;
        if (!engine || !length)
            return -1;
        const int needed = text.size();
        int result = -1;
        if (buffer && *length >= needed) {
            std::memset(buffer, 0, size_t(*length));
            std::memcpy(buffer, text.constData(), size_t(needed));
            result = 0;
        }
        *length = needed;
        return result;
    }
};

QStringList idsOf(const QList<Device> &devices)
{
    QStringList ids;
    for (const Device &device : devices)
        ids << device.deviceId;
    return ids;
}

} // namespace

class TencentDevicesTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheListsInTextOrder();
    void aListThatGrewIsAskedForOnceMore();
    void abnormalReadsGiveEmptyLists_data();
    void abnormalReadsGiveEmptyLists();
    void anOversizedLengthIsNotAllocated();
    void readingTheText_data();
    void readingTheText();
};

void TencentDevicesTest::readsTheListsInTextOrder()
{
    ScriptedEngine engine;
    engine.texts = {kLists};
    QList<Device> microphones{{"stale", "old"}}, loudspeakers, cameras;
    QVERIFY(TencentConfhubJsonUtil::getDeviceList(std::ref(engine), microphones, loudspeakers, cameras));
    // Two devices of one name stay two entries, each with its own id.
    QCOMPARE(microphones, (QList<Device>{{"m1", QStringLiteral("USB 麦克风")}, {"m2", QStringLiteral("USB 麦克风")}}));
    QCOMPARE(loudspeakers, (QList<Device>{{"s1", QStringLiteral("扬声器")}}));
    QCOMPARE(cameras, (QList<Device>{{"c1", QStringLiteral("摄像头")}}));
    // The length first, then a buffer one byte longer than the text.
    QCOMPARE(engine.calls, 2);
    QCOMPARE(engine.lengthsGiven, (QList<int>{0, kLists.size() + 1}));
}

void TencentDevicesTest::aListThatGrewIsAskedForOnceMore()
{
    ScriptedEngine engine;
    engine.texts = {kLists, kGrown};
    QList<Device> microphones, loudspeakers, cameras;
    QVERIFY(TencentConfhubJsonUtil::getDeviceList(std::ref(engine), microphones, loudspeakers, cameras));
    QCOMPARE(idsOf(microphones), (QStringList{"m1", "m2", "m3"}));
    QCOMPARE(engine.calls, 3);
    QCOMPARE(engine.lengthsGiven, (QList<int>{0, kLists.size() + 1, kGrown.size() + 1}));
}

void TencentDevicesTest::abnormalReadsGiveEmptyLists_data()
{
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<bool>("engineSetUp");
    QTest::addColumn<int>("calls");
    QByteArray grownTwice = kGrown;
    grownTwice.insert(grownTwice.size() - 1, QByteArray(",\"more\":1"));
    QTest::newRow("grew again while asked once more") << QList<QByteArray>{kLists, kGrown, grownTwice} << true << 3;
    QTest::newRow("no engine") << QList<QByteArray>{kLists} << false << 1;
    QTest::newRow("empty text") << QList<QByteArray>{QByteArray()} << true << 1;
    QTest::newRow("not JSON") << QList<QByteArray>{"micList: none"} << true << 2;
    QTest::newRow("an array") << QList<QByteArray>{R"([{"deviceId":"m1"}])"} << true << 2;
    QTest::newRow("cut short") << QList<QByteArray>{kLists.left(40)} << true << 2;
}

void TencentDevicesTest::abnormalReadsGiveEmptyLists()
{
    QFETCH(QList<QByteArray>, texts);
    QFETCH(bool, engineSetUp);
    QFETCH(int, calls);
    ScriptedEngine engine;
    engine.texts = texts;
    engine.engine = engineSetUp;
    QList<Device> microphones{{"stale", "old"}}, loudspeakers{{"stale", "old"}}, cameras{{"stale", "old"}};
    QVERIFY(!TencentConfhubJsonUtil::getDeviceList(std::ref(engine), microphones, loudspeakers, cameras));
    QVERIFY(microphones.isEmpty());
    QVERIFY(loudspeakers.isEmpty());
    QVERIFY(cameras.isEmpty());
    QCOMPARE(engine.calls, calls);
}

void TencentDevicesTest::anOversizedLengthIsNotAllocated()
{
    int calls = 0;
    const auto engine = [&calls](char *buffer, int *length) {
        ++calls;
        *length = TencentConfhubJsonUtil::kMaxDeviceListBytes + 1;
        return buffer ? 0 : -1;
    };
    TencentConfhubJsonUtil::DeviceLists lists;
    QVERIFY(!TencentConfhubJsonUtil::readDeviceList(engine, &lists));
    QCOMPARE(calls, 1);
    QVERIFY(!TencentConfhubJsonUtil::readDeviceList({}, &lists));
}

void TencentDevicesTest::readingTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("microphones");
    QTest::addColumn<QStringList>("loudspeakers");
    QTest::addColumn<QStringList>("cameras");
    QTest::newRow("all three") << kLists << true << QStringList{"m1", "m2"} << QStringList{"s1"} << QStringList{"c1"};
    QTest::newRow("a kind missing or null")
        << QByteArray(R"({"micList":[{"deviceId":"m1","deviceName":"a"}],"videoList":null})") << true
        << QStringList{"m1"} << QStringList{} << QStringList{};
    QTest::newRow("entries without an id are left out")
        << QByteArray(R"({"micList":[{"deviceName":"no id"},{"deviceId":"","deviceName":"empty"},7,
                     {"deviceId":{"x":1}},{"deviceId":"m9","deviceName":"ok"},{"deviceId":42}]})")
        << true << QStringList{"m9", "42"} << QStringList{} << QStringList{};
    QTest::newRow("a list that is no array")
        << QByteArray(R"({"micList":{"deviceId":"m1"},"speakerList":"s1"})") << true << QStringList{}
        << QStringList{} << QStringList{};
    QTest::newRow("not JSON") << QByteArray("{") << false << QStringList{} << QStringList{} << QStringList{};
}

void TencentDevicesTest::readingTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    QFETCH(QStringList, microphones);
    QFETCH(QStringList, loudspeakers);
    QFETCH(QStringList, cameras);
    QList<Device> mics{{"stale", "old"}}, speakers, videos;
    QCOMPARE(TencentConfhubJsonUtil::getDeviceList(text, mics, speakers, videos), read);
    QCOMPARE(idsOf(mics), microphones);
    QCOMPARE(idsOf(speakers), loudspeakers);
    QCOMPARE(idsOf(videos), cameras);
}

QTEST_GUILESS_MAIN(TencentDevicesTest)
#include "tst_tencentdevices.moc"
