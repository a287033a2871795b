// Claims the single-instance segment of a version like a running client,
// says so on its output and then waits to be killed.
#include "singleinstanceguard.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SingleInstanceGuard guard(QString::fromLocal8Bit(argc > 1 ? argv[1] : ""));
    const bool claimed = guard.claim() == SingleInstanceGuard::Claim::Claimed;
    std::printf("%s\n", claimed ? "claimed" : "refused");
    std::fflush(stdout);
    if (!claimed)
        return 1;
    return app.exec();
}
