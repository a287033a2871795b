// Every vendor event map reaches exactly one handler here, on the GUI
// thread, and is deleted afterwards on every path.
#include "interactionlivemanager.h"

#include "classmanager.h"
#include "linkmiccontroller.h"
#include "managerwindow.h"
#include "rtcmanager.h"
#include "setttingdialog.h"
#include "stagecastlogging.h"
#include "tencentconfhubjsonutil.h"
#include "toast.h"

#include <QJsonObject>
#include <QMainWindow>

#include <algorithm>
#include <iterator>
#include <memory>

struct InteractionLiveManager::DispatchContext
{
    InteractionLiveManager *driver;
    QVariantMap *event;
    LiveMode liveMode;
    QWidget *window; // the class's window (Tencent only)
    QByteArray jsonBytes;
};

struct InteractionLiveManager::DispatchEntry
{
    const char *type;
    void (*action)(DispatchContext &context);
};

namespace {

const char kUpgradeText[] = "请升级至最新版本体验";

// Agora rows a Tencent class never sees.
bool isAgoraOnly(const char *type)
{
    const QLatin1String name(type);
    return name == QLatin1String("userJoined") || name == QLatin1String("userOffline")
        || name == QLatin1String("remoteVideoStateChanged");
}

} // namespace

const std::vector<InteractionLiveManager::DispatchEntry> &InteractionLiveManager::agoraTable()
{
    using C = DispatchContext;
    static const std::vector<DispatchEntry> table{
        {"clientRoleChanged", [](C &c) { c.driver->clientRoleChanged(c.event); }},
        {"cpuOccupy", [](C &c) { c.driver->cpuOccupy(c.event); }},
        {"lastmileQuality", [](C &c) { c.driver->lastmileQuality(c.event); }},
        {"networkQuality", [](C &c) { c.driver->networkQuality(c.event); }},
        {"userJoined", [](C &c) { c.driver->userJoined(c.event); }},
        {"userOffline", [](C &c) { c.driver->userOffline(c.event); }},
        {"remoteVideoStateChanged", [](C &c) { c.driver->remoteVideoStateChanged(c.event); }},
        {"muteInteractiveVideo", [](C &c) { c.driver->muteInteractiveVideo(c.event); }},
        {"networkDisconnected", [](C &c) { c.driver->networkDisconnected(); }},
        {"singleLinkMicrophoneInvitation", [](C &c) { c.driver->singleLinkMicrophoneInvitation(c.event); }},
        {"singleConnectOneselfFailed", [](C &c) { c.driver->singleLinkConnectFailed(); }},
        {"singleLinkConnectOneselfSucceed", [](C &c) { c.driver->singleLinkConnectOneselfSucceed(); }},
        {"localVideoStateChanged", [](C &c) { c.driver->localVideoStateChanged(); }},
        {"multipleLinkHangUp", [](C &c) { c.driver->multipleLinkHangUp(c.event); }},
        {"hangUpAll", [](C &c) { c.driver->hangUpAll(c.event); }},
        {"singleTeacherConnectOther", [](C &c) { c.driver->singleTeacherConnectOther(c.event); }},
        {"singleLinkTeacherCancle", [](C &c) { c.driver->singleLinkTeacherCancle(); }},
        {"multipleLinkMicrophoneInvitation", [](C &c) { c.driver->multipleLinkMicrophoneInvitation(c.event); }},
        {"multipleLinkHandsUpFailure", [](C &c) { c.driver->multipleLinkHandsUpFailure(); }},
        {"multipleLinkHandsUpSucceed", [](C &c) { c.driver->multipleLinkHandsUpSucceed(); }},
        {"multipleLinkCancleHandsUpFailure", [](C &c) { c.driver->multipleLinkCancleHandsUpFailure(); }},
        {"multipleLinkCancleHandsUpSucceed", [](C &c) { c.driver->multipleLinkCancleHandsUpSucceed(); }},
        {"multipleLinkTeacherAgreeOnself", [](C &c) { c.driver->multipleLinkTeacherAgreeOnself(c.event); }},
        {"multipleLinkTeacherAgreeOther", [](C &c) { c.driver->multipleLinkTeacherAgreeOther(c.event); }},
        {"multipleLinkTeacherHangupOneself", [](C &c) { c.driver->multipleLinkTeacherHangupOneself(); }},
        {"joinChannelSuccess", [](C &c) { c.driver->m_rtcManager->setChannelStatus(ChannelStatusJoined); }},
        {"rejoinChannelSuccess", [](C &c) { c.driver->m_rtcManager->setChannelStatus(ChannelStatusJoined); }},
        {"leaveChannel", [](C &c) { c.driver->m_rtcManager->setChannelStatus(ChannelStatusLeft); }},
        {"beginClass", [](C &c) { c.driver->beginClass(); }},
        {"metaData", [](C &c) { c.driver->metaDataCommand(c.jsonBytes); }},
        {"rtmMessage", [](C &c) { qCDebug(lcStagecast).noquote() << QString::fromUtf8(c.jsonBytes); }},
    };
    return table;
}

const std::vector<InteractionLiveManager::DispatchEntry> &InteractionLiveManager::tencentTable()
{
    using C = DispatchContext;
    static const std::vector<DispatchEntry> table = [] {
        std::vector<DispatchEntry> rows{
            {"tencentOnUserVideoAvailable",
             [](C &c) { c.driver->tencentOnUserVideoAvailable(c.event, c.liveMode, c.window); }},
            {"tencentOnUserSubStreamAvailable",
             [](C &c) { c.driver->tencentOnUserSubStreamAvailable(c.event, c.liveMode, c.window); }},
            {"remoteUserEnterRoom", [](C &c) { c.driver->tencentRemoteUserEnterRoom(c.event, c.liveMode); }},
            {"remoteUserLeaveRoom", [](C &c) { c.driver->tencentRemoteUserLeaveRoom(c.event, c.liveMode); }},
            {"tencentonSpeedTest", [](C &c) { c.driver->speedTestResult(c.jsonBytes); }},
        };
        for (const DispatchEntry &entry : agoraTable()) {
            if (!isAgoraOnly(entry.type))
                rows.push_back(entry);
        }
        rows.insert(rows.end(), {
            {"tencentonFirstVideoFrame", [](C &) {}},
            // The student's hang-up was delivered: now tell the class.
            {"hangUpSuccess", [](C &c) { c.driver->m_rtcManager->downMicrophone(); }},
            {"beginHomeWork", [](C &c) { c.driver->startAnswerProblem(QString::fromUtf8(c.jsonBytes)); }},
            {"endHomeWork", [](C &c) { c.driver->endAnswerProblem(); }},
        });
        return rows;
    }();
    return table;
}

void InteractionLiveManager::processEventAgora(QVariantMap *event)
{
    dispatch(event, agoraTable(), m_classManager->getLiveMode(), nullptr);
}

void InteractionLiveManager::processEventTencent(QVariantMap *event)
{
    dispatch(event, tencentTable(), m_classManager->getLiveMode(), classroomWidget());
}

void InteractionLiveManager::dispatch(QVariantMap *event, const std::vector<DispatchEntry> &table,
                                      LiveMode liveMode, QWidget *window)
{
    if (!event)
        return;
    // Deleted once the handler returned, whatever it did.
    const std::unique_ptr<QVariantMap> owned(event);
    DispatchContext context{this, event, liveMode, window, event->value(QStringLiteral("jsonBytes")).toByteArray()};
    const QString type = event->value(QStringLiteral("type")).toString();

    m_linkMic->raiseFor(type);

    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const DispatchEntry &row) { return type == QLatin1String(row.type); });
    if (entry == table.end()) {
        Toast::showToast(20, QString::fromUtf8(kUpgradeText), nullptr);
        return;
    }
    entry->action(context);
}

void InteractionLiveManager::metaDataCommand(const QByteArray &jsonBytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(jsonBytes, &error);
    QString command;
    if (error.error == QJsonParseError::NoError && document.object().contains(QLatin1String("type")))
        command = document.object().value(QLatin1String("type")).toString();
    if (command == QLatin1String("SWITCH_CHANNEL"))
        beginClass();
    else if (command == QLatin1String("SWITCH_CAMERA"))
        switchCamera(document);
}

void InteractionLiveManager::speedTestResult(const QByteArray &jsonBytes)
{
    QMap<QString, QVariant> result;
    TencentConfhubJsonUtil::getTencentnetworkQuality(&jsonBytes, &result);
    const int quality = result.value(QStringLiteral("quality")).toInt();
    // The device check is not told.
    if (m_settingDialog)
        m_settingDialog->setNetworkQuality(quality);
}
