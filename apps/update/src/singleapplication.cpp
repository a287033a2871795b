#include "singleapplication.h"

#include "updatelogging.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace updater {

namespace {

// The name comes from the command line: a separator in it would make it a
// path, and the stale-socket removal below would delete that file.
QString socketName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("update") : name;
}

} // namespace

QString SingleApplication::forThisUser(const QString &name)
{
    return name + QLatin1Char('_') + QString::number(::getuid());
}

SingleApplication::SingleApplication(int &argc, char **argv, const QString &uniqueKey, const QString &serverName)
    : QApplication(argc, argv)
    , m_uniqueKey(forThisUser(uniqueKey))
    , m_serverName(forThisUser(socketName(serverName)))
    , m_instanceLock(m_uniqueKey)
{
    switch (m_instanceLock.tryLock()) {
    case InstanceLock::Result::HeldElsewhere:
        m_isRunning = true;
        return;
    case InstanceLock::Result::Failed:
        qCDebug(lcUpdate).noquote() << "Unable to create single instance:" << m_instanceLock.errorString();
        break;
    case InstanceLock::Result::Acquired:
        break;
    }

    m_localServer = new QLocalServer(this);
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &SingleApplication::onReceiveMessage);
    // The socket file of an updater that crashed is still there; we hold the
    // mark now, so it cannot be a live one.
    QLocalServer::removeServer(m_serverName);
    if (!m_localServer->listen(m_serverName))
        qCDebug(lcUpdate) << "local server not listening:" << m_localServer->errorString();
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::sendMessage(const QString &message)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kSocketWaitMs)) {
        qCDebug(lcUpdate).noquote() << socket.errorString();
        return false;
    }
    socket.write(message.toUtf8());
    if (!socket.waitForBytesWritten(kSocketWaitMs)) {
        qCDebug(lcUpdate).noquote() << socket.errorString();
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

void SingleApplication::onReceiveMessage()
{
    QLocalSocket *socket = m_localServer ? m_localServer->nextPendingConnection() : nullptr;
    if (!socket)
        return;
    // The socket belongs to the server; free it once this message is read.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!socket->bytesAvailable() && !socket->waitForReadyRead(kSocketWaitMs)) {
        qCDebug(lcUpdate).noquote() << socket->errorString();
        socket->disconnectFromServer();
        return;
    }
    const QString message = QString::fromUtf8(socket->readAll());
    emit messageAvailable(message);
    socket->disconnectFromServer();
}

} // namespace updater
