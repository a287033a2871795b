#pragma once

#include "foundation_export.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

// Parsers of the Tencent engine's JSON texts that the live class reads. Pure
// functions of the bytes given; absent keys stay absent.
class FOUNDATION_EXPORT TencentConfhubJsonUtil
{
public:
    // The speed-test result {"currentResult": {"quality", ...}, "finishedCount", "totalCount"}
    // (a bare {"quality"} too): "quality" (int, the engine's level 0 unknown,
    // 1 excellent to 6 down). True when the text is a JSON object.
    static bool getTencentnetworkQuality(const QByteArray *json, QMap<QString, QVariant> *out);

    // One entry of the engine's device list.
    struct DeviceEntry
    {
        QString id;
        QString name;
    };
    struct DeviceLists
    {
        QList<DeviceEntry> microphones;
        QList<DeviceEntry> loudspeakers;
        QList<DeviceEntry> cameras;
    };

    // The engine's text-out call for its device list (Mediabridge::GetDevicesList):
    // a null buffer, or a length below the text's, copies nothing and answers
    // -1; otherwise the text is copied and it answers 0. Either way the text's
    // length is left in *length.
    using DeviceListCall = std::function<int(char *buffer, int *length)>;

    // The device list text {"micList", "speakerList", "videoList"}, each an
    // array of {"deviceId", "deviceName"}, in text order; an entry without an
    // id is left out (nothing could select it), a missing list is empty. False
    // and three empty lists when the text is not a JSON object.
    static bool parseDeviceList(const QByteArray &text, DeviceLists *lists);
    // Asks the engine for the text (its length first, then the text into a
    // buffer one byte longer) and parses it. A refused copy (the list grew in
    // between: a device came) is asked once more with the new length. False
    // and three empty lists, the device rows abnormal, when the engine gives
    // no text, refuses twice, or the text does not parse.
    static bool readDeviceList(const DeviceListCall &call, DeviceLists *lists);

    // The two above in the caller's device type (the real-time wrapper's
    // RTC::Device, which this library sits below), each entry built as
    // {id, name}. The three lists are replaced in every case.
    template <typename Device>
    static bool getDeviceList(const QByteArray &text, QList<Device> &microphones, QList<Device> &loudspeakers,
                              QList<Device> &cameras)
    {
        DeviceLists lists;
        const bool read = parseDeviceList(text, &lists);
        hand(lists, microphones, loudspeakers, cameras);
        return read;
    }
    template <typename Device>
    static bool getDeviceList(const DeviceListCall &call, QList<Device> &microphones, QList<Device> &loudspeakers,
                              QList<Device> &cameras)
    {
        DeviceLists lists;
        const bool read = readDeviceList(call, &lists);
        hand(lists, microphones, loudspeakers, cameras);
        return read;
    }

    // Above any device list an engine could give.
    static constexpr int kMaxDeviceListBytes = 4 * 1024 * 1024;

private:
    template <typename Device>
    static QList<Device> converted(const QList<DeviceEntry> &entries)
    {
        QList<Device> devices;
        devices.reserve(entries.size());
        for (const DeviceEntry &entry : entries)
            devices.append(Device{entry.id, entry.name});
        return devices;
    }
    template <typename Device>
    static void hand(const DeviceLists &lists, QList<Device> &microphones, QList<Device> &loudspeakers,
                     QList<Device> &cameras)
    {
        microphones = converted<Device>(lists.microphones);
        loudspeakers = converted<Device>(lists.loudspeakers);
        cameras = converted<Device>(lists.cameras);
    }
};
