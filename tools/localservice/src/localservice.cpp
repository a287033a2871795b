/*
 * Builds the parts of the service, owns them and ties them together. start() readies the data
 * folder, demo data, secrets and records, then brings up the relay and, last, the HTTP front; the
 * first step that reports a failure ends it with false and a text in error. The handlers reach the
 * parts through m_context, which holds pointers into this object, so the object has to outlive
 * both servers. stop() takes them down again, and the destructor calls it too.
 */
#include "localservice.h"

#include "handlers.h"
#include "httpfront.h"
#include "relayserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#ifndef LOCALSERVICE_ASSETS_DIR
#define LOCALSERVICE_ASSETS_DIR "."
#endif

namespace localservice {

LocalService::LocalService(const ServiceOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_key(options.key.isEmpty() ? DemoSecrets::randomHex(16).toLatin1() : options.key)
{
    if (m_options.assetsDir.isEmpty())
        m_options.assetsDir = defaultAssetsDir();
}

LocalService::~LocalService()
{
    // Also runs after an explicit stop(), as in main(), so stop() has to bear a second call.
    stop();
}

QString LocalService::defaultAssetsDir()
{
    return QStringLiteral(LOCALSERVICE_ASSETS_DIR);
}

bool LocalService::start(QString *error)
{
    if (m_options.dataDir.isEmpty()) {
        *error = QStringLiteral("no data folder given");
        return false;
    }
    if (!QDir().mkpath(m_options.dataDir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_options.dataDir);
        return false;
    }
    // The folder holds the secrets and the records, so only its owner gets access.
    QFile::setPermissions(m_options.dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!m_data.load(m_options.assetsDir + QStringLiteral("/data/demo.json"), error))
        return false;
    // The secrets are loaded or made for these mobiles, so the demo data has to be read first.
    QStringList mobiles;
    for (const DemoStudent &student : m_data.students())
        mobiles.append(student.mobile);
    if (!m_secrets.loadOrCreate(m_options.dataDir, mobiles, error))
        return false;
    if (!m_records.open(m_options.dataDir + QStringLiteral("/records.sqlite"), error))
        return false;
    m_classroom.keepStatesIn(m_options.dataDir + QStringLiteral("/classes.json"));
    if (m_options.lesson == LessonMaking::Make)
        m_media.prepare(m_options.dataDir);

    m_guard = std::make_unique<RequestGuard>(m_secrets, m_records);
    m_guard->setConsoleKey(m_key);
    // The relay gets the same key as the console guard, so one key opens both.
    m_relay = std::make_unique<RelayServer>(m_key, m_classroom, m_data);
    if (!m_relay->listen(m_options.relayPort, error))
        return false;

    m_context.data = &m_data;
    m_context.secrets = &m_secrets;
    m_context.records = &m_records;
    m_context.classroom = &m_classroom;
    m_context.farSide = m_relay.get();
    // A console action that arrives over the relay runs the same handler as one over HTTP; its
    // reply body is parsed back into an object, which is empty if the body is not a JSON object.
    m_relay->setConsoleRunner([this](const QJsonObject &action) {
        ServiceRequest request;
        request.json = action;
        return QJsonDocument::fromJson(handlers::consoleAction(m_context, request).body).object();
    });
    m_context.media = &m_media;
    m_context.versionOffer = &m_versionOffer;
    m_context.dataDir = m_options.dataDir;
    m_http = std::make_unique<HttpFront>(m_context, *m_guard, m_options.assetsDir + QStringLiteral("/pages"));
    if (m_options.traceRequests)
        m_http->traceRequests();
    if (!m_http->bind(m_options.port, error))
        return false;
    // With port 0 the number is known only after bind(), and the address has to be in m_context
    // before run() begins to serve.
    m_context.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(m_http->port());
    m_http->run();
    return true;
}

void LocalService::stop()
{
    // The classroom goes first, while chatPoll() requests may still be waiting in it for up to 15
    // seconds.
    m_classroom.shutdown();
    if (m_http)
        m_http->stop();
    // Goes after the HTTP front because m_context.farSide points to it; from here on relay() must
    // not be called.
    m_relay.reset();
}

QString LocalService::baseUrl() const
{
    return m_context.baseUrl;
}

QString LocalService::relayUrl() const
{
    return m_relay ? m_relay->url() : QString();
}

QString LocalService::consoleUrl() const
{
    return baseUrl() + QStringLiteral("page/console.html?key=") + QString::fromLatin1(m_key);
}

quint16 LocalService::port() const
{
    return m_http ? m_http->port() : 0;
}

QStringList LocalService::summary() const
{
    QStringList lines{QStringLiteral("service  ") + baseUrl(), QStringLiteral("relay    ") + relayUrl(),
                      QStringLiteral("console  ") + consoleUrl(), QStringLiteral("records  ") + m_options.dataDir
                                                                      + QStringLiteral("/records.sqlite")};
    for (const DemoStudent &student : m_data.students())
        lines.append(QStringLiteral("student  %1 / %2 (%3)").arg(student.mobile, m_secrets.password(student.mobile), student.nick));
    return lines;
}

} // namespace localservice
