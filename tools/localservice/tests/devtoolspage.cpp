/*
 * Finds a page in the JSON list served on a local port and runs script in it over a WebSocket.
 * Each lookup asks for the list afresh; attach() takes the page's socket address from it and opens
 * m_socket, which evaluate() then needs. The waits run in a nested QEventLoop ended by a signal or
 * a timer, so calls look synchronous while other events of the thread are still handled.
 */
#include "devtoolspage.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSocket>

namespace {

constexpr int kListTimeoutMs = 5000;

// Empty when the request fails, times out or brings no JSON array, so callers see a client that is
// not up yet as one without pages.
QJsonArray pageList(quint16 port)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kListTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonArray pages = reply->isFinished() ? QJsonDocument::fromJson(reply->readAll()).array() : QJsonArray();
    // Ends a request that the timer cut short. The body is read before this because abort() closes
    // the reply.
    reply->abort();
    reply->deleteLater();
    return pages;
}

QJsonObject pageOf(quint16 port, const QString &part)
{
    for (const QJsonValue &value : pageList(port)) {
        const QJsonObject page = value.toObject();
        if (page.value(QStringLiteral("type")).toString() == QLatin1String("page")
            && page.value(QStringLiteral("url")).toString().contains(part))
            return page;
    }
    return QJsonObject();
}

} // namespace

DevToolsPage::DevToolsPage(quint16 port) : m_port(port) {}

// Defined here because destroying m_socket needs the complete QWebSocket type, which the header
// only declares.
DevToolsPage::~DevToolsPage() = default;

QString DevToolsPage::findPage(const QString &part)
{
    return pageOf(m_port, part).value(QStringLiteral("url")).toString();
}

// When no page matches, a socket from an earlier attach() stays as it was; otherwise it is
// replaced, even if the new one fails to connect.
bool DevToolsPage::attach(const QString &part, QString *error)
{
    const QString address = pageOf(m_port, part).value(QStringLiteral("webSocketDebuggerUrl")).toString();
    if (address.isEmpty()) {
        *error = QStringLiteral("no page with ") + part;
        return false;
    }
    m_socket = std::make_unique<QWebSocket>();
    QEventLoop loop;
    QObject::connect(m_socket.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(kListTimeoutMs, &loop, &QEventLoop::quit);
    m_socket->open(QUrl(address));
    loop.exec();
    // The timer ends the loop just as a signal does, so the state decides whether the page was
    // reached.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        *error = QStringLiteral("cannot reach the page's debugging socket: ") + m_socket->errorString();
        return false;
    }
    return true;
}

QJsonValue DevToolsPage::evaluate(const QString &expression, QString *error, int timeoutMs)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        *error = QStringLiteral("not attached to a page");
        return QJsonValue::Undefined;
    }
    // Ids start at 1 and toInt() gives 0 for a message without one, so protocol events never
    // match. An answer to call 1 that comes late is likewise passed over while call 2 waits.
    const int id = m_nextId++;
    const QJsonObject request{
        {QStringLiteral("id"), id},
        {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("expression"), expression},
                                               {QStringLiteral("awaitPromise"), true},
                                               {QStringLiteral("returnByValue"), true}}}};
    QJsonObject answer;
    QEventLoop loop;
    const QMetaObject::Connection reading =
        QObject::connect(m_socket.get(), &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.value(QStringLiteral("id")).toInt() != id)
                return; // an event or an earlier answer
            answer = message;
            loop.quit();
        });
    QObject::connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    loop.exec();
    QObject::disconnect(reading);

    if (answer.isEmpty()) {
        *error = QStringLiteral("the page did not answer");
        return QJsonValue::Undefined;
    }
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    // A refused command carries a top-level error, a script that throws carries exceptionDetails
    // inside result; the caller gets the whole answer as text for both.
    if (answer.contains(QStringLiteral("error")) || result.contains(QStringLiteral("exceptionDetails"))) {
        *error = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        return QJsonValue::Undefined;
    }
    // For 6 * 7 the value 42 lies at result.result.value. An expression that yields undefined has
    // no value there and returns Undefined too, so the cleared error is what tells it from a
    // failure.
    error->clear();
    return result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}
