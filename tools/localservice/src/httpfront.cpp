#include "httpfront.h"

#include "demodata.h"
#include "generatedimages.h"
#include "handlers.h"
#include "lessonmedia.h"
#include "localservicelogging.h"

#include <httplib.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace localservice {

namespace {

// How long a request for the lesson clip may hold its worker thread before it is answered with
// 503.
constexpr int kMediaWaitMs = 30000;

std::string text(const QByteArray &bytes)
{
    // The length is passed explicitly because PNG bytes contain zeros, which would end a C string.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void answer(httplib::Response &response, const ServiceReply &reply)
{
    response.status = reply.status;
    response.set_content(text(reply.body), reply.contentType.constData());
}

// Method and path for the log: never the query, a header or the body.
QString logged(const httplib::Request &request)
{
    return QString::fromStdString(request.method) + QLatin1Char(' ') + QString::fromStdString(request.path);
}

IncomingRequest incoming(const httplib::Request &request)
{
    IncomingRequest in;
    in.method = QByteArray::fromStdString(request.method);
    in.target = QByteArray::fromStdString(request.target);
    in.body = QByteArray::fromStdString(request.body);
    // HTTP header names ignore case; lower-casing them here lets the lookups of "authorization"
    // and "content-type" match however the client spelt them.
    for (const auto &header : request.headers)
        in.headers.insert(QByteArray::fromStdString(header.first).toLower(), QByteArray::fromStdString(header.second));
    return in;
}

QString bearer(const IncomingRequest &in)
{
    const QByteArray value = in.headers.value("authorization").trimmed();
    // The 7 is the length of "Bearer " with its space. A missing header or another scheme gives an
    // empty token.
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7).trimmed()) : QString();
}

// Serves a file of the given size in pieces, so Range requests read only their part.
void serveFile(httplib::Response &response, const QString &path, const char *contentType)
{
    const qint64 size = QFileInfo(path).size();
    // Shared ownership keeps the file open until httplib drops the content provider, which runs
    // after this function has returned.
    auto file = std::make_shared<QFile>(path);
    if (size <= 0 || !file->open(QIODevice::ReadOnly)) {
        answer(response, ServiceReply::failure(40400, QStringLiteral("not found")));
        // failure() leaves the status at 200, so 404 has to be set after answer(), which would
        // overwrite it.
        response.status = 404;
        return;
    }
    response.set_content_provider(size_t(size), contentType,
                                  [file](size_t offset, size_t length, httplib::DataSink &sink) {
                                      if (!file->seek(qint64(offset)))
                                          return false;
                                      // At most 256 KiB per call; httplib calls again with the
                                      // next offset, so 600 KiB go out as 256, 256 and 88.
                                      const QByteArray chunk = file->read(qint64(qMin<size_t>(length, 256 * 1024)));
                                      // Nothing read, through an error or a file that has become
                                      // shorter, ends the transfer.
                                      if (chunk.isEmpty())
                                          return false;
                                      return sink.write(chunk.constData(), size_t(chunk.size()));
                                  });
}

} // namespace

// Compares the whole header value, so "localhost.other:8080" does not pass for "localhost:8080".
// An empty Host matches nothing.
bool HttpFront::isLoopbackHost(const QByteArray &host, quint16 port)
{
    const QByteArray name = host.trimmed().toLower();
    const QByteArray withPort = ':' + QByteArray::number(port);
    for (const char *loopback : {"localhost", "127.0.0.1", "[::1]"}) {
        const QByteArray wanted(loopback);
        // The port is left out only where it is the default one.
        if (name == wanted + withPort || (port == 80 && name == wanted))
            return true;
    }
    return false;
}

Refusal HttpFront::misdirected()
{
    return {421, 42101, QStringLiteral("the Host header does not name this service")};
}

HttpFront::HttpFront(ServiceContext &context, RequestGuard &guard, const QString &pagesDir)
    : m_context(context)
    , m_guard(guard)
    , m_pagesDir(pagesDir)
    , m_server(new httplib::Server)
{
}

HttpFront::~HttpFront()
{
    // Joins the listening thread; destroying a std::thread that is still joinable would end the
    // process.
    stop();
}

void HttpFront::traceRequests()
{
    m_server->set_logger([](const httplib::Request &request, const httplib::Response &) {
        // One write per line, so lines of the server's threads do not mix.
        const std::string line = "localservice: served " + request.method + ' ' + request.path + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
}

// Settings and routes are installed before the port is taken, and run() may follow only after this
// has returned true. On failure *error is written, so it must point to a string.
bool HttpFront::bind(quint16 port, QString *error)
{
    // httplib calls this when listening starts and deletes the pool itself.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    m_server->set_payload_max_length(kMaxBodyBytes);
    m_server->set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes: without this every answer waits for a delayed ACK.
    m_server->set_tcp_nodelay(true);
    m_server->set_exception_handler([](const httplib::Request &request, httplib::Response &response, std::exception_ptr) {
        qCWarning(lcLocalservice).noquote() << "localservice: an error while answering" << logged(request);
        answer(response, ServiceReply::json({{QStringLiteral("code"), 50000},
                                             {QStringLiteral("message"), QStringLiteral("internal error")}},
                                            500));
    });
    m_server->set_error_handler([](const httplib::Request &request, httplib::Response &response) {
        // httplib calls this for statuses from 400 up, including those set by answer(); a reply
        // that already has a body is left as it is.
        if (!response.body.empty())
            return;
        qCWarning(lcLocalservice).noquote() << "localservice:" << logged(request) << "answered" << response.status;
        // The code follows the status: 404 becomes 40400 and 413 becomes 41300.
        answer(response, ServiceReply::json({{QStringLiteral("code"), response.status * 100},
                                             {QStringLiteral("message"), response.status == 404
                                                                              ? QStringLiteral("no such endpoint")
                                                                              : QStringLiteral("bad request")}},
                                            response.status));
    });
    // A page of another site whose name was made to point at 127.0.0.1 sends
    // its own name: only this machine's loopback names reach the service.
    m_server->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        // m_port is read per request, not when this lambda is made, since it is set further down
        // once the port is bound.
        if (isLoopbackHost(QByteArray::fromStdString(request.get_header_value("Host")), m_port))
            return httplib::Server::HandlerResponse::Unhandled;
        qCWarning(lcLocalservice).noquote() << "localservice: refused" << logged(request) << "- not a loopback Host";
        answer(response, ServiceReply::refusal(misdirected()));
        // Handled ends the routing, so neither a mounted page nor a route runs.
        return httplib::Server::HandlerResponse::Handled;
    });
    mountEndpoints();
    mountFiles();

    // Loopback only: this service is for the client on this machine.
    const char *host = "127.0.0.1";
    // Port 0 lets the system choose a free port, which the Host check then has to compare with.
    if (port == 0) {
        const int bound = m_server->bind_to_any_port(host);
        if (bound <= 0) {
            *error = QStringLiteral("cannot bind 127.0.0.1");
            return false;
        }
        m_port = quint16(bound);
    } else {
        if (!m_server->bind_to_port(host, port)) {
            *error = QStringLiteral("cannot bind 127.0.0.1:%1").arg(port);
            return false;
        }
        m_port = port;
    }
    return true;
}

void HttpFront::run()
{
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

void HttpFront::stop()
{
    // Not joinable means run() was not called or an earlier stop() has finished; this lets the
    // destructor call stop() again.
    if (!m_thread.joinable())
        return;
    // listen_after_bind() returns once the server is stopped, so joining first would wait for
    // ever.
    m_server->stop();
    m_thread.join();
}

void HttpFront::mountEndpoints()
{
    for (const Endpoint &endpoint : serviceEndpoints()) {
        const std::string pattern = std::string("/") + endpoint.path;
        // The entry can be captured by reference because the table is static and does not change.
        auto handler = [this, &endpoint](const httplib::Request &request, httplib::Response &response) {
            serve(endpoint, request, response);
        };
        // Method::Any passes both tests and gets two routes; Get and Post get one each.
        if (endpoint.method != Method::Post)
            m_server->Get(pattern, handler);
        if (endpoint.method != Method::Get)
            m_server->Post(pattern, handler);
    }
}

// Refuses step by step, from the guard to the body's form, and returns at the first failure, so a
// handler runs on a request that has passed each step. httplib's worker threads may call this at
// the same time, so what handlers share through m_context must bear that.
void HttpFront::serve(const Endpoint &endpoint, const httplib::Request &request, httplib::Response &response)
{
    const IncomingRequest in = incoming(request);
    const bool signedAccess = endpoint.access == Access::Signed || endpoint.access == Access::Student;
    if (signedAccess && request.is_multipart_form_data()) {
        // The parts are parsed before we see them, so their bytes cannot be checked.
        qCWarning(lcLocalservice).noquote() << "localservice: refused" << logged(request) << "- a signed request with a multipart body";
        answer(response, ServiceReply::refusal({415, 41501, QStringLiteral("send the file itself as the body of a signed request")}));
        return;
    }
    const RequestGuard::Verdict verdict = m_guard.check(endpoint.access, in);
    if (!verdict.accepted) {
        qCWarning(lcLocalservice).noquote() << "localservice: refused" << logged(request) << "-" << verdict.refusal.message;
        answer(response, ServiceReply::refusal(verdict.refusal));
        return;
    }

    ServiceRequest service;
    service.method = in.method;
    service.path = QString::fromStdString(request.path);
    // The query is cut from the target as it was sent; ServiceRequest::param decodes the values
    // later. Without a "?" it stays empty.
    const int queryAt = in.target.indexOf('?');
    if (queryAt >= 0)
        service.query = QUrlQuery(QString::fromUtf8(in.target.mid(queryAt + 1)));
    service.body = in.body;
    service.contentType = in.headers.value("content-type");
    // Null when the id belongs to no demo student; on Open, Signed and Console endpoints the
    // request goes on all the same.
    service.student = m_context.data->studentById(verdict.tmId);
    // A stored login whose student has left the demo data since: known to the
    // records, not to the service. Such a login is signed out.
    const bool needsStudent = endpoint.access == Access::Student || endpoint.access == Access::Page;
    if (needsStudent && !service.student) {
        qCWarning(lcLocalservice).noquote() << "localservice: refused" << logged(request) << "- the login's student is gone";
        answer(response, ServiceReply::refusal(RequestGuard::unknownToken()));
        return;
    }
    service.loginToken = bearer(in);
    for (const auto &file : request.files) {
        service.parts.append({QString::fromStdString(file.second.name), QString::fromStdString(file.second.filename),
                              QByteArray::fromStdString(file.second.content_type),
                              QByteArray::fromStdString(file.second.content)});
    }
    // A blank body is allowed and leaves json empty, while "[1]" is refused because its top level
    // is an array.
    if (endpoint.body == Body::Json && !service.body.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(service.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            qCWarning(lcLocalservice).noquote() << "localservice: refused" << logged(request) << "- the body is not a JSON object";
            answer(response, ServiceReply::refusal({400, 40001, QStringLiteral("the body is not a JSON object")}));
            return;
        }
        service.json = document.object();
    }
    const ServiceReply reply = endpoint.handler(m_context, service);
    // Sees handler answers alone: the refusals above return before this.
    if (m_context.replyWatcher)
        m_context.replyWatcher(reply);
    answer(response, reply);
}

void HttpFront::mountFiles()
{
    m_server->set_mount_point("/page", m_pagesDir.toStdString());
    m_server->set_file_extension_and_mimetype_mapping("js", "text/javascript; charset=utf-8");
    m_server->set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");

    m_server->Get("/", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("/page/login.html");
    });
    // An empty 204 keeps a browser's icon request from being logged as an unknown endpoint.
    m_server->Get("/favicon.ico", [](const httplib::Request &, httplib::Response &response) { response.status = 204; });
    m_server->Get("/console", [](const httplib::Request &request, httplib::Response &response) {
        // Carries the query over the redirect: "/console?a=1" leads to "/page/console.html?a=1".
        const size_t queryAt = request.target.find('?');
        response.set_redirect("/page/console.html" + (queryAt == std::string::npos ? std::string() : request.target.substr(queryAt)));
    });
    m_server->Get(std::string("/") + LessonMedia::kClipPath,
                  [this](const httplib::Request &request, httplib::Response &response) {
                      if (!m_context.media->waitUntilReady(kMediaWaitMs)) {
                          qCWarning(lcLocalservice).noquote() << "localservice:" << logged(request) << "- the recorded lesson is not ready";
                          answer(response, ServiceReply::json({{QStringLiteral("code"), 50301},
                                                               {QStringLiteral("message"), QStringLiteral("the recorded lesson is being made")}},
                                                              503));
                          return;
                      }
                      // The clip is opened anew for each request, so parallel viewers have their
                      // own read position.
                      serveFile(response, m_context.media->clipFile(), "video/mp4");
                  });
    // The name can hold no dot or slash and is 1 to 40 characters long. An unknown theme still
    // gets a grey picture rather than a 404.
    m_server->Get(R"(/files/(themes|portraits)/([A-Za-z0-9_-]{1,40})\.png)",
                  [this](const httplib::Request &request, httplib::Response &response) {
                      const QString kind = QString::fromStdString(request.matches[1]);
                      const QString name = QString::fromStdString(request.matches[2]);
                      const QByteArray png = kind == QLatin1String("themes") ? GeneratedImages::theme(*m_context.data, name)
                                                                             : GeneratedImages::portrait(name);
                      response.set_content(text(png), "image/png");
                  });
    m_server->Get(R"(/files/uploads/([0-9]{1,12})\.png)", [this](const httplib::Request &request, httplib::Response &response) {
        // Only names the service gave out: digits and a fixed extension.
        serveFile(response, m_context.dataDir + QStringLiteral("/uploads/") + QString::fromStdString(request.matches[1])
                                + QStringLiteral(".png"),
                  "image/png");
    });
}

} // namespace localservice
