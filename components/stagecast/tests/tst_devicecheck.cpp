// The device check before a live class, as the driver shows it: its form,
// the volumes to the engine and the settings on both vendors, the notice for a
// missing device and the road into the class by layout and teacher type, the
// tests it stops on leaving with their captions, the keys, the drag that stops
// below the work area, and a second show while it is up.

#include "appdatamanager.h"
#include "appproperties.h"
#include "classinfo.h"
#include "classmanager.h"
#include "classroomtestsupport.h"
#include "devicedetectionwidget.h"
#include "devicetestsupport.h"
#include "interactionlivemanager.h"
#include "qcefview.h"
#include "threesplitscreenwidget.h"
#include "toast.h"
#include "userdatautil.h"
#include "wholebodyscreenwidget.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

using namespace DeviceTest;
using agora::sim::AgoraSimulator;
using trtc::sim::TrtcSimulator;

// The data tables pass Engine values through QTest::addColumn and QFETCH, which carry them in a
// QVariant. That needs the type declared to Qt's meta-type system before the first such column is
// instantiated, hence here, ahead of the class.
Q_DECLARE_METATYPE(DeviceTest::Engine)

class TestDeviceCheck : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each row of a data-driven test, not once per
    // function. A row may therefore change devices, settings or the live mode without undoing it,
    // as long as one of these two resets it.
    void init();
    void cleanup();

    void theFormAsShown();
    void volumesReachTheEngineAndTheSettings_data();
    void volumesReachTheEngineAndTheSettings();
    void aMissingDeviceIsToldAndTheClassEnteredAllTheSame_data();
    void aMissingDeviceIsToldAndTheClassEnteredAllTheSame();
    void enterRoad_data();
    void enterRoad();
    void closeStopsTheTestsAndShowsTheMainWindow();
    void keysClickTheirButtons_data();
    void keysClickTheirButtons();
    void dragStopsBelowTheWorkArea();
    void secondShowWhileUpChangesNothing();
    void networkWords_data();
    void networkWords();

private:
    // Returns the live manager's own widget. The tests must not delete it; cleanup() drops the
    // manager instead.
    DeviceDetectionWidget *show(Engine engine);
    InteractionLiveManager *live() const { return InteractionLiveManager::getInstance(); }
    // Looks the widget up afresh through the manager, so show() must have run first. findChild
    // gives null for an unknown object name or another widget type, and the callers use the result
    // directly: name and T must match the form exactly.
    template <class T>
    T *child(const char *name) const
    {
        return live()->getDeviceDetectionWidget()->findChild<T *>(QString::fromLatin1(name));
    }

    // Held by pointer so that init() can build a new fixture for each row and cleanup() can end it
    // at a chosen point, after the manager and before the server.
    std::unique_ptr<ClassroomFixture> m_class;
    // Outlives the rows but listens and closes with each of them. The tests therefore ask it for
    // its address whenever they build one and do not keep an address across rows.
    TestHttpServer m_server;
};

void TestDeviceCheck::init()
{
    // The fixture comes before anything else touches the singletons. A failing QVERIFY below
    // leaves init(), and Qt Test then skips the test function for that row.
    m_class = std::make_unique<ClassroomFixture>();
    QVERIFY(m_server.listen());
    // Done here as well as in cleanup(), so a row starts from an uninitialized bridge whatever ran
    // before it.
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    // Both vendors get full lists, so a row that wants a device missing overwrites just that one
    // list afterwards and can rely on the other two kinds being present.
    setEngineDevices(Engine::Agora, kMicrophones, kLoudspeakers, kCameras);
    setEngineDevices(Engine::Tencent, kMicrophones, kLoudspeakers, kCameras);
    enterClassOn(m_server, QStringLiteral("room-1"), 5005);
    // Plain success replies for requests that these tests do not examine; without them the class
    // would meet unanswered paths on its way in and out.
    m_server.setJsonReply(QStringLiteral("/leave"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/action"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/progress"), R"({"code":0})");
    m_server.setJsonReply(QStringLiteral("/userinfo"), R"({"code":0,"data":[]})");
}

void TestDeviceCheck::cleanup()
{
    // The casts give the braced list one element type, as the two windows are of different
    // classes. Either pointer can be null: a row opens one of the windows at most. They are hidden
    // while the manager can still hand them out.
    for (QWidget *window : {static_cast<QWidget *>(live()->getThreeSplitScreenWidget()),
                            static_cast<QWidget *>(live()->getWholeBodyScreenWidget())})
        if (window)
            window->hide();
    // The manager goes before the fixture and the server, so its windows are not left running on
    // things already torn down.
    InteractionLiveManager::freeSingleton();
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    // The live mode sits in a singleton and would otherwise carry over to the next row, for
    // instance from a layout 6 row to a test that sets no layout.
    ClassManager::getInstance()->setLiveMode(LiveModeNone);
    m_class.reset();
    m_server.close();
}

// Brings the widget up for one vendor. Tencent's engine is made here; a test that needs a real
// Agora engine calls initRtcAgora() itself beforehand, so that it can clear the journals between
// the set-up and the showing.
DeviceDetectionWidget *TestDeviceCheck::show(Engine engine)
{
    // The vendor has to be set before the widget comes up, because the tests then read that
    // vendor's journal for what the showing did.
    RtcManager::getInstance()->setRtcManufacturer(engine == Engine::Agora ? RtcManufacturerAgora
                                                                           : RtcManufacturerTencent);
    if (engine == Engine::Tencent)
        RtcManager::getInstance()->initTencentRtc();
    live()->showDeviceDetectionWidget();
    DeviceDetectionWidget *check = live()->getDeviceDetectionWidget();
    check->activateWindow();
    // On failure QVERIFY expands to a bare return, which would not compile in a function that
    // returns a pointer; the void lambda takes it. A failure is still recorded, but show() goes on
    // and returns the widget.
    [check] { QVERIFY(QTest::qWaitForWindowActive(check)); }();
    return check;
}

void TestDeviceCheck::theFormAsShown()
{
    DeviceDetectionWidget *check = show(Engine::Tencent);
    QVERIFY(check && check->isVisible());
    QCOMPARE(check->windowTitle(), QStringLiteral("Tamso学生端"));
    QVERIFY(check->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(check->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(check->testAttribute(Qt::WA_ShowModal));
    // The native attribute gives the label a window handle of its own. A plain QLabel would share
    // its parent's, and the camera picture needs a handle that covers just the label.
    QVERIFY(check->getVideoLabel()->testAttribute(Qt::WA_NativeWindow));
    QCOMPARE(check->getVideoLabel()->objectName(), QStringLiteral("videoLabel"));
    // An absent property would read as false too, since an invalid QVariant converts to false; the
    // drag test is the one that sees it turn true.
    QCOMPARE(check->property("isPressed").toBool(), false);
    const struct {
        const char *name;
        const char *text;
    } texts[] = {{"label_12", "设备检测"}, {"label_2", "网络状态:"}, {"label_3", "-"}, {"label_5", "麦克风"},
                 {"label_6", "请对着麦克风讲话，是否可以听到声音"}, {"label_9", "扬声器"},
                 {"label_10", "请点击播放，是否可以听到声音"}, {"label_22", "摄像头"}};
    // Object names go through Latin-1 in child(), the Chinese captions through UTF-8. A caption
    // read as Latin-1 would compare unequal although it looks right in the source.
    for (const auto &text : texts)
        QCOMPARE(child<QLabel>(text.name)->text(), QString::fromUtf8(text.text));
    QCOMPARE(child<QPushButton>("pushButton")->text(), QStringLiteral("开始测试"));
    QCOMPARE(child<QPushButton>("pushButton_2")->text(), QStringLiteral("播放声音"));
    QCOMPARE(child<QPushButton>("pushButtonEnterLive")->text(), QStringLiteral("进入直播间"));
    // The slider has the same scale as the stored and the engine volume, so values pass unscaled:
    // 200 stored puts the slider at 200 and reaches the engine as 200.
    QCOMPARE(child<QSlider>("horizontalSlider")->maximum(), 255);
    // With no earlier choice, the first camera of the list is the selected one.
    QCOMPARE(child<QComboBox>("comboBoxCamera")->currentText(), kCameras.first().name);
    QCOMPARE(child<QLabel>("label_21")->toolTip(), QStringLiteral("设备正常"));
}

void TestDeviceCheck::volumesReachTheEngineAndTheSettings_data()
{
    // Column names and types must match the QFETCH lines of the test exactly; a mismatch shows up
    // when the test runs, not when it is compiled.
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("storedMicrophone"); // -1: none stored (the default)
    QTest::addColumn<int>("storedLoudspeaker");
    QTest::addColumn<QList<int>>("microphoneCalls");
    QTest::addColumn<QList<int>>("loudspeakerCalls");
    // The settings return this when nothing is stored, so the -1 row relies on the fixture
    // starting with empty settings. It also needs a value other than 255, because the test drops
    // the 255 entries from the Agora microphone calls.
    const int fallback = UserDataUtil::kDefaultSystemVolume;
    // Agora: the slider's move and then the fill itself; Tencent: only a slider that moves.
    QTest::newRow("agora, stored") << Engine::Agora << 200 << 90 << QList<int>{200, 200} << QList<int>{90, 90};
    QTest::newRow("agora, none stored") << Engine::Agora << -1 << -1 << QList<int>{fallback, fallback}
                                        << QList<int>{fallback, fallback};
    // A new slider stands at 0, and QSlider emits valueChanged only on a real change. Storing 200
    // thus gives Agora two calls, one from the slider and one from the fill; storing 0 leaves just
    // the fill's call. Tencent has no call from the fill, so 0 gives it none.
    QTest::newRow("agora, stored 0 (the slider stays)") << Engine::Agora << 0 << 0 << QList<int>{0} << QList<int>{0};
    QTest::newRow("tencent, stored") << Engine::Tencent << 200 << 90 << QList<int>{200} << QList<int>{90};
    QTest::newRow("tencent, stored 0: the engine is not touched") << Engine::Tencent << 0 << 0 << QList<int>{}
                                                                  << QList<int>{};
}

// Runs three stages on one widget: a first showing with the row's stored volumes, a second showing
// with nothing changed, and a move of each slider by hand. The journals are cleared before each
// stage so that the counts belong to it alone.
void TestDeviceCheck::volumesReachTheEngineAndTheSettings()
{
    QFETCH(Engine, engine);
    QFETCH(int, storedMicrophone);
    QFETCH(int, storedLoudspeaker);
    QFETCH(QList<int>, microphoneCalls);
    QFETCH(QList<int>, loudspeakerCalls);
    UserDataUtil *settings = UserDataUtil::getInstance();
    // The microphone value decides for both settings, so a row stores both volumes or neither.
    if (storedMicrophone >= 0) {
        settings->setSystemMicrophoneVolumValue(storedMicrophone);
        settings->setSystemLoudspeakerVolumValue(storedLoudspeaker);
    }
    // The names under which the simulators journal the calls. Both vendors record the value as
    // "volume", which lets one lambda read either journal.
    const QString microphoneMethod =
        engine == Engine::Agora ? QStringLiteral("setRecordingDeviceVolume") : QStringLiteral("setAudioCaptureVolume");
    const QString loudspeakerMethod =
        engine == Engine::Agora ? QStringLiteral("setPlaybackDeviceVolume") : QStringLiteral("setAudioPlayoutVolume");
    // Returns the volumes in call order, so comparing the list checks the number of calls, their
    // values and their sequence at once.
    const auto volumes = [engine](const QString &method) {
        QList<int> values;
        if (engine == Engine::Agora) {
            for (const auto &call : AgoraSimulator::instance()->calls(method))
                values << call.args.value(QStringLiteral("volume")).toInt();
        } else {
            for (const auto &call : TrtcSimulator::instance()->calls(method))
                values << call.args.value(QStringLiteral("volume")).toInt();
        }
        return values;
    };
    // Agora's engine is made before the journals are cleared, which keeps this set-up out of the
    // counts. Tencent's is made inside show(), after the clearing, so a volume call from its
    // set-up would be counted.
    if (engine == Engine::Agora)
        RtcManager::getInstance()->initRtcAgora();
    clearJournals();

    DeviceDetectionWidget *check = show(engine);
    // The Agora engine's own set-up sets the microphone to its full volume first.
    QList<int> microphone = volumes(microphoneMethod);
    // This drops each 255, including one that came from the settings. A new row must not store 255
    // for the Agora microphone, or its expected calls would vanish here.
    if (engine == Engine::Agora)
        microphone.removeAll(255);
    QCOMPARE(microphone, microphoneCalls);
    QCOMPARE(volumes(loudspeakerMethod), loudspeakerCalls);
    // Whatever the row stored, or the default, the sliders and the settings must agree after the
    // fill.
    QCOMPARE(child<QSlider>("horizontalSlider")->value(), settings->getSystemMicrophoneVolumValue());
    QCOMPARE(child<QSlider>("horizontalSlider_2")->value(), settings->getSystemLoudspeakerVolumValue());

    // A second showing with the same stored values: the Tencent engine hears nothing.
    check->hide();
    clearJournals();
    // The sliders already stand at the stored values, so they emit nothing. Agora is left out of
    // the check because its fill calls the engine without a slider move.
    show(engine);
    if (engine == Engine::Tencent) {
        QCOMPARE(volumes(microphoneMethod), QList<int>());
        QCOMPARE(volumes(loudspeakerMethod), QList<int>());
    }

    // The student moves a slider: the engine and the settings each get it once.
    clearJournals();
    // 77 and 66 differ from the stored 200, 90 and 0, so the sliders really move, and from each
    // other, so a microphone value sent to the loudspeaker would be noticed.
    child<QSlider>("horizontalSlider")->setValue(77);
    child<QSlider>("horizontalSlider_2")->setValue(66);
    QCOMPARE(volumes(microphoneMethod), QList<int>{77});
    QCOMPARE(volumes(loudspeakerMethod), QList<int>{66});
    QCOMPARE(settings->getSystemMicrophoneVolumValue(), 77);
    QCOMPARE(settings->getSystemLoudspeakerVolumValue(), 66);
}

void TestDeviceCheck::aMissingDeviceIsToldAndTheClassEnteredAllTheSame_data()
{
    // An int rather than a Kind, so that -1 can mean that nothing is missing; the test casts it
    // back for the other rows.
    QTest::addColumn<int>("missing"); // the kind the engine lists none of; -1: none missing
    QTest::newRow("all there") << -1;
    QTest::newRow("no microphone") << int(Kind::Microphone);
    QTest::newRow("no loudspeaker") << int(Kind::Loudspeaker);
    QTest::newRow("no camera") << int(Kind::Camera);
}

void TestDeviceCheck::aMissingDeviceIsToldAndTheClassEnteredAllTheSame()
{
    QFETCH(int, missing);
    // Must come before show(), since the showing reads the device lists. The empty list replaces
    // one kind and leaves the two that init() set.
    if (missing >= 0)
        setEngineDevices(Engine::Tencent, Kind(missing), {});
    ClassManager::getInstance()->setLiveMode(LiveModeWholeBody);
    DeviceDetectionWidget *check = show(Engine::Tencent);
    // Indexed with int(kind), so the order here relies on Microphone, Loudspeaker and Camera
    // having the values 0, 1 and 2.
    const char *icons[] = {"label_4", "label_8", "label_21"};
    for (const Kind kind : {Kind::Microphone, Kind::Loudspeaker, Kind::Camera}) {
        QCOMPARE(child<QLabel>(icons[int(kind)])->toolTip(),
                 int(kind) == missing ? QStringLiteral("设备异常，请检查是否被禁用或者驱动是否正常")
                                      : QStringLiteral("设备正常"));
    }
    // Cleared after the showing, so the enterRoom counted at the end can come from the click
    // alone.
    clearJournals();

    // click() runs the connected slots before it returns, so the boxes, the hidden widget and the
    // room call are checked below without waiting.
    check->enterButton()->click();

    const QList<ShownBox> shown = m_class->boxes.shown();
    // The notice is shown once for a missing device and not at all when everything is there.
    QCOMPARE(shown.size(), missing >= 0 ? 1 : 0);
    if (missing >= 0) {
        QCOMPARE(shown.first().className, QStringLiteral("MessageBoxDiallog"));
        QVERIFY(shown.first().text.contains(QStringLiteral("音视频设备异常")));
        // The button's caption is accepted either within the recorded text or among the recorded
        // buttons.
        QVERIFY(shown.first().text.contains(QStringLiteral("我知道了")) || shown.first().buttons.contains(QStringLiteral("我知道了")));
    }
    QVERIFY(!check->isVisible());
    QVERIFY(live()->getWholeBodyScreenWidget() && live()->getWholeBodyScreenWidget()->isVisible());
    // The notice does not hold the student back: the room is entered once in each row, with or
    // without a missing device.
    QCOMPARE(TrtcSimulator::instance()->calls(QStringLiteral("enterRoom")).size(), 1);
}

void TestDeviceCheck::enterRoad_data()
{
    QTest::addColumn<int>("liveMode");
    QTest::addColumn<QString>("lessonCategory");
    QTest::addColumn<QString>("pushStreamStatus");
    QTest::addColumn<QString>("lecturerUrl");
    QTest::addColumn<int>("teacherType");
    QTest::addColumn<QString>("window"); // "three", "whole" or "" (none)
    QTest::addColumn<QString>("courseware"); // what the partner layout's courseware view loads

    // Kept as a path with its leading slash; the test puts the local server's address in front,
    // which is not known when the rows are made.
    const QString ppt = QStringLiteral("/ppt?lesson=1");
    QTest::newRow("layout 4") << int(LiveModeThreeSplitStrip) << "normal" << "" << ppt << int(TeacherTypeTeacher)
                              << "three" << "";
    // Layout 5 adds "&os=pc" to the lecturer's address: "/ppt?lesson=1" must be loaded as
    // "/ppt?lesson=1&os=pc".
    QTest::newRow("layout 5, courseware for the pc") << int(LiveModeThreeSplitInteraction) << "normal" << "" << ppt
                                                      << int(TeacherTypeTeacher) << "three"
                                                      << ppt + QStringLiteral("&os=pc");
    QTest::newRow("layout 5, an address without a query part") << int(LiveModeThreeSplitInteraction) << "" << ""
                                                                << QStringLiteral("/ppt") << int(TeacherTypeTeacher)
                                                                << "three" << QStringLiteral("/ppt&os=pc");
    // An empty last column means that the loaded page is not checked. It does not claim that the
    // view stays empty.
    QTest::newRow("layout 5, no courseware address") << int(LiveModeThreeSplitInteraction) << "" << "" << ""
                                                      << int(TeacherTypeTeacher) << "three" << "";
    QTest::newRow("layout 6") << int(LiveModeWholeBody) << "" << "" << ppt << int(TeacherTypeTeacher) << "whole" << "";
    // 3 is none of the three layouts with a window. Both windows must stay down, while the teacher
    // type and the single joinChannel are still checked.
    QTest::newRow("another layout: no window, the room all the same")
        << 3 << "" << "" << ppt << int(TeacherTypeTeacher) << "" << "";
    // The assistant's room needs both values together. The two rows after this one change one
    // value each and must both give the teacher's type.
    QTest::newRow("head teacher in the sub-class: the assistant's room")
        << int(LiveModeWholeBody) << "head_teacher" << "sub_class_manager" << ppt << int(TeacherTypeAssistant) << "whole"
        << "";
    QTest::newRow("head teacher, another push status") << int(LiveModeWholeBody) << "head_teacher" << "class_manager"
                                                       << ppt << int(TeacherTypeTeacher) << "whole" << "";
    QTest::newRow("sub-class push status, another category")
        << int(LiveModeWholeBody) << "normal" << "sub_class_manager" << ppt << int(TeacherTypeTeacher) << "whole" << "";
}

void TestDeviceCheck::enterRoad()
{
    QFETCH(int, liveMode);
    QFETCH(QString, lessonCategory);
    QFETCH(QString, pushStreamStatus);
    QFETCH(QString, lecturerUrl);
    QFETCH(int, teacherType);
    QFETCH(QString, window);
    QFETCH(QString, courseware);

    m_server.setFileReply(QStringLiteral("/ppt"), QByteArray("<html><body>ppt</body></html>"), "text/html");
    m_server.setFileReply(QStringLiteral("/chat"), QByteArray("<html><body>chat</body></html>"), "text/html");
    ClassManager *classes = ClassManager::getInstance();
    classes->setLiveMode(LiveMode(liveMode));
    // The server's root address ends in a slash, so mid(1) drops the one in front of the path:
    // root plus "ppt?lesson=1". The expected address further down is built in the same way.
    classes->setLecturerPptUrl(lecturerUrl.isEmpty() ? QString() : m_server.url(QString()).toString() + lecturerUrl.mid(1));
    classes->setLectureSubsidiaryViewType(SubsidiaryViewShown);
    // Set in each row, empty values included, so that a category or push status from an earlier
    // row cannot decide the teacher type.
    AppProperties::lessonCategory.set(lessonCategory);
    AppProperties::pushStreamStatus.set(pushStreamStatus);
    ClassInfo info;
    info.chatUrl = m_server.url(QStringLiteral("/chat")).toString();
    info.lessonName = QStringLiteral("第1讲 函数的单调性");
    AppDataManager::getInstance()->setClassInfo(info);
    // An Agora class with its engine: the room entered tells the teacher type.
    RtcManager::getInstance()->initRtcAgora();
    DeviceDetectionWidget *check = show(Engine::Agora);
    // The showing starts tests of its own; clearing here leaves only what happens on the way into
    // the class.
    clearJournals();

    // The key starts an animated press and the click follows later, which is why the next line
    // waits for the widget to disappear.
    QTest::keyClick(check, Qt::Key_Return);
    QTRY_VERIFY(!check->isVisible());

    // Entering switches both flags: the class is on and the device check is over.
    QVERIFY(live()->getInClassroom());
    QVERIFY(!live()->getDetection());
    // A window that was not created counts as not visible. With "" as the expected window, this
    // check and the next must both give false.
    QCOMPARE(bool(live()->getThreeSplitScreenWidget() && live()->getThreeSplitScreenWidget()->isVisible()),
             window == QLatin1String("three"));
    QCOMPARE(bool(live()->getWholeBodyScreenWidget() && live()->getWholeBodyScreenWidget()->isVisible()),
             window == QLatin1String("whole"));
    QCOMPARE(int(RtcManager::getInstance()->getTeacherType()), teacherType);
    QCOMPARE(AgoraSimulator::instance()->calls(QStringLiteral("joinChannel")).size(), 1);
    if (!courseware.isEmpty()) {
        // The cast gives null if the courseware view is of another class. The address is polled
        // because the page loads asynchronously.
        auto *view = qobject_cast<QCefView *>(live()->getThreeSplitScreenWidget()->coursewareView());
        QVERIFY(view);
        QTRY_COMPARE(view->currentUrl().toString(), m_server.url(QString()).toString() + courseware.mid(1));
    }
    // The tests stop before the room is entered.
    const QStringList order = heard(Engine::Agora, {"stopEchoTest", "stopPlaybackDeviceTest", "stopPreview",
                                                    "disableLastmileTest", "joinChannel"});
    // The single joinChannel was checked above, so the list is not empty here, and if the join is
    // last, each stop that was heard came before it. Only disableLastmileTest has to be present;
    // the other stops are checked for their order alone.
    QCOMPARE(order.last(), QStringLiteral("joinChannel"));
    QVERIFY(order.contains(QStringLiteral("disableLastmileTest")));
}

void TestDeviceCheck::closeStopsTheTestsAndShowsTheMainWindow()
{
    DeviceDetectionWidget *check = show(Engine::Tencent);
    // Hidden first, so that its being visible at the end can only come from the close button.
    m_class->mainWindow->hide();
    QPushButton *microphone = child<QPushButton>("pushButton");
    QPushButton *loudspeaker = child<QPushButton>("pushButton_2");
    // Gives the closing a running test to stop. The caption changes to the stop wording, which
    // proves that the test was on.
    loudspeaker->click();
    QCOMPARE(loudspeaker->text(), QStringLiteral("停止播放"));
    clearJournals();

    child<QPushButton>("pushButtonClose")->click();

    QVERIFY(!check->isVisible());
    QVERIFY(!live()->getDetection());
    QVERIFY(m_class->mainWindow->isVisible());
    QVERIFY(!microphone->isChecked() && !loudspeaker->isChecked());
    QCOMPARE(microphone->text(), QStringLiteral("开始测试"));
    // After a stop the caption is "开始播放", not the "播放声音" of the fresh form.
    QCOMPARE(loudspeaker->text(), QStringLiteral("开始播放"));
    // All four stops are expected in this order, although just the loudspeaker test was started by
    // hand. enterRoom is in the filter so that an entry into the room would show up as an extra
    // item.
    QCOMPARE(heard(Engine::Tencent, {"stopSpeedTest", "stopMicDeviceTest", "stopSpeakerDeviceTest",
                                     "stopCameraDeviceTest", "enterRoom"}),
             (QStringList{"stopSpeedTest", "stopMicDeviceTest", "stopSpeakerDeviceTest", "stopCameraDeviceTest"}));
}

void TestDeviceCheck::keysClickTheirButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << "pushButtonEnterLive";
    // A keypad Enter arrives with the keypad modifier, so the row sends it that way; a handler
    // that compared modifiers strictly would miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "pushButtonEnterLive";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "pushButtonClose";
}

void TestDeviceCheck::keysClickTheirButtons()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    // Gives the enter rows a layout with a window to open; the Escape row does not use it.
    ClassManager::getInstance()->setLiveMode(LiveModeWholeBody);
    DeviceDetectionWidget *check = show(Engine::Tencent);
    auto *target = check->findChild<QPushButton *>(button);
    // Both spies must exist before the key is sent, since the press is emitted while the key is
    // being handled.
    QSignalSpy pressed(target, &QPushButton::pressed);
    QSignalSpy clicked(target, &QPushButton::clicked);

    QTest::keyClick(check, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // An animated press: down at once, the click when it ends.
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(clicked.count(), 0);
    // wait() runs the event loop until the button's timer releases it, and returns false after two
    // seconds. By the time it returns, the slots of the click have run, so the checks below need
    // no waiting of their own.
    QVERIFY(clicked.wait(2000));
    QVERIFY(!check->isVisible());
    // Both buttons hide the widget; what tells them apart is whether the student is in the class
    // afterwards.
    QCOMPARE(live()->getInClassroom(), button == QLatin1String("pushButtonEnterLive"));
}

void TestDeviceCheck::dragStopsBelowTheWorkArea()
{
    DeviceDetectionWidget *check = show(Engine::Tencent);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A known start for the sums below. The window is frameless, so its frame corner is also its
    // position.
    check->move(100, 100);
    // The point held by the mouse: 20 right of and 30 below the corner, that is (120, 130) on the
    // screen.
    const QPoint grip = check->frameGeometry().topLeft() + QPoint(20, 30);
    // The local position is worked out at the moment of sending, because the widget moves between
    // events. The events go straight to the widget and do not depend on the real cursor.
    const auto send = [check](QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, check->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(check, &event);
    };

    send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(check->property("isPressed").toBool());
    send(QEvent::MouseMove, grip + QPoint(50, 40), Qt::NoButton, Qt::LeftButton);
    // The new corner is the mouse point less the grip: 120 + 50 - 20 = 150 and 130 + 40 - 30 =
    // 140.
    QCOMPARE(check->pos(), QPoint(150, 140));
    // Below the work area the top stays where the grip holds it at its bottom.
    send(QEvent::MouseMove, QPoint(300, area.height() + 25), Qt::NoButton, Qt::LeftButton);
    // The mouse y is held at the area's height before the grip is taken off. With a height of
    // 1040, the mouse at 1065 counts as 1040 and the top lands at 1010, where an unlimited drag
    // would give 1035. The x of 280 is not limited.
    QCOMPARE(check->pos(), QPoint(300 - 20, area.height() - 30));
    // Without the left button held nothing moves.
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(check->pos(), QPoint(300 - 20, area.height() - 30));
    send(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!check->property("isPressed").toBool());
    // The left button is reported as held, but the release has ended the drag. Moving needs both:
    // a press that began on the widget and the button still down.
    send(QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(check->pos(), QPoint(300 - 20, area.height() - 30));
}

void TestDeviceCheck::secondShowWhileUpChangesNothing()
{
    DeviceDetectionWidget *check = show(Engine::Tencent);
    // Chosen before the journals are cleared, so the switch to the second microphone is not
    // counted against the second showing.
    child<QComboBox>("comboBoxMicrophone")->setCurrentIndex(1);
    clearJournals();
    live()->showDeviceDetectionWidget();
    QCOMPARE(live()->getDeviceDetectionWidget(), check);
    // Counts calls of every kind, so a repeated listing of devices or a restarted test would be
    // caught as well.
    QCOMPARE(TrtcSimulator::instance()->calls().size(), 0);
    QCOMPARE(child<QComboBox>("comboBoxMicrophone")->currentIndex(), 1);

    // Once hidden, the next showing reads the lists again, the choice kept.
    check->hide();
    live()->showDeviceDetectionWidget();
    // "mic-2" is the second microphone of the list. Applying it again shows that the refill kept
    // the choice instead of falling back to the first entry.
    QCOMPARE(applied(Engine::Tencent, Kind::Microphone), QStringList{"mic-2"});
    QCOMPARE(child<QComboBox>("comboBoxMicrophone")->currentIndex(), 1);
}

// The rows take both ends of the known range, 0 and 8, and the values just outside it, 9 and -1,
// which share the error word.
void TestDeviceCheck::networkWords_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("word");
    QTest::newRow("0") << 0 << QStringLiteral("未知");
    QTest::newRow("8") << 8 << QStringLiteral("检测未完成");
    QTest::newRow("9") << 9 << QStringLiteral("错误");
    QTest::newRow("-1") << -1 << QStringLiteral("错误");
}

void TestDeviceCheck::networkWords()
{
    QFETCH(int, level);
    QFETCH(QString, word);
    DeviceDetectionWidget *check = show(Engine::Tencent);
    // Called directly, so the words are checked without a speed test running on the engine.
    check->setNetworkQuality(level);
    QCOMPARE(child<QLabel>("label_3")->text(), word);
    // The colour is the same in each of these rows, the error rows included.
    QCOMPARE(child<QLabel>("label_3")->styleSheet(), QStringLiteral("color:#67c23a;"));
}

// Creates the application object that the widgets need and runs the slots. The class is declared
// in a .cpp file, so its moc output has to be included below for Q_OBJECT to link.
QTEST_MAIN(TestDeviceCheck)
#include "tst_devicecheck.moc"
