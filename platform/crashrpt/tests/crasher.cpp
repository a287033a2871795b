// Installs the reporter like the client does and then dies of a signal.
// crasher <report folder> <log file> <mobile> <signal number>

#include "crashrpt.h"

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
    crashrpt::InstallInfo info;
    info.appName = QStringLiteral("Tamsodesk");
    info.appVersion = QStringLiteral("1.2.3");
    info.flags = crashrpt::HandleAllSignals | crashrpt::RawUpload;
    info.reportFolder = QString::fromLocal8Bit(argv[1]);
    if (crashrpt::install(info) != 0)
        return 3;
    crashrpt::addFile(QString::fromLocal8Bit(argv[2]), QString(), QStringLiteral("Log File"), crashrpt::CopyAtCrash);
    crashrpt::addProperty(QStringLiteral("mobile"), QString::fromLocal8Bit(argv[3]));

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
