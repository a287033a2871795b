/*
 * Drives the watermark widget through its static calls and checks the outcome on real windows. The
 * first case renders the window before and after the mark is shown and compares pixels, while the
 * others look at stacking, size, ownership and visibility. The mark is reached through current()
 * and not through an instance, so every case ends with a hide.
 */
#include "watermarktip.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// Pixels of the image that differ from the plain background colour.
int markedPixels(const QImage &image, const QRect &area, QRgb background)
{
    int count = 0;
    // bottom() and right() are inclusive: a QRect at 0 with height 300 has bottom() 299, hence <=
    // here.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != background ? 1 : 0;
    return count;
}

QImage render(QWidget &window)
{
    QImage image(window.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before the window paints on it.
    image.fill(Qt::white);
    window.render(&image);
    return image;
}

} // namespace

class TestWaterMarkTip : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { WaterMarkTip::hideWaterMark(); }

    void tilesTheUserIdOverTheWholeWindow()
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("background:white"));
        window.setAutoFillBackground(true);
        window.resize(800, 600);
        window.show();
        // Sampled before the mark exists, so later differences come from the mark alone.
        const QRgb background = render(window).pixel(5, 5);

        WaterMarkTip::showWaterMark(&window, QStringLiteral("123456789012"));
        WaterMarkTip *mark = WaterMarkTip::current();
        QVERIFY(mark);
        QCOMPARE(mark->window(), &window);
        QCOMPARE(mark->text(), QStringLiteral("123456789012"));
        QCOMPARE(mark->geometry(), window.rect());
        QVERIFY(mark->isVisible());
        QVERIFY(mark->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Every quarter of the window carries some of the mark.
        const QImage image = render(window);
        const int w = window.width() / 2;
        const int h = window.height() / 2;
        // Each quarter is 400 x 300, or 120000 pixels, so 50 marked ones only prove presence, not
        // density.
        for (const QRect &quarter : {QRect(0, 0, w, h), QRect(w, 0, w, h), QRect(0, h, w, h), QRect(w, h, w, h)})
            QVERIFY2(markedPixels(image, quarter, background) > 50, "a quarter of the window has no mark");
    }

    void staysOnTopAndFollowsTheWindowsSize()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        WaterMarkTip::showWaterMark(&window, QStringLiteral("42"));
        auto *later = new QLabel(QStringLiteral("video"), &window);
        later->show();
        // Qt paints the last child on top. The label was added after the mark, so the mark must
        // have raised itself again.
        QCOMPARE(window.children().last(), static_cast<QObject *>(WaterMarkTip::current()));

        window.resize(1000, 700);
        // Retries, because the new size may reach the mark only through the event loop.
        QTRY_COMPARE(WaterMarkTip::current()->geometry(), QRect(0, 0, 1000, 700));
    }

    void oneWatermarkMovesBetweenWindowsAndHides()
    {
        QWidget first, second;
        first.resize(300, 200);
        second.resize(300, 200);
        first.show();
        second.show();
        WaterMarkTip::showWaterMark(&first, QStringLiteral("1"));
        WaterMarkTip::showWaterMark(&second, QStringLiteral("2"));
        QCOMPARE(WaterMarkTip::current()->window(), &second);
        QCOMPARE(first.findChildren<WaterMarkTip *>().size(), 0);
        QCOMPARE(WaterMarkTip::current()->text(), QStringLiteral("2"));

        WaterMarkTip::hideWaterMark();
        // Hiding keeps the object: current() must still be non-null here.
        QVERIFY(!WaterMarkTip::current()->isVisible());
        WaterMarkTip::showWaterMark(&second, QStringLiteral("3"));
        QVERIFY(WaterMarkTip::current()->isVisible());
        // Showing again after a hide must not leave a second mark in the window.
        QCOMPARE(second.findChildren<WaterMarkTip *>().size(), 1);
    }

    void goesWithItsWindow()
    {
        // On the heap, so the window can be destroyed in mid-test.
        auto *window = new QWidget;
        window->show();
        WaterMarkTip::showWaterMark(window, QStringLiteral("1"));
        delete window;
        QVERIFY(!WaterMarkTip::current());
        WaterMarkTip::hideWaterMark();   // nothing to hide, no crash
        WaterMarkTip::showWaterMark(nullptr, QStringLiteral("1"));
        QVERIFY(!WaterMarkTip::current());
    }
};

QTEST_MAIN(TestWaterMarkTip)
#include "tst_watermarktip.moc"
