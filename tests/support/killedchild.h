#pragma once

// Fault injection: a program (the real one, or a small program over the real
// library) runs in a child process and is killed with SIGKILL at a chosen point,
// as a crash or a pulled plug would end it; the test then starts it again and
// checks what survived.
//
// The child announces each point it passes as a line "kill-point <name>" on its
// standard output. The point named by TAMSO_KILL_AT (KillPoint::kEnvironment) is
// where it stops: it announces it and waits, so the parent's SIGKILL lands
// exactly there. A parent may also kill on any other line (progress, say).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class KilledChild
{
public:
    KilledChild();
    ~KilledChild();
    KilledChild(const KilledChild &) = delete;
    KilledChild &operator=(const KilledChild &) = delete;

    // Started with this environment (the parent's by default) and working folder.
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    QProcessEnvironment environment() const { return m_environment; }
    void setWorkingDirectory(const QString &folder) { m_folder = folder; }
    // killAt: the point the child stops at (TAMSO_KILL_AT), none when empty.
    bool start(const QString &program, const QStringList &arguments, const QString &killAt = QString());

    // The waits below run the event loop, so a server of the test answers the child.

    // Waits until a line of the child's standard output satisfies the test; false
    // when the child ended or the time ran out first. The line in *line.
    bool waitForLine(const std::function<bool(const QString &)> &wanted, int timeoutMs, QString *line = nullptr);
    bool waitForLine(const QString &prefix, int timeoutMs, QString *line = nullptr);
    // Waits until the child stops at its kill point ("kill-point <name>").
    bool waitForKillPoint(const QString &name, int timeoutMs);

    // SIGKILL and wait until it is gone; true when it was still running.
    bool kill();
    // Waits for a normal end; true when it ended on its own with exit code 0.
    bool finish(int timeoutMs);

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Everything it printed, standard output and error.
    QString output() const { return QString::fromUtf8(m_output); }
    // The last bytes of it, for a failure message.
    QByteArray tail(int bytes = 3000) const { return m_output.right(bytes); }

private:
    void readAvailable();
    // Returns after the next output, the child's end or at most a second.
    void waitForEvent(const QDeadlineTimer &deadline);

    QProcess m_process;
    QProcessEnvironment m_environment;
    QString m_folder;
    QByteArray m_output;
    QByteArray m_pending;
    QStringList m_lines;
    int m_nextLine = 0;
};

namespace KillPoint {

// The variable naming the point a child stops at.
constexpr char kEnvironment[] = "TAMSO_KILL_AT";

// Child side: announces the point and, when it is the chosen one, waits there
// for the parent's SIGKILL (never returns). Any thread; async-signal-unsafe.
void reach(const char *name);

} // namespace KillPoint
