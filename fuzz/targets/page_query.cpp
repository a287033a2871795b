// A page's query on its road into the client: the browser layer reads the
// text once (with the origin of the page that sent it), the query policy
// decides by the command and the origin, and the window registry hands it to
// both dispatcher stages, whose commands run for real. The client around
// them is started as the program starts it (configuration, endpoint table,
// trusted origins, the main window with its web view), against a local
// stand-in of the service; boxes are answered, the desktop opens nothing.
//
// Whatever the text, the page gets one answer: a JSON object whose "return"
// decides success, or the refusal for a command its page may not call.
//
// An input: one byte choosing the sending page, then its queries, one a line.

#include "fuzzapp.h"
#include "fuzzinput.h"
#include "fuzztarget.h"

#include "clientstartup.h"
#include "configuremanager.h"
#include "dbmanager.h"
#include "managerlibs.h"
#include "modalboxrecorder.h"
#include "path.h"
#include "qcefquery.h"
#include "qcefquerypolicy.h"
#include "queryrouter.h"
#include "sqlitedb.h"
#include "tamsodesk.h"
#include "tempappenvironment.h"
#include "testhttpserver.h"
#include "testmedia.h"
#include "agorasimulator.h"
#include "trtcsimulator.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// The desktop's own handlers: noted, never started.
class DesktopStandIn : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened = url; }

public:
    QUrl opened;
};

struct Client
{
    TempAppEnvironment installed;
    TestHttpServer service;
    ModalBoxRecorder boxes;
    DesktopStandIn desktop;
    Tamsodesk *window = nullptr;
    QList<QUrl> origins;
    qint64 nextQueryId = 1;
};

Client *g_client = nullptr;

QByteArray page(const char *title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
        + "</title></head><body></body></html>";
}

// The shipped configuration, pointed at the stand-in.
QByteArray configuration(const QString &service, const QString &gameHost)
{
    QFile shipped(QStringLiteral(TAMSO_SOURCE_DIR "/apps/client/config/configure.json"));
    FUZZ_CHECK(shipped.open(QIODevice::ReadOnly), "the shipped configuration is missing");
    QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
    QJsonObject config = root.value(QStringLiteral("Config")).toObject();
    config.insert(QStringLiteral("serverDomain"), service);
    config.insert(QStringLiteral("environment"), 0);
    config.insert(QStringLiteral("classroomGameDomain"), gameHost + QStringLiteral("game/index.html"));
    for (const char *away : {"crashReportServer", "analyticsServer", "logUploadUrl"})
        config.insert(QLatin1String(away), service + QStringLiteral("away"));
    root.insert(QStringLiteral("Config"), config);
    QJsonObject login = root.value(QStringLiteral("Login")).toObject();
    login.insert(QStringLiteral("url"), service + QStringLiteral("page/login.html"));
    root.insert(QStringLiteral("Login"), login);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Every endpoint of the table answers with a reply that both envelopes read
// as success; enter-live finds a whole room in it.
void serveEndpoints(TestHttpServer &service)
{
    QFile roomFile(QStringLiteral(TAMSO_FUZZ_DATA_DIR "/enterlive-room.json"));
    FUZZ_CHECK(roomFile.open(QIODevice::ReadOnly), "the stand-in's room is missing");
    const QJsonObject room = QJsonDocument::fromJson(roomFile.readAll()).object();
    const QByteArray reply = QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                       {QStringLiteral("message"), QStringLiteral("ok")},
                                                       {QStringLiteral("rpco"), 200},
                                                       {QStringLiteral("msg"), QStringLiteral("ok")},
                                                       {QStringLiteral("data"), QJsonObject()},
                                                       {QStringLiteral("rpbd"), room}})
                                 .toJson(QJsonDocument::Compact);
    const QString base = service.baseUrl();
    for (const QByteArray &name : qApp->dynamicPropertyNames()) {
        const QString value = qApp->property(name.constData()).toString();
        if (value.startsWith(base))
            service.setJsonReply(QUrl(value).path(), reply);
    }
    service.setFileReply(QStringLiteral("/page/login.html"), page("login"), "text/html; charset=utf-8");
    service.setFileReply(QStringLiteral("/page/course.html"), page("course"), "text/html; charset=utf-8");
    service.setFileReply(QStringLiteral("/page/chat.html"), page("chat"), "text/html; charset=utf-8");
}

// Each input's own application folder, ready as the client keeps it.
void prepareFolder()
{
    FUZZ_CHECK(PATH::Instance().InitPath() && DBManager::initDB(), "no application folder");
    TestMedia::setLibvlcArguments(TestMedia::headlessLibvlcArguments());
}

// Handles the page opened: closed again, so no input leaves the next one its files.
void closeDatabases(const QString &funcName, const QJsonObject &reply)
{
    if (funcName == QLatin1String("DB.open") && reply.value(QStringLiteral("return")).toBool())
        ManagerLibs::Instance().getSqliteDB()->close(reply.value(QStringLiteral("data")).toInt());
}

// One query from the page, as a web view handles it: the policy, then the
// dispatcher; the answer the page gets must be one JSON object.
void send(Client &client, const QUrl &origin, const QString &text)
{
    const QCefQuery query(text, client.nextQueryId++, origin);
    const QString funcName = query.webQuery().funcName();
    if (!QCefQueryPolicy::allows(funcName, query.origin()))
        query.setResponseResult(false, QCefQueryPolicy::refusalText(), 0);
    else
        QueryRouter::route(nullptr, query);

    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(query.response().toUtf8(), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && answer.isObject(), "the page's answer is not a JSON object");
    const QJsonObject reply = answer.object();
    FUZZ_CHECK(query.result() == reply.value(QStringLiteral("return")).toBool(false),
               "the page's success differs from the answer's \"return\"");
    FUZZ_CHECK(reply.contains(QStringLiteral("message")), "an answer without \"message\"");
    closeDatabases(funcName, reply);
    FuzzApp::settle();
}

} // namespace

int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::start(TAMSO_FUZZ_TARGET, FuzzApp::Kind::WebViews);
    g_client = new Client;
    Client &client = *g_client;
    FUZZ_CHECK(client.installed.isValid() && client.service.listen(), "no stand-in service");
    const QString service = client.service.baseUrl();
    const QString gameHost = QStringLiteral("http://localhost:%1/").arg(client.service.port());
    FUZZ_CHECK(ConfigureManager::Instance().loadFromJson(configuration(service, gameHost)), "configuration refused");
    ClientStartup::prepareEnvironment();
    serveEndpoints(client.service);
    prepareFolder();

    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &client.desktop, "open");

    client.window = new Tamsodesk;
    client.window->show();
    FuzzApp::settle();

    // The pages that send queries: the service's, the game host's, the
    // client's own local page, a page of anyone, and none at all.
    client.origins = {
        QUrl(service + QStringLiteral("page/course.html")),
        QUrl(gameHost + QStringLiteral("game/index.html")),
        QUrl::fromLocalFile(PATH::Instance().appDir() + QStringLiteral("/WebResources/error.html")),
        QUrl(QStringLiteral("https://pages.elsewhere.example/course.html")),
        QUrl(),
    };
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Client &client = *g_client;
    FuzzInput input(data, size);
    const QUrl origin = client.origins.at(input.takeChoice(client.origins.size()));
    {
        TempAppEnvironment folder;
        FUZZ_CHECK(folder.isValid(), "no application folder");
        prepareFolder();
        // One query a line, all from the same page.
        while (!input.atEnd())
            send(client, origin, QString::fromUtf8(input.takeUntil('\n')));
    }
    client.boxes.clear();
    client.service.clearRequests();
    trtc::sim::TrtcSimulator::instance()->reset();
    agora::sim::AgoraSimulator::instance()->reset();
    return 0;
}

#include "page_query.moc"
