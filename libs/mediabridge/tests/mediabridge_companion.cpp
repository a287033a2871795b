// A companion program for the channel's tests: it connects to the two sockets named
// after its own file name, greets, and answers each message: "quit" with "bye" (then
// it ends), "big" with a 4096-byte message, "oversize" with a 5000-byte message and
// "after oversize", anything else with "echo:" and the message. It ends when
// Mediabridge goes away, and after 30 s in any case.

#include "appipc.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

using mediabridge::AppIpc;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QLocalSocket fromBridge; // Mediabridge writes, we read
    QLocalSocket toBridge;   // we write, Mediabridge reads
    fromBridge.connectToServer(AppIpc::WriteChannelName(self));
    toBridge.connectToServer(AppIpc::ReadChannelName(self));
    if (!fromBridge.waitForConnected(5000) || !toBridge.waitForConnected(5000))
        return 2;

    auto send = [&](const QByteArray &message) {
        toBridge.write(AppIpc::Frame(message));
        toBridge.waitForBytesWritten(5000);
    };
    QByteArray buffer;
    QObject::connect(&fromBridge, &QLocalSocket::readyRead, [&] {
        buffer.append(fromBridge.readAll());
        while (buffer.size() >= AppIpc::kLengthBytes) {
            const quint32 length = qFromBigEndian<quint32>(buffer.constData());
            if (buffer.size() < AppIpc::kLengthBytes + int(length))
                return;
            const QByteArray message = buffer.mid(AppIpc::kLengthBytes, int(length));
            buffer.remove(0, AppIpc::kLengthBytes + int(length));
            if (message == "quit") {
                send("bye");
                toBridge.disconnectFromServer();
                app.quit();
                return;
            }
            if (message == "big") {
                send(QByteArray(AppIpc::kMaxMessageBytes, 'x'));
            } else if (message == "oversize") {
                send(QByteArray(5000, 'y'));
                send("after oversize");
            } else {
                send("echo:" + message);
            }
        }
    });
    QObject::connect(&fromBridge, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    QObject::connect(&toBridge, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    send("hello " + QFileInfo(self).fileName().toUtf8());
    return app.exec();
}
