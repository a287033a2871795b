// The barrage layer of a recorded lesson against a local test server: the
// lesson's barrage read once per start, each second's messages flying when
// the player reaches that second and not before, a jump showing only the new
// second, the flight held while paused, the message type (also from the
// settings panel), replies that fail or hold odd entries, and the shape that
// lets only the messages' bands through.
#include "appproperties.h"
#include "danmuplayback.h"
#include "httputil.h"
#include "testhttpserver.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kBarragePath = QStringLiteral("/barrage");
// A lesson id beyond 32 bits.
constexpr qint64 kLesson = 8589934599;

// The recorded barrage, kept apart from the class, where it would confuse the meta-object compiler.
QByteArray barrageReply()
{
    return R"({"code":0,"data":{"lessonId":"8589934599","list":[
        {"second":0,"content":"同学们好","nick":"王老师","messageType":1},
        {"second":1,"content":"老师好","nick":"林小雨","messageType":0},
        {"second":3,"content":"老师好！","nick":"周一帆","messageType":0},
        {"second":3,"content":"先看集合","nick":"王老师","messageType":1},
        {"second":10,"content":"第十秒","nick":"林小雨","messageType":0}]}})";
}

} // namespace

class TestBarragePlayback : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsTheLessonOncePerStart();
    void secondsInTurn();
    void aJumpShowsOnlyTheNewSecond();
    void heldWhilePaused();
    void messageType();
    void settingsPanelChoosesTheType();
    void badReplies_data();
    void badReplies();
    void noAddressNoRequest();
    void shapeLetsOnlyTheBandsThrough();
    void aLaterStartWins();

private:
    // A layer over the window's video area, started for the lesson, its barrage read.
    std::unique_ptr<DanmuPlayBack> startedLayer();
    void tick(DanmuPlayBack &layer, int second) { emit layer.sigUpdateDanmuPlayBackData(second, false); }

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_video = nullptr;
    QPushButton *m_settings = nullptr;
};

void TestBarragePlayback::init()
{
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY(m_server->listen());
    m_server->setJsonReply(kBarragePath, barrageReply());
    AppProperties::playbackBarrageUrl.set(m_server->url(kBarragePath).toString());
    HttpUtil::getInstance()->setTimeoutMs(3000);
    m_window = std::make_unique<QWidget>();
    m_window->setGeometry(40, 40, 1280, 720);
    m_video = new QWidget(m_window.get());
    m_video->setGeometry(m_window->rect());
    m_settings = new QPushButton(m_window.get());
    m_window->show();
}

void TestBarragePlayback::cleanup()
{
    m_window.reset();
    m_server.reset();
    HttpUtil::getInstance()->setTimeoutMs(0);
    AppProperties::playbackBarrageUrl.clear();
}

std::unique_ptr<DanmuPlayBack> TestBarragePlayback::startedLayer()
{
    auto layer = std::make_unique<DanmuPlayBack>(m_window->rect(), m_video, m_settings);
    QSignalSpy loaded(layer.get(), &DanmuPlayBack::barrageLoaded);
    if (!layer->start(kLesson, true) || !loaded.wait(5000))
        return nullptr;
    return layer;
}

void TestBarragePlayback::readsTheLessonOncePerStart()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    QCOMPARE(m_server->requestCount(kBarragePath), 1);
    QCOMPARE(m_server->lastRequest(kBarragePath).query.queryItemValue(QStringLiteral("lesson_id")),
             QStringLiteral("8589934599"));
    QCOMPARE(layer->lessonId(), kLesson);
    QVERIFY(layer->isLoaded());
    QCOMPARE(layer->messageCount(), 5);
    // The seconds the player reaches read nothing more.
    for (int second = 0; second < 12; ++second)
        tick(*layer, second);
    QCOMPARE(m_server->requestCount(kBarragePath), 1);
    // A new start (the lesson replayed) reads it again, from the start.
    QSignalSpy loaded(layer.get(), &DanmuPlayBack::barrageLoaded);
    QVERIFY(layer->start(kLesson, true));
    QVERIFY(loaded.wait(5000));
    QCOMPARE(m_server->requestCount(kBarragePath), 2);
    QCOMPARE(layer->lastSecond(), -1);
    QCOMPARE(layer->pendingCount() + layer->flyingTexts().size(), 0);
}

void TestBarragePlayback::secondsInTurn()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    tick(*layer, 0);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts(), QStringList{QStringLiteral("同学们好")});
    tick(*layer, 1);
    tick(*layer, 1); // several ticks within one second
    tick(*layer, 2);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts(), (QStringList{QStringLiteral("同学们好"), QStringLiteral("老师好")}));
    // Second 3's messages come at second 3 and not before.
    QVERIFY(!layer->flyingTexts().contains(QStringLiteral("老师好！")));
    tick(*layer, 3);
    layer->advance(0);
    QVERIFY(layer->flyingTexts().contains(QStringLiteral("老师好！")));
    QVERIFY(layer->flyingTexts().contains(QStringLiteral("先看集合")));
    QVERIFY(layer->isMoving());
}

void TestBarragePlayback::aJumpShowsOnlyTheNewSecond()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    tick(*layer, 0);
    // From 0 to 10: what lies between is jumped over.
    tick(*layer, 10);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts(), (QStringList{QStringLiteral("同学们好"), QStringLiteral("第十秒")}));
    // Back to 1: that second only.
    tick(*layer, 1);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts().count(QStringLiteral("老师好")), 1);
    QVERIFY(!layer->flyingTexts().contains(QStringLiteral("先看集合")));
    // Two seconds on is no jump: both seconds come.
    tick(*layer, 3);
    layer->advance(0);
    QVERIFY(layer->flyingTexts().contains(QStringLiteral("先看集合")));
}

void TestBarragePlayback::heldWhilePaused()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    tick(*layer, 0);
    layer->advance(0);
    QVERIFY(layer->isMoving());
    layer->pause();
    QVERIFY(layer->isPaused());
    QVERIFY(!layer->isMoving());
    // A second reached while paused waits until the lesson goes on.
    tick(*layer, 1);
    QVERIFY(!layer->isMoving());
    QCOMPARE(layer->pendingCount(), 1);
    layer->play();
    QVERIFY(!layer->isPaused());
    QVERIFY(layer->isMoving());
    QTRY_VERIFY(layer->flyingTexts().contains(QStringLiteral("老师好")));
}

void TestBarragePlayback::messageType()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    layer->setShowMessage(DanmuLive::LectureMessages);
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    for (int second : {0, 1, 2, 3})
        tick(*layer, second);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts(), (QStringList{QStringLiteral("同学们好"), QStringLiteral("先看集合")}));
    // Another value changes nothing.
    layer->setShowMessage(5);
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    layer->setShowMessage(DanmuLive::AllMessages);
    tick(*layer, 10);
    layer->advance(0);
    QVERIFY(layer->flyingTexts().contains(QStringLiteral("第十秒")));
}

void TestBarragePlayback::settingsPanelChoosesTheType()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    m_settings->click();
    auto *lectureOnly = layer->findChild<QCheckBox *>(QStringLiteral("danmuLectureOnly"));
    QVERIFY(lectureOnly);
    QVERIFY(lectureOnly->isVisible());
    lectureOnly->setChecked(true);
    QCOMPARE(layer->showMessage(), DanmuLive::LectureMessages);
    // The window's command shows in the panel too.
    layer->setShowMessage(DanmuLive::AllMessages);
    QVERIFY(!lectureOnly->isChecked());
}

void TestBarragePlayback::badReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown"); // what flies after seconds 0 to 3

    QTest::newRow("the service fails") << 500 << QByteArray(R"({"code":0,"data":{"list":[]}})") << QStringList();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>gateway</html>") << QStringList();
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":40401,"message":"没有这节回放"})") << QStringList();
    QTest::newRow("no list") << 200 << QByteArray(R"({"code":0,"data":{"list":"none"}})") << QStringList();
    QTest::newRow("odd entries")
        << 200
        << QByteArray(R"({"code":0,"data":{"list":[{"content":"no second"},{"second":"two","content":"x"},
                          {"second":1,"content":{"a":1}},"text",null,{"second":2,"content":"留下"}]}})")
        << QStringList{QStringLiteral("留下")};
    QTest::newRow("rich text stays text")
        << 200 << QByteArray(R"({"code":0,"data":{"list":[{"second":1,"content":"<img src=x>\n<b>粗</b>"}]}})")
        << QStringList{QStringLiteral("<img src=x> <b>粗</b>")};
    QTest::newRow("a huge text is cut")
        << 200
        << QJsonDocument(QJsonObject{{"code", 0},
                                     {"data", QJsonObject{{"list", QJsonArray{QJsonObject{
                                                                      {"second", 0},
                                                                      {"content", QString(200000, QLatin1Char('w'))}}}}}}})
               .toJson()
        << QStringList{QString(DanmuLive::kMaxChars, QLatin1Char('w')) + QStringLiteral("…")};
}

void TestBarragePlayback::badReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    m_server->setJsonReply(kBarragePath, reply, status);
    auto layer = startedLayer();
    QVERIFY(layer);
    QVERIFY(layer->isLoaded());
    for (int second = 0; second <= 3; ++second)
        tick(*layer, second);
    layer->advance(0);
    QCOMPARE(layer->flyingTexts(), shown);
}

void TestBarragePlayback::noAddressNoRequest()
{
    AppProperties::playbackBarrageUrl.clear();
    DanmuPlayBack layer(m_window->rect(), m_video, m_settings);
    QVERIFY(!layer.start(kLesson, true));
    QVERIFY(layer.isRunning());
    tick(layer, 0);
    QCOMPARE(layer.pendingCount(), 0);
    QCOMPARE(m_server->requests().size(), 0);
}

void TestBarragePlayback::shapeLetsOnlyTheBandsThrough()
{
    auto layer = startedLayer();
    QVERIFY(layer);
    // Nothing flies: nothing of the layer shows.
    QVERIFY(!layer->isVisible());
    tick(*layer, 0);
    layer->advance(0);
    QVERIFY(layer->isVisible());
    const QRegion shown = layer->shownRegion();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(layer->mask(), shown);
    QVERIFY(layer->rect().contains(shown.boundingRect()));
    // The band lies along the right edge, where a message starts, in the first lane.
    QVERIFY(shown.boundingRect().right() >= layer->width() - 1);
    QVERIFY(shown.boundingRect().top() < DanmuLive::kLaneHeight);
    QVERIFY(shown.boundingRect().width() < layer->width() / 2);
    // Flown past the left edge, the message goes and the layer with it.
    layer->advance(60000);
    QVERIFY(layer->flyingTexts().isEmpty());
    QVERIFY(!layer->isVisible());
    // Stopped, it stays away whatever the player reports.
    layer->stop(true);
    tick(*layer, 1);
    layer->advance(0);
    QVERIFY(!layer->isVisible());
}

void TestBarragePlayback::aLaterStartWins()
{
    // The first reply is slow; a second start reads another barrage meanwhile.
    ScriptedReply slow;
    slow.body = R"({"code":0,"data":{"list":[{"second":0,"content":"旧的"}]}})";
    slow.delayMs = 800;
    m_server->queueReply(kBarragePath, slow);
    DanmuPlayBack layer(m_window->rect(), m_video, m_settings);
    QSignalSpy loaded(&layer, &DanmuPlayBack::barrageLoaded);
    QSignalSpy answered(HttpUtil::getInstance(), &HttpUtil::requestFinished);
    QVERIFY(layer.start(kLesson, true));
    QVERIFY(layer.start(kLesson, true));
    QVERIFY(loaded.wait(5000));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().toInt(), 5);
    tick(layer, 0);
    layer.advance(0);
    QCOMPARE(layer.flyingTexts(), QStringList{QStringLiteral("同学们好")});
    // The slow one arriving later changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 2, 5000);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(layer.messageCount(), 5);
}

QTEST_MAIN(TestBarragePlayback)
#include "tst_barrageplayback.moc"
