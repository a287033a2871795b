// The live-class driver as the command bridge reaches it: one classroom
// window per process, opened once per class, and the forced sign-out that
// makes a visible classroom leave.

#include "interactionlivemanager.h"
#include "threesplitscreenwidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestLiveManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void classroomOpenedOncePerClass();
    void logoutLeavesVisibleClassroom_data();
    void logoutLeavesVisibleClassroom();
};

void TestLiveManager::cleanup()
{
    InteractionLiveManager::freeSingleton();
}

void TestLiveManager::classroomOpenedOncePerClass()
{
    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    QVERIFY(!live->getThreeSplitScreenWidget());
    live->showThreeSplitWidget(QStringLiteral("http://chat/1"), LiveModeThreeSplitStrip, QString(), QString());
    ThreeSplitScreenWidget *window = live->getThreeSplitScreenWidget();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("widgetTeacherVideo_2")));

    // A second open before the close changes nothing.
    live->showThreeSplitWidget(QStringLiteral("http://chat/2"), LiveModeThreeSplitStrip, QString(), QString());
    QCOMPARE(window->chatUrl(), QStringLiteral("http://chat/1"));

    // The next class reuses the window.
    live->hideThreeSplitWidget();
    QVERIFY(!window->isVisible());
    live->showThreeSplitWidget(QStringLiteral("http://chat/3"), LiveModeThreeSplitStrip, QString(), QString());
    QCOMPARE(live->getThreeSplitScreenWidget(), window);
    QCOMPARE(window->chatUrl(), QStringLiteral("http://chat/3"));
}

void TestLiveManager::logoutLeavesVisibleClassroom_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("visible");

    QTest::newRow("no classroom yet") << false << false;
    QTest::newRow("classroom hidden") << true << false;
    QTest::newRow("classroom visible") << true << true;
}

void TestLiveManager::logoutLeavesVisibleClassroom()
{
    QFETCH(bool, open);
    QFETCH(bool, visible);

    InteractionLiveManager *live = InteractionLiveManager::getInstance();
    if (open) {
        live->showThreeSplitWidget(QString(), LiveModeThreeSplitInteraction, QString(), QString());
        if (!visible)
            live->hideThreeSplitWidget();
    }
    ThreeSplitScreenWidget *window = live->getThreeSplitScreenWidget();
    QSignalSpy logouts(live, &InteractionLiveManager::sigLogout);
    std::unique_ptr<QSignalSpy> leaves(window ? new QSignalSpy(window, &ThreeSplitScreenWidget::sigLeaveLive) : nullptr);

    live->logout();
    QCOMPARE(logouts.count(), 1);
    QCOMPARE(live->getThreeSplitScreenWidget() != nullptr, open);
    if (window) {
        QVERIFY(!window->isVisible());
        QCOMPARE(leaves->count(), visible ? 1 : 0);
    }
}

QTEST_MAIN(TestLiveManager)
#include "tst_livemanager.moc"
