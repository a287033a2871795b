// The frame's and the client's live windows in one process, from the shipped
// libraries (the frame, the kit, the client's classroom and broadcast
// libraries, the in-class widgets): both three-split and both whole-body
// windows shown with their bars and link cells, one operation run on each,
// each told apart by its type alone; the pop-ups and cards beside their
// namesakes; the settings dialog, the system monitor, the alternative window
// and the version checker beside theirs. The two programs' recorded-lesson
// windows and relays side by side too: the chat page's place as one table for
// both three-split windows, each program's windows, toolbars and relay known by
// their own names, one engine signal reaching each program's window of the
// study type.

#include "frametestsupport.h"

#include "atrion/canclehandsupwidget.h"
#include "atrion/choicequestiondialog.h"
#include "atrion/choicequestiondialogplus.h"
#include "atrion/correctdialog.h"
#include "atrion/goldawardwidget.h"
#include "atrion/hangupwidget.h"
#include "atrion/interactiveinviteddialog.h"
#include "atrion/judgedialog.h"
#include "atrion/mistakedialog.h"
#include "atrion/praisedialog.h"
#include "atrion/raindroplabel.h"
#include "atrion/raindropmanager.h"
#include "atrion/setttingdialog.h"
#include "atrion/stopanswerdialog.h"
#include "atrion/systemmonitoringwidget.h"
#include "atrion/whethercarddialog.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/threesplitscreenwidgetplus.h"
#include "atrion/versionsmanager.h"
#include "atrion/videolinkwheatwidget.h"
#include "atrion/wholebodyscreenwidget.h"
#include "broadview.h"
#include "danmulive.h"
#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "cefview.h"
#include "classroomscreen.h"
#include "noninteractivemanager.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "threesplitscreenplaybackwidget.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"
#include "wholebodyscreenplaybackwidget.h"
#include "redpacketrainwidget.h"
#include "redpacketwidget.h"
#include "setttingdialog.h"
#include "soundplayer.h"
#include "threesplitscreenwidget.h"
#include "wholebodyscreenwidget.h"
#include "wholebodytoolbarwidget.h"
#include "wholebodyvideotoolbarwidget.h"
#include "threesplitscreenwidgetplus.h"
#include "versionsmanager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QtTest>

namespace {

// The libraries of the product mapped into this process, by file name.
QStringList mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        const QString name = path.section(QLatin1Char('/'), -1);
        if (name.startsWith(QLatin1String("lib")) && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

class TestBothClassrooms : public QObject
{
    Q_OBJECT

private slots:
    void shippedLibrariesOnce();
    void bothWindowsShownWithBarsAndCells();
    void bothWholeBodyWindowsWithTheirBars();
    void dialogsBesideTheirNamesakes();
    void settingsMonitorAlternativeWindowAndVersionsBesideTheirNamesakes();
    void playbackChatGeometry_data();
    void playbackChatGeometry();
    void playbackWindowsAndRelaysBesideTheirNamesakes();
};

void TestBothClassrooms::shippedLibrariesOnce()
{
    const Broadview marker;
    Q_UNUSED(marker)
    const QStringList mapped = mappedLibraries();
    for (const char *library : {"libAtrion.so", "libClasskit.so", "libStagecast.so", "libBroadview.so", "libQuizpanel.so"})
        QVERIFY2(mapped.contains(QLatin1String(library)), library);
    // No test build stands beside them.
    QVERIFY(mapped.filter(QStringLiteral("_testbuild")).isEmpty());
}

void TestBothClassrooms::bothWindowsShownWithBarsAndCells()
{
    FrameFixture frame;
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    Controller *controller = FrameFixture::controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    ::ThreeSplitScreenWidget client(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                    LiveModeThreeSplitStrip);
    client.showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());

    // Each window by its type alone, among all the widgets there are.
    QList<atrion::ThreeSplitScreenWidget *> frameWindows;
    QList<::ThreeSplitScreenWidget *> clientWindows;
    QList<ThreeSplitLiveClassroom *> liveWindows;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *window = qobject_cast<atrion::ThreeSplitScreenWidget *>(widget))
            frameWindows << window;
        if (auto *window = qobject_cast<::ThreeSplitScreenWidget *>(widget))
            clientWindows << window;
        if (auto *window = qobject_cast<ThreeSplitLiveClassroom *>(widget))
            liveWindows << window;
    }
    QCOMPARE(frameWindows.size(), 1);
    QCOMPARE(clientWindows.size(), 1);
    QCOMPARE(liveWindows.size(), 2);
    atrion::ThreeSplitScreenWidget *frameWindow = frameWindows.first();
    QCOMPARE(frameWindow, controller->getThreeSplitScreenWidget());
    QCOMPARE(clientWindows.first(), &client);

    // Both shown, with their bars; the frame's bars, monitor and cells are its own classes.
    for (ThreeSplitLiveClassroom *window : liveWindows) {
        QVERIFY(window->isVisible());
        QTRY_VERIFY(window->titleBar()->isVisible() && window->toolBar()->isVisible());
        const bool frames = qobject_cast<atrion::ThreeSplitScreenWidget *>(window);
        QCOMPARE(bool(qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(window->titleBar())), frames);
        QCOMPARE(bool(qobject_cast<atrion::ThreeSplitScreenToolBarWidget *>(window->toolBar())), frames);
        QCOMPARE(bool(qobject_cast<atrion::SystemMonitoringWidget *>(window->systemMonitor())), frames);
        QCOMPARE(bool(qobject_cast<atrion::VideoLinkWheatWidget *>(window->linkCells().first())), frames);
    }

    // Cells: the frame's column and the client's link-mic panel.
    frameWindow->addVideoWidget(PeopleTypeOther, 7, QStringLiteral("u7"), QStringLiteral("七"), QString());
    client.getInteractionWidget()->addWidget(PeopleTypeOther, QStringLiteral("u8"), QStringLiteral("八"), QString());
    QVERIFY(frameWindow->getCurrentWId(QStringLiteral("u7")));
    QVERIFY(frameWindow->linkCells().first()->isVisible());
    QVERIFY(client.getInteractionWidget()->getCurrentWidget(QStringLiteral("u8")));
    QVERIFY(!client.getInteractionWidget()->getCurrentWidget(QStringLiteral("u7")));

    // One operation on each: the network grade reaches only that window's monitor.
    frameWindow->setNetworkQuality(1, 1);
    client.setNetworkQuality(5, 6);
    QCOMPARE(frameWindow->systemMonitor()->networkQuality(), 1);
    QCOMPARE(client.systemMonitor()->networkQuality(), 5);
    // And the frame's volume pop-up opens on a click, the client's on hover.
    QCOMPARE(int(frameWindow->toolBar()->options().volumeButton),
             int(::ThreeSplitScreenToolBarWidget::VolumeButton::PopUpOnClick));
    QCOMPARE(int(client.toolBar()->options().volumeButton),
             int(::ThreeSplitScreenToolBarWidget::VolumeButton::MuteWithPopUpOnHover));
}

void TestBothClassrooms::bothWholeBodyWindowsWithTheirBars()
{
    FrameFixture frame;
    ClassManager::getInstance()->setLiveMode(LiveModeWholeBody);
    Controller *controller = FrameFixture::controller();
    controller->showWholeBodyScreenWidget();
    ::WholeBodyScreenWidget client(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"));
    client.showWholeBodyScreenWidget();

    // Each window and each bar by its type alone, among all the widgets there are.
    QList<atrion::WholeBodyScreenWidget *> frameWindows;
    QList<::WholeBodyScreenWidget *> clientWindows;
    QList<WholeBodyLiveClassroom *> liveWindows;
    QList<WholeBodyVideoToolbarWidget *> frameBars;
    QList<WholeBodyToolbarWidget *> clientBars;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *window = qobject_cast<atrion::WholeBodyScreenWidget *>(widget))
            frameWindows << window;
        if (auto *window = qobject_cast<::WholeBodyScreenWidget *>(widget))
            clientWindows << window;
        if (auto *window = qobject_cast<WholeBodyLiveClassroom *>(widget))
            liveWindows << window;
        if (auto *bar = qobject_cast<WholeBodyVideoToolbarWidget *>(widget))
            frameBars << bar;
        if (auto *bar = qobject_cast<WholeBodyToolbarWidget *>(widget))
            clientBars << bar;
    }
    QCOMPARE(frameWindows.size(), 1);
    QCOMPARE(clientWindows.size(), 1);
    QCOMPARE(liveWindows.size(), 2);
    atrion::WholeBodyScreenWidget *frameWindow = frameWindows.first();
    QCOMPARE(frameWindow, controller->getWholeBodyScreenWidget());
    QCOMPARE(frameBars, QList<WholeBodyVideoToolbarWidget *>{frameWindow->toolbar()});
    QCOMPARE(clientBars, QList<WholeBodyToolbarWidget *>{client.toolbar()});
    QVERIFY(!qobject_cast<WholeBodyToolbarWidget *>(frameWindow->liveBar()));
    QVERIFY(!qobject_cast<WholeBodyVideoToolbarWidget *>(client.liveBar()));

    // Both shown with their bars; the frame's title bar, monitor and cells are its own classes.
    for (WholeBodyLiveClassroom *window : liveWindows) {
        QVERIFY(window->isVisible());
        QTRY_VERIFY(window->titleBar()->isVisible() && window->liveBar()->isVisible());
        const bool frames = qobject_cast<atrion::WholeBodyScreenWidget *>(window);
        QCOMPARE(bool(qobject_cast<atrion::ThreeSplitScreenTitleWidget *>(window->titleBar())), frames);
        QCOMPARE(bool(qobject_cast<atrion::SystemMonitoringWidget *>(window->systemMonitor())), frames);
        QCOMPARE(bool(qobject_cast<atrion::VideoLinkWheatWidget *>(window->linkVideoWidgets().first())), frames);
        QCOMPARE(bool(qobject_cast<atrion::CorrectDialog *>(window->correctDialog())), frames);
        QCOMPARE(bool(qobject_cast<atrion::HangUpWidget *>(window->hangUpWidget())), frames);
        QVERIFY(window->danmuLive() && window->danmuLive()->isRunning());
    }
    // What the bars differ in: the barrage settings, the full-screen button, the mute.
    QVERIFY(!frameWindow->toolbar()->danmuSettingButton());
    QVERIFY(client.toolbar()->danmuSettingButton());
    QVERIFY(frameWindow->toolbar()->fullScreenButton()->isVisible());
    QVERIFY(!client.toolbar()->fullScreenButton()->isVisible());
    QCOMPARE(int(frameWindow->toolbar()->options().volumeButton), int(WholeBodyLiveBarBase::VolumeMode::PopUpOnClick));
    QCOMPARE(int(client.toolbar()->options().volumeButton),
             int(WholeBodyLiveBarBase::VolumeMode::MuteWithPopUpOnEnter));
    // And the windows: the client's bars follow the pointer, the frame's band is none.
    QVERIFY(frameWindow->toolbarArea().isNull());
    QCOMPARE(client.toolbarArea(), QRect(0, 200, 1600, 600));

    // One operation on each: the barrage closed in one window stays open in the other.
    frameWindow->onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"danmu", "close"}});
    QVERIFY(!frameWindow->danmuLive());
    QVERIFY(client.danmuLive() && client.danmuLive()->isRunning());
    client.onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"danmu", "close"}});
    QVERIFY(!client.danmuLive());
    // Cells: the frame's column and the client's panel.
    frameWindow->addVideoWidget(PeopleTypeOther, 7, QStringLiteral("u7"), QStringLiteral("七"), QString());
    client.addOtherCell(QStringLiteral("u8"), QStringLiteral("八"), QString());
    QVERIFY(frameWindow->getCurrentWId(QStringLiteral("u7")));
    QVERIFY(!client.getCurrentWId(QStringLiteral("u7")));
    QVERIFY(client.panelCellWindow(QStringLiteral("u8")));
    QVERIFY(!frameWindow->panelCellWindow(QStringLiteral("u8")));
    // The bars-hidden mode: the frame's leaves an exit button, the client's none.
    frameWindow->toolbar()->fullScreenButton()->click();
    client.onWholeBodyVideoToolbarWidgetChanged(new QMap<QString, QVariant>{{"type", "pushButtonFullScreen_clicked"}});
    QVERIFY(frameWindow->exitFullScreenOverlay() && frameWindow->exitFullScreenOverlay()->isVisible());
    QVERIFY(!client.exitFullScreenOverlay());
}

namespace {

// A frame's class and its namesake: the frame's is the namesake too, not the
// other way round, and each is known by its own name.
template <class Frame, class Namesake>
void toldApart(QObject *frame, QObject *namesake)
{
    QVERIFY(qobject_cast<Namesake *>(frame));
    QVERIFY(qobject_cast<Frame *>(frame));
    QVERIFY(!qobject_cast<Frame *>(namesake));
    const QString name = QString::fromLatin1(namesake->metaObject()->className());
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), QStringLiteral("atrion::") + name);
}

// A frame's class beside a namesake it does not derive from (both rest on the
// kit's): neither is the other, and each is known by its own name.
template <class Frame, class Namesake>
void besideEachOther(QObject *frame, QObject *namesake)
{
    QVERIFY(qobject_cast<Frame *>(frame));
    QVERIFY(qobject_cast<Namesake *>(namesake));
    QVERIFY(!qobject_cast<Namesake *>(frame));
    QVERIFY(!qobject_cast<Frame *>(namesake));
    const QString name = QString::fromLatin1(namesake->metaObject()->className());
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), QStringLiteral("atrion::") + name);
}

} // namespace

void TestBothClassrooms::dialogsBesideTheirNamesakes()
{
    FrameFixture frame;
    ClassManager::getInstance()->setLiveMode(LiveModeThreeSplitStrip);
    Controller *controller = FrameFixture::controller();
    controller->showThreeSplitWidget(QStringLiteral("about:blank"), LiveModeThreeSplitStrip, QString(), QString());
    atrion::ThreeSplitScreenWidget *frameWindow = controller->getThreeSplitScreenWidget();
    ::ThreeSplitScreenWidget client(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                    LiveModeThreeSplitStrip);

    // Each window keeps its own program's pop-ups.
    toldApart<atrion::CorrectDialog, ::CorrectDialog>(frameWindow->correctDialog(), client.correctDialog());
    toldApart<atrion::MistakeDialog, ::MistakeDialog>(frameWindow->mistakeDialog(), client.mistakeDialog());
    toldApart<atrion::StopAnswerDialog, ::StopAnswerDialog>(frameWindow->stopAnswerDialog(), client.stopAnswerDialog());
    toldApart<atrion::PraiseDialog, ::PraiseDialog>(frameWindow->praiseDialog(), client.praiseDialog());
    toldApart<atrion::InteractiveInvitedDialog, ::InteractiveInvitedDialog>(frameWindow->invitedDialog(),
                                                                            client.invitedDialog());
    toldApart<atrion::CancleHandsUpWidget, ::CancleHandsUpWidget>(frameWindow->cancleHandsUpWidget(),
                                                                  client.cancleHandsUpWidget());
    toldApart<atrion::HangUpWidget, ::HangUpWidget>(frameWindow->hangUpWidget(), client.hangUpWidget());

    // The cards and awards made side by side.
    QStringList options{"A", "B"};
    atrion::ChoiceQuestionDialog frameChoice;
    ::ChoiceQuestionDialog choice;
    toldApart<atrion::ChoiceQuestionDialog, ::ChoiceQuestionDialog>(&frameChoice, &choice);
    atrion::ChoiceQuestionDialogPlus framePlus(nullptr, 2, options);
    ::ChoiceQuestionDialogPlus plus(nullptr, 2, options);
    toldApart<atrion::ChoiceQuestionDialogPlus, ::ChoiceQuestionDialogPlus>(&framePlus, &plus);
    atrion::JudgeDialog frameJudge;
    ::JudgeDialog judge;
    toldApart<atrion::JudgeDialog, ::JudgeDialog>(&frameJudge, &judge);
    atrion::WhetherCardDialog frameCard;
    ::WhetherCardDialog card;
    toldApart<atrion::WhetherCardDialog, ::WhetherCardDialog>(&frameCard, &card);
    atrion::RaindropLabel frameDrop;
    ::RaindropLabel drop;
    toldApart<atrion::RaindropLabel, ::RaindropLabel>(&frameDrop, &drop);
    QVERIFY(frameDrop.picture().endsWith(QStringLiteral("/redPacketraindRop.png")));
    QVERIFY(drop.picture().endsWith(QStringLiteral("/redEnveloperaindRop.png")));
    atrion::RaindropManager frameDrops;
    QVERIFY(qobject_cast<::RaindropManager *>(&frameDrops));
    RedPacketWidget packet;
    QVERIFY(qobject_cast<RedEnvelopeWidget *>(&packet));
    RedPacketRainWidget rain;
    QVERIFY(qobject_cast<RedEnvelopeRainWidget *>(&rain));

    // One operation on each: the right answer's award sounds its program's file
    // (no audience engine here: both through the sound player).
    QSignalSpy sounds(SoundPlayer::instance(), &SoundPlayer::playRequested);
    atrion::GoldAwardWidget frameAward(nullptr, ::GoldAwardWidget::RightAnswer, 3);
    ::GoldAwardWidget award(nullptr, ::GoldAwardWidget::RightAnswer, 3);
    toldApart<atrion::GoldAwardWidget, ::GoldAwardWidget>(&frameAward, &award);
    QCOMPARE(sounds.count(), 2);
    QVERIFY(sounds.at(0).at(0).toString().endsWith(QStringLiteral("answerCorrect.mp3")));
    QVERIFY(sounds.at(1).at(0).toString().endsWith(QStringLiteral("answerCorrect.wav")));
}

void TestBothClassrooms::settingsMonitorAlternativeWindowAndVersionsBesideTheirNamesakes()
{
    FrameFixture frame;
    // Both settings dialogs on the kit's, each its own.
    atrion::SetttingDialog frameSettings;
    ::SetttingDialog settings;
    besideEachOther<atrion::SetttingDialog, ::SetttingDialog>(&frameSettings, &settings);
    QVERIFY(qobject_cast<SettingDialogBase *>(&frameSettings) && qobject_cast<SettingDialogBase *>(&settings));

    // One reply to each: the client's keeps it in the widget collection's
    // checker, the frame's in the frame's; both show "立即升级".
    ::VersionsManager *collection = ::VersionsManager::getInstance();
    collection->setVersionInfo(nullptr);
    const QByteArray offer = QJsonDocument(QJsonObject{
        {QStringLiteral("code"), 0},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("isUpgrade"), true},
                                             {QStringLiteral("upgradeMode"), QStringLiteral("forced")}}}}).toJson();
    frameSettings.show();
    settings.show();
    frameSettings.onVersion(&offer);
    QVERIFY(frameSettings.pushButtonUpgrade->isVisible());
    QVERIFY(!collection->getVersionInfo());
    QCOMPARE(frameSettings.calls(), QStringList{QStringLiteral("onVersion")});
    settings.onVersion(&offer);
    QVERIFY(settings.pushButtonUpgrade->isVisible());
    QVERIFY(collection->getVersionInfo() && collection->getVersionInfo()->getIsUpgrade());

    // The version checkers: the frame's keeps its own record and flag.
    atrion::VersionsManager *versions = FrameFixture::controller()->getVersionsManager();
    QCOMPARE(QString::fromLatin1(versions->metaObject()->className()), QStringLiteral("atrion::VersionsManager"));
    QCOMPARE(QString::fromLatin1(collection->metaObject()->className()), QStringLiteral("VersionsManager"));
    QVERIFY(versions->getVersionInfo() != collection->getVersionInfo());
    QVERIFY(versions->getVersionInfo()->getIsUpgrade());
    QCOMPARE(versions->getVersionInfo()->getUpgradeMode(), QStringLiteral("forced"));
    collection->setAbandonUpdate(false);
    versions->setAbandonUpdate(true);
    QVERIFY(!collection->getAbandonUpdate());
    versions->setAbandonUpdate(false);
    collection->setVersionInfo(nullptr);

    // The alternative windows on the kit's, each with its program's monitor and cells.
    atrion::ThreeSplitScreenWidgetPlus framePlus(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"),
                                                 LiveModeThreeSplitStrip, QString(), QString(), QString());
    ::ThreeSplitScreenWidgetPlus plus(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"));
    besideEachOther<atrion::ThreeSplitScreenWidgetPlus, ::ThreeSplitScreenWidgetPlus>(&framePlus, &plus);
    QVERIFY(qobject_cast<ThreeSplitAlternativeClassroom *>(&framePlus));
    toldApart<atrion::SystemMonitoringWidget, ::SystemMonitoringWidget>(framePlus.systemMonitor(), plus.systemMonitor());
    QVERIFY(qobject_cast<atrion::VideoLinkWheatWidget *>(framePlus.linkCells().first()));
    QVERIFY(!qobject_cast<atrion::VideoLinkWheatWidget *>(plus.linkCells().first()));
    // One operation on each: the network grade reaches only that window's monitor.
    framePlus.setNetworkQuality(1, 1);
    plus.setNetworkQuality(5, 6);
    QCOMPARE(framePlus.systemMonitor()->networkQuality(), 1);
    QCOMPARE(plus.systemMonitor()->networkQuality(), 5);
}

void TestBothClassrooms::playbackChatGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("chat");
    // 16:9: the chat fills the column right of the 4:3 courseware, below the teacher.
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QRect(1440, 360, 480, 720);
    // Narrower: the picture fills the width and stands in the middle.
    QTest::newRow("1920 x 1200") << QSize(1920, 1200) << QRect(1440, 420, 480, 720);
    // Wider: the picture fills the height and stands in the middle.
    QTest::newRow("2560 x 1080") << QSize(2560, 1080) << QRect(1760, 360, 480, 720);
    // Not 16:9 by the ratios' texts to eight places: the wider rule, every step truncated.
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QRect(1024, 255, 341, 513);
}

void TestBothClassrooms::playbackChatGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, chat);
    FrameFixture frame;
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    QCOMPARE(PlaybackWindowBase::chatGeometry(screen), chat);
    atrion::ThreeSplitScreenPlaybackWidget frameWindow(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"));
    ::ThreeSplitScreenPlaybackWidget clientWindow(frame.fixture->mainWindow.get(), QStringLiteral("about:blank"));
    for (PlaybackWindowBase *window : {static_cast<PlaybackWindowBase *>(&frameWindow),
                                       static_cast<PlaybackWindowBase *>(&clientWindow)}) {
        QCOMPARE(window->size(), screen);
        QCOMPARE(window->chatView()->geometry(), chat);
        // The test page's place: the video area left of the chat column.
        QCOMPARE(window->getVideoRect(), QRect(0, 0, screen.width() - chat.width(), screen.height()));
    }
}

void TestBothClassrooms::playbackWindowsAndRelaysBesideTheirNamesakes()
{
    FrameFixture frame;
    Controller *controller = FrameFixture::controller();
    NoninteractiveManager *facade = NoninteractiveManager::getInstance();
    auto *frameThreeSplit = new atrion::ThreeSplitScreenPlaybackWidget(frame.fixture->mainWindow.get(), QString());
    auto *frameWholeBody = new atrion::WholeBodyScreenPlaybackWidget(frame.fixture->mainWindow.get());
    controller->setThreeSplitScreenPlaybackWidget(frameThreeSplit);
    controller->setWholeBodyScreenPlaybackWidget(frameWholeBody);
    auto *clientThreeSplit = new ::ThreeSplitScreenPlaybackWidget(frame.fixture->mainWindow.get(), QString());
    auto *clientWholeBody = new ::WholeBodyScreenPlaybackWidget(frame.fixture->mainWindow.get());
    clientThreeSplit->setPlaybackHost(facade);
    clientWholeBody->setPlaybackHost(facade);
    facade->setThreeSplitScreenPlaybackWidget(clientThreeSplit);
    facade->setWholeBodyScreenPlaybackWidget(clientWholeBody);

    // Each window and toolbar by its own name, both on the kit's bases; the
    // frame's toolbar is not the client's.
    QVERIFY(!qobject_cast<::ThreeSplitScreenPlaybackWidget *>(frameThreeSplit));
    QVERIFY(!qobject_cast<atrion::ThreeSplitScreenPlaybackWidget *>(clientThreeSplit));
    QVERIFY(!qobject_cast<::WholeBodyScreenPlaybackWidget *>(frameWholeBody));
    QVERIFY(!qobject_cast<atrion::WholeBodyScreenPlaybackWidget *>(clientWholeBody));
    QCOMPARE(QString::fromLatin1(frameThreeSplit->metaObject()->className()),
             QStringLiteral("atrion::") + QString::fromLatin1(clientThreeSplit->metaObject()->className()));
    QCOMPARE(QString::fromLatin1(frameWholeBody->metaObject()->className()),
             QStringLiteral("atrion::") + QString::fromLatin1(clientWholeBody->metaObject()->className()));
    QVERIFY(qobject_cast<::ThreeSplitScreenPlaybackToolBarWidget *>(frameThreeSplit->playbackToolBar()));
    QVERIFY(!qobject_cast<::ThreeSplitScreenPlaybackToolBarWidget *>(clientThreeSplit->playbackToolBar()));
    QCOMPARE(QString::fromLatin1(clientThreeSplit->playbackToolBar()->metaObject()->className()),
             QStringLiteral("ThreeSplitScreenPlaybackToolBarWidget"));
    // Two relays of one name, each its program's.
    QList<QObject *> relays;
    for (QObject *owner : {static_cast<QObject *>(controller), static_cast<QObject *>(facade)}) {
        for (QObject *child : owner->children()) {
            if (QByteArray(child->metaObject()->className()) == "VlcEventManager")
                relays << child;
        }
    }
    QCOMPARE(relays.size(), 2);
    QVERIFY(qobject_cast<VlcEventManager *>(relays.at(0)));
    QVERIFY(!qobject_cast<VlcEventManager *>(relays.at(1)));

    // One engine signal reaches each program's window of the study type, through its own relay.
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    emit engine->timeChanged(4000);
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    emit engine->timeChanged(7000);
    QCOMPARE(frameThreeSplit->currentTime(), qint64(4000));
    QCOMPARE(clientThreeSplit->currentTime(), qint64(4000));
    QCOMPARE(frameWholeBody->currentTime(), qint64(7000));
    QCOMPARE(clientWholeBody->currentTime(), qint64(7000));
    NoninteractiveManager::freeSingleton();
    VideoEngineManager::freeSingleton();
}

QTEST_MAIN(TestBothClassrooms)
#include "tst_bothclassrooms.moc"
