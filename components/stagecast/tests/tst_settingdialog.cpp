// The settings dialog: its section column following the scrolling and its
// section buttons, hardware decoding, the download folder through its one
// owner (chosen, cancelled, refused), leaving it by close, save, cancel and
// sign-out with the tests each stops, the network words, and the version
// section: the label, the replies that show "立即升级" and the start a click
// may make. The driver's modal run gets the reply of its own request.

#include "appproperties.h"
#include "classroomtestsupport.h"
#include "configuremanager.h"
#include "customevent.h"
#include "customeventwindow.h"
#include "dbmanager.h"
#include "devicetestsupport.h"
#include "downloaddirectorymanager.h"
#include "interactionlivemanager.h"
#include "setttingdialog.h"
#include "updateutil.h"
#include "userdatautil.h"
#include "versionsmanager.h"

#include <QCheckBox>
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

using namespace DeviceTest;
using trtc::sim::TrtcSimulator;

namespace {

// The engine calls that leaving() picks out of the Tencent journal. Their order here is not the
// expected one: the sign-out row wants the camera stop first, and the comparison there includes
// the order.
const QStringList kTestStops{"stopMicDeviceTest", "stopSpeakerDeviceTest", "stopCameraDeviceTest", "stopSpeedTest"};

// Wraps the data object in a reply with code 0. The bytes serve both ways of delivery: handed
// straight to onVersion(), or answered over HTTP by the test server.
QByteArray versionReply(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
}

// Builds the version record with only the flag and the package address varying, so a difference
// between two rows comes from one of these. Tests that click the upgrade button with a live offer
// run as 8.0.0, which is this record's minVersion.
QJsonObject offer(bool isUpgrade, const QString &package)
{
    return QJsonObject{{QStringLiteral("isUpgrade"), isUpgrade},
                       {QStringLiteral("maxVersion"), QStringLiteral("8.1.0")},
                       {QStringLiteral("minVersion"), QStringLiteral("8.0.0")},
                       {QStringLiteral("showExpiration"), false},
                       {QStringLiteral("targetVersion"), QStringLiteral("8.2.0")},
                       {QStringLiteral("upgradeMode"), QStringLiteral("forced")},
                       {QStringLiteral("downloadUrl"), package},
                       {QStringLiteral("upgradeInstruction"), QStringLiteral("更流畅")}};
}

} // namespace

// Runs the dialog against simulated Tencent devices and a local HTTP server. init() prepares the
// singletons, most tests then get their dialog from shownDialog() and drive its widgets directly,
// and cleanup() takes everything down again. The last test lets InteractionLiveManager create and
// run the dialog instead. Bridge, configuration, version record and settings are process-wide, so
// a test that changes one has to leave it in a state the next can start from.
class TestSettingDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theFormAsBuilt();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row, with init() and cleanup() around each row.
    void theSectionFollowsTheScrolling_data();
    void theSectionFollowsTheScrolling();
    void sectionButtonsScrollToTheirSection_data();
    void sectionButtonsScrollToTheirSection();
    void hardwareDecoding_data();
    void hardwareDecoding();
    void downloadFolder_data();
    void downloadFolder();
    void leaving_data();
    void leaving();
    void networkWordsAndNoCpu_data();
    void networkWordsAndNoCpu();
    void versionLabel();
    void repliesShowTheUpgradeButton_data();
    void repliesShowTheUpgradeButton();
    void aStartThatDidNotHappenKeepsTheDialog_data();
    void aStartThatDidNotHappenKeepsTheDialog();
    void theDriversRequestBringsTheButtonDuringTheModalRun();

private:
    // A dialog with the Tencent lists, shown as the driver shows it.
    SetttingDialog *shownDialog();

    // Lives from init() to cleanup() and outlasts the dialog. Its boxes answer modal dialogs
    // through callbacks and remember which were shown.
    std::unique_ptr<ClassroomFixture> m_class;
    // Owns the dialog made by shownDialog(). It stays null in the test where the manager owns the
    // dialog.
    std::unique_ptr<SetttingDialog> m_dialog;
    // One server object serves all tests. It listens from init() to cleanup(), where its recorded
    // requests are cleared so that requestCount() starts from zero each time.
    TestHttpServer m_service;
};

// The order matters: the server listens before its address goes into the configuration, and the
// device lists are set before the engine starts.
void TestSettingDialog::init()
{
    m_class = std::make_unique<ClassroomFixture>();
    QVERIFY(m_service.listen());
    // baseUrl() is read here at run time, after listen(), so the configured server domain points
    // at the local server of this test.
    ConfigureManager::Instance().loadFromJson(
        QStringLiteral(R"({"Config": {"environment": 1, "serverDomain": "%1",
                           "agoraAppId": {"production": "0123456789abcdef0123456789abcdef"}}})")
            .arg(m_service.baseUrl())
            .toUtf8());
    // The bridge is a singleton, so it is taken down before new device lists are set and the
    // engine is started on them.
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    setEngineDevices(Engine::Tencent, kMicrophones, kLoudspeakers, kCameras);
    startEngine(Engine::Tencent);
    // Drops the record an earlier row may have left. Without this a null check or a click could be
    // answered by an old offer.
    VersionsManager::getInstance()->setVersionInfo(nullptr);
    VersionsManager::getInstance()->setAbandonUpdate(false);
}

// Runs after failed tests as well. The dialog goes first, while the bridge and the fixture it was
// built on still exist.
void TestSettingDialog::cleanup()
{
    m_dialog.reset();
    // Releases the manager together with its state, so the next test that asks for an instance
    // starts with a new one.
    InteractionLiveManager::freeSingleton();
    Mediabridge::GetInstance()->Uninitialize(nullptr);
    VersionsManager::getInstance()->setVersionInfo(nullptr);
    m_class.reset();
    m_service.close();
    m_service.clearRequests();
}

// Replaces any earlier dialog of the test. The returned pointer is borrowed: m_dialog stays the
// owner and cleanup() deletes the object.
SetttingDialog *TestSettingDialog::shownDialog()
{
    m_dialog = std::make_unique<SetttingDialog>();
    m_dialog->initDeviceListDetailedTencent(RtcManager::getInstance());
    m_dialog->show();
    m_dialog->activateWindow();
    // QVERIFY and QTRY_VERIFY leave the enclosing function with a bare return, which a function
    // returning a pointer cannot compile. The lambda returns void and takes that return. A failed
    // wait is therefore recorded, but the dialog is still handed back and the caller runs on.
    [this] {
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
        // Laid out: the page scrolls as far as the version section.
        QTRY_VERIFY(m_dialog->scrollArea->verticalScrollBar()->maximum() >= SettingDialogBase::kVersionSectionScroll);
    }();
    return m_dialog.get();
}

// Checks the state straight after showing, before any click or reply. Later tests rely on parts of
// it, such as the first section being checked and the upgrade button being hidden.
void TestSettingDialog::theFormAsBuilt()
{
    SetttingDialog *dialog = shownDialog();
    QCOMPARE(dialog->size(), QSize(1052, 712));
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog->getVideoLabel() == dialog->label_10);
    // The attribute gives the label a native window handle of its own instead of sharing that of
    // the dialog.
    QVERIFY(dialog->label_10->testAttribute(Qt::WA_NativeWindow));
    // A property that was never set also reads as false through toBool(), so this line accepts
    // both cases.
    QCOMPARE(dialog->property("isPressed").toBool(), false);
    QVERIFY(dialog->pushButtonSetting->isChecked());
    // The dialog itself is visible at this point, so a false isVisible() comes from the button and
    // not from a hidden parent.
    QVERIFY(!dialog->pushButtonUpgrade->isVisible());
    // Save and cancel are hidden, yet other tests press them: click() needs an enabled button, not
    // a visible one.
    QVERIFY(!dialog->pushButtonSave->isVisible());
    QVERIFY(!dialog->pushButtonCancle->isVisible());
    QCOMPARE(dialog->label_20->text(), QStringLiteral("当前版本 V8.0.0"));
    QCOMPARE(dialog->label_6->text(), QStringLiteral("-"));
    // One entry per simulated microphone, with no extra entry for a default or an empty choice.
    QCOMPARE(dialog->comboBoxMicrophone->count(), kMicrophones.size());
    QCOMPARE(dialog->label_18->styleSheet(),
             QStringLiteral("border-image: url(:/vureZiruroDedozoz/Resources/images/regular.png);"));
    QCOMPARE(dialog->label_18->toolTip(), QString());
    // Auto-exclusive buttons under one parent uncheck each other, which keeps a single section
    // marked however the mark is moved.
    for (QPushButton *button : {dialog->pushButtonSetting, dialog->pushButtonDevideCheck, dialog->pushButtonUpdate})
        QVERIFY(button->autoExclusive() && button->isCheckable());
    // Sign-out is an action and not a section, so pressing it must not take the mark away from
    // one.
    QVERIFY(!dialog->pushButtonLogout->isCheckable());
}

// Each threshold is tried on both sides. Positions up to 10 name nothing, 11 to 260 name the first
// section, 261 to 430 the second, and 431 onwards the third. The row names carry a minus sign
// because scrollTotal() is the negated scroll bar value.
void TestSettingDialog::theSectionFollowsTheScrolling_data()
{
    QTest::addColumn<QList<int>>("steps"); // where the page is scrolled to, in turn
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QString>("checked");
    QTest::newRow("-10") << QList<int>{10} << QStringList{} << "pushButtonSetting";
    QTest::newRow("-11") << QList<int>{11} << QStringList{"系统设置"} << "pushButtonSetting";
    QTest::newRow("-260") << QList<int>{260} << QStringList{"系统设置"} << "pushButtonSetting";
    QTest::newRow("-261") << QList<int>{261} << QStringList{"设备检测"} << "pushButtonDevideCheck";
    QTest::newRow("-430") << QList<int>{430} << QStringList{"设备检测"} << "pushButtonDevideCheck";
    QTest::newRow("-431") << QList<int>{431} << QStringList{"版本更新"} << "pushButtonUpdate";
    // Four steps give three names, since position 5 lies in the top stretch that names nothing.
    QTest::newRow("step by step") << QList<int>{5, 11, 261, 431} << QStringList{"系统设置", "设备检测", "版本更新"}
                                  << "pushButtonUpdate";
    // Back near the top nothing is named: the last section stays checked.
    QTest::newRow("-431 and back to -5") << QList<int>{431, 5} << QStringList{"版本更新"} << "pushButtonUpdate";
    // Position 100 lies within 11 to 260, so unlike position 5 it names the first section again
    // and moves the mark back.
    QTest::newRow("-431 and back to -100") << QList<int>{431, 100} << QStringList{"版本更新", "系统设置"}
                                           << "pushButtonSetting";
}

void TestSettingDialog::theSectionFollowsTheScrolling()
{
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, named);
    QFETCH(QString, checked);
    SetttingDialog *dialog = shownDialog();
    // Asserted again because a failed wait inside shownDialog() does not end this test. With a
    // shorter range, setValue() would clamp the larger steps and the names would be wrong for
    // another reason.
    QVERIFY(dialog->scrollArea->verticalScrollBar()->maximum() >= SettingDialogBase::kVersionSectionScroll);
    // Created after the dialog is shown and laid out, so signals sent during that phase are not
    // counted.
    QSignalSpy spy(dialog->scrollArea, &ScrollArea::updateButtonState);

    for (const int step : steps)
        dialog->scrollArea->verticalScrollBar()->setValue(step);

    QStringList emitted;
    for (const QList<QVariant> &signal : spy)
        emitted << signal.at(0).toString();
    // Drops every later repeat and not just neighbouring ones. The list holds the sections in the
    // order of their first naming, and how often a name was sent is left open.
    emitted.removeDuplicates();
    QCOMPARE(emitted, named);
    // Holds only if the bar took the last step unclamped: 431 must give -431.
    QCOMPARE(dialog->scrollArea->scrollTotal(), -steps.last());
    QVERIFY(dialog->findChild<QPushButton *>(checked)->isChecked());
}

// Each row starts away from its target, so the click has to move the page. From 600, past 430, the
// mark sits on the third section before the first is clicked.
void TestSettingDialog::sectionButtonsScrollToTheirSection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("scroll");
    QTest::newRow("系统设置") << "pushButtonSetting" << 600 << 0;
    QTest::newRow("设备检测") << "pushButtonDevideCheck" << 0 << 270;
    QTest::newRow("版本更新") << "pushButtonUpdate" << 0 << 900;
}

void TestSettingDialog::sectionButtonsScrollToTheirSection()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, scroll);
    SetttingDialog *dialog = shownDialog();
    dialog->scrollArea->verticalScrollBar()->setValue(from);
    auto *section = dialog->findChild<QPushButton *>(button);
    section->click();
    // The targets agree with the scroll thresholds: 270 is beyond 260 and 900 beyond 430, so
    // following the scroll marks the same button. Position 0 names nothing, so there the mark has
    // to come from the click itself.
    QCOMPARE(dialog->scrollArea->verticalScrollBar()->value(), scroll);
    QVERIFY(section->isChecked());
    int checkedCount = 0;
    for (QPushButton *each : {dialog->pushButtonSetting, dialog->pushButtonDevideCheck, dialog->pushButtonUpdate})
        checkedCount += each->isChecked() ? 1 : 0;
    QCOMPARE(checkedCount, 1);
}

// An invalid QVariant stands for a missing key, which differs from a stored false: the partly
// checked state must write nothing at all.
void TestSettingDialog::hardwareDecoding_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::newRow("unchecked") << int(Qt::Unchecked) << QVariant(false);
    QTest::newRow("partly checked") << int(Qt::PartiallyChecked) << QVariant();
    QTest::newRow("checked") << int(Qt::Checked) << QVariant(true);
}

void TestSettingDialog::hardwareDecoding()
{
    QFETCH(int, state);
    QFETCH(QVariant, stored);
    SetttingDialog *dialog = shownDialog();
    UserDataUtil *settings = UserDataUtil::getInstance();
    const QString key = QStringLiteral("hardwareDecode");
    dialog->checkBox->setTristate(true);
    // From a state the box did not start in, so the change is seen.
    dialog->checkBox->setCheckState(state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // The step to the starting state may have written a value. Removing it makes contains() below
    // tell only of the change under test.
    settings->remove(key);
    dialog->checkBox->setCheckState(Qt::CheckState(state));
    QCOMPARE(settings->contains(key), stored.isValid());
    if (stored.isValid())
        QCOMPARE(settings->getValue(key), stored);

    // Save stores it as the box does.
    settings->remove(key);
    // The box does not change between the removal and this click, so a key found afterwards was
    // written by the save. Only its presence is compared here, not its value.
    dialog->pushButtonSave->click();
    QCOMPARE(settings->contains(key), stored.isValid());

    // The next showing reads it.
    settings->setValue(key, true);
    dialog->checkBox->setChecked(false);
    // Unchecking the box stores false unless it was already unchecked, so true is written once
    // more. Box and setting now disagree, and only a fresh read can check the box.
    settings->setValue(key, true);
    // The save has hidden the dialog, so this counts as a new showing.
    dialog->show();
    QVERIFY(dialog->checkBox->isChecked());
}

void TestSettingDialog::downloadFolder_data()
{
    QTest::addColumn<QString>("choice"); // "writable", "cancelled", "not writable"
    QTest::newRow("chosen") << "writable";
    QTest::newRow("cancelled") << "cancelled";
    QTest::newRow("not writable") << "not writable";
}

// Follows one press of the browse button. Only an accepted and writable folder may reach the store
// and the line edit; the other two choices must leave the store empty and the fallback on display.
void TestSettingDialog::downloadFolder()
{
    QFETCH(QString, choice);
    // Nothing stored: the manager's fallback shows, and showing stores nothing.
    SetttingDialog *dialog = shownDialog();
    QCOMPARE(dialog->lineEdit->text(), DownloadDirectoryManager::fallbackDirectory());
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), QString());

    // The chooser is expected to start in this folder, so it has to exist before the button is
    // pressed.
    QVERIFY(QDir().mkpath(DownloadDirectoryManager::fallbackDirectory()));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A space and non-ASCII characters in the name show that the path passes through storing and
    // display unchanged.
    const QString picked = root.filePath(QStringLiteral("课程 下载"));
    QVERIFY(QDir().mkpath(picked));
    if (choice == QLatin1String("not writable")) {
        // A file where the videos' folder must go.
        QFile blocker(picked + QStringLiteral("/视频"));
        // Opening for writing creates the file. A folder of the same name can then no longer be
        // made beside it.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QString started;
    // Registered before the click, because the chooser runs modally inside it. The captured locals
    // are still alive when the callback runs.
    m_class->boxes.answerNext([&](QDialog *box) {
        auto *chooser = qobject_cast<QFileDialog *>(box);
        // For an unexpected kind of box, started stays empty and the comparison after the click
        // fails.
        if (!chooser)
            return int(QDialog::Rejected);
        // Read before setDirectory() moves the chooser, otherwise the starting folder would be
        // lost.
        started = chooser->directory().absolutePath();
        chooser->setDirectory(picked);
        // The chooser already points at the picked folder when it is cancelled, so that row shows
        // that the result code decides and not the folder left in the chooser.
        return choice == QLatin1String("cancelled") ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });

    dialog->pushButtonBrowse->click();

    QCOMPARE(started, QDir(DownloadDirectoryManager::fallbackDirectory()).absolutePath());
    const bool chosen = choice == QLatin1String("writable");
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), chosen ? QDir(picked).absolutePath() : QString());
    QCOMPARE(dialog->lineEdit->text(), chosen ? QDir(picked).absolutePath() : DownloadDirectoryManager::fallbackDirectory());
    const QList<ShownBox> shown = m_class->boxes.shown();
    // The chooser is one box; a refused folder adds a second with the message checked below.
    QCOMPARE(shown.size(), choice == QLatin1String("not writable") ? 2 : 1);
    if (choice == QLatin1String("not writable"))
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("文件夹无法写入：")), qPrintable(shown.last().text));

    // Closing keeps what is stored.
    dialog->pushButtonClose->click();
    QCOMPARE(DownloadDirectoryManager::storedDirectory(), chosen ? QDir(picked).absolutePath() : QString());
}

// Each row names a way out, the stops expected in journal order, the captions left behind and
// whether the device choices reach the engine. Save and sign-out stop the microphone test but
// leave its caption at "停止测试", while close and cancel put it back.
void TestSettingDialog::leaving_data()
{
    QTest::addColumn<QString>("road"); // "close", "escape", "save", "return", "cancel", "logout"
    QTest::addColumn<QStringList>("stops");
    QTest::addColumn<QString>("microphoneCaption");
    QTest::addColumn<QString>("loudspeakerCaption");
    QTest::addColumn<bool>("choicesApplied");
    const QStringList all{"stopMicDeviceTest", "stopSpeakerDeviceTest", "stopCameraDeviceTest", "stopSpeedTest"};
    QTest::newRow("close") << "close" << all << "开始测试" << "播放声音" << false;
    QTest::newRow("Escape") << "escape" << all << "开始测试" << "播放声音" << false;
    // The camera preview and the network test go on after a save.
    QTest::newRow("save") << "save" << QStringList{"stopMicDeviceTest", "stopSpeakerDeviceTest"} << "停止测试"
                          << "播放声音" << true;
    QTest::newRow("Return saves") << "return" << QStringList{"stopMicDeviceTest", "stopSpeakerDeviceTest"}
                                  << "停止测试" << "播放声音" << true;
    QTest::newRow("cancel") << "cancel" << QStringList{"stopMicDeviceTest", "stopSpeakerDeviceTest"} << "开始测试"
                            << "播放声音" << false;
    // The same four stops as for closing, but with the camera first.
    QTest::newRow("sign-out") << "logout"
                              << QStringList{"stopCameraDeviceTest", "stopMicDeviceTest", "stopSpeakerDeviceTest",
                                             "stopSpeedTest"}
                              << "停止测试" << "播放声音" << false;
}

// Brings the dialog into one fixed state, with another camera chosen and a microphone test
// running, then leaves it by the row's road and compares what the engine, the buttons and the main
// window saw.
void TestSettingDialog::leaving()
{
    QFETCH(QString, road);
    QFETCH(QStringList, stops);
    QFETCH(QString, microphoneCaption);
    QFETCH(QString, loudspeakerCaption);
    QFETCH(bool, choicesApplied);
    // The sign-out keeps its login row in the client's database.
    QVERIFY(DBManager::initDB());
    CustomEventWindow mainWindow;
    // The local window records the custom events sent to the main window. It must be replaced by
    // the fixture's window before it goes out of scope at the end.
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    SetttingDialog *dialog = shownDialog();
    dialog->comboBoxCamera->setCurrentIndex(1);
    dialog->pushButtonMicrophone->click();
    QCOMPARE(dialog->pushButtonMicrophone->text(), QStringLiteral("停止测试"));
    // Forgets the calls made by showing the dialog and starting the test, so the journal holds
    // only what leaving causes.
    clearJournals();

    if (road == QLatin1String("close")) {
        dialog->pushButtonClose->click();
    } else if (road == QLatin1String("escape") || road == QLatin1String("return")) {
        QPushButton *button = road == QLatin1String("escape") ? dialog->pushButtonClose : dialog->pushButtonSave;
        // wait() succeeds only on a signal that arrives while it runs. The spy is set up before
        // the key press, and the click has to come later through the event loop.
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The key goes to the dialog and not to a button, so the dialog's own mapping of Escape
        // and Return is what gets tested.
        QTest::keyClick(dialog, road == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(clicked.wait(2000));
    } else if (road == QLatin1String("save")) {
        dialog->pushButtonSave->click();
    } else if (road == QLatin1String("cancel")) {
        dialog->pushButtonCancle->click();
    } else {
        dialog->pushButtonLogout->click();
    }

    QVERIFY(!dialog->isVisible());
    QCOMPARE(heard(Engine::Tencent, kTestStops), stops);
    // Sign-out is exempt: there the microphone button may stay checked.
    QVERIFY(!dialog->pushButtonMicrophone->isChecked() || road == QLatin1String("logout"));
    QVERIFY(!dialog->pushButtonLoudspeaker->isChecked());
    QCOMPARE(dialog->pushButtonMicrophone->text(), microphoneCaption);
    QCOMPARE(dialog->pushButtonLoudspeaker->text(), loudspeakerCaption);
    // The microphone box was not touched, so a save applies its first entry, mic-1. The camera box
    // was set to index 1, which is cam-2. On the other roads both lists must be empty.
    QCOMPARE(applied(Engine::Tencent, Kind::Microphone), choicesApplied ? QStringList{"mic-1"} : QStringList{});
    QCOMPARE(applied(Engine::Tencent, Kind::Camera), choicesApplied ? QStringList{"cam-2"} : QStringList{});
    // Delivers events still waiting in the queue, so a posted sign-out event is in the list before
    // it is read.
    QCoreApplication::sendPostedEvents();
    bool loggedOut = false;
    // Other events may arrive too; one LogoutFinished among them is enough, and on the other roads
    // there must be none.
    for (const auto &event : mainWindow.received)
        loggedOut = loggedOut || event.first == CustomEvent::LogoutFinished;
    QCOMPARE(loggedOut, road == QLatin1String("logout"));
    ManagerWindow::Instance().setMainWindow(m_class->mainWindow.get());
}

// The values 9 and -1 lie on either side of the accepted levels and share the same error word.
void TestSettingDialog::networkWordsAndNoCpu_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("word");
    QTest::newRow("0") << 0 << QStringLiteral("未知");
    QTest::newRow("8") << 8 << QStringLiteral("检测未完成");
    QTest::newRow("9") << 9 << QStringLiteral("错误");
    QTest::newRow("-1") << -1 << QStringLiteral("错误");
}

void TestSettingDialog::networkWordsAndNoCpu()
{
    QFETCH(int, level);
    QFETCH(QString, word);
    SetttingDialog *dialog = shownDialog();
    dialog->setNetworkQuality(level);
    QCOMPARE(dialog->label_6->text(), word);
    // The colour is the same in every row, the error rows included: here only the word tells the
    // levels apart.
    QCOMPARE(dialog->label_6->styleSheet(), QStringLiteral("color:#67c23a;"));
    // A high load must leave the network word alone, as this dialog has no place for a CPU value.
    dialog->setCpuOccupy(95);
    QCOMPARE(dialog->label_6->text(), word);
}

void TestSettingDialog::versionLabel()
{
    SetttingDialog *dialog = shownDialog();
    dialog->setVersion(QStringLiteral("8.3.1"));
    QCOMPARE(dialog->label_20->text(), QStringLiteral("当前版本 V8.3.1"));
}

// The button and the record follow different rules: the button appears with the first offer and
// stays, while the record always mirrors the last reply. The two expected columns differ in the
// rows where an offer is followed by something else.
void TestSettingDialog::repliesShowTheUpgradeButton_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("recordOffers");
    const QString package = QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
    QJsonObject withoutFlag = offer(true, package);
    // A missing flag has to count as no offer, just like an explicit false.
    withoutFlag.remove(QStringLiteral("isUpgrade"));
    const QByteArray none = versionReply(withoutFlag);
    const QByteArray yes = versionReply(offer(true, package));
    const QByteArray no = versionReply(offer(false, package));
    QTest::newRow("without isUpgrade") << QList<QByteArray>{none} << false << false;
    QTest::newRow("isUpgrade false") << QList<QByteArray>{no} << false << false;
    QTest::newRow("isUpgrade true") << QList<QByteArray>{yes} << true << true;
    QTest::newRow("without, then true") << QList<QByteArray>{none, yes} << true << true;
    // Once shown the button stays; the record of the last reply decides a click.
    QTest::newRow("true, then false") << QList<QByteArray>{yes, no} << true << false;
    QTest::newRow("not JSON") << QList<QByteArray>{"<html>502</html>"} << false << false;
    QTest::newRow("true, then not JSON") << QList<QByteArray>{yes, "{"} << true << false;
}

void TestSettingDialog::repliesShowTheUpgradeButton()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(bool, shown);
    QFETCH(bool, recordOffers);
    SetttingDialog *dialog = shownDialog();
    for (const QByteArray &reply : replies)
        dialog->onVersion(&reply);
    QCOMPARE(dialog->pushButtonUpgrade->isVisible(), shown);
    const VersionInfo *record = VersionsManager::getInstance()->getVersionInfo();
    // init() cleared the record, so a non-null one was made by the replies, even where the only
    // reply was not JSON.
    QVERIFY(record);
    QCOMPARE(record->getIsUpgrade(), recordOffers);
    // Reached by the two rows that begin with an offer and end without one.
    if (shown && !recordOffers) {
        // A click starts only what the last record allows: nothing.
        dialog->pushButtonUpgrade->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
    }
}

void TestSettingDialog::aStartThatDidNotHappenKeepsTheDialog_data()
{
    QTest::addColumn<QString>("package");
    // Refused: a package off the service's hosts; failed: no updater shipped to copy.
    QTest::newRow("refused") << QStringLiteral("https://cdn.elsewhere.example/pkg/Tamso_8.1.0.zip");
    QTest::newRow("failed") << QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip");
}

// In both rows the button is shown and the record offers an upgrade, so the click really asks for
// a start. When none takes place the dialog must stay open, keep the button for another attempt
// and leave no staged updater behind.
void TestSettingDialog::aStartThatDidNotHappenKeepsTheDialog()
{
    QFETCH(QString, package);
    // Fixes the running version at the offer's minVersion, so the outcome does not depend on what
    // an earlier test set.
    QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
    SetttingDialog *dialog = shownDialog();
    const QByteArray reply = versionReply(offer(true, package));
    dialog->onVersion(&reply);
    QVERIFY(dialog->pushButtonUpgrade->isVisible());

    dialog->pushButtonUpgrade->click();

    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->pushButtonUpgrade->isVisible());
    QVERIFY(!QFile::exists(UpdateUtil::stagedUpdaterProgram()));
}

// Goes the whole way from the manager's request over HTTP to the button, while the dialog is
// running modally.
void TestSettingDialog::theDriversRequestBringsTheButtonDuringTheModalRun()
{
    const QString path = QStringLiteral("/version/upgrade/executeVersionUpgrade");
    m_service.setJsonReply(path, versionReply(offer(true, QStringLiteral("https://127.0.0.1/pkg/Tamso_8.1.0.zip"))));
    // Reply and address must both be in place before the dialog is shown, since the request is
    // sent from within that call.
    AppProperties::versionUrlPlus.set(m_service.url(path).toString());
    QCoreApplication::setApplicationVersion(QStringLiteral("8.0.0"));
    bool shownDuringTheRun = false;
    QString label;
    m_class->boxes.answerNext([&](QDialog *box) {
        auto *dialog = qobject_cast<SetttingDialog *>(box);
        if (!dialog)
            return 0;
        label = dialog->label_20->text();
        // The wait keeps the event loop turning, so the network reply can be handled while the
        // callback still holds the modal run. It gives up after ten seconds and returns false.
        shownDuringTheRun = QTest::qWaitFor([dialog] { return dialog->pushButtonUpgrade->isVisible(); }, 10000);
        // Ends the modal run; without it showSettingDialog() below would not be left by this
        // callback.
        dialog->pushButtonClose->click();
        return 0;
    });

    // Returns only after the callback has closed the dialog, so the captured results are final in
    // the lines that follow.
    InteractionLiveManager::getInstance()->showSettingDialog();

    QVERIFY(shownDuringTheRun);
    QCOMPARE(label, QStringLiteral("当前版本 V8.0.0"));
    QCOMPARE(m_service.requestCount(path), 1);
    // The manager keeps its dialog after the run, merely hidden. cleanup() frees the manager.
    QVERIFY(!InteractionLiveManager::getInstance()->getSettingDialog()->isVisible());
}

QTEST_MAIN(TestSettingDialog)
#include "tst_settingdialog.moc"
