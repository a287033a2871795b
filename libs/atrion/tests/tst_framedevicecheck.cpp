// The frame's device check on both vendors' simulated engines: its title, the
// lists with each stored choice preselected by the device's id (a stored
// loudspeaker or camera found when the stored microphone is not), the stored
// volumes and the sliders that store them; the enter button by live mode, the
// partner courseware addresses, the room a head-teacher class enters, the
// device warning with a list left empty; the close button; the custom events.

#include "frametestsupport.h"
#include "qcefview.h"
#include "threesplitscreentitlewidget.h"
#include "devicetestsupport.h"

#include "atrion/devicedetectionwidget.h"
#include "userevent.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using DeviceTest::Engine;
using DeviceTest::Kind;

// Opens the device check through the controller, works its boxes, sliders and buttons, and reads
// the results from the settings, the controller's windows and the calls recorded by the simulated
// engines. Settings, device lists and class properties are put in place before openCheck, because
// the check fills itself from them when shown. Tests that look at engine calls clear the journals
// between opening the check and the click, so that what they find was caused by the click. The
// metatype declarations let Engine and LiveMode be used as test data columns.
Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(LiveMode)

namespace {

// Finds a combo box by its object name at any depth under the check. A name not in the form gives
// null, which the callers use without testing, so the names here must follow the form.
QComboBox *box(QWidget *check, const char *name)
{
    return check->findChild<QComboBox *>(QString::fromLatin1(name));
}

// Gives the channel of the latest recorded join, or an empty string when there was none. Clear the
// journals before the step under test, or a join made earlier may be taken for its result.
QString joinedChannel()
{
    const auto joins = agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("joinChannel"));
    return joins.isEmpty() ? QString() : joins.last().args.value("channelId").toString();
}

} // namespace

class TestFrameDeviceCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedChoicesPreselectedById_data();
    void storedChoicesPreselectedById();
    void volumesFromTheSettingsAndBack_data();
    void volumesFromTheSettingsAndBack();
    void enterOpensTheClassroomOfTheLayout_data();
    void enterOpensTheClassroomOfTheLayout();
    void headTeacherClassEntersItsRoom_data();
    void headTeacherClassEntersItsRoom();
    void missingDeviceIsToldOnceAndTheClassOpens();
    void closeStopsTheTests();
    void customEvents();

private:
    atrion::DeviceDetectionWidget *openCheck(Engine engine);
    // Made anew by init for each test, so a room entered or a window opened by one row is not
    // carried to the next through it.
    std::unique_ptr<FrameClass> m_class;
};

void TestFrameDeviceCheck::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameDeviceCheck::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    // Both engines get the same lists, so rows that differ only in the vendor can expect the same
    // names.
    DeviceTest::setEngineDevices(Engine::Agora, DeviceTest::kMicrophones, DeviceTest::kLoudspeakers, DeviceTest::kCameras);
    DeviceTest::setEngineDevices(Engine::Tencent, DeviceTest::kMicrophones, DeviceTest::kLoudspeakers, DeviceTest::kCameras);
    // The fragment makes the address recognisable: the enter test compares it with the three-split
    // window's chat address, which a plain blank page could match by chance.
    AppProperties::liveChatUrl.set(QStringLiteral("about:blank#chat"));
    AppProperties::lessonName.set(QStringLiteral("第1讲"));
}

void TestFrameDeviceCheck::cleanup()
{
    m_class.reset();
}

// Chooses the vendor first, since the check reads its lists from the engine in use when it is
// shown. The widget belongs to the controller's side; tests use the pointer and do not delete it.
atrion::DeviceDetectionWidget *TestFrameDeviceCheck::openCheck(Engine engine)
{
    FrameClass::rtc()->setRtcManufacturer(engine == Engine::Agora ? RtcManufacturerAgora : RtcManufacturerTencent);
    FrameClass::controller()->showDeviceDetectionWidget();
    atrion::DeviceDetectionWidget *check = FrameClass::controller()->getDeviceDetectionWidget();
    return check;
}

void TestFrameDeviceCheck::storedChoicesPreselectedById_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("stored"); // microphone, loudspeaker, camera ids
    QTest::addColumn<QStringList>("shown");  // the names each box shows
    for (Engine engine : {Engine::Agora, Engine::Tencent}) {
        const QByteArray e = DeviceTest::engineName(engine);
        QTest::newRow(e + ": all stored") << engine << QStringList{"mic-2", "spk-2", "cam-2"}
                                          << QStringList{"USB 麦克风", "耳机", "USB 摄像头"};
        // An unknown microphone keeps its box at the first; the others are still found.
        QTest::newRow(e + ": microphone unknown") << engine << QStringList{"gone", "spk-2", "cam-2"}
                                                  << QStringList{"内置麦克风", "耳机", "USB 摄像头"};
        // By the id, never by the name.
        QTest::newRow(e + ": a name stored") << engine << QStringList{"USB 麦克风", "spk-1", "USB 摄像头"}
                                             << QStringList{"内置麦克风", "扬声器", "前置摄像头"};
    }
}

void TestFrameDeviceCheck::storedChoicesPreselectedById()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    UserDataUtil *settings = UserDataUtil::getInstance();
    settings->setValue(QStringLiteral("microphoneId"), stored.at(0));
    settings->setValue(QStringLiteral("loudspeakerId"), stored.at(1));
    settings->setValue(QStringLiteral("cameraId"), stored.at(2));
    atrion::DeviceDetectionWidget *check = openCheck(engine);
    QVERIFY(check->isVisible());
    QCOMPARE(check->windowTitle(), QStringLiteral("Vantor学生端"));
    // The whole list of calls is compared, so the lists must be filled once and by the vendor's
    // own routine.
    QCOMPARE(check->calls(), QStringList{engine == Engine::Agora ? QStringLiteral("initDeviceList")
                                                                 : QStringLiteral("initDeviceListDetailedTencent")});
    QCOMPARE(box(check, "comboBoxMicrophone")->currentText(), shown.at(0));
    QCOMPARE(box(check, "comboBoxLoudspeaker")->currentText(), shown.at(1));
    QCOMPARE(box(check, "comboBoxCamera")->currentText(), shown.at(2));
    // Two microphones were given to the engine; more entries here would mean that the box was
    // filled twice.
    QCOMPARE(box(check, "comboBoxMicrophone")->count(), 2);
}

void TestFrameDeviceCheck::volumesFromTheSettingsAndBack_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("agora") << Engine::Agora;
    QTest::newRow("tencent") << Engine::Tencent;
}

void TestFrameDeviceCheck::volumesFromTheSettingsAndBack()
{
    QFETCH(Engine, engine);
    UserDataUtil *settings = UserDataUtil::getInstance();
    // Stored before the check opens, with two different values, so that sliders wired to each
    // other's setting would show up.
    settings->setSystemMicrophoneVolumValue(40);
    settings->setSystemLoudspeakerVolumValue(70);
    atrion::DeviceDetectionWidget *check = openCheck(engine);
    auto *microphone = check->findChild<QSlider *>(QStringLiteral("horizontalSlider"));
    // The form's names do not tell the sliders apart: the plain one is the microphone's and the
    // one ending in _2 the loudspeaker's.
    auto *loudspeaker = check->findChild<QSlider *>(QStringLiteral("horizontalSlider_2"));
    QCOMPARE(microphone->value(), 40);
    QCOMPARE(loudspeaker->value(), 70);
    // A moved slider tells the engine and stores its value.
    microphone->setValue(55);
    // Both new values differ from the stored 40 and 70; setting a slider to the value it already
    // has emits nothing and would store nothing.
    loudspeaker->setValue(25);
    QCOMPARE(settings->getSystemMicrophoneVolumValue(), 55);
    QCOMPARE(settings->getSystemLoudspeakerVolumValue(), 25);
}

void TestFrameDeviceCheck::enterOpensTheClassroomOfTheLayout_data()
{
    QTest::addColumn<LiveMode>("mode");
    QTest::addColumn<QString>("lecturer");   // "%1" stands for the local service's address
    QTest::addColumn<QString>("counselor");
    // The whole-body stand-in's opening call; the three-split window's partner
    // courseware page (layout 5, the counselor's room), "-" for a window without one.
    QTest::addColumn<QString>("opened");
    // Both addresses are set here, yet no courseware view is expected: layout 4 does without one
    // even when there is something to show.
    QTest::newRow("strip (4)") << LiveModeThreeSplitStrip << "%1/l?x=1" << "%1/c?y=2" << "-";
    // The expected text is the counselor's path and query with os=pc added. Scheme, host and port
    // are left out because the local service's address is not known when the rows are written.
    QTest::newRow("courseware tiles (5), no lecturer's") << LiveModeThreeSplitInteraction << "" << "%1/c?y=2"
                                                         << "/c?y=2&os=pc";
    QTest::newRow("whole body (6)") << LiveModeWholeBody << "" << "" << "showWholeBodyScreenWidget";
    // Without a layout neither window may be made, but the room must be joined all the same.
    QTest::newRow("no layout") << LiveModeNone << "" << "" << "";
}

void TestFrameDeviceCheck::enterOpensTheClassroomOfTheLayout()
{
    QFETCH(LiveMode, mode);
    QFETCH(QString, lecturer);
    QFETCH(QString, counselor);
    QFETCH(QString, opened);
    QString service = m_class->frame->server->url(QStringLiteral("/")).toString();
    // Drops the trailing slash, because the rows put their own after the placeholder: %1/c?y=2
    // would otherwise get two.
    service.chop(1);
    for (const char *path : {"/l", "/c"})
        m_class->frame->server->setReply(QLatin1String(path), scriptedReply(200, "<html>courseware</html>"));
    ClassManager *classes = ClassManager::getInstance();
    classes->setLiveMode(mode);
    // An empty address is passed on as it is, since arg() on a string without a placeholder only
    // prints a warning. An empty address is a case of its own, not a template.
    classes->setLecturerPptUrl(lecturer.isEmpty() ? lecturer : lecturer.arg(service));
    classes->setCounselorPptUrl(counselor.isEmpty() ? counselor : counselor.arg(service));
    // Layout 5's class is run by the class manager, whose partner courseware shows.
    if (mode == LiveModeThreeSplitInteraction) {
        AppProperties::pushStreamStatus.set(QStringLiteral("sub_class_manager"));
        classes->setCounselorSubsidiaryViewType(SubsidiaryViewShown);
    }
    atrion::DeviceDetectionWidget *check = openCheck(Engine::Agora);
    // Cleared once the check is open, so the stopPreview and joinChannel calls found below come
    // from the enter button.
    FrameClass::clearJournals();
    check->enterButton()->click();

    QVERIFY(!check->isVisible());
    QVERIFY(!FrameClass::controller()->getDetection());
    // The tests stop before the class opens.
    QVERIFY(!agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("stopPreview")).isEmpty());
    ClassroomWindow *window = FrameClass::classroom();
    if (opened.isEmpty()) {
        QVERIFY(!FrameClass::controller()->getThreeSplitScreenWidget());
        QVERIFY(!FrameClass::controller()->getWholeBodyScreenWidget());
    } else {
        QVERIFY(window);
        QVERIFY(FrameClass::classroomWidget()->isVisible());
        QVERIFY(FrameClass::controller()->getInClassroom());
        if (mode == LiveModeWholeBody) {
            QVERIFY(FrameClass::wholeBody()->calls().contains(opened));
        } else {
            atrion::ThreeSplitScreenWidget *threeSplit = FrameClass::threeSplit();
            QCOMPARE(threeSplit->chatUrl(), QStringLiteral("about:blank#chat"));
            QVERIFY(threeSplit->getWidgetPptVideo()->styleSheet().contains(QLatin1String("images/pptVideoBackground.png")));
            QCOMPARE(threeSplit->titleBar()->labelLessonName->text(), QStringLiteral("第1讲"));
            // A cast of a null view gives null too, so one line serves both layouts: the next
            // check expects a view exactly when the row names a page.
            auto *courseware = qobject_cast<QCefView *>(threeSplit->coursewareView());
            QCOMPARE(bool(courseware), opened != QLatin1String("-"));
            if (courseware)
                QTRY_COMPARE(courseware->currentUrl().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), opened);
        }
    }
    // The room is entered whatever the layout.
    QCOMPARE(joinedChannel(), QStringLiteral("lecture-room"));
}

// The assistant's room needs both conditions, category head_teacher and push stream
// sub_class_manager. The other two rows each change one of them and must stay in the lecture room.
void TestFrameDeviceCheck::headTeacherClassEntersItsRoom_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("pushStream");
    QTest::addColumn<QString>("channel");
    QTest::newRow("handed over") << "head_teacher" << "sub_class_manager" << "assistant-room";
    QTest::newRow("not yet handed over") << "head_teacher" << "teacher" << "lecture-room";
    QTest::newRow("another category") << "lure" << "sub_class_manager" << "lecture-room";
}

void TestFrameDeviceCheck::headTeacherClassEntersItsRoom()
{
    QFETCH(QString, category);
    QFETCH(QString, pushStream);
    QFETCH(QString, channel);
    // Both properties are set before the enter click, which is where the channel is chosen.
    AppProperties::lessonCategory.set(category);
    AppProperties::pushStreamStatus.set(pushStream);
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    // Out of the room first: the entry joins again.
    FrameClass::rtc()->leaveRoom();
    atrion::DeviceDetectionWidget *check = openCheck(Engine::Agora);
    FrameClass::clearJournals();
    check->enterButton()->click();
    QCOMPARE(joinedChannel(), channel);
}

void TestFrameDeviceCheck::missingDeviceIsToldOnceAndTheClassOpens()
{
    // Empties the camera list that init filled; microphones and loudspeakers stay, so a single
    // kind is missing.
    DeviceTest::setEngineDevices(Engine::Agora, Kind::Camera, {});
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    atrion::DeviceDetectionWidget *check = openCheck(Engine::Agora);
    QVERIFY(box(check, "comboBoxCamera")->currentIndex() < 0);
    // Counted after opening the check, so the difference of one belongs to the click. It also
    // fails if the warning is shown twice.
    const int boxes = m_class->frame->fixture->boxes.count();
    check->enterButton()->click();
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + 1);
    QCOMPARE(m_class->frame->fixture->boxes.last().className, QStringLiteral("MessageBoxDiallog"));
    QVERIFY(FrameClass::classroomWidget()->isVisible());
}

void TestFrameDeviceCheck::closeStopsTheTests()
{
    atrion::DeviceDetectionWidget *check = openCheck(Engine::Agora);
    auto *microphoneTest = check->findChild<QPushButton *>(QStringLiteral("pushButton"));
    // Starts the microphone test so that closing has something to stop; unchecked state and
    // starting text below would otherwise hold without any work done.
    microphoneTest->click();
    FrameClass::clearJournals();
    check->findChild<QPushButton *>(QStringLiteral("pushButtonClose"))->click();
    QVERIFY(!check->isVisible());
    QVERIFY(!FrameClass::controller()->getDetection());
    QVERIFY(!microphoneTest->isChecked());
    QCOMPARE(microphoneTest->text(), QStringLiteral("开始测试"));
    QCOMPARE(check->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->text(), QStringLiteral("开始播放"));
    QVERIFY(!agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("stopPreview")).isEmpty());
    QVERIFY(m_class->frame->fixture->mainWindow->isVisible());
    // It opens again.
    FrameClass::controller()->showDeviceDetectionWidget();
    // The pointer from before the close is used again: the controller hides the check and shows
    // the same widget, so it must not be deleted on closing.
    QVERIFY(check->isVisible());
}

void TestFrameDeviceCheck::customEvents()
{
    atrion::DeviceDetectionWidget *check = openCheck(Engine::Agora);
    QVERIFY(check->cpuLabel()->isVisible());
    // Delivers a map of fields as a custom event. sendEvent handles it before returning, so the
    // event can live on the stack and the label or message box can be checked on the next line.
    auto post = [check](const QVariantMap &fields) {
        UserEvent event;
        event.setData(new QMap<QString, QVariant>(fields));
        QCoreApplication::sendEvent(check, &event);
    };
    // The load the event carries, not a fixed figure.
    post({{"type", "cpuOccupy"}, {"cpuOccupy", 37}});
    QCOMPARE(check->cpuText(), QStringLiteral("37%"));
    // Right type but no figure: the label has to keep 37% and not fall to 0%.
    post({{"type", "cpuOccupy"}});
    QCOMPARE(check->cpuText(), QStringLiteral("37%"));
    // The check's own CPU operation shows nothing.
    check->setCpuOccupy(80);
    QCOMPARE(check->cpuText(), QStringLiteral("37%"));
    // An event without a type is a fault of its sender: told, then handled as any event.
    const int boxes = m_class->frame->fixture->boxes.count();
    post({{"other", 1}});
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + 1);
    QCOMPARE(m_class->frame->fixture->boxes.last().title, QStringLiteral("警告"));
    QCOMPARE(m_class->frame->fixture->boxes.last().text, QStringLiteral("事件类型为空，请联系技术人员"));
    // An unknown type is still a type, so it passes without a message and the count stays where
    // the untyped event left it.
    post({{"type", "somethingElse"}});
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + 1);
    // An event that carries no map has no type either.
    UserEvent empty;
    QCoreApplication::sendEvent(check, &empty);
    // Two more than at the start: one for the map without a type and one for the event without a
    // map. The unknown type between them added none.
    QCOMPARE(m_class->frame->fixture->boxes.count(), boxes + 2);
    QCOMPARE(check->cpuText(), QStringLiteral("37%"));
}

QTEST_MAIN(TestFrameDeviceCheck)
#include "tst_framedevicecheck.moc"
