// A host of the frame that installs its crash filter and faults on purpose:
// its log opened in the application folder (TAMSO_APP_DIR), the secret of
// TAMSO_CRASH_SECRET registered and kept as a login token is, a line logged,
// then a bad access on a thread of its own. Prints "thread <id>" for that
// thread before it faults.

#include "appproperties.h"
#include "exceptionhandler.h"
#include "path.h"
#include "systemlog.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCrashingHost, "tamso.crashinghost")

int main(int argc, char *argv[])
{
    // No core file: the dump is what the test looks at.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TamsoFrameHost"));
    PATH::Instance().InitPath();
    if (!SystemLog::Instance().InitLog())
        return 2;
    const QString secret = qEnvironmentVariable("TAMSO_CRASH_SECRET");
    SystemLog::registerSecret(secret);
    AppProperties::lgtk.set(secret);
    qCInfo(lcCrashingHost).noquote() << "the token is" << secret;

    ExceptionHandler::install();
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return 3;
    std::thread worker([page] {
        qCInfo(lcCrashingHost) << "the last line before the fault";
        std::printf("thread %ld\n", long(::syscall(SYS_gettid)));
        std::fflush(stdout);
        *static_cast<volatile int *>(page) = 1;
    });
    worker.join();
    return 0;
}
