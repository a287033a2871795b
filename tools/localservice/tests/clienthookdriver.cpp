/*
 * Turns a line-based socket exchange into blocking calls. request() numbers each message, writes
 * it as one line and runs a local event loop until the line with the same id arrives, the socket
 * closes or the time runs out. await(), click() and grab() are thin calls on top of it that unpack
 * the answer. Bytes read beyond the last full line stay in the buffer for the next request.
 */
#include "clienthookdriver.h"

#include <QFile>

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

bool ClientHookDriver::connectTo(const QString &path)
{
    if (m_socket.state() == QLocalSocket::ConnectedState)
        return true;
    // Drops whatever an earlier failed attempt left behind, so a caller can poll this method until
    // the client listens.
    m_socket.abort();
    m_socket.connectToServer(path);
    return m_socket.waitForConnected(1000);
}

QJsonObject ClientHookDriver::request(const QString &op, QJsonObject arguments, int timeoutMs)
{
    const qint64 id = m_nextId++;
    arguments.insert(QStringLiteral("id"), id);
    arguments.insert(QStringLiteral("op"), op);
    m_socket.write(QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n');

    QJsonObject answer;
    QEventLoop loop;
    const auto readLines = [&] {
        m_buffer += m_socket.readAll();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
            // The line leaves the buffer before its id is compared, so a late answer to a request
            // that had already timed out is discarded here rather than taken for this one.
            m_buffer.remove(0, end + 1);
            if (qint64(line.value(QStringLiteral("id")).toDouble()) == id) {
                answer = line;
                loop.quit();
            }
        }
    };
    const QMetaObject::Connection reading = QObject::connect(&m_socket, &QLocalSocket::readyRead, &loop, readLines);
    QObject::connect(&m_socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Reads what has already arrived, for which readyRead may not fire again. A quit() before
    // exec() has no effect on the loop, hence the check of the answer before entering it.
    readLines();
    if (answer.isEmpty() && m_socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    // readLines refers to locals of this call, so it must not run once they are gone.
    QObject::disconnect(reading);
    if (answer.isEmpty())
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no answer to ") + op}};
    return answer;
}

bool ClientHookDriver::await(const QString &className, bool visible, int timeoutMs, QString *error)
{
    const QJsonObject answer = request(QStringLiteral("await"),
                                       {{QStringLiteral("class"), className}, {QStringLiteral("visible"), visible}},
                                       timeoutMs);
    if (error)
        *error = answer.value(QStringLiteral("error")).toString();
    return answer.value(QStringLiteral("ok")).toBool();
}

bool ClientHookDriver::click(const QString &className, const QString &button, QString *error)
{
    const QJsonObject answer = request(QStringLiteral("click"),
                                       {{QStringLiteral("class"), className}, {QStringLiteral("button"), button}});
    if (error)
        *error = answer.value(QStringLiteral("error")).toString();
    return answer.value(QStringLiteral("ok")).toBool();
}

QJsonObject ClientHookDriver::grab(const QString &className, const QString &file)
{
    const QJsonObject answer = request(QStringLiteral("grab"), {{QStringLiteral("class"), className}});
    const QByteArray png = QByteArray::fromBase64(answer.value(QStringLiteral("png")).toString().toLatin1());
    QFile picture(file);
    // A refused or failed request carries no "png" and decodes to no bytes, so it ends here before
    // the file is opened or truncated.
    if (png.isEmpty() || !picture.open(QIODevice::WriteOnly | QIODevice::Truncate) || picture.write(png) != png.size())
        return QJsonObject();
    return answer;
}
