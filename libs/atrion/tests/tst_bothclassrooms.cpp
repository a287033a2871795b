// The frame's and the client's three-split live windows in one process, from
// the shipped libraries (the frame, the kit, the client's classroom and
// broadcast libraries, the in-class widgets): both shown with their bars and
// link cells, one operation run on each, each told apart by its type alone.

#include "frametestsupport.h"

#include "atrion/systemmonitoringwidget.h"
#include "atrion/threesplitscreentitlewidget.h"
#include "atrion/threesplitscreentoolbarwidget.h"
#include "atrion/threesplitscreenwidget.h"
#include "atrion/videolinkwheatwidget.h"
#include "broadview.h"
#include "threesplitscreenwidget.h"

#include <QApplication>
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

QTEST_MAIN(TestBothClassrooms)
#include "tst_bothclassrooms.moc"
