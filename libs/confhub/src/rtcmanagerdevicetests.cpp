// The device check's and the settings dialog's tests, on the class's vendor.
#include "rtcmanager.h"

#include "cseatlink.h"
#include "mediabridge.h"
#include "rtcinfomanager.h"
#include "tencentrtcinfo.h"

#include <QJsonDocument>
#include <QJsonObject>

// On Agora the test runs on the engine object and nothing happens without one. Any other vendor
// uses the media bridge, which takes its request as JSON text.
void RtcManager::testCamera(bool start, quintptr window)
{
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (m_studentLive)
            m_studentLive->testVideo(start, reinterpret_cast<HWND>(window));
        return;
    }
    Mediabridge *engine = Mediabridge::GetInstance();
    if (!start) {
        engine->StopCameraDeviceTest();
        return;
    }
    // The window handle travels as a plain number: window 4660 gives {"renderWnd":4660}.
    const QJsonObject request{{QStringLiteral("renderWnd"), static_cast<qint64>(window)}};
    engine->StartCameraDeviceTest(QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
}

// Chooses between engine object and media bridge as testCamera does. Stopping needs no request, so
// the room's details are read only for a start.
void RtcManager::testNetwork(bool start)
{
    if (m_rtcManufacturer == RtcManufacturerAgora) {
        if (m_studentLive)
            m_studentLive->testNetwork(start);
        return;
    }
    Mediabridge *engine = Mediabridge::GetInstance();
    if (!start) {
        engine->StopSpeedTest();
        return;
    }
    // The request carries the user signature: it is never logged here.
    QJsonObject request;
    // Without room information the request stays an empty object, and the test is still started
    // with it.
    if (const TencentRtcInfo *room = m_rtcInfoManager ? m_rtcInfoManager->getTencentRtcInfo() : nullptr) {
        request.insert(QStringLiteral("sdkAppId"), static_cast<qint64>(room->getAppId()));
        request.insert(QStringLiteral("userId"), room->getUserid());
        request.insert(QStringLiteral("userSig"), room->getSignature());
    }
    engine->StartSpeedTest(QJsonDocument(request).toJson(QJsonDocument::Compact).constData());
}
