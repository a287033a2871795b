#include "devicedetectionwidget.h"
#include "ui_devicedetectionwidget.h"

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "devicecheckpanel.h"
#include "interactionlivemanager.h"
#include "mediabridge.h"
#include "messageboxdiallog.h"
#include "popupwindow.h"
#include "rtcmanager.h"
#include "stagecastlogging.h"
#include "userdatautil.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The loudspeaker's caption when the check is closed or left for the class.
const QString kLoudspeakerClosed = QStringLiteral("开始播放");

void addKeyClick(QWidget *window, const char *text, const QKeySequence &key, QAbstractButton *button)
{
    auto *action = new QAction(QString::fromUtf8(text), window);
    action->setShortcut(key);
    action->setAutoRepeat(false);
    QObject::connect(action, &QAction::triggered, button,
                     [button] { button->animateClick(DeviceDetectionWidget::kKeyClickMs); });
    window->addAction(action);
}

int engineDeviceList(char *buffer, int *length)
{
    return Mediabridge::GetInstance()->GetDevicesList(buffer, length);
}

} // namespace

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::DeviceDetectionWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::SubWindow);
    setAttribute(Qt::WA_ShowModal);
    // The engine draws the camera preview into the label's own window.
    ui->videoLabel->setAttribute(Qt::WA_NativeWindow);
    setWindowTitle(QStringLiteral("Tamso学生端"));
    setProperty("isPressed", false);

    addKeyClick(this, "&returnAction", QKeySequence(Qt::Key_Return), ui->pushButtonEnterLive);
    addKeyClick(this, "&enterAction", QKeySequence(Qt::Key_Enter), ui->pushButtonEnterLive);
    addKeyClick(this, "&enterAction", QKeySequence(Qt::Key_Escape), ui->pushButtonClose);

    DeviceCheckPanel::Widgets widgets;
    widgets.microphones = ui->comboBoxMicrophone;
    widgets.loudspeakers = ui->comboBoxLoudspeaker;
    widgets.cameras = ui->comboBoxCamera;
    widgets.microphoneState = ui->label_4;
    widgets.loudspeakerState = ui->label_8;
    widgets.cameraState = ui->label_21;
    widgets.microphoneTest = ui->pushButton;
    widgets.loudspeakerTest = ui->pushButton_2;
    widgets.networkQuality = ui->label_3;
    m_devices = new DeviceCheckPanel(widgets, DeviceCheckPanel::StateLook::ImageWithTooltip, this);
}

DeviceDetectionWidget::~DeviceDetectionWidget()
{
    delete ui;
}

void DeviceDetectionWidget::initDeviceList(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Agora;
    m_devices->fillEnumerated(rtcManager);
    // The engine gets both volumes; the sliders store a value that moved.
    const UserDataUtil *settings = UserDataUtil::getInstance();
    const int microphone = settings->getSystemMicrophoneVolumValue();
    ui->horizontalSlider->setValue(microphone);
    if (rtcManager)
        rtcManager->setMicrophoneVolume(microphone);
    const int loudspeaker = settings->getSystemLoudspeakerVolumValue();
    ui->horizontalSlider_2->setValue(loudspeaker);
    if (rtcManager)
        rtcManager->setLoudspeakerVolume(loudspeaker);
}

void DeviceDetectionWidget::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Tencent;
    m_devices->fillDescribed(rtcManager, engineDeviceList);
    // Only a slider that moves tells the engine and the settings.
    const UserDataUtil *settings = UserDataUtil::getInstance();
    ui->horizontalSlider->setValue(settings->getSystemMicrophoneVolumValue());
    ui->horizontalSlider_2->setValue(settings->getSystemLoudspeakerVolumValue());
}

QLabel *DeviceDetectionWidget::getVideoLabel() const
{
    return ui->videoLabel;
}

void DeviceDetectionWidget::setNetworkQuality(int level)
{
    m_devices->setNetworkQuality(level);
}

QString DeviceDetectionWidget::networkText() const
{
    return ui->label_3->text();
}

void DeviceDetectionWidget::setNetworkState(DeviceState state)
{
    if (state == Normal || state == Abnormal)
        ui->label->setStyleSheet(DeviceCheckPanel::stateStyleSheet(DeviceCheckPanel::StateLook::ImageWithTooltip, state));
}

void DeviceDetectionWidget::setMicrophoneState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Microphone, state);
}

void DeviceDetectionWidget::setLoudspeakerState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Loudspeaker, state);
}

void DeviceDetectionWidget::setCameraState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Camera, state);
}

void DeviceDetectionWidget::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

RtcManager *DeviceDetectionWidget::getRtcManager() const
{
    return m_devices->rtcManager();
}

void DeviceDetectionWidget::setRtcManager(RtcManager *rtcManager)
{
    m_devices->setRtcManager(rtcManager);
}

QPushButton *DeviceDetectionWidget::enterButton() const
{
    return ui->pushButtonEnterLive;
}

// The road into the class needs the wrapper even when no list was filled.
RtcManager *DeviceDetectionWidget::rtc() const
{
    return m_devices->rtcManager() ? m_devices->rtcManager() : RtcManager::getInstance();
}

void DeviceDetectionWidget::on_pushButton_clicked()
{
    m_devices->microphoneTestClicked();
}

void DeviceDetectionWidget::on_pushButton_2_clicked()
{
    m_devices->loudspeakerTestClicked();
}

void DeviceDetectionWidget::on_comboBoxMicrophone_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Microphone);
}

void DeviceDetectionWidget::on_comboBoxLoudspeaker_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Loudspeaker);
}

void DeviceDetectionWidget::on_comboBoxCamera_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Camera);
}

void DeviceDetectionWidget::on_horizontalSlider_valueChanged()
{
    const int volume = ui->horizontalSlider->value();
    if (RtcManager *rtcManager = m_devices->rtcManager())
        rtcManager->setMicrophoneVolume(volume);
    UserDataUtil::getInstance()->setSystemMicrophoneVolumValue(volume);
}

void DeviceDetectionWidget::on_horizontalSlider_2_valueChanged()
{
    const int volume = ui->horizontalSlider_2->value();
    if (RtcManager *rtcManager = m_devices->rtcManager())
        rtcManager->setLoudspeakerVolume(volume);
    UserDataUtil::getInstance()->setSystemLoudspeakerVolumValue(volume);
}

void DeviceDetectionWidget::releaseTests()
{
    m_devices->releaseTestButtons(DeviceCheckPanel::kMicrophoneIdle, kLoudspeakerClosed);
}

void DeviceDetectionWidget::on_pushButtonClose_clicked()
{
    releaseTests();
    RtcManager *rtcManager = rtc();
    rtcManager->testNetwork(false);
    rtcManager->testMicrophone(false);
    rtcManager->testLoudspeaker(false);
    rtcManager->testCamera(false, nullptr);
    hide();
    InteractionLiveManager::getInstance()->showMainWidget();
}

void DeviceDetectionWidget::on_pushButtonEnterLive_clicked()
{
    // A missing device is told, and the class is entered all the same.
    if (ui->comboBoxMicrophone->currentIndex() < 0 || ui->comboBoxCamera->currentIndex() < 0
        || ui->comboBoxLoudspeaker->currentIndex() < 0) {
        MessageBoxDiallog notice(this, QStringLiteral("音视频设备异常"));
        notice.setCurentIndex(1);
        notice.setStage(ConfigureManager::Instance().getStage());
        notice.exec();
    }

    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->setInClassroom(true);
    releaseTests();
    RtcManager *rtcManager = rtc();
    rtcManager->testMicrophone(false);
    rtcManager->testLoudspeaker(false);
    rtcManager->testCamera(false, nullptr);
    rtcManager->testNetwork(false);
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
    rtcManager->enterRoom(assistantRoom ? TeacherTypeAssistant : TeacherTypeTeacher, true, false);
}

void DeviceDetectionWidget::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QWidget::mousePressEvent(event);
}

// Held below the primary screen's work area, the window's top stops there.
void DeviceDetectionWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    PopupWindow::dragMove(this, event, m_dragOffset, primary ? primary->availableGeometry().height() : 0);
    QWidget::mouseMoveEvent(event);
}

void DeviceDetectionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QWidget::mouseReleaseEvent(event);
}

void DeviceDetectionWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    InteractionLiveManager::getInstance()->setDetection(false);
}
