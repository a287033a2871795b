#pragma once

// What the second-screen windows' tests share: a temporary application folder,
// a local server standing in for the service (the lesson clip as a stream,
// sign-in, room state, uploads, bindings, data points and progress), the
// client's configuration naming it, a main window with its inherit widget,
// the facade (whose relay hands the engine's ticks on) and a headless player.
// The windows are the process's (PlayerManager), made once and kept.

#include "appdatamanager.h"
#include "appproperties.h"
#include "classmanager.h"
#include "configuremanager.h"
#include "datapointreport.h"
#include "httputil.h"
#include "managerwindow.h"
#include "modalboxrecorder.h"
#include "noninteractivemanager.h"
#include "pagetest.h"
#include "pacelogreport.h"
#include "playermanager.h"
#include "soundplayer.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "testmedia.h"
#include "toast.h"
#include "userdatautil.h"
#include "videoenginemanager.h"
#include "vlcplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class SecondScreenFixture
{
public:
    static QString clipPath() { return QStringLiteral("/clip.mp4"); }
    static QString signInPath() { return QStringLiteral("/signIn"); }
    static QString roomStatusPath() { return QStringLiteral("/roomStatus"); }
    static QString dataPointPath() { return QStringLiteral("/dataPoint"); }
    static QString uploadPath() { return QStringLiteral("/upload"); }
    static QString bindPath() { return QStringLiteral("/bind"); }
    static QString liveProgressPath() { return QStringLiteral("/liveProgress"); }
    static QString playbackProgressPath() { return QStringLiteral("/pacelog"); }
    static QString marksPath() { return QStringLiteral("/marks"); }
    // A port of this machine nothing listens on.
    static QString unreachableLine() { return QStringLiteral("http://127.0.0.1:1/live/line-2.flv"); }

    // Everything but the clip, which setClip serves once made.
    bool setUp(QString *error)
    {
        if (!env.isValid() || !downloads.isValid()) {
            *error = QStringLiteral("no temporary folders");
            return false;
        }
        // The windows' pages start the web engine; it starts before any player runs.
        PageTest::startWebEngine();
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        SoundPlayer::instance()->setOutput(SoundPlayer::Output::Silent);
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), downloads.path());
        if (!server.listen()) {
            *error = QStringLiteral("the server does not listen");
            return false;
        }
        server.setJsonReply(signInPath(), R"({"code": 0, "message": "ok", "data": 5})");
        server.setJsonReply(roomStatusPath(), R"({"code": 0, "rpco": 200, "rpbd": 1})");
        server.setJsonReply(dataPointPath(), R"({"code": 0, "message": "ok"})");
        server.setJsonReply(uploadPath(), R"({"code": 0, "data": {"url": "http://127.0.0.1/shot.png", "thumbnailUrl": "http://127.0.0.1/shot-s.png"}})");
        server.setJsonReply(bindPath(), R"({"code": 0, "message": "ok"})");
        server.setJsonReply(liveProgressPath(), R"({"code": 0, "message": "ok", "data": {}})");
        server.setJsonReply(playbackProgressPath(), R"({"code": 0, "message": "ok", "data": {}})");
        server.setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": []}})");

        const QString domain = server.baseUrl();
        const QJsonObject config{
            {QStringLiteral("Config"), QJsonObject{{QStringLiteral("environment"), 1}, {QStringLiteral("serverDomain"), domain}}},
            {QStringLiteral("serverApi"), QJsonObject{{QStringLiteral("signIn"), QStringLiteral("signIn")},
                                                      {QStringLiteral("roomStatusByLessonId"), QStringLiteral("roomStatus")}}}};
        ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson());
        setUrls();

        mainWindow = std::make_unique<QMainWindow>();
        inherit = new QWidget(mainWindow.get());
        ManagerWindow::Instance().setMainWindow(mainWindow.get());
        ManagerWindow::Instance().setInheritWidget(inherit);
        // The relay: the engine's ticks reach the control logic of the window that plays.
        NoninteractiveManager::getInstance();
        Toast::setDisplayMs(50);
        return true;
    }

    // The endpoints of the URL table (the fixture's ClassInfo and properties may be cleared by a test).
    void setUrls()
    {
        AppProperties::liveActionReport.set(server.url(dataPointPath()).toString());
        AppProperties::ossUploadUrl.set(server.url(uploadPath()).toString());
        AppProperties::addScreenShotUrl.set(server.url(bindPath()).toString());
        AppProperties::liveProgressUrl.set(server.url(liveProgressPath()).toString());
        AppProperties::pacelogUrl.set(server.url(playbackProgressPath()).toString());
        AppProperties::playbackMarksUrl.set(server.url(marksPath()).toString());
    }

    // A clip of that length served as a stream (and kept in the download folder).
    bool makeClip(int seconds, QString *error)
    {
        clip = downloads.path() + QStringLiteral("/视频/clip-%1s.mp4").arg(seconds);
        QDir().mkpath(downloads.path() + QStringLiteral("/视频"));
        if (!TestMedia::makeClip(clip, seconds, error))
            return false;
        return serve(clip);
    }

    // A long, small clip (one frame a second), quick to make.
    bool makeLongClip(int seconds, QString *error)
    {
        clip = downloads.path() + QStringLiteral("/视频/long-%1s.mp4").arg(seconds);
        QDir().mkpath(downloads.path() + QStringLiteral("/视频"));
        const QStringList arguments{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=64x48:rate=1"), QStringLiteral("-t"), QString::number(seconds),
                                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                    QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("60"),
                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip};
        if (!TestMedia::runFfmpeg(arguments, error))
            return false;
        return serve(clip);
    }

    bool serve(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        ScriptedReply reply;
        reply.body = file.readAll();
        reply.acceptRanges = true;
        reply.headers = {{"Content-Type", "video/mp4"}};
        server.setReply(clipPath(), reply);
        return true;
    }

    QString clipUrl() const { return server.url(clipPath()).toString(); }

    // The actionType of every data point posted so far.
    QStringList dataPoints() const
    {
        QStringList actions;
        for (const RecordedRequest &request : server.requests(dataPointPath()))
            actions << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("actionType")).toString();
        return actions;
    }

    // The queued events have run and every data point started has been answered:
    // what the server heard of them is all it will hear.
    static bool settleDataPoints()
    {
        QCoreApplication::sendPostedEvents();
        return QTest::qWaitFor([] { return DataPointReport::underWay() == 0; }, 10000);
    }

    static VLCPlayer *player() { return VideoEngineManager::getInstance()->getVlcPlayer(); }

    // Waits for the engine to report a length (the video opened); the length or 0.
    static qint64 waitForLength(QSignalSpy &durations, int timeoutMs = 20000)
    {
        if (!QTest::qWaitFor([&] { return !durations.isEmpty() && durations.last().first().toLongLong() > 0; }, timeoutMs))
            return 0;
        return durations.last().first().toLongLong();
    }

    TempAppEnvironment env;
    QTemporaryDir downloads;
    TestHttpServer server;
    ModalBoxRecorder boxes{QMessageBox::Ok};
    std::unique_ptr<QMainWindow> mainWindow;
    QWidget *inherit = nullptr;
    QString clip;
};
