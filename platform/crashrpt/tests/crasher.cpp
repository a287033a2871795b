// Installs the reporter like the client does and then dies of a signal.
// crasher <report folder> <log file> <mobile> <signal number>
// crasher <report folder> <log folder> <mobile> <signal number> <lines>
//   the second form starts the run's log in the folder first, as the client does, and
//   logs that many lines just before it dies.

#include "crashrpt.h"
#include "systemlog.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    // No core file: the report is what the test looks at.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const int lines = argc > 5 ? std::atoi(argv[5]) : 0;
    QString logFile = QString::fromLocal8Bit(argv[2]);
    if (lines > 0) {
        if (!SystemLog::Instance().InitLog(logFile))
            return 5;
        logFile = SystemLog::Instance().logFilePath();
    }
    crashrpt::InstallInfo info;
    info.appName = QStringLiteral("Tamsodesk");
    info.appVersion = QStringLiteral("1.2.3");
    info.flags = crashrpt::HandleAllSignals | crashrpt::RawUpload;
    info.reportFolder = QString::fromLocal8Bit(argv[1]);
    if (crashrpt::install(info) != 0)
        return 3;
    crashrpt::addFile(logFile, QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash);
    crashrpt::addProperty(QStringLiteral("mobile"), QString::fromLocal8Bit(argv[3]));
    for (int i = 0; i < lines; ++i)
        qWarning("line %d of %d", i + 1, lines);

    const int signalNumber = std::atoi(argv[4]);
    if (signalNumber == SIGSEGV) {
        // A real bad access: a write to a page that allows none. Not a null write,
        // which the undefined-behaviour sanitizer would stop before the fault.
        void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 4;
        *static_cast<volatile int *>(page) = 1;
    }
    std::raise(signalNumber);
    return 0;
}
