/*
 * Runs the sound, camera and network check before a class: the form's controls are handed to one
 * DeviceCheckPanel, and the slots pass user actions on to it or to the engine wrapper. A program
 * calls one of the two init functions to fill the lists and set the sliders from the stored
 * volumes. The check ends through the close or the enter button: each stops the engine's tests,
 * hides the window and then calls a virtual function of the deriving window.
 */
#include "devicecheckwindow.h"
#include "ui_devicecheckwindow.h"

#include "appproperties.h"
#include "configuremanager.h"
#include "messageboxdiallog.h"
#include "popupwindow.h"
#include "rtcmanager.h"
#include "userdatautil.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The loudspeaker's caption when the check is closed or left for the class.
const QString kLoudspeakerClosed = QStringLiteral("开始播放");

// Gives a key the effect of a visible press: the click comes when the animation ends, not at the
// key press, and a disabled button ignores it. Without addAction() the shortcut would not be
// active, and a key held down triggers once.
void addKeyClick(QWidget *window, const char *text, const QKeySequence &key, QAbstractButton *button)
{
    auto *action = new QAction(QString::fromUtf8(text), window);
    action->setShortcut(key);
    action->setAutoRepeat(false);
    QObject::connect(action, &QAction::triggered, button,
                     [button] { button->animateClick(DeviceCheckWindow::kKeyClickMs); });
    window->addAction(action);
}

} // namespace

DeviceCheckWindow::DeviceCheckWindow(const QString &title, DeviceCheckPanel::DeviceListCall describedList,
                                     QWidget *parent)
    : QWidget(parent), ui(new Ui::DeviceCheckWindow), m_describedList(std::move(describedList))
{
    // setupUi() also connects the on_... slots by name, and they use m_devices, which stays null
    // until the end of this constructor. Nothing in between may change a combo box or a slider.
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::SubWindow);
    setAttribute(Qt::WA_ShowModal);
    // The engine draws the camera preview into the label's own window.
    ui->videoLabel->setAttribute(Qt::WA_NativeWindow);
    setWindowTitle(title);
    setProperty("isPressed", false);
    ui->labelCpuOccupy->hide();

    // Return and the keypad's Enter are different keys in Qt, so each needs its own action for the
    // same button.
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

DeviceCheckWindow::~DeviceCheckWindow()
{
    delete ui;
}

void DeviceCheckWindow::initDeviceList(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Agora;
    m_devices->fillEnumerated(rtcManager);
    // The engine gets both volumes; the sliders store a value that moved.
    const UserDataUtil *settings = UserDataUtil::getInstance();
    const int microphone = settings->getSystemMicrophoneVolumValue();
    // setValue() emits valueChanged only when the value differs. With 70 stored and the slider
    // already at 70 the slot does not run, so the direct call below is what brings 70 to the
    // engine.
    ui->horizontalSlider->setValue(microphone);
    if (rtcManager)
        rtcManager->setMicrophoneVolume(microphone);
    const int loudspeaker = settings->getSystemLoudspeakerVolumValue();
    ui->horizontalSlider_2->setValue(loudspeaker);
    if (rtcManager)
        rtcManager->setLoudspeakerVolume(loudspeaker);
}

void DeviceCheckWindow::initDeviceListDetailedTencent(RtcManager *rtcManager)
{
    m_deviceListSource = DeviceListSource::Tencent;
    m_devices->fillDescribed(rtcManager, m_describedList);
    // Only a slider that moves tells the engine and the settings.
    const UserDataUtil *settings = UserDataUtil::getInstance();
    ui->horizontalSlider->setValue(settings->getSystemMicrophoneVolumValue());
    ui->horizontalSlider_2->setValue(settings->getSystemLoudspeakerVolumValue());
}

QLabel *DeviceCheckWindow::getVideoLabel() const
{
    return ui->videoLabel;
}

void DeviceCheckWindow::setNetworkQuality(int level)
{
    m_devices->setNetworkQuality(level);
}

QString DeviceCheckWindow::networkText() const
{
    return ui->label_3->text();
}

void DeviceCheckWindow::setNetworkState(DeviceState state)
{
    // This icon's label is not among the panel's widgets, so it is styled here, with the panel's
    // style sheet to match the other rows. A value other than these two changes nothing.
    if (state == Normal || state == Abnormal)
        ui->label->setStyleSheet(DeviceCheckPanel::stateStyleSheet(DeviceCheckPanel::StateLook::ImageWithTooltip, state));
}

void DeviceCheckWindow::setMicrophoneState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Microphone, state);
}

void DeviceCheckWindow::setLoudspeakerState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Loudspeaker, state);
}

void DeviceCheckWindow::setCameraState(DeviceState state)
{
    m_devices->setState(DeviceCheckPanel::Kind::Camera, state);
}

void DeviceCheckWindow::setCpuOccupy(int percent)
{
    Q_UNUSED(percent)
}

QLabel *DeviceCheckWindow::cpuLabel() const
{
    return ui->labelCpuOccupy;
}

RtcManager *DeviceCheckWindow::getRtcManager() const
{
    return m_devices->rtcManager();
}

void DeviceCheckWindow::setRtcManager(RtcManager *rtcManager)
{
    m_devices->setRtcManager(rtcManager);
}

QPushButton *DeviceCheckWindow::enterButton() const
{
    return ui->pushButtonEnterLive;
}

TeacherType DeviceCheckWindow::entryRoom()
{
    // Both words must match: a "head_teacher" lesson with another push status still gives
    // TeacherTypeTeacher.
    const bool handedOver = AppProperties::lessonCategory.get() == QLatin1String("head_teacher")
                            && AppProperties::pushStreamStatus.get() == QLatin1String("sub_class_manager");
    return handedOver ? TeacherTypeAssistant : TeacherTypeTeacher;
}

QString DeviceCheckWindow::coursewareAddress(const QString &address)
{
    // The "&" continues a query, so the address must already have one: "page?id=5" becomes
    // "page?id=5&os=pc". An empty address stays empty, so callers can still test for it.
    return address.isEmpty() ? address : address + QStringLiteral("&os=pc");
}

// The road into the class needs the wrapper even when no list was filled.
RtcManager *DeviceCheckWindow::rtc() const
{
    return m_devices->rtcManager() ? m_devices->rtcManager() : RtcManager::getInstance();
}

void DeviceCheckWindow::on_pushButton_clicked()
{
    m_devices->microphoneTestClicked();
}

void DeviceCheckWindow::on_pushButton_2_clicked()
{
    m_devices->loudspeakerTestClicked();
}

// QComboBox emits this for changes made in code too, not just for the user's choice. The index is
// not forwarded; choose() gets the kind of device alone.
void DeviceCheckWindow::on_comboBoxMicrophone_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Microphone);
}

void DeviceCheckWindow::on_comboBoxLoudspeaker_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Loudspeaker);
}

void DeviceCheckWindow::on_comboBoxCamera_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    m_devices->choose(DeviceCheckPanel::Kind::Camera);
}

// Runs for the user's drag and for a setValue() that changes the value. Without a wrapper the
// volume is still stored, and the next initDeviceList() takes it from there.
void DeviceCheckWindow::on_horizontalSlider_valueChanged()
{
    const int volume = ui->horizontalSlider->value();
    if (RtcManager *rtcManager = m_devices->rtcManager())
        rtcManager->setMicrophoneVolume(volume);
    UserDataUtil::getInstance()->setSystemMicrophoneVolumValue(volume);
}

void DeviceCheckWindow::on_horizontalSlider_2_valueChanged()
{
    const int volume = ui->horizontalSlider_2->value();
    if (RtcManager *rtcManager = m_devices->rtcManager())
        rtcManager->setLoudspeakerVolume(volume);
    UserDataUtil::getInstance()->setSystemLoudspeakerVolumValue(volume);
}

// Resets the buttons with the captions given here. The engine's tests are not stopped by this
// call; both callers do that next through rtc().
void DeviceCheckWindow::releaseTests()
{
    m_devices->releaseTestButtons(DeviceCheckPanel::kMicrophoneIdle, kLoudspeakerClosed);
}

void DeviceCheckWindow::on_pushButtonClose_clicked()
{
    releaseTests();
    RtcManager *rtcManager = rtc();
    rtcManager->testNetwork(false);
    rtcManager->testMicrophone(false);
    rtcManager->testLoudspeaker(false);
    rtcManager->testCamera(false, nullptr);
    // hide() delivers the hide event before it returns, so checkHidden() has run before
    // checkClosed(). A window already hidden gets no event, and checkHidden() is then skipped.
    hide();
    checkClosed();
}

void DeviceCheckWindow::on_pushButtonEnterLive_clicked()
{
    // A missing device is told, and the class is entered all the same.
    if (ui->comboBoxMicrophone->currentIndex() < 0 || ui->comboBoxCamera->currentIndex() < 0
        || ui->comboBoxLoudspeaker->currentIndex() < 0) {
        // An index below 0 means that nothing is chosen, as with an empty list. exec() holds this
        // function until the notice is closed, so everything below waits for the user.
        MessageBoxDiallog notice(this, QStringLiteral("音视频设备异常"));
        notice.setCurentIndex(1);
        notice.setStage(ConfigureManager::Instance().getStage());
        notice.exec();
    }

    // At this point the tests may still be running and the check is still shown; work that needs
    // them ended belongs in enterClass().
    enteringClass();
    releaseTests();
    RtcManager *rtcManager = rtc();
    rtcManager->testMicrophone(false);
    rtcManager->testLoudspeaker(false);
    rtcManager->testCamera(false, nullptr);
    rtcManager->testNetwork(false);
    // The hide event clears the program's showing flag.
    hide();
    enterClass();
}

void DeviceCheckWindow::mousePressEvent(QMouseEvent *event)
{
    PopupWindow::dragPress(this, event, &m_dragOffset);
    QWidget::mousePressEvent(event);
}

// Held below the primary screen's work area, the window's top stops there.
void DeviceCheckWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    PopupWindow::dragMove(this, event, m_dragOffset, primary ? primary->availableGeometry().height() : 0);
    QWidget::mouseMoveEvent(event);
}

void DeviceCheckWindow::mouseReleaseEvent(QMouseEvent *event)
{
    PopupWindow::dragRelease(this);
    QWidget::mouseReleaseEvent(event);
}

// Reports every hide event, including those the window system sends, for example on minimising,
// and not just the two buttons' own hide().
void DeviceCheckWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    checkHidden();
}
