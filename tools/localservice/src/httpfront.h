#pragma once
// The HTTP side of the service on loopback: every request's Host checked, the
// endpoint table behind the request guard, the service's pages, generated
// pictures, uploads and the recorded lesson (with Range support). Runs on
// cpp-httplib's own threads; bad requests get an error answer and a log line,
// never a crash.

#include "endpoint.h"
#include "requestguard.h"

#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace localservice {

class HttpFront
{
public:
    // Long polls hold a thread each, so there are plenty.
    static constexpr int kWorkerThreads = 32;
    static constexpr size_t kMaxBodyBytes = 64 * 1024 * 1024;

    HttpFront(ServiceContext &context, RequestGuard &guard, const QString &pagesDir);
    ~HttpFront();

    // Before bind: "localservice: served <method> <path>" on the standard output once
    // each request is answered.
    void traceRequests();
    // Binds 127.0.0.1 (port 0: a free one); run() then serves on a thread of its own.
    bool bind(quint16 port, QString *error);
    void run();
    void stop();
    quint16 port() const { return m_port; }

    // A Host header naming this machine's loopback (localhost, 127.0.0.1 or
    // [::1]) with the service's port; every other request is refused with misdirected().
    static bool isLoopbackHost(const QByteArray &host, quint16 port);
    static Refusal misdirected();

    // Answers one request of the table as the server would (also used by benchmarks).
    void serve(const Endpoint &endpoint, const httplib::Request &request, httplib::Response &response);

private:
    void mountEndpoints();
    void mountFiles();

    ServiceContext &m_context;
    RequestGuard &m_guard;
    const QString m_pagesDir;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
};

} // namespace localservice
