#pragma once

// What the standalone players' tests share (Rewindo's, Dualpane's): a
// temporary application folder, a local server standing in for the service
// (the lesson's clip served, the report token, the watched ranges, the live
// progress, sign-in, room state, uploads, bindings, marks and data points),
// the configuration naming it as a host gives it, the endpoints of the URL
// table, headless players, and the boxes answered.

#include "appproperties.h"
#include "configuremanager.h"
#include "credittipui.h"
#include "datapointreport.h"
#include "modalboxrecorder.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "testmedia.h"
#include "toast.h"
#include "userdatautil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

class StandaloneFixture
{
public:
    static QString clipPath() { return QStringLiteral("/clip.mp4"); }
    static QString tokenPath() { return QStringLiteral("/getToken"); }
    static QString rangesPath() { return QStringLiteral("/pacelog"); }
    static QString liveProgressPath() { return QStringLiteral("/liveProgress"); }
    static QString signInPath() { return QStringLiteral("/signIn"); }
    static QString roomStatusPath() { return QStringLiteral("/roomStatus"); }
    static QString dataPointPath() { return QStringLiteral("/dataPoint"); }
    static QString uploadPath() { return QStringLiteral("/upload"); }
    static QString bindPath() { return QStringLiteral("/bind"); }
    static QString marksPath() { return QStringLiteral("/marks"); }
    static QString chatPath() { return QStringLiteral("/chat.html"); }
    static QByteArray reportToken() { return "report-token-d4e1"; }

    bool setUp(QString *error)
    {
        if (!env.isValid() || !downloads.isValid()) {
            *error = QStringLiteral("no temporary folders");
            return false;
        }
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        UserDataUtil::getInstance()->setValue(QStringLiteral("documentCacheDirectory"), downloads.path());
        if (!server.listen()) {
            *error = QStringLiteral("the server does not listen");
            return false;
        }
        server.setJsonReply(tokenPath(), R"({"code": 0, "data": {"reportToken": ")" + reportToken() + R"(", "playSerialNum": 42}})");
        server.setJsonReply(rangesPath(), R"({"code": 0, "data": {"token": "next-token-17aa"}})");
        server.setJsonReply(liveProgressPath(), R"({"code": 0, "data": {"token": "next-token-17aa"}})");
        server.setJsonReply(signInPath(), R"({"code": 0, "message": "ok", "data": 5})");
        server.setJsonReply(roomStatusPath(), R"({"code": 0, "rpco": 200, "rpbd": 1})");
        server.setJsonReply(dataPointPath(), R"({"code": 0, "message": "ok"})");
        server.setJsonReply(uploadPath(), R"({"code": 0, "data": {"url": "http://127.0.0.1/shot.png", "thumbnailUrl": "http://127.0.0.1/shot-s.png"}})");
        server.setJsonReply(bindPath(), R"({"code": 0, "message": "ok"})");
        server.setJsonReply(marksPath(), R"({"code": 0, "data": {"vmList": []}})");
        server.setFileReply(chatPath(), "<!DOCTYPE html><html><body>chat</body></html>", "text/html");

        // The host's configuration: the server's domain and the paths after it.
        const QJsonObject config{
            {QStringLiteral("Config"), QJsonObject{{QStringLiteral("environment"), 1}, {QStringLiteral("serverDomain"), server.baseUrl()}}},
            {QStringLiteral("serverApi"), QJsonObject{{QStringLiteral("getTokenUrl"), tokenPath().mid(1)},
                                                      {QStringLiteral("pacelog"), rangesPath().mid(1)},
                                                      {QStringLiteral("liveProgress"), liveProgressPath().mid(1)},
                                                      {QStringLiteral("signIn"), signInPath().mid(1)},
                                                      {QStringLiteral("roomStatusByLessonId"), roomStatusPath().mid(1)}}}};
        ConfigureManager::Instance().loadFromJson(QJsonDocument(config).toJson());
        setUrls();
        Toast::setDisplayMs(50);
        CreditTipUi::setDisplayMs(50);
        return true;
    }

    // The endpoints of the URL table a host provides.
    void setUrls()
    {
        AppProperties::liveActionReport.set(server.url(dataPointPath()).toString());
        AppProperties::ossUploadUrl.set(server.url(uploadPath()).toString());
        AppProperties::addScreenShotUrl.set(server.url(bindPath()).toString());
        AppProperties::playbackMarksUrl.set(server.url(marksPath()).toString());
    }

    // A clip of that many seconds, one small frame a second (quick to make
    // even for hours), in the download folder and served at clipPath().
    bool makeClip(int seconds, QString *error)
    {
        clip = downloads.path() + QStringLiteral("/视频/clip-%1s.mp4").arg(seconds);
        QDir().mkpath(downloads.path() + QStringLiteral("/视频"));
        const QStringList arguments{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=64x48:rate=1"), QStringLiteral("-t"), QString::number(seconds),
                                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                    QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("1"),
                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip};
        if (!TestMedia::runFfmpeg(arguments, error))
            return false;
        QFile file(clip);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the clip cannot be read");
            return false;
        }
        ScriptedReply reply;
        reply.body = file.readAll();
        reply.acceptRanges = true;
        reply.headers = {{"Content-Type", "video/mp4"}};
        server.setReply(clipPath(), reply);
        return true;
    }

    QString clipUrl() const { return server.url(clipPath()).toString(); }

    QJsonObject bodyOf(const RecordedRequest &request) const { return QJsonDocument::fromJson(request.body).object(); }

    // The actionType of every data point posted so far, in order.
    QStringList dataPoints() const
    {
        QStringList actions;
        for (const RecordedRequest &request : server.requests(dataPointPath()))
            actions << bodyOf(request).value(QStringLiteral("actionType")).toString();
        return actions;
    }

    // Every watched range posted so far, as "start-end" seconds.
    QStringList postedRanges() const
    {
        QStringList ranges;
        for (const RecordedRequest &request : server.requests(rangesPath())) {
            for (const QJsonValue &range : bodyOf(request).value(QStringLiteral("learnRangeSet")).toArray()) {
                const QJsonObject object = range.toObject();
                ranges << QStringLiteral("%1-%2")
                              .arg(object.value(QStringLiteral("playRangeStart")).toInt())
                              .arg(object.value(QStringLiteral("playRangeEnd")).toInt());
            }
        }
        return ranges;
    }

    // Every data point started has posted (and logged).
    static bool dataPointsDone(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([] { return DataPointReport::underWay() == 0; }, timeoutMs);
    }

    // Lets a window's poster finish what it was handed and end its thread,
    // while this thread (the local server's) answers: a window going at once
    // would give its last posts only a short while, in which this thread,
    // waiting for the poster, answers none.
    template <class Window>
    static bool endPosts(Window &window, int timeoutMs = 10000)
    {
        window.poster()->quitThreadAfterPosts();
        return QTest::qWaitFor([&] { return window.posterThread()->isFinished(); }, timeoutMs);
    }

    // Waits for a player's length (its video opened); the length or 0.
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
    QString clip;
};
