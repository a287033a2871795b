/*
 * Runs a LocalService inside the test process and points the process-wide HttpUtil at it. start()
 * builds the service from the stored options, registers its secrets with SeededSecrets and hands
 * HttpUtil the address and credentials; the request, sign-in and configuration helpers use the
 * running service, so they need a successful start() first. kill() keeps the ports and key in
 * members, and the next start() feeds them back, which lets a client find the same service again.
 */
#include "servicefixture.h"

#include "clientconfig.h"
#include "configuremanager.h"
#include "httputil.h"
#include "relayserver.h"
#include "seededsecrets.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// m_dir is declared before m_dataDir, so its path exists when the default folder is derived from
// it. The fixture owns that folder, not the service, so the data outlives kill().
ServiceFixture::ServiceFixture(const QString &dataDir, localservice::LessonMaking lesson)
    : m_dataDir(dataDir.isEmpty() ? m_dir.path() + QStringLiteral("/data") : dataDir)
    , m_lesson(lesson)
{
}

// HttpUtil is a singleton that outlives the fixture, so credentials left in it would reach the
// next test.
ServiceFixture::~ServiceFixture()
{
    if (m_service)
        m_service->stop();
    HttpUtil::getInstance()->clearCredentials();
}

// The ports and key have to be read while the service object still exists. A second call finds no
// service and keeps the values already saved.
void ServiceFixture::kill()
{
    if (!m_service)
        return;
    m_port = m_service->port();
    m_relayPort = m_service->relay().port();
    m_key = m_service->key();
    m_service->stop();
    m_service.reset();
}

// Call kill() first: it alone saves the ports and key that start() reuses.
bool ServiceFixture::startAgain(QString *error)
{
    return start(error);
}

bool ServiceFixture::start(QString *error)
{
    localservice::ServiceOptions options;
    options.dataDir = m_dataDir;
    options.lesson = m_lesson;
    options.port = m_port;
    options.relayPort = m_relayPort;
    options.key = m_key;
    // The watcher below is set before the service starts, so that it is in place for the first
    // reply.
    m_service = std::make_unique<localservice::LocalService>(options);
    // What the service hands out (login, engine and report tokens, signatures) and
    // the credentials of its data folder are secrets the client's logs never show.
    m_service->context().replyWatcher = [](const localservice::ServiceReply &reply) {
        SeededSecrets::observeBody(reply.body);
    };
    // On failure HttpUtil keeps its earlier address and credentials, and nothing is seeded.
    if (!m_service->start(error))
        return false;
    SeededSecrets::seed(QStringLiteral("appSecret"), m_service->secrets().appSecret());
    SeededSecrets::seed(QStringLiteral("relay key"), QString::fromLatin1(m_service->key()));
    for (const localservice::DemoStudent &student : m_service->data().students())
        SeededSecrets::seed(QStringLiteral("password"), m_service->secrets().password(student.mobile));
    HttpUtil::getInstance()->setServiceAddress(m_service->baseUrl());
    HttpUtil::getInstance()->setAppCredentials(m_service->secrets().appKey(), m_service->secrets().appSecret());
    return true;
}

// The file is read back from disk after writing, so ConfigureManager loads the very bytes a client
// would find there. A failure at any step returns false.
bool ServiceFixture::loadClientConfig(const QString &shippedConfig, const QString &file, QString *error)
{
    const localservice::ClientConfigTarget target{m_service->baseUrl(), m_service->relayUrl(),
                                                  QString::fromLatin1(m_service->key()), m_service->secrets().appKey(),
                                                  m_service->secrets().appSecret()};
    if (!localservice::ClientConfig::write(shippedConfig, file, target, error))
        return false;
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file;
        return false;
    }
    return ConfigureManager::Instance().loadFromJson(written.readAll(), error);
}

// The index must lie within the service's student list, as at() requires. A reply without
// data.lgtk gives an empty string, both to the caller and to HttpUtil, so an empty result means
// the sign-in did not work.
QString ServiceFixture::signIn(int studentIndex)
{
    const localservice::DemoStudent &student = m_service->data().students().at(studentIndex);
    QByteArray reply;
    const QJsonObject body{{QStringLiteral("mobile"), student.mobile},
                           {QStringLiteral("password"), m_service->secrets().password(student.mobile)}};
    HttpUtil::getInstance()->post(url(QStringLiteral("student/user/user/login")), body, reply);
    const QString token = QJsonDocument::fromJson(reply).object().value(QStringLiteral("data")).toObject()
                              .value(QStringLiteral("lgtk")).toString();
    HttpUtil::getInstance()->setLoginToken(token);
    return token;
}

// A body that is not a JSON object gives an empty object, so looking up a key in it finds nothing.
QJsonObject ServiceFixture::Reply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// HTTP header names ignore case, so "content-type" finds "Content-Type". The first match wins, and
// a missing header reads the same as an empty one.
QByteArray ServiceFixture::Reply::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

// Goes past HttpUtil, so a test can send wrong, missing or repeated signing headers. The path is
// appended to the base URL as it stands.
ServiceFixture::Reply ServiceFixture::raw(const QByteArray &method, const QString &path, const QByteArray &body,
                                          const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url(path)));
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply that had already finished would not signal again, and the loop would then wait for
    // the timer.
    if (!reply->isFinished())
        loop.exec();
    Reply answer;
    // Without an HTTP answer, as after a refused connection or the 10 s limit, the attribute is
    // invalid and status becomes 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return answer;
}

// The signature covers method, target, timestamp, nonce and body, so the request sent with these
// headers must carry the same ones; changing one afterwards makes a request whose signature does
// not match.
QList<QPair<QByteArray, QByteArray>> ServiceFixture::signedHeaders(const QByteArray &method, const QByteArray &target,
                                                                   const QByteArray &body, qint64 timestampMs,
                                                                   const QByteArray &nonce, const QString &token) const
{
    // Converted once so that the header and the signature hold identical bytes: 1500 becomes
    // "1500" in both.
    const QByteArray timestamp = QByteArray::number(timestampMs);
    QList<QPair<QByteArray, QByteArray>> headers{
        {"Content-Type", "application/json; charset=utf-8"},
        {"X-App-Key", m_service->secrets().appKey().toUtf8()},
        {"X-Timestamp", timestamp},
        {"X-Nonce", nonce},
        {"X-Signature", HttpUtil::signature(m_service->secrets().appSecret().toUtf8(), method, target, timestamp,
                                            nonce, body)}};
    // The token is not an input of the signature, so adding or dropping it leaves X-Signature
    // unchanged.
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    return headers;
}

// Authorised by the service's key in X-Console-Key instead of a signature. Just the body comes
// back, so a request that got no answer shows as an empty one.
QByteArray ServiceFixture::consoleAction(const QJsonObject &action)
{
    return raw("POST", QStringLiteral("console/api/action"), QJsonDocument(action).toJson(QJsonDocument::Compact),
               {{"Content-Type", "application/json"}, {"X-Console-Key", m_service->key()}})
        .body;
}

QByteArray ServiceFixture::consoleVersion(const QJsonObject &offer)
{
    return raw("POST", QStringLiteral("console/api/version"), QJsonDocument(offer).toJson(QJsonDocument::Compact),
               {{"Content-Type", "application/json"}, {"X-Console-Key", m_service->key()}})
        .body;
}

// Room and vendor must match in the same entry: one for room 8001 with vendor A and one for 8002
// with vendor B do not satisfy a query for 8001 and B.
bool ServiceFixture::journalHas(const QString &what, const QString &liveRoomId, const QString &vendor) const
{
    for (const QJsonValue &value : m_service->classroom().journalOf(what)) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("liveRoomId")).toString() != liveRoomId)
            continue;
        if (vendor.isEmpty()
            || entry.value(QStringLiteral("detail")).toObject().value(QStringLiteral("vendor")).toString() == vendor)
            return true;
    }
    return false;
}
