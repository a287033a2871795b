#pragma once
// What the frame's tests share: the kit's classroom fixture (simulated engines
// reset, a main window, boxes answered, a temporary application folder), a
// local server for the class's requests with the URL table pointed at it, the
// controller made and initialised, and helpers that make the event maps a
// host hands over and tell when a map was freed.

#include "classroomtestsupport.h"

#include "appproperties.h"
#include "atrion/pacelogreport.h"
#include "controller.h"
#include "datapointreport.h"
#include "dbmanager.h"
#include "httputil.h"
#include "loginrecord.h"
#include "testhttpserver.h"
#include "testmedia.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedPointer>
#include <QTest>

#include <memory>

// Held only by the event map: gone once the map is deleted.
struct MapProbe
{
};
using MapProbePtr = QSharedPointer<MapProbe>;
Q_DECLARE_METATYPE(MapProbePtr)

namespace FrameTest {

inline const QString kJoinPath = QStringLiteral("/edulearn/live/room/student/join");
inline const QString kLeavePath = QStringLiteral("/live/room/student/leave");
inline const QString kSignInPath = QStringLiteral("/edulearn/live/room/gold/coin/signIn");
inline const QString kActionPath = QStringLiteral("/edulearn/learning/center/watch/report/liveActionReport");
inline const QString kVersionPath = QStringLiteral("/version/upgrade/executeVersionUpgrade");
inline const QString kLiveProgressPath = QStringLiteral("/edulearn/learning/center/watch/report/liveProgressReport");
inline const QString kPacelogPath = QStringLiteral("/edulearn/learning/center/watch/report/vodProgressReport");
// Ids with characters a query must encode.
inline const QString kJoinId = QStringLiteral("9001 a&b");
inline const QString kRoomId = QStringLiteral("room 7&x");

// A heap map as a host hands it over; weak sees its deletion.
inline QMap<QString, QVariant> *eventMap(const QString &type, const QByteArray &jsonBytes,
                                         QWeakPointer<MapProbe> &weak)
{
    MapProbePtr probe(new MapProbe);
    weak = probe;
    auto *map = new QMap<QString, QVariant>{{QStringLiteral("type"), type},
                                            {QStringLiteral("jsonBytes"), jsonBytes},
                                            {QStringLiteral("probe"), QVariant::fromValue(probe)}};
    return map;
}

// The command's JSON text as the course page sends it.
inline QByteArray commandText(const QString &funcName, const QJsonArray &params)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("funcName"), funcName}, {QStringLiteral("param"), params}})
        .toJson(QJsonDocument::Compact);
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The frame's report: the mode it reports in, -1 when it does not.
inline int reportingMode(const Controller *controller)
{
    const atrion::PacelogReport *report = controller->getPacelogReport();
    return report && report->isReporting() ? int(report->liveMode()) : -1;
}

// The watched ranges of a playback post.
inline QJsonArray rangesOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("learnRangeSet")).toArray();
}

// The data points the service heard, by "actionType".
inline QStringList actions(const TestHttpServer &server)
{
    QStringList seen;
    for (const RecordedRequest &request : server.requests(kActionPath))
        seen << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("actionType")).toString();
    return seen;
}

} // namespace FrameTest

// A fresh frame for one test: the fixture, the server, the URL table on it,
// the controller initialised. Its end frees the controller and waits for the
// data points still posting.
class FrameFixture
{
public:
    explicit FrameFixture(bool initialise = true)
    {
        qRegisterMetaType<QMap<QString, QVariant> *>();
        fixture = std::make_unique<ClassroomFixture>(QSize(1600, 1000));
        server = std::make_unique<TestHttpServer>();
        listening = server->listen();
        // The login table the stored login lives in.
        databaseReady = DBManager::initDB();
        for (const QString &path : {FrameTest::kLeavePath, FrameTest::kSignInPath, FrameTest::kActionPath})
            server->setJsonReply(path, R"({"code":0})");
        for (const QString &path : {FrameTest::kLiveProgressPath, FrameTest::kPacelogPath})
            server->setJsonReply(path, R"({"code":0,"data":{"token":"frame-report-token"}})");
        server->setJsonReply(FrameTest::kVersionPath, R"({"code":0,"data":{}})");
        ConfigureManager::Instance().loadFromJson(
            QStringLiteral(R"({"Config": {"environment": 0, "serverDomain": "%1",
                               "agoraAppId": {"other": "0123456789abcdef0123456789abcdef"}}})")
                .arg(server->url(QStringLiteral("/")).toString())
                .toUtf8());
        ConfigureManager::Instance().applyUrlTable();
        // The student's token goes to this service only.
        HttpUtil::getInstance()->setServiceAddress(server->url(QStringLiteral("/")).toString());
        AppProperties::userJoinLiveRoomId.set(FrameTest::kJoinId);
        AppProperties::liveRoomId.set(FrameTest::kRoomId);
        // The controller's init makes the video engine's player: headless from the start.
        TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
        fixture->mainWindow->resize(800, 600);
        fixture->mainWindow->show();
        if (initialise)
            controller()->init();
    }

    ~FrameFixture()
    {
        Controller::freeSingleton();
        HttpUtil::getInstance()->setServiceAddress(QString());
        HttpUtil::getInstance()->clearLoginToken();
        // The data points started post, and log, on threads of their own.
        QTRY_COMPARE_WITH_TIMEOUT(DataPointReport::underWay(), 0, 30000);
        server.reset();
        fixture.reset();
    }

    FrameFixture(const FrameFixture &) = delete;
    FrameFixture &operator=(const FrameFixture &) = delete;

    static Controller *controller() { return Controller::getInstance(); }

    // Waits until the service heard that many data points.
    bool waitForActions(int count) const
    {
        return QTest::qWaitFor([&] { return server->requestCount(FrameTest::kActionPath) == count; }, 10000);
    }

    std::unique_ptr<ClassroomFixture> fixture;
    std::unique_ptr<TestHttpServer> server;
    bool listening = false;
    bool databaseReady = false;
};
