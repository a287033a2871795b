// The frame's settings dialog as the controller runs it, over both vendors'
// simulated engines: its construction and keys, the device lists with the
// stored ids present, absent and missing, and lists left empty; which wrapper
// close, save and sign-out stop the tests of (the one the lists came from,
// the controller's); the loudspeaker test's captions; the download folder;
// the sections; the version text; the replies that show "立即升级"; the custom
// events; and the update start, which ends the program or leaves the dialog
// open with its message: from the older check's offer, and from the offer the
// start's record check published and the dialog's reply showed the button for,
// as in the host, where the older check never runs.

#include "frametestsupport.h"

#include "atrion/setttingdialog.h"
#include "atrion/versionsmanager.h"
#include "customeventwindow.h"
#include "devicetestsupport.h"
#include "downloaddirectorymanager.h"
#include "logcapture.h"
#include "path.h"
#include "updatecontroller.h"
#include "updateutil.h"
#include "userdatautil.h"
#include "userevent.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using DeviceTest::Engine;
using DeviceTest::Kind;

Q_DECLARE_METATYPE(Engine)

namespace {

const QStringList kTestStops{"stopMicDeviceTest", "stopSpeakerDeviceTest", "stopCameraDeviceTest", "stopSpeedTest"};
const QStringList kSoundTests{"startMicDeviceTest", "stopMicDeviceTest", "startSpeakerDeviceTest",
                              "stopSpeakerDeviceTest"};
const QString kRegular = QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/regular.png);");
const QString kAbnormal = QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/abnormity.png);");

QByteArray versionReply(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
}

// A whole offer of the record's check.
QJsonObject recordOffer(const QString &mode, const QString &package)
{
    return QJsonObject{{QStringLiteral("isUpgrade"), true},
                       {QStringLiteral("maxVersion"), QStringLiteral("8.1.0")},
                       {QStringLiteral("minVersion"), QStringLiteral("7.0.0")},
                       {QStringLiteral("showExpiration"), false},
                       {QStringLiteral("targetVersion"), QStringLiteral("8.2.0")},
                       {QStringLiteral("upgradeMode"), mode},
                       {QStringLiteral("downloadUrl"), package},
                       {QStringLiteral("upgradeInstruction"), QStringLiteral(" 课堂 更流畅 ")}};
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog with a note of the events that took their ordinary course to
// the end (QObject hands an event of a user type to customEvent).
class ProbedSettings : public atrion::SetttingDialog
{
public:
    int reachedTheEnd = 0;

protected:
    void customEvent(QEvent *event) override
    {
        Q_UNUSED(event)
        ++reachedTheEnd;
    }
};

// The shipped updater, when there is one, is the stand-in, which notes its
// working folder and arguments, one a line, and how it was started; the
// program's end is counted in place of the application's exit.
class UpdaterStandIn
{
public:
    UpdaterStandIn(const TempAppEnvironment &env, bool shipped)
        : output(env.filePath(QStringLiteral("probe.txt"))), runs(env.filePath(QStringLiteral("runs.txt")))
    {
        qputenv("PROBE_OUTPUT", QFile::encodeName(output));
        qputenv("PROBE_RUNS", QFile::encodeName(runs));
        copied = !shipped || QFile::copy(QStringLiteral(PROBE_PATH), UpdateUtil::updaterProgram());
        QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
        atrion::VersionsManager::setProgramEndForTest([this] { ++ends; });
    }
    ~UpdaterStandIn()
    {
        atrion::VersionsManager::setProgramEndForTest({});
        qunsetenv("PROBE_OUTPUT");
        qunsetenv("PROBE_RUNS");
    }
    UpdaterStandIn(const UpdaterStandIn &) = delete;
    UpdaterStandIn &operator=(const UpdaterStandIn &) = delete;

    // Waits for the stand-in's notes, which it writes whole as it ends.
    bool ranToItsEnd() const { return QTest::qWaitFor([this] { return QFile::exists(output); }, 10000); }
    // Forgets a start, for the next one's notes.
    bool forget() const { return QFile::remove(output) && QFile::remove(runs); }

    const QString output;
    const QString runs;
    bool copied = false;
    int ends = 0;
};

} // namespace

class TestFrameSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionAndKeys();
    void keysSaveOrClose_data();
    void keysSaveOrClose();
    void listsOnBothVendors_data();
    void listsOnBothVendors();
    void leavingOnTheRightWrapper_data();
    void leavingOnTheRightWrapper();
    void loudspeakerCaptions();
    void downloadFolder_data();
    void downloadFolder();
    void sections_data();
    void sections();
    void versionText();
    void repliesShowTheUpgradeButton();
    void userEvents_data();
    void userEvents();
    void updateStart_data();
    void updateStart();
    void updateStartOfTheRecordsOffer_data();
    void updateStartOfTheRecordsOffer();

private:
    // The controller's dialog for a class of the vendor, run as the controller
    // runs it (its box answered at once), then shown for the test.
    atrion::SetttingDialog *openDialog(Engine engine);
    // Presses "立即升级" and checks what came of it: "started" (one start,
    // from "temp", unelevated, with these arguments after the working folder;
    // the dialog hidden and the program ended), "failed" (its box, the dialog
    // open) or "refused" (one warning, the dialog open, nothing started).
    void pressUpgrade(atrion::SetttingDialog *dialog, UpdaterStandIn &updater, const QString &outcome,
                      const QStringList &arguments);

    std::unique_ptr<FrameFixture> m_frame;
};

void TestFrameSettings::initTestCase()
{
    Controller::setSignInDelayForTest(60000);
}

void TestFrameSettings::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
    for (Engine engine : {Engine::Agora, Engine::Tencent})
        DeviceTest::setEngineDevices(engine, DeviceTest::kMicrophones, DeviceTest::kLoudspeakers, DeviceTest::kCameras);
}

void TestFrameSettings::cleanup()
{
    atrion::VersionsManager::setProgramEndForTest({});
    m_frame.reset();
}

atrion::SetttingDialog *TestFrameSettings::openDialog(Engine engine)
{
    DeviceTest::startEngine(engine);
    FrameFixture::controller()->showSettingDialog();
    atrion::SetttingDialog *dialog = FrameFixture::controller()->getSettingDialog();
    dialog->show();
    dialog->activateWindow();
    [dialog] {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Laid out: the page scrolls as far as the version section.
        QTRY_VERIFY(dialog->scrollArea->verticalScrollBar()->maximum() >= SettingDialogBase::kVersionSectionScroll);
    }();
    return dialog;
}

void TestFrameSettings::constructionAndKeys()
{
    atrion::SetttingDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("SetttingDialog"));
    QCOMPARE(dialog.size(), QSize(1052, 712));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(int(dialog.windowFlags() & Qt::WindowType_Mask), int(Qt::Dialog));
    QVERIFY(dialog.getVideoLabel() == dialog.label_10);
    QVERIFY(dialog.label_10->testAttribute(Qt::WA_NativeWindow));
    QCOMPARE(dialog.property("isPressed"), QVariant(false));
    QCOMPARE(dialog.scrollArea->verticalScrollBar()->styleSheet(),
             QStringLiteral("QScrollBar:vertical{background: #ffffff;width: 8px;}"
                            "QScrollBar::handle:vertical{background: #FFD8D8D8;min-height: 40px;width: 8px;"
                            "border-radius:4px;}"));
    for (QPushButton *hidden : {dialog.pushButtonCancle, dialog.pushButtonSave, dialog.pushButtonUpgrade})
        QVERIFY(hidden->isHidden());
    QCOMPARE(dialog.label_20->text(), QStringLiteral("当前版本 V8.0.0"));
    QCOMPARE(dialog.label_6->text(), QStringLiteral("-"));
    // The three keys, none repeating: Return and Enter press the hidden save, Escape the close.
    QStringList keys;
    for (QAction *action : dialog.actions()) {
        QVERIFY(!action->autoRepeat());
        keys << action->text() + QLatin1Char('=') + action->shortcut().toString();
    }
    QCOMPARE(keys, (QStringList{"&returnAction=Return", "&enterAction=Enter", "&escAction=Esc"}));
    // Shown: it maps itself, and the network words are the kit's; the load shows nowhere.
    dialog.show();
    QVERIFY(dialog.testAttribute(Qt::WA_Mapped));
    dialog.setNetworkQuality(2);
    dialog.setCpuOccupy(93);
    QCOMPARE(dialog.label_6->text(), QStringLiteral("良好"));
    QCOMPARE(dialog.calls(), (QStringList{"setNetworkQuality 2", "setCpuOccupy 93"}));
}

void TestFrameSettings::keysSaveOrClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("stops");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Return saves") << int(Qt::Key_Return) << QStringList{"stopMicDeviceTest", "stopSpeakerDeviceTest"}
                                  << true;
    QTest::newRow("Enter saves") << int(Qt::Key_Enter) << QStringList{"stopMicDeviceTest", "stopSpeakerDeviceTest"}
                                 << true;
    // The close slot, not a reject: every test stops.
    QTest::newRow("Escape closes") << int(Qt::Key_Escape) << kTestStops << false;
}

void TestFrameSettings::keysSaveOrClose()
{
    QFETCH(int, key);
    QFETCH(QStringList, stops);
    QFETCH(bool, saved);
    atrion::SetttingDialog *dialog = openDialog(Engine::Tencent);
    UserDataUtil::getInstance()->remove(QStringLiteral("hardwareDecode"));
    DeviceTest::clearJournals();
    QPushButton *pressed = saved ? dialog->pushButtonSave : dialog->pushButtonClose;
    QSignalSpy clicked(pressed, &QPushButton::clicked);
    QTest::keyClick(dialog, Qt::Key(key));
    QVERIFY(clicked.wait(2000));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(DeviceTest::heard(Engine::Tencent, kTestStops), stops);
    QCOMPARE(UserDataUtil::getInstance()->contains(QStringLiteral("hardwareDecode")), saved);
}

void TestFrameSettings::listsOnBothVendors_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("stored"); // microphone, loudspeaker, camera; null: none stored
    QTest::addColumn<bool>("empty");         // the engine has no devices
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("applied"); // the ids applied once each; empty: none
    for (Engine engine : {Engine::Agora, Engine::Tencent}) {
        const QByteArray e = DeviceTest::engineName(engine);
        QTest::newRow(e + ": stored ids present") << engine << QStringList{"mic-2", "spk-2", "cam-2"} << false
                                                  << QStringList{"USB 麦克风", "耳机", "USB 摄像头"}
                                                  << QStringList{"mic-2", "spk-2", "cam-2"};
        QTest::newRow(e + ": stored ids absent") << engine << QStringList{"gone", "gone", "gone"} << false
                                                 << QStringList{"内置麦克风", "扬声器", "前置摄像头"}
                                                 << QStringList{"mic-1", "spk-1", "cam-1"};
        QTest::newRow(e + ": nothing stored") << engine << QStringList{QString(), QString(), QString()} << false
                                              << QStringList{"内置麦克风", "扬声器", "前置摄像头"}
                                              << QStringList{"mic-1", "spk-1", "cam-1"};
        QTest::newRow(e + ": empty lists") << engine << QStringList{"mic-2", "spk-2", "cam-2"} << true
                                           << QStringList{"", "", ""} << QStringList{};
    }
}

void TestFrameSettings::listsOnBothVendors()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, stored);
    QFETCH(bool, empty);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, applied);
    const Kind kinds[] = {Kind::Microphone, Kind::Loudspeaker, Kind::Camera};
    for (int i = 0; i < 3; ++i)
        DeviceTest::store(kinds[i], stored.at(i));
    if (empty)
        DeviceTest::setEngineDevices(engine, {}, {}, {});
    DeviceTest::clearJournals();

    atrion::SetttingDialog *dialog = openDialog(engine);

    QCOMPARE(dialog->calls().first(), engine == Engine::Agora ? QStringLiteral("initDeviceList")
                                                               : QStringLiteral("initDeviceListDetailedTencent"));
    const QComboBox *boxes[] = {dialog->comboBoxMicrophone, dialog->comboBoxLoudspeaker, dialog->comboBoxCamera};
    const QLabel *states[] = {dialog->label_15, dialog->label_12, dialog->label_18};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(boxes[i]->currentText(), shown.at(i));
        QCOMPARE(boxes[i]->count(), empty ? 0 : 2);
        QCOMPARE(states[i]->styleSheet(), empty ? kAbnormal : kRegular);
        // Applied once, and stored by the wrapper; an empty list stores nothing.
        QCOMPARE(DeviceTest::applied(engine, kinds[i]),
                 applied.isEmpty() ? QStringList{} : QStringList{applied.at(i)});
        QCOMPARE(DeviceTest::stored(kinds[i]), applied.isEmpty() ? stored.at(i) : applied.at(i));
    }
}

void TestFrameSettings::leavingOnTheRightWrapper_data()
{
    QTest::addColumn<QString>("road"); // "close", "save", "logout"
    QTest::addColumn<bool>("filled");  // the lists were filled from a wrapper
    QTest::addColumn<QStringList>("stops");
    const QStringList sound{"stopMicDeviceTest", "stopSpeakerDeviceTest"};
    // Close and sign-out stop the tests of the wrapper the lists came from:
    // none before a fill. Save stops the sound tests on the controller's.
    QTest::newRow("close, filled") << "close" << true << kTestStops;
    QTest::newRow("close, never filled") << "close" << false << QStringList{};
    QTest::newRow("save, filled") << "save" << true << sound;
    QTest::newRow("save, never filled") << "save" << false << sound;
    QTest::newRow("sign-out, filled") << "logout" << true
                                      << QStringList{"stopCameraDeviceTest", "stopMicDeviceTest",
                                                     "stopSpeakerDeviceTest", "stopSpeedTest"};
    QTest::newRow("sign-out, never filled") << "logout" << false << QStringList{};
}

void TestFrameSettings::leavingOnTheRightWrapper()
{
    QFETCH(QString, road);
    QFETCH(bool, filled);
    QFETCH(QStringList, stops);
    DeviceTest::startEngine(Engine::Tencent);
    CustomEventWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    atrion::SetttingDialog dialog;
    if (filled)
        dialog.initDeviceListDetailedTencent(FrameClass::rtc());
    dialog.show();
    UserDataUtil::getInstance()->remove(QStringLiteral("hardwareDecode"));
    DeviceTest::clearJournals();

    if (road == QLatin1String("close"))
        dialog.pushButtonClose->click();
    else if (road == QLatin1String("save"))
        dialog.pushButtonSave->click();
    else
        dialog.pushButtonLogout->click();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(DeviceTest::heard(Engine::Tencent, kTestStops), stops);
    QCOMPARE(UserDataUtil::getInstance()->contains(QStringLiteral("hardwareDecode")), road == QLatin1String("save"));
    QCoreApplication::sendPostedEvents();
    bool signedOut = false;
    for (const auto &event : mainWindow.received)
        signedOut = signedOut || event.first == CustomEvent::LogoutFinished;
    QCOMPARE(signedOut, road == QLatin1String("logout"));
    ManagerWindow::Instance().setMainWindow(m_frame->fixture->mainWindow.get());
}

void TestFrameSettings::loudspeakerCaptions()
{
    DeviceTest::startEngine(Engine::Tencent);
    // Never filled: the sound tests are the controller's wrapper's all the same.
    atrion::SetttingDialog dialog;
    dialog.show();
    DeviceTest::clearJournals();
    dialog.pushButtonMicrophone->click();
    QCOMPARE(dialog.pushButtonMicrophone->text(), QStringLiteral("停止测试"));

    dialog.pushButtonLoudspeaker->click();
    QCOMPARE(dialog.pushButtonLoudspeaker->text(), QStringLiteral("停止播放"));
    QVERIFY(dialog.pushButtonLoudspeaker->isChecked());
    QCOMPARE(dialog.pushButtonMicrophone->text(), QStringLiteral("开始测试"));
    QVERIFY(!dialog.pushButtonMicrophone->isChecked());
    QCOMPARE(DeviceTest::heard(Engine::Tencent, kSoundTests),
             (QStringList{"stopSpeakerDeviceTest", "startMicDeviceTest", "stopMicDeviceTest",
                          "startSpeakerDeviceTest"}));

    dialog.pushButtonLoudspeaker->click();
    QCOMPARE(dialog.pushButtonLoudspeaker->text(), QStringLiteral("播放声音"));
    dialog.pushButtonLoudspeaker->click();
    // Closing after a loudspeaker test: both captions back.
    dialog.pushButtonClose->click();
    QVERIFY(!dialog.pushButtonLoudspeaker->isChecked());
    QCOMPARE(dialog.pushButtonLoudspeaker->text(), QStringLiteral("播放声音"));
    QCOMPARE(dialog.pushButtonMicrophone->text(), QStringLiteral("开始测试"));
}

void TestFrameSettings::downloadFolder_data()
{
    QTest::addColumn<QString>("choice"); // "chosen", "cancelled"
    QTest::newRow("chosen") << "chosen";
    QTest::newRow("cancelled") << "cancelled";
}

void TestFrameSettings::downloadFolder()
{
    QFETCH(QString, choice);
    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    // Nothing stored: the folder manager's default shows, and showing stores nothing.
    QCOMPARE(dialog->lineEdit->text(), DownloadDirectoryManager::fallbackDirectory());
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), QString());

    QVERIFY(QDir().mkpath(DownloadDirectoryManager::fallbackDirectory()));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString picked = root.filePath(QStringLiteral("课程 下载"));
    QVERIFY(QDir().mkpath(picked));
    QString started;
    m_frame->fixture->boxes.answerNext([&](QDialog *box) {
        auto *chooser = qobject_cast<QFileDialog *>(box);
        if (!chooser)
            return int(QDialog::Rejected);
        started = chooser->directory().absolutePath();
        chooser->setDirectory(picked);
        return choice == QLatin1String("cancelled") ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });

    dialog->pushButtonBrowse->click();

    QCOMPARE(started, QDir(DownloadDirectoryManager::fallbackDirectory()).absolutePath());
    const bool chosen = choice == QLatin1String("chosen");
    const QString expected = chosen ? QDir(picked).absolutePath() : QString();
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), expected);
    QCOMPARE(dialog->lineEdit->text(), chosen ? expected : DownloadDirectoryManager::fallbackDirectory());
    // Closing keeps what is stored, and the next showing shows it.
    dialog->pushButtonClose->click();
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), expected);
    dialog->show();
    QCOMPARE(dialog->lineEdit->text(), chosen ? expected : DownloadDirectoryManager::fallbackDirectory());
}

void TestFrameSettings::sections_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("scroll");
    QTest::newRow("系统设置") << "pushButtonSetting" << 600 << 0;
    QTest::newRow("设备检测") << "pushButtonDevideCheck" << 0 << 270;
    QTest::newRow("版本更新") << "pushButtonUpdate" << 0 << 900;
}

void TestFrameSettings::sections()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, scroll);
    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    dialog->scrollArea->verticalScrollBar()->setValue(from);
    auto *section = dialog->findChild<QPushButton *>(button);
    section->click();
    QCOMPARE(dialog->scrollArea->verticalScrollBar()->value(), scroll);
    // The page reports the section it reached: that button alone is checked.
    QVERIFY(section->isChecked());
    int checked = 0;
    for (QPushButton *each : {dialog->pushButtonSetting, dialog->pushButtonDevideCheck, dialog->pushButtonUpdate})
        checked += each->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
}

void TestFrameSettings::versionText()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("8.3.1"));
    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    QCOMPARE(dialog->label_20->text(), QStringLiteral("当前版本 V8.3.1"));
    QVERIFY(dialog->calls().contains(QStringLiteral("setCurrentVersion 8.3.1")));
    dialog->setCurrentVersion(QStringLiteral("9.0"));
    QCOMPARE(dialog->label_20->text(), QStringLiteral("当前版本 V9.0"));
}

void TestFrameSettings::repliesShowTheUpgradeButton()
{
    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    // The controller's own request answered while the dialog ran: nothing offered.
    QTRY_VERIFY(dialog->calls().contains(QStringLiteral("onVersion")));
    QVERIFY(!dialog->pushButtonUpgrade->isVisible());
    // The buffers stay the sender's: these live on the stack.
    const QByteArray unreadable("<html>502</html>");
    dialog->onVersion(&unreadable);
    dialog->onVersion(nullptr);
    QVERIFY(!dialog->pushButtonUpgrade->isVisible());
    const QByteArray offered = versionReply(QJsonObject{{QStringLiteral("isUpgrade"), true}});
    dialog->onVersion(&offered);
    QVERIFY(dialog->pushButtonUpgrade->isVisible());
    // A later reply without an offer leaves it.
    const QByteArray none = versionReply(QJsonObject{{QStringLiteral("isUpgrade"), false}});
    dialog->onVersion(&none);
    dialog->onVersion(&unreadable);
    QVERIFY(dialog->pushButtonUpgrade->isVisible());
    QCOMPARE(offered, versionReply(QJsonObject{{QStringLiteral("isUpgrade"), true}}));
    // The next showing asks again, and the button stays.
    m_frame->server->setJsonReply(FrameTest::kVersionPath, none);
    FrameFixture::controller()->showSettingDialog();
    QTRY_COMPARE(m_frame->server->requestCount(FrameTest::kVersionPath), 2);
    QTRY_COMPARE(dialog->callsOf(QStringLiteral("onVersion")).size(), 6);
    dialog->show();
    QVERIFY(dialog->pushButtonUpgrade->isVisible());
}

void TestFrameSettings::userEvents_data()
{
    QTest::addColumn<bool>("userEvent");  // a UserEvent, else a plain event of its type
    QTest::addColumn<QVariant>("type");   // invalid: no "type" key; a null QVariant: no map
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("warned");
    QTest::newRow("cpuOccupy") << true << QVariant(QStringLiteral("cpuOccupy")) << true << false;
    QTest::newRow("empty type") << true << QVariant(QString()) << false << true;
    QTest::newRow("no type key") << true << QVariant() << false << true;
    QTest::newRow("another type") << true << QVariant(QStringLiteral("networkQuality")) << false << false;
    QTest::newRow("type 1000, no UserEvent") << false << QVariant() << false << false;
}

void TestFrameSettings::userEvents()
{
    QFETCH(bool, userEvent);
    QFETCH(QVariant, type);
    QFETCH(bool, consumed);
    QFETCH(bool, warned);
    ProbedSettings dialog;
    bool handled = false;
    if (userEvent) {
        UserEvent event;
        auto *data = new QMap<QString, QVariant>{{QStringLiteral("cpuOccupy"), 42}};
        if (type.isValid())
            data->insert(QStringLiteral("type"), type);
        event.setData(data);
        handled = QCoreApplication::sendEvent(&dialog, &event);
    } else {
        QEvent event(QEvent::Type(UserEvent::kType));
        handled = QCoreApplication::sendEvent(&dialog, &event);
    }
    // What is not consumed takes its ordinary course, to the end.
    QVERIFY(handled);
    QCOMPARE(dialog.reachedTheEnd, consumed ? 0 : 1);
    QCOMPARE(m_frame->fixture->boxes.count(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(m_frame->fixture->boxes.last().title, QStringLiteral("警告"));
        QCOMPARE(m_frame->fixture->boxes.last().text, QStringLiteral("事件类型为空，请联系技术人员"));
    }
    QCOMPARE(dialog.label_6->text(), QStringLiteral("-"));
}

void TestFrameSettings::updateStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shipped"); // an updater ships with the program
    QTest::addColumn<QString>("outcome"); // "started", "failed" (told), "refused" (logged)
    const QString package = QStringLiteral("https://127.0.0.1/pkg/Tamso_9.0.0.zip");
    QTest::newRow("started") << package << true << "started";
    QTest::newRow("no updater to start") << package << false << "failed";
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1/pkg/Tamso_9.0.0.zip") << true << "refused";
    QTest::newRow("no offer published") << QString() << true << "refused";
}

void TestFrameSettings::pressUpgrade(atrion::SetttingDialog *dialog, UpdaterStandIn &updater,
                                     const QString &outcome, const QStringList &arguments)
{
    QSignalSpy starts(UpdateController::getInstance(), &UpdateController::updaterStarted);
    LogCapture log("tamso.atrion");
    m_frame->fixture->boxes.clear();
    dialog->pushButtonUpgrade->click();

    const bool started = outcome == QLatin1String("started");
    QCOMPARE(starts.count(), started ? 1 : 0);
    QCOMPARE(updater.ends, started ? 1 : 0);
    QCOMPARE(dialog->isVisible(), !started);
    QCOMPARE(dialog->pushButtonUpgrade->isVisible(), !started);
    QCOMPARE(m_frame->fixture->boxes.count(), outcome == QLatin1String("failed") ? 1 : 0);
    if (outcome == QLatin1String("failed"))
        QCOMPARE(m_frame->fixture->boxes.last().text, atrion::VersionsManager::startFailedText());
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("update not started")).size(),
             outcome == QLatin1String("refused") ? 1 : 0);
    if (!started) {
        QVERIFY(!QFile::exists(updater.runs));
        return;
    }
    QVERIFY(updater.ranToItsEnd());
    QCOMPARE(fileBytes(updater.runs), QByteArray("unelevated\n"));
    const QStringList lines = QString::fromUtf8(fileBytes(updater.output)).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QDir(PATH::Instance().tempDir()).canonicalPath());
    QCOMPARE(lines.mid(1), arguments);
}

void TestFrameSettings::updateStart()
{
    QFETCH(QString, path);
    QFETCH(bool, shipped);
    QFETCH(QString, outcome);
    UpdaterStandIn updater(m_frame->fixture->env, shipped);
    QVERIFY(updater.copied);
    // The older check's offer, as it publishes it.
    AppProperties::path.set(path);
    AppProperties::versionCode.set(QStringLiteral("9.0.0"));
    AppProperties::updateLog.set(QStringLiteral(" 更 流畅 的 课堂 "));

    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    const QByteArray offered = versionReply(QJsonObject{{QStringLiteral("isUpgrade"), true}});
    dialog->onVersion(&offered);
    pressUpgrade(dialog, updater, outcome,
                 {"3", path, "reminder", "8.0.0", "9.0.0", "vureZiruroDedozoz", QStringLiteral("Tamso学生端"),
                  QStringLiteral("更流畅的课堂")});
}

void TestFrameSettings::updateStartOfTheRecordsOffer_data()
{
    QTest::addColumn<QJsonObject>("atStart");  // the reply of the record's check at the start
    QTest::addColumn<QJsonObject>("inDialog"); // the reply to the dialog's own request
    QTest::addColumn<QString>("olderPath");    // the older check's published package; empty: it never ran
    QTest::addColumn<bool>("shipped");         // an updater ships with the program
    QTest::addColumn<QString>("outcome");      // "started", "failed" (told), "refused" (logged)
    const QString package = QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
    const QJsonObject newest{{QStringLiteral("isUpgrade"), false}};
    QTest::newRow("declined at the start, offered again")
        << recordOffer("normal", package) << recordOffer("normal", package) << QString() << true << "started";
    QTest::newRow("forced, offered in the dialog") << recordOffer("forced", package) << recordOffer("forced", package)
                                                   << QString() << true << "started";
    QTest::newRow("nothing at the start, offered in the dialog")
        << newest << recordOffer("normal", package) << QString() << true << "started";
    QTest::newRow("the record's offer over the older check's")
        << recordOffer("normal", package) << recordOffer("normal", package)
        << QStringLiteral("https://127.0.0.1/pkg/Tamso_7.9.0.zip") << true << "started";
    QTest::newRow("no updater to start") << recordOffer("normal", package) << recordOffer("normal", package)
                                         << QString() << false << "failed";
    const QString plain = QStringLiteral("http://127.0.0.1/pkg/Tamso_8.1.0.zip");
    QTest::newRow("plain http") << recordOffer("normal", plain) << recordOffer("normal", plain) << QString() << true
                                << "refused";
}

void TestFrameSettings::updateStartOfTheRecordsOffer()
{
    QFETCH(QJsonObject, atStart);
    QFETCH(QJsonObject, inDialog);
    QFETCH(QString, olderPath);
    QFETCH(bool, shipped);
    QFETCH(QString, outcome);
    UpdaterStandIn updater(m_frame->fixture->env, shipped);
    QVERIFY(updater.copied);
    AppProperties::path.set(olderPath);
    AppProperties::versionCode.set(olderPath.isEmpty() ? QString() : QStringLiteral("7.9.0"));
    AppProperties::updateLog.set(QString());

    // The host's start: the student declined an update before, so an
    // optional offer starts nothing; a forced one starts an updater, which
    // the test lets run to its end.
    atrion::VersionsManager *versions = FrameFixture::controller()->getVersionsManager();
    versions->setAbandonUpdate(true);
    m_frame->server->setJsonReply(FrameTest::kVersionPath, versionReply(atStart));
    if (versions->checkVersionPlus() == atrion::VersionsManager::CheckResult::UpdaterStarted)
        QVERIFY(updater.ranToItsEnd() && updater.forget());
    versions->setAbandonUpdate(false);

    // The dialog's own request shows the button; a later reply without an
    // offer leaves the button and the offer it was shown for.
    m_frame->server->setJsonReply(FrameTest::kVersionPath, versionReply(inDialog));
    atrion::SetttingDialog *dialog = openDialog(Engine::Agora);
    QTRY_VERIFY(dialog->pushButtonUpgrade->isVisible());
    const QByteArray none = versionReply(QJsonObject{{QStringLiteral("isUpgrade"), false}});
    dialog->onVersion(&none);
    // The record's package, version and notes, as a reminder.
    pressUpgrade(dialog, updater, outcome,
                 {"3", inDialog.value(QStringLiteral("downloadUrl")).toString(), "reminder", "8.0.0", "8.1.0",
                  "vureZiruroDedozoz", QStringLiteral("Tamso学生端"), QStringLiteral("课堂更流畅")});
}

QTEST_MAIN(TestFrameSettings)
#include "tst_framesettings.moc"
