// The frame's player event relay as the controller wires it to the video
// engine: a length of 600000 under each study type (the three-split window,
// the whole-body window, nothing else, the log line first every time), the
// time and the position likewise, the study type read at each signal; the SEI
// texts to the three-split window only; no window, no controller; signals
// from the player's own thread arrive queued and in order.

#include "frametestsupport.h"

#include "atrion/threesplitscreenplaybackwidget.h"
#include "atrion/wholebodyscreenplaybackwidget.h"
#include "logcapture.h"
#include "atrion/threesplitscreenplaybacktoolbarwidget.h"
#include "videoenginemanager.h"
#include "vlceventmanager.h"
#include "wholebodyplaybackbarbase.h"

#include <QThread>
#include <QtTest>

Q_DECLARE_METATYPE(StudyType)

namespace {

const QString kLengthLine = QStringLiteral("void VlcEventManager::onLoadingVideoFinish(qint64 total): 600000");

} // namespace

class TestFramePlaybackRelay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void studyTypeReadAtEachSignal();
    void seiToTheThreeSplitWindowOnly();
    void noWindowNoController();
    void fromThePlayersThreadInOrder();

private:
    void makeWindows();

    std::unique_ptr<FrameFixture> m_frame;
    atrion::ThreeSplitScreenPlaybackWidget *m_threeSplit = nullptr;
    atrion::WholeBodyScreenPlaybackWidget *m_wholeBody = nullptr;
};

void TestFramePlaybackRelay::init()
{
    m_frame = std::make_unique<FrameFixture>();
    QVERIFY(m_frame->listening);
}

void TestFramePlaybackRelay::cleanup()
{
    m_frame.reset();
    VideoEngineManager::freeSingleton();
}

void TestFramePlaybackRelay::makeWindows()
{
    Controller *controller = m_frame->controller();
    m_threeSplit = new atrion::ThreeSplitScreenPlaybackWidget(m_frame->fixture->mainWindow.get(), QString());
    controller->setThreeSplitScreenPlaybackWidget(m_threeSplit);
    m_wholeBody = new atrion::WholeBodyScreenPlaybackWidget(m_frame->fixture->mainWindow.get());
    controller->setWholeBodyScreenPlaybackWidget(m_wholeBody);
    // The lessons prepared as the controller prepares them.
    m_threeSplit->setFirtShow(true);
    m_wholeBody->showWholeBodyScreenPlaybackWidget();
}

void TestFramePlaybackRelay::routing_data()
{
    QTest::addColumn<StudyType>("studyType");
    QTest::addColumn<QString>("window");
    QTest::newRow("the three-split playback") << StudyThreeSplitPlayback << "three-split";
    QTest::newRow("1: the whole-body playback") << StudyWholeBodyPlayback << "whole-body";
    // Every other study type, the live ones and those the frame never sets.
    for (StudyType other : {StudyWholeBodyLive, StudyDualpaneLive, StudyDualpaneVideo, StudyThreeSplitLive,
                            StudyType(7), StudyType(-1)})
        QTest::newRow(qPrintable(QStringLiteral("%1: dropped").arg(int(other)))) << other << "none";
}

void TestFramePlaybackRelay::routing()
{
    QFETCH(StudyType, studyType);
    QFETCH(QString, window);
    makeWindows();
    ClassManager::getInstance()->setStudyType(studyType);
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    LogCapture log("tamso.atrion");

    emit engine->duration(600000);
    emit engine->timeChanged(125000);
    emit engine->positionChanged(0.25f);

    // The length is logged first, wherever it goes.
    QCOMPARE(log.lines().filter(QStringLiteral("VlcEventManager::onLoadingVideoFinish")),
             QStringList{kLengthLine});
    const bool threeSplit = window == QLatin1String("three-split");
    const bool wholeBody = window == QLatin1String("whole-body");
    QCOMPARE(m_threeSplit->totalTime(), threeSplit ? qint64(600000) : qint64(0));
    QCOMPARE(m_wholeBody->totalTime(), wholeBody ? qint64(600000) : qint64(0));
    QCOMPARE(m_threeSplit->isVisible(), threeSplit);
    QCOMPARE(m_wholeBody->isVisible(), wholeBody);
    QCOMPARE(m_threeSplit->currentTime(), threeSplit ? qint64(125000) : qint64(0));
    QCOMPARE(m_wholeBody->currentTime(), wholeBody ? qint64(125000) : qint64(0));
    QCOMPARE(m_threeSplit->playbackToolBar()->progressSlider()->value(), threeSplit ? 250000 : 0);
    QCOMPARE(m_wholeBody->playbackToolBar()->progressSlider()->value(), wholeBody ? 250000 : 0);
}

void TestFramePlaybackRelay::studyTypeReadAtEachSignal()
{
    makeWindows();
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // One connection serves both playbacks: the study type decides anew.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    emit engine->timeChanged(1000);
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    emit engine->timeChanged(2000);
    ClassManager::getInstance()->setStudyType(StudyThreeSplitLive);
    emit engine->timeChanged(3000);
    QCOMPARE(m_threeSplit->currentTime(), qint64(1000));
    QCOMPARE(m_wholeBody->currentTime(), qint64(2000));
    // The controller's own class state is the one read.
    QCOMPARE(m_frame->controller()->getClassManager(), ClassManager::getInstance());
}

void TestFramePlaybackRelay::seiToTheThreeSplitWindowOnly()
{
    makeWindows();
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    const QString text = FrameTest::compact({{"type", "START_TEST_PAPER"}, {"data", QJsonObject{{"testId", 3}}}});
    LogCapture log("tamso.atrion");

    // A whole-body lesson gets none: dropped before any window reads it.
    ClassManager::getInstance()->setStudyType(StudyWholeBodyPlayback);
    emit engine->seiObtained(text);
    QVERIFY(log.lines().filter(QStringLiteral("回放答题消息")).isEmpty());
    QVERIFY(!m_threeSplit->classroomTest());

    // The three-split window reads it itself, the log line first.
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    emit engine->seiObtained(text);
    QCOMPARE(log.lines().filter(QStringLiteral("回放答题消息")).size(), 1);
    QVERIFY(m_threeSplit->classroomTest());
}

void TestFramePlaybackRelay::noWindowNoController()
{
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    Controller *controller = m_frame->controller();
    QVERIFY(!controller->getThreeSplitScreenPlaybackWidget());
    QVERIFY(!controller->getWholeBodyScreenPlaybackWidget());
    LogCapture log("tamso.atrion");
    for (StudyType type : {StudyThreeSplitPlayback, StudyWholeBodyPlayback}) {
        ClassManager::getInstance()->setStudyType(type);
        emit engine->duration(600000);
        emit engine->timeChanged(1000);
        emit engine->positionChanged(1.0f);
        emit engine->seiObtained(QStringLiteral(R"({"type":"PROBLEM_START","data":{}})"));
    }
    // Dropped, after the length's log line.
    QCOMPARE(log.lines().filter(QStringLiteral("VlcEventManager::onLoadingVideoFinish")).size(), 2);
    QVERIFY(log.lines().filter(QStringLiteral("回放答题消息")).isEmpty());
    QVERIFY(!AppProperties::PROBLEM_START.get());

    // A relay whose parent is no controller passes nothing on.
    makeWindows();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    VlcEventManager orphan;
    orphan.onLoadingVideoFinish(600000);
    orphan.onCurrentTime(5000);
    orphan.onVlcSeiData(QStringLiteral(R"({"type":"START_TEST_PAPER","data":{}})"));
    QCOMPARE(m_threeSplit->totalTime(), qint64(0));
    QCOMPARE(m_threeSplit->currentTime(), qint64(0));
    QVERIFY(!m_threeSplit->classroomTest());
}

void TestFramePlaybackRelay::fromThePlayersThreadInOrder()
{
    makeWindows();
    ClassManager::getInstance()->setStudyType(StudyThreeSplitPlayback);
    VideoEngineManager *engine = VideoEngineManager::getInstance();
    // A receiver on the GUI thread beside the relay sees the order the relay is handed them in.
    QList<qint64> seen;
    auto *probe = new QObject(m_threeSplit);
    QObject::connect(engine, &VideoEngineManager::timeChanged, probe, [&](qint64 ms) { seen << ms; });
    QThread *playerThread = QThread::create([engine] {
        for (qint64 ms = 1000; ms <= 100000; ms += 1000)
            emit engine->timeChanged(ms);
    });
    playerThread->start();
    QVERIFY(playerThread->wait(5000));
    delete playerThread;
    QTRY_COMPARE(seen.size(), 100);
    QCOMPARE(m_threeSplit->currentTime(), qint64(100000));
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY(seen.at(i) > seen.at(i - 1));
}

QTEST_MAIN(TestFramePlaybackRelay)
#include "tst_frameplaybackrelay.moc"
