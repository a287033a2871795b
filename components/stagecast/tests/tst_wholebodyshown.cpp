// A whole-body class on a real (virtual) screen: the driver opens the window,
// the simulated engine paints the teacher's camera and a link-mic cell, and a
// screenshot shows both areas changed from the window's own background. The
// picture is kept in the test's output folder (or where TAMSO_TEST_GRAB_DIR
// names) for a person to look at.
#include "datapointreport.h"
#include "wholebodytestsupport.h"

#include "danmulive.h"
#include "interactionwidget.h"
#include "mediabridge.h"
#include "tencentvideorender.h"
#include "watermarktip.h"
#include "wholebodyscreenwidget.h"

#include <QPushButton>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>

namespace {

// Share of the pixels of area in after that differ visibly from before.
double changedShare(const QImage &before, const QImage &after, const QRect &area)
{
    const QRect inside = area.intersected(after.rect());
    if (inside.isEmpty())
        return 0.0;
    qint64 changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            const int distance = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            if (distance > 24)
                ++changed;
        }
    }
    return double(changed) / (qint64(inside.width()) * inside.height());
}

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QImage screenShot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestWholeBodyShown : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void teacherAndLinkCellPainted();
};

void TestWholeBodyShown::teacherAndLinkCellPainted()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    WholeBodyFixture fixture(screen);
    QCOMPARE(Mediabridge::GetInstance()->Initialize(R"({"sdkType":1})"), 0);
    RtcManager::getInstance()->setRtcManufacturer(RtcManufacturerTencent);
    ClassManager::getInstance()->setLiveMode(LiveModeWholeBody);

    InteractionLiveManager *driver = InteractionLiveManager::getInstance();
    driver->showWholeBodyScreenWidget();
    WholeBodyScreenWidget *window = driver->getWholeBodyScreenWidget();
    QVERIFY(window);
    driver->setLessonName(QStringLiteral("函数的单调性"));
    QVERIFY(QTest::qWaitForWindowExposed(window));

    InteractionWidget *panel = window->getInteractionWidget();
    panel->addWidget(PeopleTypeOther, QStringLiteral("1001"), QStringLiteral("小明"), QString());
    QWidget *cell = panel->getCurrentWidget(QStringLiteral("1001"));
    QVERIFY(cell);
    QTRY_VERIFY(cell->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(cell->window()));
    QWidget *camera = window->getCameraWidget();
    // A virtual screen has no compositor: the barrage layer, a see-through
    // window over the whole class, would lie black over it there. It runs
    // without showing.
    QVERIFY(window->danmuLive());
    QVERIFY(!DanmuLive::layerShowsThrough(window));
    QVERIFY(!window->danmuLive()->isVisible());
    // This program makes native siblings (the client does not): the watermark leaves the picture.
    QVERIFY(WaterMarkTip::current() && WaterMarkTip::current()->isVisible());
    WaterMarkTip::current()->hide();

    QImage before;
    QTRY_VERIFY((before = screenShot(), !before.isNull()));

    TencentVideoRender::startRemoteVideo(QStringLiteral("trtc-teacher"), int(camera->winId()), false);
    TencentVideoRender::startRemoteVideo(QStringLiteral("trtc-1001"), int(cell->winId()), false);
    QTRY_VERIFY(camera->findChild<QObject *>(QStringLiteral("simulatedVideo")));
    QTRY_VERIFY(cell->findChild<QObject *>(QStringLiteral("simulatedVideo")));

    // The engines paint on their own schedule: wait until both areas show it.
    QImage after;
    QTRY_VERIFY_WITH_TIMEOUT((after = screenShot(), changedShare(before, after, globalRect(camera)) >= 0.2
                                                        && changedShare(before, after, globalRect(cell)) >= 0.2),
                             10000);

    const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
    const QString folder = keep.isEmpty() ? QStringLiteral(TEST_OUTPUT_DIR) : QFile::decodeName(keep);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(after.save(folder + QStringLiteral("/wholebody-class.png")));

    TencentVideoRender::stopRemoteVideo(QStringLiteral("trtc-teacher"), false);
    TencentVideoRender::stopRemoteVideo(QStringLiteral("trtc-1001"), false);
    driver->hideWholeBodyScreenWidget();
    Mediabridge::GetInstance()->Uninitialize(nullptr);
}

QTEST_MAIN(TestWholeBodyShown)
#include "tst_wholebodyshown.moc"
