#include "devicedetectionwidget.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "devicecheck/devicetestlabels.h"
#include "interactionlivemanager.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceDetectionWidget"));
    auto *layout = new QVBoxLayout(this);
    m_labels = std::make_unique<DeviceTestLabels>();
    m_labels->build(this, layout);
    m_enterButton = new QPushButton(QStringLiteral("进入直播间"), this);
    m_enterButton->setObjectName(QStringLiteral("pushButtonEnterLive"));
    layout->addWidget(m_enterButton);
    connect(m_enterButton, &QPushButton::clicked, this, &DeviceDetectionWidget::on_pushButtonEnterLive_clicked);
}

DeviceDetectionWidget::~DeviceDetectionWidget() = default;

QLabel *DeviceDetectionWidget::getVideoLabel() const
{
    return m_labels->video;
}

void DeviceDetectionWidget::initDeviceList(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Agora;
}

void DeviceDetectionWidget::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    Q_UNUSED(rtcManager)
    m_deviceListSource = DeviceListSource::Tencent;
}

void DeviceDetectionWidget::setNetworkQuality(int level)
{
    m_labels->setNetworkQuality(level);
}

QString DeviceDetectionWidget::networkText() const
{
    return m_labels->network->text();
}

void DeviceDetectionWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    InteractionLiveManager::getInstance()->setDetection(false);
}

void DeviceDetectionWidget::on_pushButtonEnterLive_clicked()
{
    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->setInClassroom(true);
    RtcManager *rtc = RtcManager::getInstance();
    rtc->testMicrophone(false);
    rtc->testLoudspeaker(false);
    rtc->testCamera(false, nullptr);
    rtc->testNetwork(false);
    // The hide event clears the driver's showing flag.
    hide();

    const ClassInfo &classInfo = AppDataManager::getInstance()->getClassInfo();
    const QString chatUrl = classInfo.chatUrl;
    qCDebug(lcStagecast).noquote() << QStringLiteral("聊天区的地址:") << chatUrl;
    driver->loadChatUrl(chatUrl);
    ClassManager *classManager = ClassManager::getInstance();
    const LiveMode mode = classManager->getLiveMode();
    if (mode == LiveModeWholeBody) {
        driver->showWholeBodyScreenWidget();
    } else if (mode == LiveModeThreeSplitStrip || mode == LiveModeThreeSplitInteraction) {
        QString lecturer = classManager->getLecturerPptUrl();
        QString counselor = classManager->getCounselorPptUrl();
        for (QString *url : {&lecturer, &counselor}) {
            if (!url->isEmpty())
                url->append(QStringLiteral("&os=pc"));
        }
        driver->showThreeSplitWidget(chatUrl, mode, lecturer, counselor);
        driver->changePptVideoBackground(RoomStatusInClass);
    }
    driver->setLessonName(classInfo.lessonName);

    const bool assistantRoom = AppProperties::lessonCategory.get() == QLatin1String("head_teacher")
                               && AppProperties::pushStreamStatus.get() == QLatin1String("sub_class_manager");
    rtc->enterRoom(assistantRoom ? TeacherTypeAssistant : TeacherTypeTeacher, true, false);
}
