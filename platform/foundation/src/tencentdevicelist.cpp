// The Tencent engine's device list: asking for its text and reading it.
#include "tencentconfhubjsonutil.h"

#include "foundationlogging.h"
#include "jsonutil.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using DeviceEntry = TencentConfhubJsonUtil::DeviceEntry;

// A value that is not an array gives an empty list. Entries keep their order, and one without a
// usable id is dropped, while a missing name does not exclude a device.
QList<DeviceEntry> entriesOf(const QJsonValue &list)
{
    QList<DeviceEntry> entries;
    for (const QJsonValue &element : list.toArray()) {
        const QJsonObject device = element.toObject();
        const QJsonValue id = device.value(QLatin1String("deviceId"));
        const QJsonValue name = device.value(QLatin1String("deviceName"));
        // An id may come as text or as a number; both end up as text.
        if (!id.isString() && !id.isDouble())
            continue;
        DeviceEntry entry{JsonUtil::toText(id), name.isString() ? name.toString() : JsonUtil::toText(name)};
        if (!entry.id.isEmpty())
            entries.append(entry);
    }
    return entries;
}

// The attempts at copying the text: the one the protocol asks for, and one
// more when the list grew in between.
constexpr int kCopyAttempts = 2;

} // namespace

// The output is cleared before parsing, so after a failure it holds no devices from an earlier
// call.
bool TencentConfhubJsonUtil::parseDeviceList(const QByteArray &text, DeviceLists *lists)
{
    if (!lists)
        return false;
    *lists = DeviceLists();
    QJsonObject object;
    if (!JsonUtil::parseObject(text, object))
        return false;
    lists->microphones = entriesOf(object.value(QLatin1String("micList")));
    lists->loudspeakers = entriesOf(object.value(QLatin1String("speakerList")));
    lists->cameras = entriesOf(object.value(QLatin1String("videoList")));
    return true;
}

bool TencentConfhubJsonUtil::readDeviceList(const DeviceListCall &call, DeviceLists *lists)
{
    if (!lists)
        return false;
    *lists = DeviceLists();
    if (!call)
        return false;
    int length = 0;
    // The call without a buffer only asks for the length.
    call(nullptr, &length);
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        // Checks the first length as well as one reported by a refusal, so no buffer is allocated
        // for an empty or oversized list.
        if (length <= 0 || length > kMaxDeviceListBytes) {
            qCWarning(lcFoundation) << "device list: the engine gives no list (length" << length << ")";
            return false;
        }
        // One byte more than the text, so it ends with a zero byte.
        QByteArray buffer(length + 1, '\0');
        // Goes in as the size of the buffer and is read back after a refusal as the length now
        // needed.
        int given = buffer.size();
        if (call(buffer.data(), &given) == 0) {
            // The text ends at its first zero byte, or at the buffer's end if there is none.
            const QByteArray text(buffer.constData(), int(qstrnlen(buffer.constData(), uint(buffer.size()))));
            if (parseDeviceList(text, lists))
                return true;
            qCWarning(lcFoundation) << "device list: the engine's text is not a JSON object";
            return false;
        }
        qCInfo(lcFoundation) << "device list: copy refused, the list is now" << given << "bytes";
        // If 100 was announced and the copy is refused with 150, the second attempt uses a buffer
        // of 151 bytes.
        length = given;
    }
    qCWarning(lcFoundation) << "device list: the engine refused the copy twice";
    return false;
}
