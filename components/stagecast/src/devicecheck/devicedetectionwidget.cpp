/*
 * Ties the device-check window to this program: the base class gets the media bridge's device list
 * through a plain function, and the overrides pass entering, closing and hiding on to the
 * classroom driver. Entering a class loads the chat page, shows the window for the live mode, and
 * then joins the room.
 */
#include "devicedetectionwidget.h"

#include "appdatamanager.h"
#include "classinfo.h"
#include "classmanager.h"
#include "interactionlivemanager.h"
#include "mediabridge.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"

namespace {

// Looks the bridge up on each call, so the window holds no pointer to it.
int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

} // namespace

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent)
    : DeviceCheckWindow(QStringLiteral("Tamso学生端"), engineDeviceList, parent)
{
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

void DeviceDetectionWidget::enteringClass()
{
    InteractionLiveManager::getInstance()->setInClassroom(true);
}

void DeviceDetectionWidget::enterClass()
{
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    const QString chatUrl = classInfo.chatUrl;
    qCDebug(lcStagecast).noquote() << QStringLiteral("聊天区的地址:") << chatUrl;
    driver->loadChatUrl(chatUrl);
    ClassManager *classManager = ClassManager::getInstance();
    const LiveMode mode = classManager->getLiveMode();
    // A mode that matches neither branch opens no classroom window here, yet the lesson name is
    // still set and the room still entered.
    if (mode == LiveModeWholeBody) {
        driver->showWholeBodyScreenWidget();
    } else if (mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction) {
        driver->showThreeSplitWidget(chatUrl, mode, coursewareAddress(classManager->getLecturerPptUrl()),
                                     coursewareAddress(classManager->getCounselorPptUrl()));
        driver->changePptVideoBackground(RoomStatusInClass);
    }
    driver->setLessonName(classInfo.lessonName);
    rtc()->enterRoom(entryRoom(), true, false);
}

void DeviceDetectionWidget::checkClosed()
{
    InteractionLiveManager::getInstance()->showMainWidget();
}

void DeviceDetectionWidget::checkHidden()
{
    InteractionLiveManager::getInstance()->setDetection(false);
}
