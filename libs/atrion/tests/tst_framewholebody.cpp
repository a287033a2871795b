// The frame's whole-body live window as the controller opens it: its form,
// each change map of its bar handled and deleted once, the barrage and the
// chat ban, the two-split layout and the teacher's picture with the column
// of link-mic cells placed under it, the cells handed out and released with
// the users' names and photos from the local service, the mouse press, full
// screen and Esc, the pop-ups (question outcomes without an award, the
// stop-answer, red packets and rain only while it shows, the link-mic
// pop-ups' places, the invitation's words), and both ways out by the
// link-mic state and the student's answer.

#include "frametestsupport.h"

#include "atrion/correctdialog.h"
#include "atrion/mistakedialog.h"
#include "atrion/stopanswerdialog.h"
#include "atrion/videolinkwheatwidget.h"
#include "choicequestiondialogplus.h"
#include "canclehandsupwidget.h"
#include "cefview.h"
#include "chatoption.h"
#include "classroomscreen.h"
#include "colorfontinfo.h"
#include "danmulive.h"
#include "hangupwidget.h"
#include "headphoto.h"
#include "headphotos.h"
#include "interactiveinviteddialog.h"
#include "logcapture.h"
#include "managerwindow.h"
#include "path.h"
#include "redpacketrainwidget.h"
#include "redpacketwidget.h"
#include "systemmonitoringwidget.h"
#include "threesplitscreentitlewidget.h"
#include "usernamewidget.h"
#include "videolinkwheatwidget.h"
#include "volumwidget.h"
#include "watermarktip.h"
#include "wholebodyvideotoolbarwidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtTest>

namespace {

const QString kAnswerPath = QStringLiteral("/edulearn/interactive/answer/problem");
const QString kUserInfoPath = QStringLiteral("/user-info");
const QString kPhotoPath = QStringLiteral("/photo.png");

using Change = QMap<QString, QVariant>;

bool watermarkShown()
{
    return WaterMarkTip::current() && WaterMarkTip::current()->isVisible();
}

QList<DanmuLive *> barrageLayers(QWidget *window)
{
    return window->findChildren<DanmuLive *>();
}

// The cells in use, in the list's order, with where each stands.
QStringList usedCells(atrion::WholeBodyScreenWidget *window)
{
    QStringList cells;
    for (QWidget *cell : window->linkVideoWidgets()) {
        if (cell->property("visiable").toBool())
            cells << QStringLiteral("%1@%2,%3").arg(cell->objectName()).arg(cell->x()).arg(cell->y());
    }
    return cells;
}

// The colour in the middle of the shown head photo.
QColor photoCentre(QWidget *cell)
{
    const QImage image = HeadPhotos::shownPhoto(cell);
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QLabel *nameLabelOf(QWidget *cell)
{
    UsernameWidget *label = static_cast<VideoLinkWheatWidget *>(cell)->getUserNameWidget();
    return label ? label->findChild<QLabel *>(QStringLiteral("labelUsername")) : nullptr;
}

} // namespace

Q_DECLARE_METATYPE(QList<QVariant>)

class TestFrameWholeBody : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theWindowsForm();
    void cellAndMonitorOnTheDesktop_data();
    void cellAndMonitorOnTheDesktop();
    void eachChangeMapHandledAndDeletedOnce();
    void barrageMessageBodyWithItsFont_data();
    void barrageMessageBodyWithItsFont();
    void banPlaceholdersAndToast();
    void barrageDroppedWithItsSwitchOff();
    void twoSplitLayout_data();
    void twoSplitLayout();
    void pictureSizeAndColumn_data();
    void pictureSizeAndColumn();
    void aFifthUserGetsNoCell();
    void releasingTheFirstOfThree();
    void userInformationFromTheService();
    void anIdThatNamesNoFile_data();
    void anIdThatNamesNoFile();
    void mousePressGivesTheBarTheFocus();
    void fullScreenAndEsc();
    void questionOutcomesWithoutAnAward_data();
    void questionOutcomesWithoutAnAward();
    void stopAnswerWithoutItsText_data();
    void stopAnswerWithoutItsText();
    void redPacketAndRainOnlyWhileShown();
    void linkMicPopupsAtTheBottomRight();
    void hangUpPopupBothWays_data();
    void hangUpPopupBothWays();
    void invitationByKindAndMode_data();
    void invitationByKindAndMode();
    void waysOut_data();
    void waysOut();

private:
    atrion::WholeBodyScreenWidget *open();
    // Hands the map to the window as its bar does; true when the window freed it.
    bool deliver(Change map);

    std::unique_ptr<FrameClass> m_class;
};

void TestFrameWholeBody::initTestCase()
{
    qRegisterMetaType<QMap<QString, QVariant> *>();
    Controller::setSignInDelayForTest(60000);
}

void TestFrameWholeBody::init()
{
    m_class = std::make_unique<FrameClass>();
    QVERIFY(m_class->ready);
    TestHttpServer &server = *m_class->frame->server;
    server.setJsonReply(kAnswerPath, R"({"code":0,"data":{"acquireCoin":0}})");
    AppProperties::redPacketUrl.set(m_class->url("/red-packet"));
    AppProperties::userInfoUrl.set(server.url(kUserInfoPath).toString());
    server.setJsonReply(kUserInfoPath, QStringLiteral(R"({"code":0,"data":{"name":"李雷","avatar":"%1"}})")
                                           .arg(server.url(kPhotoPath).toString())
                                           .toUtf8());
    server.setFileReply(kPhotoPath, HeadPhotos::pictureOf(Qt::red, "PNG"), "image/png");
}

void TestFrameWholeBody::cleanup()
{
    WholeBodyLiveBarBase::setClockForTest({});
    m_class.reset();
}

atrion::WholeBodyScreenWidget *TestFrameWholeBody::open()
{
    m_class->openClassroom(LiveModeWholeBody);
    atrion::WholeBodyScreenWidget *window = FrameClass::wholeBody();
    if (window) {
        if (!QTest::qWaitForWindowExposed(window))
            QTest::qFail("the whole-body window was never exposed", __FILE__, __LINE__);
        // The bars come once the window is up.
        else if (!QTest::qWaitFor([window] { return window->titleBar()->isVisible(); }, 5000))
            QTest::qFail("the title bar never showed", __FILE__, __LINE__);
    }
    return window;
}

bool TestFrameWholeBody::deliver(Change map)
{
    QWeakPointer<MapProbe> weak;
    MapProbePtr probe(new MapProbe);
    weak = probe;
    // Last in key order: the window reads the map's first key.
    map.insert(QStringLiteral("~probe"), QVariant::fromValue(probe));
    probe.reset();
    auto *heap = new Change(map);
    map.clear();
    FrameClass::wholeBody()->onWholeBodyVideoToolbarWidgetChanged(heap);
    return weak.isNull();
}

void TestFrameWholeBody::theWindowsForm()
{
    atrion::WholeBodyScreenWidget *window = open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Vantor学生端"));
    QCOMPARE(window->windowFlags() & (Qt::FramelessWindowHint | Qt::Dialog), Qt::FramelessWindowHint | Qt::Dialog);
    QCOMPARE(window->geometry(), ClassroomScreen::geometry());
    QCOMPARE(window->getCameraWidget()->size(), ClassroomScreen::geometry().size());
    QVERIFY(window->getCameraWidget()->testAttribute(Qt::WA_NativeWindow));
    // The chat page runs hidden, by its registry name.
    QCOMPARE(ManagerWindow::Instance().getCefByName(QStringLiteral("wholeBodyScreenWeb")), window->chatWebView());
    QCOMPARE(window->chatWebView()->size(), QSize(250, 500));
    QVERIFY(window->chatWebView()->isHidden());
    // The title bar's row after the hidden skin button: 25, screenshot, 30, lock, 30, question order.
    ThreeSplitScreenTitleWidget *title = window->titleBar();
    QVERIFY(title->btn_changeTheme->isHidden());
    QHBoxLayout *row = title->horizontalLayout;
    const int skin = row->indexOf(title->btn_changeTheme);
    QCOMPARE(row->itemAt(skin + 1)->spacerItem()->sizeHint().width(), 25);
    QCOMPARE(row->itemAt(skin + 3)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->itemAt(skin + 5)->spacerItem()->sizeHint().width(), 30);
    QCOMPARE(row->itemAt(skin + 6)->widget()->metaObject()->className(), "QuestionOrderBtn");
    // The bars along the edges, 60 high, as wide as the screen.
    QVERIFY(window->titleBar()->isVisible() && window->toolbar()->isVisible());
    QCOMPARE(window->titleBar()->geometry(), QRect(0, 0, 1600, 60));
    QCOMPARE(window->toolbar()->geometry(), QRect(0, 1000 - 1 - 60, 1600, 60));
    QVERIFY(qobject_cast<WholeBodyVideoToolbarWidget *>(window->toolbar()));
    // Four free cells; the water mark names the student.
    QCOMPARE(window->linkVideoWidgets().size(), 4);
    for (QWidget *cell : window->linkVideoWidgets()) {
        QVERIFY(cell->isHidden());
        QVERIFY(qobject_cast<atrion::VideoLinkWheatWidget *>(cell));
    }
    QVERIFY(watermarkShown());
    QCOMPARE(WaterMarkTip::current()->text(), FrameData::kOwnKey);
    // Empty operations stay empty; the class-over picture is not this window's.
    window->reloadChatWebView();
    window->hideWholeBodyScreenWidget();
    QVERIFY(window->isVisible());
    QCOMPARE(window->calculateVideoGeometry(), QRect());
    window->showRoomBackground(RoomStatusClassOver);
    QVERIFY(!window->getCameraWidget()->styleSheet().contains(QLatin1String("ClassOver")));
    window->changeCameraBackground(2);
    QVERIFY(window->getCameraWidget()->styleSheet().contains(QLatin1String("defaultCameramiddleSchoolBackground.png")));
    // The ban is the toolbar's only: these two just log.
    LogCapture log("tamso.classkit");
    window->banned();
    window->removeBanned();
    QVERIFY(window->chatInput()->isEnabled());
    QCOMPARE(log.lines().filter(QStringLiteral("两分屏")).size(), 2);
}

void TestFrameWholeBody::cellAndMonitorOnTheDesktop_data()
{
    QTest::addColumn<int>("desktopHeight");
    QTest::addColumn<QSize>("cell");
    QTest::newRow("1080") << 1080 << QSize(226, 170);
    QTest::newRow("1000") << 1000 << QSize(200, 150);
    QTest::newRow("768") << 768 << QSize(122, 92);
}

void TestFrameWholeBody::cellAndMonitorOnTheDesktop()
{
    QFETCH(int, desktopHeight);
    QFETCH(QSize, cell);
    QCOMPARE(WholeBodyLiveClassroom::linkCellSizeFor(desktopHeight), cell);
    // Where four cells end, 20 px short, under the title bar.
    QCOMPARE(WholeBodyLiveClassroom::systemMonitorPlace(cell, 100), QPoint(4 * cell.width() - 100 - 20, 60));
    if (desktopHeight == 1080)
        QCOMPARE(WholeBodyLiveClassroom::systemMonitorPlace(cell, 100), QPoint(904 - 100 - 20, 60));

    // The window itself, on this desktop: its cells and monitor by the same rules.
    atrion::WholeBodyScreenWidget *window = open();
    const QSize here = WholeBodyLiveClassroom::linkCellSizeFor(QApplication::desktop()->height());
    QCOMPARE(window->linkVideoWidgets().first()->size(), here);
    QCOMPARE(AppProperties::linkVideoAvailableHeight.get(), here.height());
    QCOMPARE(AppProperties::linkVideoAvailableWidth.get(), here.width());
    QCOMPARE(window->systemMonitor()->pos(),
             WholeBodyLiveClassroom::systemMonitorPlace(here, window->systemMonitor()->width()));
}

void TestFrameWholeBody::eachChangeMapHandledAndDeletedOnce()
{
    atrion::WholeBodyScreenWidget *window = open();
    // Shown with the switch on: the layer flies in its band below the title bar.
    QCOMPARE(barrageLayers(window).size(), 1);
    DanmuLive *layer = window->danmuLive();
    QVERIFY(layer->isRunning());
    QCOMPARE(layer->geometry().y(), 80);
    QCOMPARE(layer->geometry().height(), 200);

    // "open" twice: the one layer, started again.
    QVERIFY(deliver({{"danmu", "open"}}));
    QVERIFY(deliver({{"danmu", "open"}}));
    QCOMPARE(barrageLayers(window).size(), 1);
    QCOMPARE(window->danmuLive(), layer);
    QVERIFY(layer->isRunning());

    QVERIFY(deliver({{"messageType", 1}}));
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    QVERIFY(deliver({{"messageType", 7}}));
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    QVERIFY(deliver({{"messageType", "lecture"}}));
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    QVERIFY(deliver({{"messageType", 0}}));
    QCOMPARE(layer->showMessage(), DanmuLive::AllMessages);

    // "close": stopped and let go; again without a layer, nothing.
    const QPointer<DanmuLive> gone(layer);
    QVERIFY(deliver({{"danmu", "close"}}));
    QVERIFY(!window->danmuLive());
    QTRY_VERIFY(!gone);
    QVERIFY(deliver({{"danmu", "close"}}));
    // Without a layer the lecture switch changes nothing.
    QVERIFY(deliver({{"messageType", 1}}));
    QVERIFY(!window->danmuLive());
    QVERIFY(deliver({{"danmu", "other"}}));
    QVERIFY(!window->danmuLive());

    // A value or a key the window does not know changes nothing.
    LogCapture log("tamso.classkit");
    QVERIFY(deliver({{"volume", 3}}));
    QVERIFY(deliver({{"type", "other"}}));
    QVERIFY(deliver({}));
    window->onWholeBodyVideoToolbarWidgetChanged(nullptr);
    QVERIFY(window->titleBar()->isVisible());
    QVERIFY(!window->exitFullScreenOverlay());

    // A banned send: the window's toast, kind 16; nothing leaves for the page.
    window->setDanmuForbiddenStatus(true);
    m_class->toasts->clear();
    QVERIFY(deliver({{"sendMessage", "hi"}}));
    QCOMPARE(m_class->toasts->size(), 1);
    QCOMPARE(m_class->toasts->first().at(0).toInt(), 16);
    QCOMPARE(m_class->toasts->first().at(1).toString(), QStringLiteral("禁言中"));
    QVERIFY(log.lines().filter(QStringLiteral("发送弹幕消息")).isEmpty());
    // Allowed again: the page message leaves.
    window->setDanmuForbiddenStatus(false);
    QVERIFY(deliver({{"sendMessage", "hi"}}));
    QCOMPARE(log.lines().filter(QStringLiteral("发送弹幕消息")).size(), 1);
}

void TestFrameWholeBody::barrageMessageBodyWithItsFont_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("a font") << R"({"id":2,"name":"红","color":"#FF0000"})"
                            << QJsonValue(QJsonObject{{"id", 2}, {"name", "红"}, {"color", "#FF0000"}});
    QTest::newRow("not JSON") << "#FF0000" << QJsonValue(QJsonObject());
    QTest::newRow("cut short") << R"({"id":2,"color":)" << QJsonValue(QJsonObject());
    QTest::newRow("empty") << "" << QJsonValue(QJsonObject());
}

void TestFrameWholeBody::barrageMessageBodyWithItsFont()
{
    QFETCH(QString, font);
    QFETCH(QJsonValue, expected);
    const QJsonObject body =
        QJsonDocument::fromJson(atrion::WholeBodyScreenWidget::danmuMessageBody(QStringLiteral("你好\"x\""), font).toUtf8())
            .object();
    QCOMPARE(body.value("type").toString(), QStringLiteral("SEND_DANMU_MESSAGE"));
    QCOMPARE(body.value("data").toObject().value("content").toString(), QStringLiteral("你好\"x\""));
    QCOMPARE(body.value("data").toObject().value("colorFont"), expected);
}

void TestFrameWholeBody::banPlaceholdersAndToast()
{
    atrion::WholeBodyScreenWidget *window = open();
    window->setDanmuForbiddenStatus(true);
    QVERIFY(window->danmuForbidden());
    QCOMPARE(window->chatInput()->placeholderText(), QStringLiteral("禁言中"));
    QVERIFY(!window->chatInput()->isEnabled());
    // The frame's layer is not told.
    QVERIFY(!window->danmuLive()->isForbidden());
    // The bar refuses first, with its own words.
    m_class->toasts->clear();
    window->chatInput()->setPlainText(QStringLiteral("hi"));
    window->toolbar()->findChild<QPushButton *>(QStringLiteral("pushButtonSend"))->click();
    QCOMPARE(m_class->toastTexts(), QStringList{QStringLiteral("禁言中!")});
    QCOMPARE(m_class->toasts->first().at(0).toInt(), 25);

    window->setDanmuForbiddenStatus(false);
    QCOMPARE(window->chatInput()->placeholderText(), QStringLiteral("请输入文字"));
    QVERIFY(window->chatInput()->isEnabled());
    // The ban outlives a class: hidden and shown again, still lifted; banned, still banned.
    window->setDanmuForbiddenStatus(true);
    window->hide();
    window->showWholeBodyScreenWidget();
    QVERIFY(!window->chatInput()->isEnabled());
}

void TestFrameWholeBody::barrageDroppedWithItsSwitchOff()
{
    atrion::WholeBodyScreenWidget *window = open();
    QSignalSpy appended(window->danmuLive(), &DanmuLive::sigAppendDanmuData);
    window->addDanmuMessage(QStringLiteral("one"));
    window->toolbar()->barrageButton()->setChecked(false);
    window->addDanmuMessage(QStringLiteral("two"));
    QCOMPARE(appended.size(), 1);
    QCOMPARE(appended.first().at(0).toString(), QStringLiteral("one"));
    // Without a layer: dropped.
    window->toolbar()->barrageButton()->setChecked(true);
    QVERIFY(deliver({{"danmu", "close"}}));
    window->addDanmuMessage(QStringLiteral("three"));
    QCOMPARE(appended.size(), 1);
}

void TestFrameWholeBody::twoSplitLayout_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("web");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1440 << 480;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << 1024 << 342;
    QTest::newRow("1920 x 1200") << QSize(1920, 1200) << 1440 << 480;
    QTest::newRow("2560 x 1080") << QSize(2560, 1080) << 1440 << 1120;
    // Exactly 1.78 takes the height's rule.
    QTest::newRow("1780 x 1000, ratio 1.78") << QSize(1780, 1000) << 1333 << 447;
}

void TestFrameWholeBody::twoSplitLayout()
{
    QFETCH(QSize, screen);
    QFETCH(int, video);
    QFETCH(int, web);
    atrion::WholeBodyScreenWidget *window = open();
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    QCOMPARE(atrion::WholeBodyScreenWidget::splitVideoWidth(screen), video);

    window->reLayoutTwoSplitWidget(true);
    QCOMPARE(window->size(), screen);
    QCOMPARE(window->getCameraWidget()->width(), video);
    QCOMPARE(AppProperties::videoWidgetWidth.get(), video);
    QCOMPARE(AppProperties::videoWidgetHeight.get(), screen.height());
    QCOMPARE(AppProperties::webEngineViewWidth.get(), web);

    // Not split: the picture fills the screen, the sizes stay as written.
    AppProperties::webEngineViewWidth.set(-7);
    window->reLayoutTwoSplitWidget(false);
    QCOMPARE(window->getCameraWidget()->size(), screen);
    QCOMPARE(AppProperties::videoWidgetWidth.get(), video);
    QCOMPARE(AppProperties::videoWidgetHeight.get(), screen.height());
    QCOMPARE(AppProperties::webEngineViewWidth.get(), -7);
}

void TestFrameWholeBody::pictureSizeAndColumn_data()
{
    QTest::addColumn<QString>("proportion");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("first"); // the first cell's place on a 1920 x 1080 screen
    QTest::newRow("16*9: the screen's own") << "16*9" << QSize(-1, -1) << QPoint(960, 740);
    QTest::newRow("4*3: as high as the screen") << "4*3" << QSize(1440, -1) << QPoint(240, 740);
    QTest::newRow("21*9: as wide as the screen") << "21*9" << QSize(-1, 822) << QPoint(960, 329);
    QTest::newRow("a part of 0") << "0*9" << QSize(-1, -1) << QPoint(960, 740);
    QTest::newRow("no number") << "x" << QSize(-1, -1) << QPoint(960, 740);
    QTest::newRow("empty") << "" << QSize(-1, -1) << QPoint(960, 740);
    QTest::newRow("negative") << "-4*3" << QSize(-1, -1) << QPoint(960, 740);
}

void TestFrameWholeBody::pictureSizeAndColumn()
{
    QFETCH(QString, proportion);
    QFETCH(QSize, size);
    QFETCH(QPoint, first);
    atrion::WholeBodyScreenWidget *window = open();
    const QSize screen(1920, 1080);
    ClassroomScreen::setGeometryForTest(QRect(QPoint(0, 0), screen));
    FrameClass::interaction()->setVideoProportion(proportion);
    QCOMPARE(window->getVideoSize(), size);
    QCOMPARE(atrion::WholeBodyScreenWidget::videoSizeFor(screen, proportion), size);
    QCOMPARE(atrion::WholeBodyScreenWidget::videoSizeFor(QSize(1920, 0), proportion), QSize(-1, -1));

    // The column: from the first place down, one cell height apart.
    const int step = AppProperties::linkVideoAvailableHeight.get();
    for (const char *id : {"u1", "u2", "u3"})
        window->addVideoWidget(PeopleTypeOther, 1, QLatin1String(id), QStringLiteral("名"), QString());
    QCOMPARE(usedCells(window), (QStringList{QStringLiteral("u1@%1,%2").arg(first.x()).arg(first.y()),
                                             QStringLiteral("u2@%1,%2").arg(first.x()).arg(first.y() + step),
                                             QStringLiteral("u3@%1,%2").arg(first.x()).arg(first.y() + 2 * step)}));
    QCOMPARE(atrion::WholeBodyScreenWidget::columnPlace(2, screen, size, step), first + QPoint(0, 2 * step));
    // Each label over its cell's lower left corner.
    QWidget *cell = window->linkVideoWidgets().first();
    UsernameWidget *label = static_cast<VideoLinkWheatWidget *>(cell)->getUserNameWidget();
    QVERIFY(label->isVisible());
    QCOMPARE(label->pos(), cell->mapToGlobal(QPoint(0, cell->height() - label->height())));
}

void TestFrameWholeBody::aFifthUserGetsNoCell()
{
    atrion::WholeBodyScreenWidget *window = open();
    for (int i = 1; i <= 4; ++i)
        window->addVideoWidget(PeopleTypeOther, i, QStringLiteral("u%1").arg(i), QStringLiteral("名"), QString());
    QCOMPARE(usedCells(window).size(), 4);
    m_class->frame->server->clearRequests();
    window->addVideoWidget(PeopleTypeOther, 5, QStringLiteral("u5"), QString(), QString());
    QCOMPARE(usedCells(window).size(), 4);
    QVERIFY(!window->getCurrentWId(QStringLiteral("u5")));
    QVERIFY(window->getCurrentWId(QStringLiteral("u4")));
    // An id shown already keeps its one cell.
    window->addVideoWidget(PeopleTypeOther, 1, QStringLiteral("u1"), QString(), QString());
    QCOMPARE(usedCells(window).size(), 4);
    QCOMPARE(window->findChildren<UsernameWidget *>().size(), 4);
    QVERIFY(!window->getCurrentWId(QStringLiteral("VideoCellWidget")));
}

void TestFrameWholeBody::releasingTheFirstOfThree()
{
    atrion::WholeBodyScreenWidget *window = open();
    FrameClass::interaction()->setVideoProportion(QStringLiteral("16*9"));
    const QList<QWidget *> cells = window->linkVideoWidgets();
    for (const char *id : {"a", "b", "c"})
        window->addVideoWidget(PeopleTypeOther, 1, QLatin1String(id), QStringLiteral("名"), QString());
    QPointer<UsernameWidget> label = static_cast<VideoLinkWheatWidget *>(cells.at(0))->getUserNameWidget();
    const QPoint top = cells.at(0)->pos();
    const int step = AppProperties::linkVideoAvailableHeight.get();

    window->removeVideoWidget(QStringLiteral("a"));
    // The freed cell goes to the end, hidden and named free; the others move up one step.
    QCOMPARE(window->linkVideoWidgets().last(), cells.at(0));
    QVERIFY(cells.at(0)->isHidden());
    QCOMPARE(cells.at(0)->objectName(), QStringLiteral("VideoCellWidget"));
    QVERIFY(!cells.at(0)->property("visiable").toBool());
    QTRY_VERIFY(!label);
    QCOMPARE(cells.at(1)->pos(), top);
    QCOMPARE(cells.at(2)->pos(), top + QPoint(0, step));
    // An unknown id only lays the cells out again; removing every cell frees them in place.
    window->removeVideoWidget(QStringLiteral("nobody"));
    QCOMPARE(usedCells(window).size(), 2);
    window->removeAllVideoWidget();
    QVERIFY(usedCells(window).isEmpty());
    QCOMPARE(window->linkVideoWidgets().last(), cells.at(0));
}

void TestFrameWholeBody::userInformationFromTheService()
{
    atrion::WholeBodyScreenWidget *window = open();
    TestHttpServer &server = *m_class->frame->server;
    server.clearRequests();
    window->addVideoWidget(PeopleTypeOther, 77, QStringLiteral("u77"), QString(), QStringLiteral("http://x/a.png"));
    QWidget *cell = window->linkVideoWidgets().first();
    // Asked by GET, the room's id encoded.
    QTRY_COMPARE(server.requestCount(kUserInfoPath), 1);
    const RecordedRequest request = server.lastRequest(kUserInfoPath);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("uIds")), QStringLiteral("77"));
    // Encoded: its "&" and space stay in the value.
    QCOMPARE(request.query.queryItemValue(QStringLiteral("live_room_id"), QUrl::FullyDecoded), FrameTest::kRoomId);
    // The answer names the cell and asks for the photo, which the cell shows.
    QTRY_COMPARE(nameLabelOf(cell)->text(), QStringLiteral("李雷"));
    QTRY_COMPARE(server.requestCount(kPhotoPath), 1);
    QTRY_COMPARE(photoCentre(cell), QColor(Qt::red));

    // The window's own slots, with a buffer that stays the caller's; an id
    // without a cell is ignored.
    QString id = QStringLiteral("u77");
    QByteArray reply(R"({"code":0,"data":{"name":"韩梅梅","avatar":""}})");
    window->onUserInfo(id, &reply);
    QCOMPARE(nameLabelOf(cell)->text(), QStringLiteral("韩梅梅"));
    QVERIFY(!reply.isEmpty());
    QString nobody = QStringLiteral("nobody");
    window->onUserInfo(nobody, &reply);
    QByteArray photo = HeadPhotos::pictureOf(Qt::blue, "PNG");
    window->onDownloadPhoto(nobody, &photo);
    QVERIFY(!QFile::exists(HeadPhoto::fileFor(HeadPhoto::folder(), nobody)));
    window->onDownloadPhoto(id, &photo);
    QCOMPARE(photoCentre(cell), QColor(Qt::blue));
    QCOMPARE(photo, HeadPhotos::pictureOf(Qt::blue, "PNG"));
    window->onUserInfo(id, nullptr);
    window->onDownloadPhoto(id, nullptr);
}

void TestFrameWholeBody::anIdThatNamesNoFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("kept");
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("a path") << "a/b" << false;
    QTest::newRow("parent folder") << "../../evil" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("a plain id") << "u-9" << true;
}

void TestFrameWholeBody::anIdThatNamesNoFile()
{
    QFETCH(QString, id);
    QFETCH(bool, kept);
    atrion::WholeBodyScreenWidget *window = open();
    const QString appDir = PATH::Instance().appDir();
    const QString outside = QFileInfo(appDir).absolutePath();
    const QStringList outsideBefore = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    window->addVideoWidget(PeopleTypeOther, 9, id, QStringLiteral("名"), QString());
    QWidget *cell = window->linkVideoWidgets().first();
    QCOMPARE(cell->objectName(), id);
    QByteArray photo = HeadPhotos::pictureOf(Qt::green, "PNG");
    window->setPhoto(id, &photo);
    const QStringList files = HeadPhotos::filesUnder(appDir + QStringLiteral("/tmp"));
    QCOMPARE(files.size(), kept ? 1 : 0);
    QCOMPARE(photoCentre(cell) == QColor(Qt::green), kept);
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outsideBefore);
}

void TestFrameWholeBody::mousePressGivesTheBarTheFocus()
{
    atrion::WholeBodyScreenWidget *window = open();
    window->chatInput()->setFocus();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 400), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.ignore();
    // Taken by the window: the base never sees it.
    QVERIFY(QCoreApplication::sendEvent(window, &press));
    QCOMPARE(window->toolbar()->focusWidget(), static_cast<QWidget *>(window->toolbar()));
}

void TestFrameWholeBody::fullScreenAndEsc()
{
    atrion::WholeBodyScreenWidget *window = open();
    QTRY_VERIFY(window->titleBar()->isVisible());
    auto *esc = window->findChild<QAction *>(QStringLiteral("escFullScreenAction"));
    QVERIFY(esc);
    QCOMPARE(esc->shortcut(), QKeySequence(Qt::Key_Escape));
    // Esc outside full screen changes nothing; the title bar's repaint shows nothing.
    window->onHideTitleBar();
    esc->trigger();
    window->onShowTitleBar();
    QVERIFY(!window->titleBar()->isVisible());
    QVERIFY(!window->exitFullScreenOverlay());

    for (int round = 0; round < 2; ++round) {
        window->toolbar()->fullScreenButton()->click();
        QVERIFY(!window->titleBar()->isVisible());
        QVERIFY(!window->toolbar()->isVisible());
        QWidget *overlay = window->exitFullScreenOverlay();
        QVERIFY(overlay && overlay->isVisible());
        const QPoint corner = window->geometry().bottomRight();
        QCOMPARE(overlay->pos(), QPoint(corner.x() - 40 - 30, corner.y() - 40 - 10));
        QCOMPARE(overlay->findChild<QPushButton *>(QStringLiteral("exitFullScreenButton"))->size(), QSize(40, 40));
        if (round == 0)
            esc->trigger();
        else
            overlay->findChild<QPushButton *>(QStringLiteral("exitFullScreenButton"))->click();
        QVERIFY(!overlay->isVisible());
        QVERIFY(window->titleBar()->isVisible());
        QVERIFY(window->toolbar()->isVisible());
    }
    QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("exitFullScreenOverlay")).size(), 1);

    // Minimised, the bars go and the pickers close.
    window->toolbar()->findChild<QPushButton *>(QStringLiteral("pushButtonEmoji"))->click();
    auto *pickers = window->toolbar()->findChild<ChatOption *>();
    QVERIFY(pickers->isEmojiDialogOpen());
    window->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QVERIFY(!window->titleBar()->isVisible());
    QVERIFY(!pickers->isEmojiDialogOpen());
}

void TestFrameWholeBody::questionOutcomesWithoutAnAward_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("correct");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("seen");
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("right, 3 coins: no award") << "0" << abc << QStringList{"B"} << QStringList{"B"} << 3 << "nothing";
    QTest::newRow("right, no coins") << "0" << abc << QStringList{"B"} << QStringList{"B"} << 0 << "correct";
    QTest::newRow("wrong, answered") << "1" << abc << QStringList{"A", "C"} << QStringList{"A", "B"} << 0
                                     << "mistake 正确答案:AC";
    QTest::newRow("unanswered") << "1" << abc << QStringList{"A", "C"} << QStringList() << 0 << "nothing";
    QTest::newRow("true/false wrong, F") << "2" << QStringList() << QStringList{"F"} << QStringList{"T"} << 0
                                         << "mistake 正确答案:错";
    QTest::newRow("multi-option right, 2 coins: no award")
        << "3" << QStringList{"A", "B", "C", "D", "E"} << QStringList{"A", "E"} << QStringList{"E", "A"} << 2
        << "nothing";
}

void TestFrameWholeBody::questionOutcomesWithoutAnAward()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, correct);
    QFETCH(QStringList, clicks);
    QFETCH(int, coins);
    QFETCH(QString, seen);
    atrion::WholeBodyScreenWidget *window = open();
    m_class->frame->server->setJsonReply(kAnswerPath,
                                         QStringLiteral(R"({"code":0,"data":{"acquireCoin":%1}})").arg(coins).toUtf8());
    QPoint place;
    m_class->frame->fixture->boxes.answerNext([&](QDialog *shown) {
        place = shown->pos();
        FrameTest::answerCard(shown, clicks);
        return shown->isVisible() ? 0 : shown->result();
    });

    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(type, options, correct));

    QCOMPARE(m_class->cardsShown().size(), 1);
    QVERIFY(m_class->cardsShown().first().startsWith(QLatin1String("atrion::")));
    QString outcome = QStringLiteral("nothing");
    if (window->correctDialog()->isVisible())
        outcome = QStringLiteral("correct");
    else if (window->mistakeDialog()->isVisible())
        outcome = QStringLiteral("mistake ") + window->mistakeDialog()->findChild<QLabel *>(QStringLiteral("label_2"))->text();
    QCOMPARE(outcome, seen);
    QVERIFY(window->findChildren<::GoldAwardWidget *>().isEmpty());
    QCOMPARE(m_class->frame->server->requestCount(kAnswerPath), clicks.isEmpty() ? 0 : 1);
    // The multi-option card lives for one question.
    if (type == QLatin1String("3"))
        QTRY_VERIFY(window->findChildren<ChoiceQuestionDialogPlus *>().isEmpty());
}

void TestFrameWholeBody::stopAnswerWithoutItsText_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("not answered") << false;
    QTest::newRow("answered") << true;
}

void TestFrameWholeBody::stopAnswerWithoutItsText()
{
    QFETCH(bool, answered);
    atrion::WholeBodyScreenWidget *window = open();
    auto *line = window->stopAnswerDialog()->findChild<QLabel *>(QStringLiteral("labelAnswer"));
    const QString formText = line->text();
    QVERIFY(qobject_cast<atrion::StopAnswerDialog *>(window->stopAnswerDialog()));
    QPointer<QDialog> card;
    m_class->frame->fixture->boxes.answerNext([&](QDialog *shown) {
        card = shown;
        if (answered)
            FrameTest::answerCard(shown, {"F"});
        window->showStopAnswerDialog();
        return 0;
    });
    FrameClass::controller()->startAnswerProblem(FrameTest::questionText(QStringLiteral("2"), {}, {"F"}));
    // The card goes; the pop-up only for a student who did not answer, without the answer.
    QTRY_VERIFY(!card);
    QCOMPARE(window->stopAnswerDialog()->isVisible(), !answered);
    QCOMPARE(line->text(), formText);
}

void TestFrameWholeBody::redPacketAndRainOnlyWhileShown()
{
    atrion::WholeBodyScreenWidget *window = open();
    window->hide();
    FrameClass::controller()->showRedPacketWidget(5, QString());
    FrameClass::controller()->showRedPacketRainWidget(5);
    window->showRedPacketWidget(5);
    window->showRedPacketRainWidget(5);
    QVERIFY(window->findChildren<RedPacketWidget *>().isEmpty());
    QVERIFY(window->findChildren<RedPacketRainWidget *>().isEmpty());

    window->showWholeBodyScreenWidget();
    window->showRedPacketWidget(5);
    window->showRedPacketWidget(5);
    window->showRedPacketRainWidget(5);
    // One per call, none kept: each frees itself when it closes.
    const QList<RedPacketWidget *> packets = window->findChildren<RedPacketWidget *>();
    QCOMPARE(packets.size(), 2);
    const QPointer<RedPacketWidget> first(packets.first());
    QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
    first->close();
    QTRY_VERIFY(!first);
    const QList<RedPacketRainWidget *> rains = window->findChildren<RedPacketRainWidget *>();
    QCOMPARE(rains.size(), 1);
    const QPointer<RedPacketRainWidget> rain(rains.first());
    rain->close();
    QTRY_VERIFY(!rain);
}

void TestFrameWholeBody::linkMicPopupsAtTheBottomRight()
{
    atrion::WholeBodyScreenWidget *window = open();
    const QSize screen = ClassroomScreen::geometry().size();
    window->showCancleHandsUpWidget();
    QVERIFY(AppProperties::handsUp.get());
    QWidget *hand = window->cancleHandsUpWidget();
    QVERIFY(hand->isVisible());
    QCOMPARE(hand->pos(), QPoint(screen.width() - hand->width() - 20, screen.height() - hand->height() - 90));
    window->hideCancleHandsUpWidget();
    QVERIFY(!AppProperties::handsUp.get());
    QVERIFY(!hand->isVisible());

    window->showHangupWidget();
    QVERIFY(AppProperties::communication.get());
    QWidget *hangUp = window->hangUpWidget();
    QCOMPARE(hangUp->pos(), QPoint(screen.width() - hangUp->width() - 20, screen.height() - hangUp->height() - 90));
    window->hideHangupWidget();
    QVERIFY(!AppProperties::communication.get());
    QVERIFY(!hangUp->isVisible());
}

void TestFrameWholeBody::hangUpPopupBothWays_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("confirmed") << 1;
    QTest::newRow("declined") << 0;
}

void TestFrameWholeBody::hangUpPopupBothWays()
{
    QFETCH(int, answer);
    atrion::WholeBodyScreenWidget *window = open();
    const QString own = FrameData::kOwnKey;
    // The own cell in the panel, and one in the frame's column.
    window->addOwnCell(own);
    window->addVideoWidget(PeopleTypeSelf, 5005, own, QStringLiteral("我"), QString());
    window->showHangupWidget();
    ::HangUpWidget *hangUp = window->hangUpWidget();
    QSignalSpy signalled(hangUp, &::HangUpWidget::hangUp);
    m_class->frame->fixture->boxes.answerNext(answer);
    FrameClass::clearJournals();

    hangUp->findChild<QPushButton *>(QStringLiteral("pushButtonMultipleHangUp"))->click();
    FrameClass::settle();

    QVERIFY(m_class->frame->fixture->boxes.last().text.contains(QStringLiteral("确定要挂断吗？")));
    QCOMPARE(signalled.count(), 0);
    if (answer != 1) {
        QVERIFY(FrameClass::peerMessages().isEmpty());
        QVERIFY(AppProperties::communication.get());
        QVERIFY(hangUp->isVisible());
        QCOMPARE(FrameClass::cellKeys(), QStringList{own});
        QVERIFY(window->getCurrentWId(own));
        return;
    }
    QCOMPARE(FrameClass::peerMessages(), QStringList{FrameData::kTeacherPeer + ": " + ClassProgram::frame().hangUpCommand()});
    QVERIFY(!AppProperties::communication.get());
    QVERIFY(FrameClass::interaction()->getInitiativeHangup());
    QVERIFY(!hangUp->isVisible());
    QVERIFY(m_class->toastTexts().contains(QStringLiteral("您已挂断连麦")));
    // The own cell leaves the panel and the column.
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QVERIFY(!window->getCurrentWId(own));
}

void TestFrameWholeBody::invitationByKindAndMode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("done");
    QTest::newRow("voice, single") << 1 << 0 << "语音互动邀请" << "老师正在邀请您进行【语音互动】同意后即可与老师交流啦"
                                   << "同意";
    QTest::newRow("voice, multiple") << 1 << 1 << "语音互动邀请" << "老师正在发起【语音互动】邀请，快来积极举手参加吧"
                                     << "举手";
    QTest::newRow("video, single") << 2 << 0 << "视频互动邀请" << "老师正在邀请您进行【视频互动】同意后即可与老师交流啦"
                                   << "同意";
    QTest::newRow("video, multiple") << 2 << 1 << "视频互动邀请" << "老师正在发起【视频互动】邀请，快来积极举手参加吧"
                                     << "举手";
    // Another kind keeps the words it had.
    QTest::newRow("kind 3") << 3 << 0 << "视频互动邀请" << "老师正在发起【视频互动】邀请，快来积极举手参加吧" << "同意";
}

void TestFrameWholeBody::invitationByKindAndMode()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, done);
    atrion::WholeBodyScreenWidget *window = open();
    InteractiveInvitedDialog *dialog = window->invitedDialog();
    window->showInteractiveInvitedDialog(SpeakModeMultiple, 2, 10);
    window->hideInteractiveInvitedDialog();

    window->showInteractiveInvitedDialog(SpeakMode(mode), kind, 7);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelTitle->text(), title);
    QCOMPARE(dialog->textBrowser->toPlainText(), text);
    QCOMPARE(dialog->pushButtonDone->text(), done);
    QCOMPARE(dialog->pushButtonCancle->text(), QStringLiteral("取消(7s)"));
    QCOMPARE(dialog->size(), ClassroomScreen::geometry().size());
    window->hideInteractiveInvitedDialog();
    QVERIFY(!dialog->isVisible());
}

void TestFrameWholeBody::waysOut_data()
{
    QTest::addColumn<bool>("close");      // the title bar's close, or the controller's leaveLive
    QTest::addColumn<QString>("state");   // "", "handsUp", "communication"
    QTest::addColumn<int>("boxAnswer");
    QTest::addColumn<QString>("box");     // the question asked, empty for none
    QTest::addColumn<QString>("command"); // "", "cancel", "hangUp"
    QTest::addColumn<bool>("left");
    const QString raised = QStringLiteral("举手中，确定要退出吗？");
    const QString linked = QStringLiteral("连麦中，确定要退出吗？");
    QTest::newRow("close, nothing") << true << "" << 0 << "" << "" << true;
    QTest::newRow("close, hand raised, yes") << true << "handsUp" << 1 << raised << "cancel" << true;
    QTest::newRow("close, hand raised, no") << true << "handsUp" << 0 << raised << "" << false;
    QTest::newRow("close, on the microphone, yes") << true << "communication" << 1 << linked << "hangUp" << true;
    QTest::newRow("close, on the microphone, no") << true << "communication" << 0 << linked << "" << false;
    QTest::newRow("leaveLive, nothing") << false << "" << 0 << "" << "" << true;
    QTest::newRow("leaveLive, hand raised") << false << "handsUp" << 0 << "" << "cancel" << true;
    QTest::newRow("leaveLive, on the microphone") << false << "communication" << 0 << "" << "hangUp" << true;
}

void TestFrameWholeBody::waysOut()
{
    QFETCH(bool, close);
    QFETCH(QString, state);
    QFETCH(int, boxAnswer);
    QFETCH(QString, box);
    QFETCH(QString, command);
    QFETCH(bool, left);
    atrion::WholeBodyScreenWidget *window = open();
    window->addOtherCell(QStringLiteral("6006"), QStringLiteral("Li"), QString());
    window->addVideoWidget(PeopleTypeOther, 6007, QStringLiteral("6007"), QStringLiteral("Wu"), QString());
    if (state == QLatin1String("handsUp"))
        window->showCancleHandsUpWidget();
    else if (state == QLatin1String("communication"))
        window->showHangupWidget();
    AppProperties::waitCommunication.set(state == QLatin1String("handsUp"));
    window->toolbar()->findChild<QPushButton *>(QStringLiteral("pushButtonEmoji"))->click();
    auto *pickers = window->toolbar()->findChild<ChatOption *>();
    QVERIFY(pickers->isEmojiDialogOpen());
    const QPointer<DanmuLive> layer(window->danmuLive());
    QVERIFY(layer);
    m_class->frame->fixture->boxes.answerNext(boxAnswer);
    FrameClass::clearJournals();
    m_class->frame->server->clearRequests();
    m_class->frame->fixture->mainWindow->hide();

    if (close)
        window->titleBar()->pushButtonClose->click();
    else
        window->leaveLive();
    FrameClass::settle();

    const QStringList closeBoxes = m_class->closeQuestions();
    QCOMPARE(closeBoxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY(closeBoxes.first().contains(box));
    if (!left) {
        // Refused: the class, its water mark, flags and barrage as they were.
        QVERIFY(window->isVisible());
        QVERIFY(watermarkShown());
        QVERIFY(FrameClass::peerMessages().isEmpty());
        QVERIFY(agora::sim::AgoraSimulator::instance()->calls(QStringLiteral("leaveChannel")).isEmpty());
        QCOMPARE(AppProperties::handsUp.get(), state == QLatin1String("handsUp"));
        QCOMPARE(AppProperties::communication.get(), state == QLatin1String("communication"));
        QCOMPARE(AppProperties::waitCommunication.get(), state == QLatin1String("handsUp"));
        QVERIFY(window->danmuLive() && window->danmuLive()->isRunning());
        QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 0);
        QCOMPARE(FrameClass::cellKeys(), QStringList{QStringLiteral("6006")});
        return;
    }
    QVERIFY(!window->isVisible());
    QVERIFY(!watermarkShown());
    QVERIFY(m_class->frame->fixture->mainWindow->isVisible());
    // Exactly one leave request, the join id encoded; the window posts it, the controller none.
    QCOMPARE(m_class->frame->server->requestCount(FrameTest::kLeavePath), 1);
    const RecordedRequest leave = m_class->frame->server->lastRequest(FrameTest::kLeavePath);
    QCOMPARE(leave.query.queryItemValue(QStringLiteral("user_join_id"), QUrl::FullyDecoded), FrameTest::kJoinId);
    // The frame's command, then the room left, on every branch.
    FrameClass::verifyCommandThenRoomLeft(command);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!AppProperties::handsUp.get());
    QVERIFY(!AppProperties::communication.get());
    QVERIFY(!AppProperties::waitCommunication.get());
    // The barrage stopped and gone, the pickers closed, the cells freed.
    QVERIFY(!window->danmuLive());
    QTRY_VERIFY(!layer);
    QVERIFY(!pickers->isEmojiDialogOpen());
    QVERIFY(FrameClass::cellKeys().isEmpty());
    QVERIFY(!window->getCurrentWId(QStringLiteral("6007")));
    QVERIFY(!window->titleBar()->isVisible());
    QCOMPARE(window->chatUrl(), QStringLiteral("about:blank"));
}

QTEST_MAIN(TestFrameWholeBody)
#include "tst_framewholebody.moc"
