/*
 * Runs a program as a child process, cuts its output into lines and lets a test wait for a line, a
 * kill point or the end. readAvailable() fills the list of lines and waitForLine() consumes it
 * through m_nextLine, so a line passed over by one wait is not offered to a later one: waits must
 * follow the order of the output. reach() is the child's half and prints the line that
 * waitForKillPoint() looks for.
 */
#include "killedchild.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

KilledChild::KilledChild()
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { readAvailable(); });
}

KilledChild::~KilledChild()
{
    if (isRunning())
        kill();
}

bool KilledChild::start(const QString &program, const QStringList &arguments, const QString &killAt)
{
    // A copy is changed, so the kill point of one start does not carry over to the next.
    QProcessEnvironment environment = m_environment;
    if (killAt.isEmpty())
        environment.remove(QString::fromLatin1(KillPoint::kEnvironment));
    else
        environment.insert(QString::fromLatin1(KillPoint::kEnvironment), killAt);
    m_process.setProcessEnvironment(environment);
    if (!m_folder.isEmpty())
        m_process.setWorkingDirectory(m_folder);
    m_output.clear();
    m_pending.clear();
    m_lines.clear();
    m_nextLine = 0;
    m_process.start(program, arguments);
    return m_process.waitForStarted(30000);
}

void KilledChild::readAvailable()
{
    const QByteArray bytes = m_process.readAll();
    m_output += bytes;
    m_pending += bytes;
    int end;
    // Only complete lines leave m_pending: of "ab\ncd", "ab" is stored and "cd" stays until its
    // newline comes.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
    }
}

bool KilledChild::waitForLine(const std::function<bool(const QString &)> &wanted, int timeoutMs, QString *line)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readAvailable();
        while (m_nextLine < m_lines.size()) {
            const QString next = m_lines.at(m_nextLine++);
            if (wanted(next)) {
                if (line)
                    *line = next;
                return true;
            }
        }
        // Tested after the stored lines are used up, so a line read from a child that has already
        // ended can still match.
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // Output that comes while the child ends is read by the loop above.
        waitForEvent(deadline);
    }
}

void KilledChild::waitForEvent(const QDeadlineTimer &deadline)
{
    // The parent's event loop runs meanwhile: a server of the test answers the child.
    QEventLoop loop;
    QObject::connect(&m_process, &QProcess::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The timer bounds the wait should no signal come: 300 ms left gives 300, 5000 gives 1000, and
    // an expired deadline gives 1.
    QTimer::singleShot(int(qBound<qint64>(1, deadline.remainingTime(), 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

bool KilledChild::waitForLine(const QString &prefix, int timeoutMs, QString *line)
{
    return waitForLine([&](const QString &text) { return text.startsWith(prefix); }, timeoutMs, line);
}

bool KilledChild::waitForKillPoint(const QString &name, int timeoutMs)
{
    const QString wanted = QStringLiteral("kill-point ") + name;
    // Compared whole, so a wait for "save" does not stop at "kill-point saved".
    return waitForLine([&](const QString &text) { return text == wanted; }, timeoutMs);
}

bool KilledChild::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    m_process.kill(); // SIGKILL
    m_process.waitForFinished(30000);
    readAvailable();
    // A child ended by the signal reports CrashExit; one that ended normally just before it gives
    // false.
    return m_process.exitStatus() == QProcess::CrashExit;
}

bool KilledChild::finish(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        waitForEvent(deadline);
    readAvailable();
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
           && m_process.exitCode() == 0;
}

namespace KillPoint {

void reach(const char *name)
{
    const char *chosen = std::getenv(kEnvironment);
    const bool stop = chosen && std::strcmp(chosen, name) == 0;
    std::fprintf(stdout, "kill-point %s\n", name);
    // Output to a pipe is buffered; without the flush the child would pause with its announcement
    // unsent while the parent waits for it.
    std::fflush(stdout);
    if (!stop)
        return;
    // The parent's SIGKILL ends the process here; nothing of the road after it runs.
    for (;;)
        ::pause();
}

} // namespace KillPoint
