#pragma once

// What the recorded-lesson windows' and toolbars' tests share: a lesson clip
// in a download folder, made once; for each test a classroom fixture, a local
// server answering the mark and barrage requests, the recording host and the
// window made as the facade makes it, over the main window.

#include "classroomtestsupport.h"
#include "customslider.h"
#include "pagetest.h"
#include "playbacktestsupport.h"

#include "threesplitscreenplaybacktoolbarwidget.h"
#include "threesplitscreenplaybackwidget.h"
#include "wholebodyscreenplaybacktoolbarwidget.h"
#include "wholebodyscreenplaybackwidget.h"

#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class PlaybackLessonTest : public QObject
{
protected:
    static QString marksPath() { return QStringLiteral("/marks"); }
    static QString markListPath() { return QStringLiteral("/marklist"); }
    static QString barragePath() { return QStringLiteral("/barrage"); }
    static constexpr qint64 kLesson = 6005;

    // The ten-second lesson clip, once for the test program.
    bool makeClip(QString *error)
    {
        if (!m_downloads.isValid())
            return false;
        m_clip = PlaybackTest::makeLesson(m_downloads.path(), 10, error);
        return !m_clip.isEmpty();
    }

    // A fresh application folder, player, server and host; the mark list the
    // server gives.
    bool setUpTest(const QByteArray &markList)
    {
        m_fixture = std::make_unique<ClassroomFixture>();
        // The windows' pages start the web engine; it starts before any player runs.
        PageTest::startWebEngine();
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads.path());
        AppProperties::recordVideoPath.set(m_clip);
        m_server = std::make_unique<TestHttpServer>();
        if (!m_server->listen())
            return false;
        m_server->setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": []}})");
        m_server->setJsonReply(markListPath(), markList);
        m_server->setJsonReply(barragePath(), R"({"code": 0, "data": {"list": []}})");
        AppProperties::playbackMarksUrl.set(m_server->url(marksPath()).toString());
        AppProperties::playbackMarkListUrl.set(m_server->url(markListPath()).toString());
        AppProperties::playbackBarrageUrl.set(m_server->url(barragePath()).toString());
        m_host = RecordingPlaybackHost();
        m_host.lesson = kLesson;
        return true;
    }

    void tearDownServer()
    {
        VideoEngineManager::freeSingleton();
        m_server.reset();
        m_fixture.reset();
    }

    VLCPlayer *player() const { return VideoEngineManager::getInstance()->getVlcPlayer(); }

    // What every recorded-lesson window does alike, run against one family's
    // window (made by the test, the clip not yet open).

    static void pendingSeekRows()
    {
        QTest::addColumn<quint64>("markMs");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("start");
        QTest::newRow("65000: five seconds before") << quint64(65000) << 16666 << "setLastDuration 60000";
        QTest::newRow("3000: held at the start") << quint64(3000) << 0 << "setLastDuration 0";
    }

    // A mark seek pending when the hour-long length comes wins over the
    // stored progress.
    void checkPendingSeek(PlaybackWindowCore *window)
    {
        QFETCH(quint64, markMs);
        QFETCH(int, slider);
        QFETCH(QString, start);
        PlaybackToolBarBase *bar = window->playbackToolBar();
        m_host.resumeMs = 600000;
        bar->setStopStatus();
        VideoEngineManager::getInstance()->setSeek(true, markMs);
        window->onLoadingVideoFinish(3600000);
        // The mark wins over the stored progress.
        QCOMPARE(bar->progressSlider()->value(), slider);
        QCOMPARE(m_host.callsNamed(QStringLiteral("setLastDuration")).last(), start);
        QVERIFY(!VideoEngineManager::getInstance()->getSeek());
        QCOMPARE(VideoEngineManager::getInstance()->getSeekTime(), quint64(0));
        QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Playing));
    }

    static void lessonEndRows()
    {
        QTest::addColumn<qint64>("early");
        QTest::addColumn<bool>("ended");
        QTest::newRow("2500 ms before the length: the end") << qint64(2500) << true;
        QTest::newRow("4000 ms before: the stream stopped short") << qint64(4000) << false;
    }

    // The stream's end reported that long before the clip's length (opened
    // into the window, length given): the lesson ends, its range closed at
    // the length, or plays on. The play button's tip at the end as the
    // family has it.
    void checkLessonEnd(PlaybackWindowCore *window, qint64 length, const QString &replayTip)
    {
        QFETCH(qint64, early);
        QFETCH(bool, ended);
        QVERIFY(length > 0);
        PlaybackToolBarBase *bar = window->playbackToolBar();
        window->videoArea()->setStyleSheet(QString());
        window->onCurrentTime(length - early);
        window->onPositionChanged(1.0f);
        if (ended) {
            // The range closed at the length while the player still knew it, then it stopped.
            QCOMPARE(m_host.callsNamed(QStringLiteral("endPlaybackProgressAt")),
                     QStringList{QStringLiteral("endPlaybackProgressAt %1").arg(length)});
            QVERIFY(m_host.playerOpenAtEnd);
            QVERIFY(!player()->IsOpen());
            QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusEnded);
            QCOMPARE(bar->playStatus(), int(PlaybackToolBarBase::Ended));
            QCOMPARE(bar->playButton()->toolTip(), replayTip);
            QCOMPARE(window->videoArea()->styleSheet(), QString::fromLatin1(PlaybackWindowCore::idleVideoStyle()));
        } else {
            QCOMPARE(m_host.count(QStringLiteral("endPlaybackProgressAt")), 0);
            QVERIFY(player()->IsOpen());
            QCOMPARE(VideoEngineManager::getInstance()->getPlayerStatus(), PlayerStatusOpen);
            QTRY_VERIFY_WITH_TIMEOUT(player()->GetPlayTime() >= length - early - 500, 10000);
        }
    }

    QTemporaryDir m_downloads;
    QString m_clip;
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<TestHttpServer> m_server;
    RecordingPlaybackHost m_host;
};

// The three-split window.
class PlaybackWindowTest : public PlaybackLessonTest
{
protected:
    void tearDownTest()
    {
        m_window.reset();
        tearDownServer();
    }

    void makeWindow(const QString &chatUrl = QString())
    {
        m_window = std::make_unique<ThreeSplitScreenPlaybackWidget>(m_fixture->mainWindow.get(), chatUrl);
        m_window->setPlaybackHost(&m_host);
        m_window->setPlaybackMarked(true);
        m_window->setFirtShow(true);
    }

    qint64 openClip() { return PlaybackTest::openInto(m_window.get(), m_clip); }
    ThreeSplitScreenPlaybackToolBarWidget *toolBar() const { return m_window->getToolBar(); }

    std::unique_ptr<ThreeSplitScreenPlaybackWidget> m_window;
};

// The whole-body window.
class WholeBodyWindowTest : public PlaybackLessonTest
{
protected:
    void tearDownTest()
    {
        m_window.reset();
        tearDownServer();
    }

    // Made and prepared for a lesson as the facade does it.
    void makeWindow(bool marked = true)
    {
        m_window = std::make_unique<WholeBodyScreenPlaybackWidget>(m_fixture->mainWindow.get());
        m_window->setPlaybackHost(&m_host);
        m_window->setPlaybackMarked(marked);
        m_window->showWholeBodyScreenPlaybackWidget();
    }

    qint64 openClip() { return PlaybackTest::openInto(m_window.get(), m_clip); }
    WholeBodyScreenPlaybackToolbarWidget *toolBar() const { return m_window->getToolBarWidget(); }

    std::unique_ptr<WholeBodyScreenPlaybackWidget> m_window;
};
