// The device lists of the device check: filled from the engine's lists or as
// given, and a picked name turned back into its device id; the same rules for
// microphones, loudspeakers and cameras.
#include "av_device.h"
#include "devicemanger.h"

#include <QtTest>

#include <functional>

namespace {

// One of the three lists, reached through its own operations.
struct Kind {
    std::function<void(DeviceManger &, const std::vector<AV_Device> &)> setFromEngine;
    std::function<void(DeviceManger &, const QList<RTC::Device> &)> set;
    std::function<QList<RTC::Device>(const DeviceManger &)> get;
    std::function<QString(const DeviceManger &, const QString &)> idByName;
};

// The lambdas' parameter types choose the overload: a vector of AV_Device takes the engine path, a
// QList of RTC::Device the plain one. The braces fill Kind in member order. A getter of another
// list put here would still compile, because the three lists share these signatures.
Kind microphones()
{
    return {[](DeviceManger &m, const std::vector<AV_Device> &d) { m.setMicrophoneList(d); },
            [](DeviceManger &m, const QList<RTC::Device> &d) { m.setMicrophoneList(d); },
            [](const DeviceManger &m) { return m.getMicrophoneList(); },
            [](const DeviceManger &m, const QString &n) { return m.getMicrophoneDeviceIdByDeviceName(n); }};
}

Kind loudspeakers()
{
    return {[](DeviceManger &m, const std::vector<AV_Device> &d) { m.setLoudspeakerList(d); },
            [](DeviceManger &m, const QList<RTC::Device> &d) { m.setLoudspeakerList(d); },
            [](const DeviceManger &m) { return m.getLoudspeakerList(); },
            [](const DeviceManger &m, const QString &n) { return m.getLoudspeakerDeviceIdByDeviceName(n); }};
}

Kind cameras()
{
    return {[](DeviceManger &m, const std::vector<AV_Device> &d) { m.setCameraList(d); },
            [](DeviceManger &m, const QList<RTC::Device> &d) { m.setCameraList(d); },
            [](const DeviceManger &m) { return m.getCameraList(); },
            [](const DeviceManger &m, const QString &n) { return m.getCameraDeviceIdByDeviceName(n); }};
}

// The engine's entries: id, then a UTF-8 name.
const std::vector<AV_Device> kEngineList = {
    {"{0.0.1.00000000}.{a1}", "麦克风 (USB Audio)"},
    {"{0.0.1.00000000}.{b2}", "Headset"},
    {"{0.0.1.00000000}.{c3}", "Headset"},
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and must be
// used at global scope. Without it addColumn<Kind> and QFETCH could not carry a Kind through the
// test table.
Q_DECLARE_METATYPE(Kind)

class TestDeviceManger : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test does not run a slot whose name ends in _data as a test. The inline _data slots below
    // call this one, so their tests share its three rows.
    void kinds_data();
    void fromTheEngineInItsOrder_data() { kinds_data(); }
    void fromTheEngineInItsOrder();
    void anEmptyVectorEmptiesTheList_data() { kinds_data(); }
    void anEmptyVectorEmptiesTheList();
    void aListReplacesTheList_data() { kinds_data(); }
    void aListReplacesTheList();
    void idByName_data();
    void idByName();
    void theListsAreApart();
};

void TestDeviceManger::kinds_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("microphones") << microphones();
    QTest::newRow("loudspeakers") << loudspeakers();
    QTest::newRow("cameras") << cameras();
}

void TestDeviceManger::fromTheEngineInItsOrder()
{
    QFETCH(Kind, kind);
    DeviceManger devices;
    QVERIFY(kind.get(devices).isEmpty());
    // An old entry goes in first, so a setter that appended would give four entries instead of the
    // expected three.
    kind.set(devices, {{QStringLiteral("old"), QStringLiteral("Old")}});
    kind.setFromEngine(devices, kEngineList);
    // Both "Headset" entries must survive: entries are told apart by id, and a repeated name is
    // neither merged nor dropped.
    const QList<RTC::Device> expected = {
        {QStringLiteral("{0.0.1.00000000}.{a1}"), QStringLiteral("麦克风 (USB Audio)")},
        {QStringLiteral("{0.0.1.00000000}.{b2}"), QStringLiteral("Headset")},
        {QStringLiteral("{0.0.1.00000000}.{c3}"), QStringLiteral("Headset")},
    };
    QCOMPARE(kind.get(devices), expected);
}

void TestDeviceManger::anEmptyVectorEmptiesTheList()
{
    QFETCH(Kind, kind);
    DeviceManger devices;
    // Filled first, since a new manager's list is empty anyway and the check would otherwise prove
    // nothing.
    kind.setFromEngine(devices, kEngineList);
    kind.setFromEngine(devices, {});
    QVERIFY(kind.get(devices).isEmpty());
}

void TestDeviceManger::aListReplacesTheList()
{
    QFETCH(Kind, kind);
    DeviceManger devices;
    kind.setFromEngine(devices, kEngineList);
    // One entry after three, so leftovers would show in the comparison. The id says "cam" for
    // microphones and loudspeakers too, because the setter takes ids as they come.
    const QList<RTC::Device> given = {{QStringLiteral("cam-2"), QStringLiteral("Rear")}};
    kind.set(devices, given);
    QCOMPARE(kind.get(devices), given);
    // A copy: changing it leaves the list alone.
    QList<RTC::Device> copy = kind.get(devices);
    copy.clear();
    QCOMPARE(kind.get(devices), given);
}

// Builds five rows for each of the three lists, fifteen in all. A lookup that finds nothing is
// expected to give an empty string, not some other device's id.
void TestDeviceManger::idByName_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    const QList<QPair<QByteArray, Kind>> kinds = {
        {"microphones", microphones()}, {"loudspeakers", loudspeakers()}, {"cameras", cameras()}};
    for (const auto &kind : kinds) {
        const QByteArray n = kind.first + ", ";
        QTest::newRow(n + "a UTF-8 name") << kind.second << true << QStringLiteral("麦克风 (USB Audio)")
                                          << QStringLiteral("{0.0.1.00000000}.{a1}");
        // kEngineList holds "Headset" under {b2} and then under {c3}; the search goes in list
        // order, so {b2} is the answer.
        QTest::newRow(n + "two of one name: the first") << kind.second << true << QStringLiteral("Headset")
                                                        << QStringLiteral("{0.0.1.00000000}.{b2}");
        QTest::newRow(n + "case counts") << kind.second << true << QStringLiteral("headset") << QString();
        QTest::newRow(n + "no such name") << kind.second << true << QStringLiteral("Speakers") << QString();
        // With filled false the manager stays as constructed, so this name, present in
        // kEngineList, finds nothing.
        QTest::newRow(n + "empty list") << kind.second << false << QStringLiteral("Headset") << QString();
    }
}

void TestDeviceManger::idByName()
{
    QFETCH(Kind, kind);
    QFETCH(bool, filled);
    QFETCH(QString, name);
    QFETCH(QString, id);
    DeviceManger devices;
    if (filled)
        kind.setFromEngine(devices, kEngineList);
    QCOMPARE(kind.idByName(devices, name), id);
}

void TestDeviceManger::theListsAreApart()
{
    DeviceManger devices;
    // Only two of the three lists are filled, with different sizes, so a setter that wrote into a
    // neighbour's list would show in the checks below.
    devices.setMicrophoneList(kEngineList);
    devices.setCameraList({{QStringLiteral("cam-1"), QStringLiteral("Front")}});
    QVERIFY(devices.getLoudspeakerList().isEmpty());
    QCOMPARE(devices.getMicrophoneList().size(), 3);
    QCOMPARE(devices.getCameraDeviceIdByDeviceName(QStringLiteral("Front")), QStringLiteral("cam-1"));
    // "Headset" is a microphone here, so a lookup that strayed into the microphone list would
    // return {b2} instead of an empty string.
    QCOMPARE(devices.getLoudspeakerDeviceIdByDeviceName(QStringLiteral("Headset")), QString());
}

// The guiless main creates a plain QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDeviceManger)
#include "tst_devicemanger.moc"
