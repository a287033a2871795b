#include "exceptionhandler.h"

#include "atrionlogging.h"
#include "crashhandling.h"
#include "minidump.h"
#include "path.h"
#include "signalsafe.h"
#include "systemlog.h"

#include <QCoreApplication>
#include <QFile>

#include <ctime>

namespace {

// "<application folder>/<application name>_", taken on the GUI thread at install.
char g_dumpPrefix[4096];

} // namespace

ExceptionHandler::ExceptionHandler(QObject *parent) : QObject(parent) {}

ExceptionHandler::~ExceptionHandler() = default;

void ExceptionHandler::install()
{
    QString name = QCoreApplication::applicationName();
    // A name is one file name: no folder of its own.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QByteArray prefix = QFile::encodeName(PATH::Instance().appDir() + QLatin1Char('/') + name + QLatin1Char('_'));
    // Room for the seconds and ".dmp" after it.
    if (prefix.size() + 32 > int(sizeof g_dumpPrefix)) {
        qCWarning(lcAtrion) << "ExceptionHandler: the application folder's path is too long: crashes write no dump";
        g_dumpPrefix[0] = '\0';
    } else {
        SignalSafe::appendText(g_dumpPrefix, g_dumpPrefix + sizeof g_dumpPrefix, prefix.constData());
    }
    CrashHandling::setUnhandledExceptionFilter(&ExceptionHandler::unhandledExceptionFunction);
}

long ExceptionHandler::unhandledExceptionFunction(ExceptionPointers *info)
{
    char path[sizeof g_dumpPrefix];
    const char *end = path + sizeof path;
    char *p = SignalSafe::appendText(path, end, g_dumpPrefix);
    if (p != path) {
        p = SignalSafe::appendNumber(p, end, static_cast<long long>(::time(nullptr)));
        SignalSafe::appendText(p, end, ".dmp");
    }
    char line[sizeof path + 64];
    const char *lineEnd = line + sizeof line;
    SignalSafe::appendText(SignalSafe::appendText(line, lineEnd, "unhandledExceptionFunction: "), lineEnd, path);
    // Before the dump: the log names it even when it cannot be written.
    SystemLog::logAtCrash(line);
    if (path[0] != '\0' && info)
        MiniDump::writeFile(path, *info);
    CrashHandling::exitProcess(kExitStatusBase + (info ? info->signalNumber : 0));
}
