#pragma once

// What the recorded-lesson window's and toolbar's tests share: a lesson clip
// in a download folder, made once; for each test a classroom fixture, a local
// server answering the mark requests, the recording host and the window made
// as the facade makes it, over the main window.

#include "classroomtestsupport.h"
#include "playbacktestsupport.h"

#include "threesplitscreenplaybacktoolbarwidget.h"
#include "threesplitscreenplaybackwidget.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class PlaybackWindowTest : public QObject
{
protected:
    static QString marksPath() { return QStringLiteral("/marks"); }
    static QString markListPath() { return QStringLiteral("/marklist"); }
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
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), m_downloads.path());
        AppProperties::recordVideoPath.set(m_clip);
        m_server = std::make_unique<TestHttpServer>();
        if (!m_server->listen())
            return false;
        m_server->setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": []}})");
        m_server->setJsonReply(markListPath(), markList);
        AppProperties::playbackMarksUrl.set(m_server->url(marksPath()).toString());
        AppProperties::playbackMarkListUrl.set(m_server->url(markListPath()).toString());
        m_host = RecordingPlaybackHost();
        m_host.lesson = kLesson;
        return true;
    }

    void tearDownTest()
    {
        m_window.reset();
        VideoEngineManager::freeSingleton();
        m_server.reset();
        m_fixture.reset();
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
    VLCPlayer *player() const { return VideoEngineManager::getInstance()->getVlcPlayer(); }

    QTemporaryDir m_downloads;
    QString m_clip;
    std::unique_ptr<ClassroomFixture> m_fixture;
    std::unique_ptr<TestHttpServer> m_server;
    RecordingPlaybackHost m_host;
    std::unique_ptr<ThreeSplitScreenPlaybackWidget> m_window;
};
