// The local service's two costs that matter to a run:
// - relay latency: a teacher action from the console's HTTP API until the
//   student's engine callback has it (the TRTC engine's SEI callback, and the
//   Agora signalling channel's message callback, each on its engine's own
//   thread), against a bare WebSocket echo between two local sockets. Each
//   iteration runs one echo and one action, in alternating order, so both see the
//   same machine load; the counters are medians and their ratio, in time and in
//   the process's CPU time. The parts apart: the console
//   API's round trip, the relay's hop alone, the echo alone;
// - enter-live answers per second with the request form checked (signature,
//   timestamp, nonce, token, a record written), against the same server library
//   answering a fixed body of the same size without checks.

#include "httputil.h"
#include "localservice.h"
#include "relaylink.h"
#include "relayserver.h"
#include "agorartm.h"
#include "trtcsimulator.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

double processCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Hands one text from a callback thread to the benchmark thread, with the time it came.
class Mailbox
{
public:
    void put(const QString &text)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text = text;
            m_at = Clock::now();
        }
        m_changed.notify_all();
    }
    bool waitFor(const QString &text, Clock::time_point *at = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool came = m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_text == text; });
        if (at)
            *at = m_at;
        return came;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_text;
    Clock::time_point m_at;
};

// The signalling channel's messages, as the student's class channel gets them.
class ChannelMessages : public agora::rtm::IRtmServiceEventHandler, public agora::rtm::IChannelEventHandler
{
public:
    explicit ChannelMessages(Mailbox &mailbox) : m_mailbox(mailbox) {}
    void onMessageReceived(const char *, const agora::rtm::IMessage *message) override
    {
        m_mailbox.put(QString::fromUtf8(message->getText()));
    }

private:
    Mailbox &m_mailbox;
};

class SeiCallback : public trtc::ITRTCCloudCallback
{
public:
    explicit SeiCallback(Mailbox &mailbox) : m_mailbox(mailbox) {}
    void onRecvSEIMsg(const char *, const uint8_t *message, uint32_t size) override
    {
        m_mailbox.put(QString::fromUtf8(reinterpret_cast<const char *>(message), int(size)));
    }

private:
    Mailbox &m_mailbox;
};

// Runs fn on the thread and returns once it ran.
template <class Fn>
void onThread(QThread &thread, Fn fn)
{
    QObject context;
    context.moveToThread(&thread);
    QMetaObject::invokeMethod(&context, fn, Qt::BlockingQueuedConnection);
}

struct ServiceSetup {
    QTemporaryDir dir;
    QThread thread;
    localservice::LocalService *service = nullptr;
    Mailbox engineMail;
    Mailbox linkMail;
    std::unique_ptr<SeiCallback> callback;
    std::unique_ptr<ChannelMessages> channelMessages;
    agora::rtm::IRtmService *rtm = nullptr;
    agora::rtm::IChannel *channel = nullptr;
    QString token;

    bool start()
    {
        thread.start();
        bool started = false;
        onThread(thread, [&] {
            localservice::ServiceOptions options;
            options.dataDir = dir.path();
            options.lesson = localservice::LessonMaking::Skip;
            service = new localservice::LocalService(options);
            QString error;
            started = service->start(&error);
        });
        if (!started)
            return false;
        simcore::RelayLink::configure(service->relayUrl(), QString::fromLatin1(service->key()));
        auto *cloud = trtc::sharedCloud();
        callback = std::make_unique<SeiCallback>(engineMail);
        cloud->addCallback(callback.get());
        trtc::TRTCParams params;
        params.roomId = 8001;
        params.userId = "s20230000001";
        cloud->enterRoom(params, 1);
        channelMessages = std::make_unique<ChannelMessages>(linkMail);
        rtm = agora::rtm::createRtmService();
        rtm->initialize("bench", channelMessages.get());
        rtm->login(nullptr, "100002");
        channel = rtm->createChannel("rtm_8101", channelMessages.get());
        channel->join();
        // Both links in their rooms before the first measurement.
        for (int i = 0; i < 500; ++i) {
            int inRooms = 0;
            for (const QJsonValue &link : service->relay().links())
                inRooms += link.toObject().value(QStringLiteral("room")).toString().isEmpty() ? 0 : 1;
            if (inRooms == 2)
                break;
            QThread::msleep(10);
        }
        httplib::Client client("127.0.0.1", service->port());
        const std::string login = QJsonDocument(QJsonObject{
            {QStringLiteral("mobile"), QStringLiteral("13800000001")},
            {QStringLiteral("password"), service->secrets().password(QStringLiteral("13800000001"))}}).toJson().toStdString();
        auto reply = client.Post("/student/user/user/login", login, "application/json");
        token = QJsonDocument::fromJson(QByteArray::fromStdString(reply ? reply->body : std::string())).object()
                    .value(QStringLiteral("data")).toObject().value(QStringLiteral("lgtk")).toString();
        return !token.isEmpty();
    }

    void stop()
    {
        channel->release();
        rtm->release(true);
        trtc::destroySharedCloud();
        onThread(thread, [&] { delete service; });
        thread.quit();
        thread.wait();
    }
};

ServiceSetup *g_service = nullptr;

// A WebSocket server that sends every text back, and a client socket on a thread of its own.
struct EchoSetup {
    QThread serverThread;
    QThread clientThread;
    QWebSocketServer *server = nullptr;
    QWebSocket *client = nullptr;
    Mailbox mail;

    bool start()
    {
        serverThread.start();
        clientThread.start();
        quint16 port = 0;
        onThread(serverThread, [&] {
            server = new QWebSocketServer(QStringLiteral("echo"), QWebSocketServer::NonSecureMode);
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
            QObject::connect(server, &QWebSocketServer::newConnection, server, [this] {
                QWebSocket *socket = server->nextPendingConnection();
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [socket](const QString &text) { socket->sendTextMessage(text); });
            });
        });
        onThread(clientThread, [&] {
            client = new QWebSocket;
            QObject::connect(client, &QWebSocket::textMessageReceived, client, [this](const QString &text) { mail.put(text); });
            QObject::connect(client, &QWebSocket::connected, client, [this] { mail.put(QStringLiteral("connected")); });
            client->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        });
        return mail.waitFor(QStringLiteral("connected"));
    }

    void send(const QString &text)
    {
        QMetaObject::invokeMethod(client, [this, text] { client->sendTextMessage(text); }, Qt::QueuedConnection);
    }

    void stop()
    {
        onThread(clientThread, [&] { delete client; });
        onThread(serverThread, [&] { delete server; });
        clientThread.quit();
        serverThread.quit();
        clientThread.wait();
        serverThread.wait();
    }
};

EchoSetup *g_echo = nullptr;

// The console's socket road: a link of its own to the relay, on a thread of its own.
struct ConsoleSocketSetup {
    QThread thread;
    QWebSocket *socket = nullptr;
    Mailbox mail;

    bool start(const QString &relayUrl, const QByteArray &key)
    {
        thread.start();
        onThread(thread, [&] {
            socket = new QWebSocket;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString &text) {
                if (QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("op")).toString()
                    == QLatin1String("welcome"))
                    mail.put(QStringLiteral("welcome"));
            });
            QObject::connect(socket, &QWebSocket::connected, socket, [this, key] {
                socket->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
                    {QStringLiteral("op"), QStringLiteral("hello")}, {QStringLiteral("key"), QString::fromLatin1(key)},
                    {QStringLiteral("vendor"), QStringLiteral("console")}, {QStringLiteral("instance"), QStringLiteral("bench")}})
                    .toJson(QJsonDocument::Compact)));
            });
            socket->open(QUrl(relayUrl));
        });
        return mail.waitFor(QStringLiteral("welcome"));
    }

    void send(const QJsonObject &action)
    {
        QJsonObject message = action;
        message.insert(QStringLiteral("op"), QStringLiteral("action"));
        const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        QMetaObject::invokeMethod(socket, [this, text] { socket->sendTextMessage(text); }, Qt::QueuedConnection);
    }

    void stop()
    {
        onThread(thread, [&] { delete socket; });
        thread.quit();
        thread.wait();
    }
};

ConsoleSocketSetup *g_consoleSocket = nullptr;

void consoleAction(httplib::Client &client, const QJsonObject &action)
{
    client.set_tcp_nodelay(true);
    client.Post("/console/api/action", {{"X-Console-Key", g_service->service->key().toStdString()}},
                QJsonDocument(action).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

enum class ConsoleRoad { Http, Socket };

// One action through the console's API until the engine's callback has its
// text, paired in each iteration with one bare echo; the order alternates (the
// echo first in even iterations), so neither side always finds the other's
// leftovers. Each side's CPU time is the whole process's (the service, its relay
// and the engines live in it), from its start until its text arrived.
void relayAgainstEcho(benchmark::State &state, ConsoleRoad road, const QString &action, const QString &room,
                      const char *field, Mailbox &mailbox)
{
    httplib::Client client("127.0.0.1", g_service->service->port());
    client.set_keep_alive(true);
    std::vector<double> echo, relay, reply, withReply, echoCpu, relayCpu;
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral(R"({"type":"BENCH","n":%1})").arg(++n);
        const auto runEcho = [&] {
            const double cpuStart = processCpuUs();
            const Clock::time_point echoStart = Clock::now();
            g_echo->send(text);
            if (!g_echo->mail.waitFor(text))
                state.SkipWithError("no echo");
            echo.push_back(microseconds(Clock::now() - echoStart));
            echoCpu.push_back(processCpuUs() - cpuStart);
        };
        const auto runRelay = [&] {
            const QJsonObject body{{QStringLiteral("action"), action},
                                   {QStringLiteral("liveRoomId"), room},
                                   {QLatin1String(field), text}};
            const double cpuStart = processCpuUs();
            const Clock::time_point start = Clock::now();
            if (road == ConsoleRoad::Http)
                consoleAction(client, body);
            else
                g_consoleSocket->send(body);
            const Clock::time_point replied = Clock::now();
            Clock::time_point delivered;
            if (!mailbox.waitFor(text, &delivered))
                state.SkipWithError("the engine callback never came");
            relayCpu.push_back(processCpuUs() - cpuStart);
            relay.push_back(microseconds(delivered - start));
            reply.push_back(microseconds(replied - start));
            withReply.push_back(microseconds(std::max(delivered, replied) - start));
        };
        if (n % 2 == 0) {
            runEcho();
            runRelay();
        } else {
            runRelay();
            runEcho();
        }
    }
    // relay_us: from the API call until the engine callback ran (the callback's own
    // clock); the console's HTTP answer travels back beside it, not on that road.
    state.counters["echo_us"] = median(echo);
    state.counters["relay_us"] = median(relay);
    state.counters["api_reply_us"] = median(reply);
    state.counters["relay_and_reply_us"] = median(withReply);
    state.counters["ratio"] = median(echo) > 0 ? median(relay) / median(echo) : 0;
    state.counters["echo_cpu_us"] = median(echoCpu);
    state.counters["relay_cpu_us"] = median(relayCpu);
    state.counters["cpu_ratio"] = median(echoCpu) > 0 ? median(relayCpu) / median(echoCpu) : 0;
    state.SetLabel("baseline: bare WebSocket echo; order: alternating, echo first in even iterations; "
                   "cpu: whole process");
}

void BM_ConsoleSeiToTrtcCallback(benchmark::State &state)
{
    relayAgainstEcho(state, ConsoleRoad::Http, QStringLiteral("sei"), QStringLiteral("8001"), "message",
                     g_service->engineMail);
}
BENCHMARK(BM_ConsoleSeiToTrtcCallback)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

void BM_ConsoleChannelMessageToRtmCallback(benchmark::State &state)
{
    relayAgainstEcho(state, ConsoleRoad::Http, QStringLiteral("channelMessage"), QStringLiteral("8101"), "text",
                     g_service->linkMail);
}
BENCHMARK(BM_ConsoleChannelMessageToRtmCallback)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

// The same actions over the console's socket to the relay: no HTTP, and the
// action runs on the relay's own thread.
void BM_ConsoleSocketSeiToTrtcCallback(benchmark::State &state)
{
    relayAgainstEcho(state, ConsoleRoad::Socket, QStringLiteral("sei"), QStringLiteral("8001"), "message",
                     g_service->engineMail);
}
BENCHMARK(BM_ConsoleSocketSeiToTrtcCallback)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

void BM_ConsoleSocketChannelMessageToRtmCallback(benchmark::State &state)
{
    relayAgainstEcho(state, ConsoleRoad::Socket, QStringLiteral("channelMessage"), QStringLiteral("8101"), "text",
                     g_service->linkMail);
}
BENCHMARK(BM_ConsoleSocketChannelMessageToRtmCallback)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(3000);

// The console API's part alone: the action's HTTP round trip, not waiting for delivery.
void BM_ConsoleApiOnly(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", g_service->service->port());
    client.set_keep_alive(true);
    int n = 0;
    for (auto _ : state) {
        consoleAction(client, {{QStringLiteral("action"), QStringLiteral("channelMessage")},
                               {QStringLiteral("liveRoomId"), QStringLiteral("8101")},
                               {QStringLiteral("text"), QString::number(++n)}});
    }
}
BENCHMARK(BM_ConsoleApiOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The relay's part alone: the far-side event handed to the relay in-process.
void BM_RelayOnlyToLink(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("relay %1").arg(++n);
        g_service->service->relay().deliver(QStringLiteral("agora-rtm"), QStringLiteral("rtm_8101"),
                                            QStringLiteral("channelMessage"),
                                            {{QStringLiteral("channel"), QStringLiteral("rtm_8101")},
                                             {QStringLiteral("from"), QStringLiteral("90001")},
                                             {QStringLiteral("text"), text}});
        if (!g_service->linkMail.waitFor(text))
            state.SkipWithError("the link never got the message");
    }
}
BENCHMARK(BM_RelayOnlyToLink)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareWebSocketEcho(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("echo %1").arg(++n);
        g_echo->send(text);
        if (!g_echo->mail.waitFor(text))
            state.SkipWithError("no echo");
    }
}
BENCHMARK(BM_BareWebSocketEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EnterLiveSigned(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", g_service->service->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const QByteArray secret = g_service->service->secrets().appSecret().toUtf8();
    const std::string appKey = g_service->service->secrets().appKey().toStdString();
    const std::string bearer = "Bearer " + g_service->token.toStdString();
    const QByteArray body = R"({"liveRoomId":"8001"})";
    const QByteArray target = "/edulearn/live/room/student/join";
    static qint64 counter = 0; // across runs: a nonce is spent once
    size_t replyBytes = 0;
    for (auto _ : state) {
        const QByteArray timestamp = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        const QByteArray nonce = QByteArray::number(++counter, 16).rightJustified(32, '0');
        const QByteArray signature = HttpUtil::signature(secret, "POST", target, timestamp, nonce, body);
        const httplib::Headers headers{{"X-App-Key", appKey},
                                       {"X-Timestamp", timestamp.toStdString()},
                                       {"X-Nonce", nonce.toStdString()},
                                       {"X-Signature", signature.toStdString()},
                                       {"Authorization", bearer}};
        auto reply = client.Post(target.constData(), headers, body.toStdString(), "application/json; charset=utf-8");
        if (!reply || reply->status != 200) {
            state.SkipWithError("enter-live was refused");
            break;
        }
        replyBytes = reply->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reply_bytes"] = double(replyBytes);
}
BENCHMARK(BM_EnterLiveSigned)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FixedBodyUnchecked(benchmark::State &state)
{
    // The same library and thread pool, answering a body of an enter-live reply's size.
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_tcp_nodelay(true);
    const std::string fixed(2400, 'x');
    server.Post("/edulearn/live/room/student/join", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(fixed, "application/json; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto reply = client.Post("/edulearn/live/room/student/join", R"({"liveRoomId":"8001"})", "application/json");
        if (!reply || reply->status != 200) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    server.stop();
    serving.join();
}
BENCHMARK(BM_FixedBodyUnchecked)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    ServiceSetup service;
    EchoSetup echo;
    ConsoleSocketSetup consoleSocket;
    g_service = &service;
    g_echo = &echo;
    g_consoleSocket = &consoleSocket;
    if (!service.start() || !echo.start()
        || !consoleSocket.start(service.service->relayUrl(), service.service->key())) {
        fprintf(stderr, "the bench could not set up the service or the echo\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    consoleSocket.stop();
    echo.stop();
    service.stop();
    return 0;
}
