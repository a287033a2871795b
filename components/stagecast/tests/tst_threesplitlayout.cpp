// The three-split window laid out over screens of every ratio: its regions,
// the sizes it writes for its pop-ups, the overlay and card placement that
// read them, and the band in which the bars hide.
#include "appproperties.h"
#include "classroomtestsupport.h"
#include "pagetest.h"
#include "threesplitlayout.h"
#include "threesplitscreentitlewidget.h"
#include "threesplitscreentoolbarwidget.h"
#include "questioncards.h"
#include "threesplitscreenwidget.h"
#include "videolinkwheatwidget.h"
#include "transparencywidget.h"
#include "volumwidget.h"

#include <QtTest>

// Checks the layout in two stages: first the rectangles computed by ThreeSplitLayout::forScreen(),
// then a real window that applies them and publishes sizes through AppProperties. The overlay
// reads those properties when it is built, so its test sets them by hand. Card placement and the
// hover band are checked separately.
class TestThreeSplitLayout : public QObject
{
    Q_OBJECT
private slots:
    void regionsByScreen_data();
    void regionsByScreen();
    void windowAppliesTheLayout_data();
    void windowAppliesTheLayout();
    void overlayWidth_data();
    void overlayWidth();
    void cardPlacement_data();
    void cardPlacement();
    void hoverBandEdge_data();
    void hoverBandEdge();
};

void TestThreeSplitLayout::regionsByScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QRect>("courseware");
    QTest::addColumn<QRect>("teacher");
    QTest::addColumn<QRect>("chat");
    QTest::addColumn<QSize>("linkCell");
    using R = ThreeSplitLayout::Ratio;
    // 1920 / 1080 is about 1.78. The courseware takes the full height at 4:3, 1080 * 4 / 3 = 1440.
    // The teacher gets the remaining 480 pixels and 480 * 3 / 4 = 360 in height, and the chat the
    // 720 below.
    QTest::newRow("1920x1080 standard") << QSize(1920, 1080) << int(R::Standard) << QRect(0, 0, 1440, 1080)
                                        << QRect(1440, 0, 480, 360) << QRect(1440, 360, 480, 720) << QSize(226, 170);
    // On a narrow screen the width leads: three quarters of 1280 are 960, and 960 * 3 / 4 = 720 is
    // the height. The chat still runs to the bottom of the screen, 1024 - 240 = 784.
    QTest::newRow("1280x1024 narrow") << QSize(1280, 1024) << int(R::Narrow) << QRect(0, 0, 960, 720)
                                      << QRect(960, 0, 320, 240) << QRect(960, 240, 320, 784) << QSize(208, 156);
    // 640 pixels right of the chat stay empty.
    QTest::newRow("2560x1080 wide") << QSize(2560, 1080) << int(R::Wide) << QRect(0, 0, 1440, 1080)
                                    << QRect(1440, 0, 480, 360) << QRect(1440, 360, 480, 720) << QSize(226, 170);
    QTest::newRow("exactly 1.7 is standard") << QSize(1700, 1000) << int(R::Standard) << QRect(0, 0, 1333, 1000)
                                             << QRect(1333, 0, 367, 275) << QRect(1333, 275, 367, 725) << QSize(200, 150);
    // Fractions are cut off: 1699 * 3 / 4 = 1274.25 becomes 1274, and the teacher's 318.75 becomes
    // 318.
    QTest::newRow("just below 1.7 is narrow") << QSize(1699, 1000) << int(R::Narrow) << QRect(0, 0, 1274, 955)
                                              << QRect(1274, 0, 425, 318) << QRect(1274, 318, 425, 682) << QSize(200, 150);
    // In single precision 1790 / 1000 lies just below 1.79.
    QTest::newRow("1.79 stays standard") << QSize(1790, 1000) << int(R::Standard) << QRect(0, 0, 1333, 1000)
                                         << QRect(1333, 0, 457, 342) << QRect(1333, 342, 457, 658) << QSize(200, 150);
    // On a wide screen the teacher no longer takes all the rest but a third of the courseware
    // width: 1333 / 3 gives 444. That leaves 1791 - 1333 - 444 = 14 pixels unused.
    QTest::newRow("just above 1.79 is wide") << QSize(1791, 1000) << int(R::Wide) << QRect(0, 0, 1333, 1000)
                                             << QRect(1333, 0, 444, 333) << QRect(1333, 333, 444, 667) << QSize(200, 150);
}

void TestThreeSplitLayout::regionsByScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, ratio);
    QFETCH(QRect, courseware);
    QFETCH(QRect, teacher);
    QFETCH(QRect, chat);
    QFETCH(QSize, linkCell);
    const ThreeSplitLayout layout = ThreeSplitLayout::forScreen(screen);
    QCOMPARE(int(layout.ratio), ratio);
    QCOMPARE(layout.courseware, courseware);
    QCOMPARE(layout.teacher, teacher);
    QCOMPARE(layout.chat, chat);
    QCOMPARE(layout.linkCell, linkCell);
}

// The chat is 60 pixels shorter than in the plain layout, 660 instead of 720 and 724 instead of
// 784, because the toolbar takes the bottom strip. On the wide screen the overlay gets 1440 +
// (2560 - 1440 - 480) / 2 = 1760.
void TestThreeSplitLayout::windowAppliesTheLayout_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("courseware");
    QTest::addColumn<QSize>("teacher");
    QTest::addColumn<QRect>("chat");
    QTest::addColumn<QSize>("linkCell");
    QTest::addColumn<int>("overlayWidth");
    QTest::newRow("standard") << QSize(1920, 1080) << QSize(1440, 1080) << QSize(480, 360)
                              << QRect(1440, 360, 480, 660) << QSize(226, 170) << 1440;
    QTest::newRow("narrow") << QSize(1280, 1024) << QSize(960, 720) << QSize(320, 240)
                            << QRect(960, 240, 320, 724) << QSize(208, 156) << 960;
    QTest::newRow("wide") << QSize(2560, 1080) << QSize(1440, 1080) << QSize(480, 360)
                          << QRect(1440, 360, 480, 660) << QSize(226, 170) << 1760;
}

void TestThreeSplitLayout::windowAppliesTheLayout()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, courseware);
    QFETCH(QSize, teacher);
    QFETCH(QRect, chat);
    QFETCH(QSize, linkCell);
    QFETCH(int, overlayWidth);
    // The fixture is given the row's screen size before the window is built, as the window takes
    // its own size from it.
    ClassroomFixture fixture(screen);
    ThreeSplitScreenWidget window(fixture.mainWindow.get(), QStringLiteral("about:blank"), LiveModeThreeSplitStrip);

    QCOMPARE(window.size(), screen);
    QCOMPARE(window.getWidgetPptVideo()->size(), courseware);
    QCOMPARE(window.getWidgetTeacherVideo()->size(), teacher);
    // The chat page stops above the hover toolbar.
    QCOMPARE(window.chatView()->geometry(), chat);
    // QRect::bottom() is the last row inside the rectangle, hence the added one: 360 + 660 - 1 =
    // 1019, and 1020 is where the toolbar begins.
    QCOMPARE(window.chatView()->geometry().bottom() + 1, screen.height() - window.toolBar()->height());
    // These properties are written while the window is built, and pop-ups made later take their
    // sizes from them.
    QCOMPARE(AppProperties::widgetPptVideoWidth.get(), courseware.width());
    QCOMPARE(AppProperties::widgetPptVideoHeight.get(), courseware.height());
    QCOMPARE(AppProperties::widgetTeacherVideoWidth.get(), teacher.width());
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), linkCell.width());
    QCOMPARE(AppProperties::linkVideoAvailableHeight.get(), linkCell.height());
    // Four fixed link cells of that size wait hidden.
    QCOMPARE(window.linkCells().size(), 4);
    for (QWidget *cell : window.linkCells()) {
        QCOMPARE(cell->size(), linkCell);
        QVERIFY(cell->isHidden());
    }
    // The overlay spans the courseware and half the gap beside it.
    QCOMPARE(window.transparencyWidget()->size(), QSize(overlayWidth, screen.height()));
    // The bars span the screen, the toolbar along the bottom edge.
    QCOMPARE(window.titleBar()->geometry(), QRect(0, 0, screen.width(), 60));
    QCOMPARE(window.toolBar()->geometry(), QRect(0, screen.height() - 60, screen.width(), 60));
}

// The rows fit (screen + courseware - teacher) / 2 with the fraction cut off: 2801 / 2 gives 1400.
// The negative gap shows that the whole sum is halved: 2159 / 2 gives 1079, while halving -401
// alone towards zero would give 1280 - 200 = 1080.
void TestThreeSplitLayout::overlayWidth_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("courseware");
    QTest::addColumn<int>("teacher");
    QTest::addColumn<int>("width");
    QTest::newRow("even gap") << 1920 << 1280 << 400 << 1400;
    QTest::newRow("1366 wide") << 1366 << 900 << 300 << 983;
    QTest::newRow("odd gap truncated") << 1921 << 1280 << 400 << 1400;
    QTest::newRow("negative gap") << 1280 << 1280 << 401 << 1079;
}

void TestThreeSplitLayout::overlayWidth()
{
    QFETCH(int, screen);
    QFETCH(int, courseware);
    QFETCH(int, teacher);
    QFETCH(int, width);
    ClassroomFixture fixture(QSize(screen, 900));
    // Set after the fixture and before the overlay, which takes its size in the constructor. The
    // height of 900 comes from the fixture's screen.
    AppProperties::widgetPptVideoWidth.set(courseware);
    AppProperties::widgetTeacherVideoWidth.set(teacher);
    TransparencyWidget overlay;
    QCOMPARE(overlay.size(), QSize(width, 900));
}

// The first row gives (1920 - 600) / 2 = 660 and 1080 - 400 - 100 = 580. In the second, 679 / 2 is
// cut to 339.
void TestThreeSplitLayout::cardPlacement_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("centred, 100 above the bottom") << QRect(0, 0, 1920, 1080) << QSize(600, 400) << QPoint(660, 580);
    QTest::newRow("odd width truncated") << QRect(0, 0, 1280, 1024) << QSize(601, 300) << QPoint(339, 624);
}

void TestThreeSplitLayout::cardPlacement()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, card);
    QFETCH(QPoint, place);
    QCOMPARE(QuestionCards::position(screen, card), place);
}

// The band starts at 200 and is 680 high, so its last row is 879. Both edges are tried from inside
// and outside, and one row shows that an open volume control overrides the band.
void TestThreeSplitLayout::hoverBandEdge_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("volumeOpen");
    QTest::addColumn<bool>("barsShown");
    QTest::newRow("top edge shows") << 199 << false << true;
    QTest::newRow("band's top row hides") << 200 << false << false;
    QTest::newRow("band's last row hides") << 879 << false << false;
    QTest::newRow("bottom edge shows") << 880 << false << true;
    QTest::newRow("open volume keeps them in the band") << 500 << true << true;
}

void TestThreeSplitLayout::hoverBandEdge()
{
    QFETCH(int, y);
    QFETCH(bool, volumeOpen);
    QFETCH(bool, barsShown);
    ClassroomFixture fixture(QSize(1920, 1080));
    ThreeSplitScreenWidget window(fixture.mainWindow.get(), QStringLiteral("about:blank"), LiveModeThreeSplitStrip);
    // The bars are children of the window, so isVisible() would stay false for them while the
    // window is hidden.
    window.show();
    QCOMPARE(window.toolbarHoverBand(), QRect(0, 200, 1920, 680));
    // The bars start in the opposite state to the expected one, so showToolbar() has to change
    // something. The volume row is the exception: there they start shown and must stay so.
    window.showTools(volumeOpen || !barsShown);
    if (volumeOpen)
        window.toolBar()->getVolumWidget()->show();
    QPoint pos(100, y);
    window.showToolbar(pos);
    QCOMPARE(window.titleBar()->isVisible(), barsShown);
    QCOMPARE(window.toolBar()->isVisible(), barsShown);
}

// Starts through PageTest::run() instead of a QTEST_MAIN. The test object lives on this stack
// frame and so outlasts the run, whose result becomes the exit code.
int main(int argc, char **argv)
{
    TestThreeSplitLayout test;
    return PageTest::run(argc, argv, &test);
}

#include "tst_threesplitlayout.moc"
