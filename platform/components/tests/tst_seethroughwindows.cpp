// See-through windows where no compositor shows what lies under them: a pop-up
// is drawn on an opaque plate instead of black, and an overlay as large as the
// screen is cut to the pop-ups it carries and what it paints itself, so the
// class under it stays in sight.

#include "seethroughwindows.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace {

// An overlay that paints a coin of its own over a see-through darkening.
class PaintingOverlay : public QWidget
{
public:
    PaintingOverlay() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Dialog)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QRect coin;
    bool darkening = false;
    bool darkPainted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (darkening) {
            painter.fillRect(rect(), QColor(0, 0, 0, 150));
            darkPainted = true;
        }
        if (!coin.isEmpty())
            painter.fillRect(coin, QColor(0xff, 0xb0, 0x00));
    }
};

} // namespace

class TestSeeThroughWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SeeThroughWindows::install(); }
    void cleanup() { SeeThroughWindows::setCompositingForTest(-1); }

    void aPopUpLiesOnAPlateWithoutACompositor_data()
    {
        QTest::addColumn<int>("compositing");
        QTest::addColumn<bool>("plate");
        QTest::newRow("no compositor") << 0 << true;
        QTest::newRow("compositor") << 1 << false;
    }

    void aPopUpLiesOnAPlateWithoutACompositor()
    {
        QFETCH(int, compositing);
        QFETCH(bool, plate);
        SeeThroughWindows::setCompositingForTest(compositing);
        QWidget popUp(nullptr, Qt::FramelessWindowHint | Qt::Dialog);
        popUp.setAttribute(Qt::WA_TranslucentBackground);
        popUp.resize(200, 120);
        popUp.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popUp));
        const QImage picture = popUp.grab().toImage();
        const QRgb corner = picture.pixel(2, 2);
        if (plate)
            QCOMPARE(corner, SeeThroughWindows::kOpaquePlate);
        else
            QCOMPARE(qAlpha(corner), 0);
    }

    void anOverlayIsCutToItsPopUps()
    {
        SeeThroughWindows::setCompositingForTest(0);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QWidget overlay(nullptr, Qt::FramelessWindowHint | Qt::Dialog);
        overlay.setAttribute(Qt::WA_TranslucentBackground);
        overlay.setFixedSize(screen);
        // A see-through layer over all of it, as the classroom's overlay has.
        auto *layer = new QWidget(&overlay);
        auto *layout = new QVBoxLayout(&overlay);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(layer);
        auto *popUp = new QWidget(&overlay);
        popUp->setGeometry(100, 80, 200, 100);
        popUp->hide();
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        // Nothing to show: the overlay keeps out of the way.
        QTRY_COMPARE(overlay.mask(), QRegion(0, 0, 1, 1));
        popUp->show();
        QTRY_COMPARE(overlay.mask(), QRegion(100, 80, 200, 100));
        popUp->move(300, 200);
        QTRY_COMPARE(overlay.mask(), QRegion(300, 200, 200, 100));
    }

    // A coin the overlay paints itself, not a child of its: it shows too.
    void anOverlayKeepsWhatItPaints()
    {
        SeeThroughWindows::setCompositingForTest(0);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        PaintingOverlay overlay;
        overlay.setFixedSize(screen);
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QTRY_COMPARE(overlay.mask(), QRegion(0, 0, 1, 1));
        overlay.coin = QRect(400, 300, 60, 40);
        overlay.update();
        QTRY_COMPARE(overlay.mask(), QRegion(overlay.coin));
        // Its see-through darkening is no part of it, once a cut ran after it was drawn.
        auto *cut = qApp->findChild<QTimer *>(QStringLiteral("seeThroughCutTimer"));
        QVERIFY(cut);
        int cutsAfterDarkening = 0;
        QObject::connect(cut, &QTimer::timeout, &overlay, [&] { cutsAfterDarkening += overlay.darkPainted ? 1 : 0; });
        overlay.darkening = true;
        overlay.update();
        QTRY_VERIFY(cutsAfterDarkening > 0);
        QCOMPARE(overlay.mask(), QRegion(overlay.coin));
    }

    // A window that shapes itself keeps its own shape: no plate, no cut.
    void aWindowThatShapesItselfIsLeftAlone()
    {
        SeeThroughWindows::setCompositingForTest(0);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        PaintingOverlay shaped;
        shaped.setFixedSize(screen);
        SeeThroughWindows::leaveAlone(&shaped);
        shaped.setMask(QRegion(40, 40, 300, 30));
        PaintingOverlay other;
        other.setFixedSize(screen);
        shaped.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shaped));
        // The other overlay's cut came: the shaped one's would have by now.
        QTRY_COMPARE(other.mask(), QRegion(0, 0, 1, 1));
        QCOMPARE(shaped.mask(), QRegion(40, 40, 300, 30));
    }

    void anOrdinaryWindowIsLeftAlone()
    {
        SeeThroughWindows::setCompositingForTest(0);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QWidget window;
        window.setFixedSize(screen);
        auto *child = new QWidget(&window);
        child->setGeometry(10, 10, 50, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QVERIFY(window.mask().isEmpty());
    }
};

QTEST_MAIN(TestSeeThroughWindows)
#include "tst_seethroughwindows.moc"
