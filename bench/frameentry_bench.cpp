// The frame's entry into a live class: the course page's "MYCOURSE.lookLiveVideo3"
// handed to Controller::onDispatchJsEvent as a host hands it, through the
// course entry (the course kept, the stored login copied, the enter-live
// request, its reply checked and spread over the properties and the real-time
// wrapper) to the frame's device check shown; against the bare enter-live
// request and JsonUtil::enterLive on the same local server.
//
// Both paths run in every iteration, so a busy machine slows them alike. The
// counters are microseconds per entry of each and their ratio.

#include "appproperties.h"
#include "atrion/devicedetectionwidget.h"
#include "configuremanager.h"
#include "controller.h"
#include "dbmanager.h"
#include "httputil.h"
#include "jsonutil.h"
#include "managerwindow.h"
#include "rtcmanager.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
const QString kJoinPath = QStringLiteral("/edulearn/live/room/student/join");

// Built once and given to the server before the loop, so the frame's request and the bare one are
// answered with the same bytes.
QByteArray roomReply()
{
    QJsonObject room{{"liveMode", 4}, {"rtcManufacturer", "agora"}, {"rtcChannel", "lecture-room"},
                     {"rtcToken", "bench-token"}, {"rtmChannel", "lecture-signals"}, {"userJoinLiveRoomId", "9001"},
                     {"rtcUserId", 901}, {"hostUserId", 11}, {"windowUserId", 12}, {"defaultTheme", 1},
                     {"lessonCategory", "simple"}, {"pushStreamStatus", "teacher"}};
    QJsonArray users;
    // Ids step together: i = 0 gives 11, 21, 31 and i = 2 gives 13, 23, 33, so no id repeats
    // within the list.
    for (int i = 0; i < 3; ++i)
        users.append(QJsonObject{{"hostUserId", 11 + i}, {"windowUserId", 21 + i}, {"videoUserId", 31 + i}});
    room.insert("userList", users);
    return QJsonDocument(QJsonObject{{"rpco", 200}, {"msg", "ok"}, {"rpbd", room}}).toJson(QJsonDocument::Compact);
}

// The parameters go by position. The first and third are JSON objects already turned into text, so
// they sit in the outer document as escaped strings and need a second parse to be read.
QByteArray commandText()
{
    const QJsonArray params{QString::fromUtf8(QJsonDocument(QJsonObject{{"productId", 31}, {"lessonId", "501"},
                                                                        {"classId", 601}, {"liveRoomName", "第一讲"}})
                                                  .toJson(QJsonDocument::Compact)),
                            QStringLiteral("about:blank#chat"),
                            QStringLiteral(R"({"liveRoomId":"room-42"})")};
    return QJsonDocument(QJsonObject{{"funcName", "MYCOURSE.lookLiveVideo3"}, {"param", params}})
        .toJson(QJsonDocument::Compact);
}

// A double-based duration keeps the fraction: 1500 ns comes back as 1.5, not 1.
double microsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

void BM_LookLiveVideo3ToDeviceCheck(benchmark::State &state)
{
    TempAppEnvironment env;
    TestHttpServer server;
    if (!env.isValid() || !server.listen()) {
        state.SkipWithError("no application folder or server");
        return;
    }
    server.setJsonReply(kJoinPath, roomReply());
    DBManager::initDB();
    // The server's address goes into the configuration, so this has to follow a successful
    // listen().
    ConfigureManager::Instance().loadFromJson(
        QStringLiteral(R"({"Config": {"environment": 0, "serverDomain": "%1",
                           "agoraAppId": {"other": "0123456789abcdef0123456789abcdef"}}})")
            .arg(server.url(QStringLiteral("/")).toString())
            .toUtf8());
    ConfigureManager::Instance().applyUrlTable();
    QMainWindow mainWindow;
    ManagerWindow::Instance().setMainWindow(&mainWindow);
    Controller *controller = Controller::getInstance();
    controller->init();
    // Command and address are prepared ahead, so neither side is charged for making them.
    const QByteArray command = commandText();
    const QString url = AppProperties::enterLiveUrl.get();

    double frameUs = 0;
    double bareUs = 0;
    int shown = 0;
    for (auto _ : state) {
        const Clock::time_point frameStart = Clock::now();
        // Each entry gets a new map, as the loop keeps no pointer to the one it handed over.
        // Filling it counts towards the frame's time.
        controller->onDispatchJsEvent(new QMap<QString, QVariant>{{QStringLiteral("type"),
                                                                   QStringLiteral("MYCOURSE.lookLiveVideo3")},
                                                                  {QStringLiteral("jsonBytes"), command}});
        // The clock stops before the widget is looked up and hidden. No event loop is run here
        // after the call, so the check must already be visible on return to be counted.
        const Clock::time_point frameEnd = Clock::now();
        atrion::DeviceDetectionWidget *check = controller->getDeviceDetectionWidget();
        if (check && check->isVisible())
            ++shown;
        // Hidden again so that the next entry has to show it anew; left visible, it would be
        // counted even if that entry did nothing.
        if (check)
            check->hide();
        frameUs += microsBetween(frameStart, frameEnd);

        const Clock::time_point bareStart = Clock::now();
        QByteArray reply;
        QMap<QString, QVariant> map;
        if (HttpUtil::getInstance()->enterLive(url, reply) == 0)
            JsonUtil::enterLive(reply, &map);
        // The lists of maps held in the values are released inside the bare timing. After a failed
        // request the map is empty and nothing is done here.
        for (const QVariant &value : qAsConst(map))
            JsonUtil::deleteMapList(JsonUtil::mapList(value));
        bareUs += microsBetween(bareStart, Clock::now());
    }
    // Torn down before the count is checked, so the early return below also leaves no controller
    // behind and no pointer to the local main window. The library may call this function several
    // times while it settles the iteration count.
    Controller::freeSingleton();
    ManagerWindow::Instance().setMainWindow(nullptr);
    if (shown != int(state.iterations())) {
        state.SkipWithError("the device check did not show on every entry");
        return;
    }
    const double entries = double(state.iterations());
    // With totals of 90000 and 60000 over 10 entries the counters read 9000, 6000 and 1.5.
    state.counters["frame_us"] = frameUs / entries;
    state.counters["bare_us"] = bareUs / entries;
    state.counters["ratio"] = frameUs / bareUs;
}
// Wall time decides how long to run, because waiting for a reply uses little CPU time. The
// millisecond unit applies to the library's own time column, which covers both paths together; the
// counters stay in microseconds.
BENCHMARK(BM_LookLiveVideo3ToDeviceCheck)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is constructed, which is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Kept across the benchmark's repeated runs, unlike the controller, and freed while the
    // application object still exists.
    RtcManager::freeSingleton();
    return 0;
}
