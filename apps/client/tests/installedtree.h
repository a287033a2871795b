#pragma once

// The product laid out as installed (launcher, config.ini, one folder per
// version) inside a test's temporary folder, for tests that run the real
// programs. The client of each version is configured against a local server.

#include "singleinstanceguard.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace InstalledTree {

// A version name no other run of the tests uses, so their single-instance
// keys never meet.
inline QString uniqueVersion(const QString &prefix)
{
    return prefix + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// Runs the build's own layout script: <root>/Launcher, <root>/config.ini,
// <root>/<version>/Tamsodesk and its libraries, config/ and WebResources/.
// The programs are their test variants, which answer boxes and press the
// updater's buttons as the environment below says.
inline bool layOut(const QString &root, const QString &version, QString *output = nullptr)
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_COMMAND_PATH),
                {QStringLiteral("-DBIN_DIR=" BIN_DIR), QStringLiteral("-DOUT_DIR=") + root,
                 QStringLiteral("-DVERSION=") + version, QStringLiteral("-DCONFIG_DIR=" CLIENT_CONFIG_DIR),
                 QStringLiteral("-DVARIANT=test"), QStringLiteral("-P"), QStringLiteral(INSTALL_TREE_SCRIPT)});
    const bool finished = cmake.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(cmake.readAll());
    return finished && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

// The client configuration of one installed version: every address on the
// local server, so nothing leaves the machine.
inline bool configure(const QString &versionDir, const QString &serverBase, const QString &loginUrl,
                      int loginWidth = 900, int loginHeight = 600)
{
    QString base = serverBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QJsonObject config{
        {QStringLiteral("Config"),
         QJsonObject{{QStringLiteral("serverDomain"), base + QLatin1Char('/')},
                     {QStringLiteral("environment"), 0},
                     {QStringLiteral("stage"), QStringLiteral("senior")},
                     {QStringLiteral("crashReportServer"), base},
                     {QStringLiteral("analyticsServer"), base},
                     {QStringLiteral("logUploadUrl"), base + QStringLiteral("/log/upload")},
                     {QStringLiteral("classroomGameDomain"), base + QStringLiteral("/game/index.html")}}},
        {QStringLiteral("Login"),
         QJsonObject{{QStringLiteral("url"), loginUrl},
                     {QStringLiteral("width"), loginWidth},
                     {QStringLiteral("height"), loginHeight}}},
    };
    QFile file(QDir(versionDir).filePath(QStringLiteral("config/configure.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(config).toJson()) > 0;
}

// What the installed programs get: this process's environment without the
// test's application-folder override (an installed client finds its folder
// itself), and a file that receives the client's boxes.
inline QProcessEnvironment programEnvironment(const QString &boxLog)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAMSO_APP_DIR"));
    environment.insert(QStringLiteral("TAMSO_TEST_MODALBOX_LOG"), boxLog);
    return environment;
}

// Processes whose executable is the given file (the launcher starts the
// client detached, so only /proc knows it).
inline QList<qint64> processesOf(const QString &executable)
{
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    QList<qint64> pids;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool isPid = false;
        const qint64 pid = it.fileName().toLongLong(&isPid);
        if (!isPid)
            continue;
        if (QFileInfo(it.filePath() + QStringLiteral("/exe")).canonicalFilePath() == wanted)
            pids << pid;
    }
    return pids;
}

// True while the process exists and has not finished exiting (a zombie has
// already given back everything it held).
inline bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && line.size() > end + 2 && line.at(end + 2) != 'Z' && line.at(end + 2) != 'X';
}

// Ends them at once, as a crash would: nothing of theirs cleans up. Returns
// once they have exited, so what they held can be cleared after them.
inline bool killAll(const QString &executable, int timeoutMs = 10000)
{
    const QList<qint64> pids = processesOf(executable);
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
    return QTest::qWaitFor(
        [&pids] { return std::none_of(pids.cbegin(), pids.cend(), [](qint64 pid) { return isAlive(pid); }); },
        timeoutMs);
}

// Clears the single-instance mark that killed clients of the version left
// behind. A client that has just died may still hold it for a moment, so the
// claim is repeated until it passes.
inline bool releaseInstanceKey(const QString &version, int timeoutMs = 10000)
{
    return QTest::qWaitFor(
        [&version] {
            SingleInstanceGuard guard(version);
            return guard.claim() == SingleInstanceGuard::Claim::Claimed; // and released again as the guard goes
        },
        timeoutMs);
}

} // namespace InstalledTree
