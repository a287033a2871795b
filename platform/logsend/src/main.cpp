// Logsend <mobile number> <log folder>: uploads the folder's log files.

#include "logsender.h"
#include "logsendlogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

// Exit codes: 0 when no upload failed, 1 for bad arguments, 2 when at least one upload failed, 3
// when no address is configured.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The first argument is the program itself, so three entries mean a number and a folder.
    if (arguments.size() < 3 || arguments.at(1).isEmpty() || !QDir(arguments.at(2)).exists()) {
        qCWarning(lcLogsend) << "usage: Logsend <mobile number> <log folder>";
        return 1;
    }
    const QString url = LogSender::configuredUrl();
    if (url.isEmpty()) {
        qCWarning(lcLogsend) << "no log upload address configured";
        return 3;
    }
    const LogSender::Result result = LogSender(url).send(arguments.at(1), arguments.at(2));
    qCInfo(lcLogsend) << "logs sent:" << result.sent << "failed:" << result.failed << "skipped:" << result.skipped;
    // Skipped files do not count as failure, and a folder without files also ends with 0.
    return result.failed == 0 ? 0 : 2;
}
