// Starts the updater's application object as a real start does: says
// "first" when it holds the single-instance key (then reports each message
// another start hands it, and waits to be killed) or "running" when it found
// a first instance, which it hands "hello from <pid>".
#include "singleapplication.h"

#include <cstdio>

using updater::SingleApplication;

int main(int argc, char *argv[])
{
    SingleApplication app(argc, argv, QStringLiteral("update"), QString::fromLocal8Bit(argc > 1 ? argv[1] : ""));
    if (app.isRunning()) {
        std::printf("running\n");
        std::fflush(stdout);
        return app.sendMessage(QStringLiteral("hello from %1").arg(QCoreApplication::applicationPid())) ? 0 : 1;
    }
    QObject::connect(&app, &SingleApplication::messageAvailable, [](const QString &message) {
        std::printf("message: %s\n", message.toUtf8().constData());
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
