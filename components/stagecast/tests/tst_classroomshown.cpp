// Under a real X server: a three-split class as the student sees it, with the
// client's images, the teacher's camera, the courseware stream and two link-mic
// students bound by the driver's handlers and painted by the simulated engine.
// The picture is kept in the test's output folder (or where TAMSO_TEST_GRAB_DIR
// names) for a person to look at.

#include "agorartcinfo.h"
#include "datapointreport.h"
#include "drivertestsupport.h"
#include "interactionwidget.h"
#include "threesplitscreenwidget.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QtTest>

namespace {

// Share of the rectangle's pixels that differ clearly from the colour.
double shareUnlike(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty())
        return 0;
    qint64 unlike = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                                 + qAbs(pixel.blue() - colour.blue());
            unlike += distance > 48 ? 1 : 0;
        }
    }
    return double(unlike) / (qint64(area.width()) * area.height());
}

QRect globalRect(QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestClassroomShown : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The data points the class started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
    }

    void initTestCase()
    {
        qRegisterMetaType<QVariantMap *>();
        QVERIFY(m_server.listen());
    }

    void classWithTeacherCoursewareAndTwoStudents()
    {
        DriverClass room(m_server);
        QVERIFY(room.ready());
        room.rtc()->getRtcInfoManager()->getAgoraRtcInfo()->setRtcUserList({RtcUser(11, 12, 13)});
        room.setVendor(Vendor::Agora);
        room.openClassroom(LiveModeThreeSplitStrip);
        ThreeSplitScreenWidget *window = room.live()->getThreeSplitScreenWidget();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        for (const char *uid : {"6006", "6007"})
            room.emitEvent(Vendor::Agora, "singleTeacherConnectOther",
                           {{"uid", uid}, {"studentName", QStringLiteral("同学%1").arg(uid)}, {"avatar", QString()}});
        InteractionWidget *panel = window->getInteractionWidget();
        QTRY_VERIFY(panel->getCurrentWidget("6006") && panel->getCurrentWidget("6006")->isVisible());
        QTRY_VERIFY(panel->getCurrentWidget("6007") && panel->getCurrentWidget("6007")->isVisible());
        // The cells are windows of their own: what is drawn before X shows them is lost.
        for (const char *uid : {"6006", "6007"})
            QVERIFY(QTest::qWaitForWindowExposed(panel->getCurrentWidget(uid)->window()));

        for (int uid : {11, 12, 6006, 6007})
            room.emitEvent(Vendor::Agora, "remoteVideoStateChanged", {{"uid", uid}, {"state", 2}, {"reason", 0}});
        const QList<QWidget *> painted{window->getWidgetTeacherVideo(), window->getWidgetPptVideo(),
                                       panel->getCurrentWidget("6006"), panel->getCurrentWidget("6007")};
        // The engine draws; Qt's painting of each is off.
        for (QWidget *area : painted) {
            QTRY_VERIFY(area->findChild<QObject *>(QStringLiteral("simulatedVideo")));
            QVERIFY(!area->updatesEnabled());
        }

        // What the display shows, not what the widgets would render.
        const QColor background = window->palette().color(QPalette::Window);
        QImage picture;
        auto allPainted = [&] {
            picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            for (QWidget *area : painted) {
                if (shareUnlike(picture, globalRect(area), background) < 0.2
                    || shareUnlike(picture, globalRect(area), Qt::black) < 0.2)
                    return false;
            }
            return true;
        };
        const bool shown = QTest::qWaitFor(allPainted, 10000);

        const QByteArray keep = qgetenv("TAMSO_TEST_GRAB_DIR");
        const QString out = keep.isEmpty() ? QStringLiteral(TEST_OUTPUT_DIR) : QFile::decodeName(keep);
        QVERIFY(QDir().mkpath(out));
        QVERIFY(picture.save(out + QStringLiteral("/three-split-class.png")));
        for (QWidget *area : painted) {
            const QString name = area->window() == window ? area->objectName() : area->window()->objectName();
            const double share = shareUnlike(picture, globalRect(area), background);
            qInfo("%s: %.3f of the area differs from the background", qPrintable(name), share);
            QVERIFY2(share >= 0.2, qPrintable(name));
            // A window the display never drew shows black.
            QVERIFY2(shareUnlike(picture, globalRect(area), Qt::black) >= 0.2, qPrintable(name));
        }
        QVERIFY2(shown, "the display never showed every area painted");
    }

private:
    TestHttpServer m_server;
};

QTEST_MAIN(TestClassroomShown)
#include "tst_classroomshown.moc"
