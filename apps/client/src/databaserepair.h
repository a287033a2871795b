#pragma once

// Start-up check of the client database and its rebuild through the sqlite3
// shell when the quick check does not answer "ok". The damaged file is only
// replaced by a rebuilt copy that is itself sound and holds every row that
// could be read; otherwise it stays where it is. A backup is kept either way.
// The shell's dump holds the user's data in the clear: it is written beside the
// database, in the user's own data folder, readable by the user alone, and
// removed once the repair is over.

#include <QString>

class DatabaseRepair
{
public:
    enum class Outcome {
        NotRun,
        Intact,
        Repaired,
        RepairFailed,
    };

    static constexpr int kShellTimeoutMs = 30000;

    static QString databaseFileName() { return QStringLiteral("clientVN.db"); }
    static QString backupFileName() { return QStringLiteral("clientVN.db-bek"); }
    static QString rebuiltFileName() { return QStringLiteral("clientVN2.db"); }
    static QString scriptFileName() { return QStringLiteral("tmp.sql"); }

    // The per-user data folder with the executable's name replaced by
    // "Tamsodesk", so a renamed executable keeps its database (PATH::dataDir).
    static QString defaultFolder();

    // databaseFolder holds the three database files and, during a repair, the dump.
    explicit DatabaseRepair(const QString &databaseFolder = defaultFolder());

    // true when the database passed the check; false when it did not, also
    // after a successful repair (lastOutcome() tells which).
    bool checkClientDatabase();

    // Turns the dump's closing "ROLLBACK;" line into "COMMIT;" so that the
    // readable part is kept when the script is replayed. Only that line
    // changes, never the word inside data.
    bool rewriteRepairScript();

    Outcome lastOutcome() const { return m_outcome; }
    QString lastError() const { return m_lastError; }

    // The sqlite3 shell: next to the program when it is there, else on PATH.
    void setShellProgram(const QString &program) { m_shellProgram = program; }
    QString shellProgram() const;
    void setShellTimeoutMs(int timeoutMs) { m_shellTimeoutMs = timeoutMs; }

    QString databasePath() const;
    QString backupPath() const;
    QString rebuiltPath() const;
    QString scriptPath() const;

    // "PRAGMA quick_check;" answers "ok". A file that cannot be opened or read
    // counts as damaged. A missing file is created empty (and passes).
    static bool quickCheck(const QString &path, QString *error = nullptr, bool createMissing = true);
    // Rows of every user table, -1 when the file cannot be read.
    static qint64 countRows(const QString &path, QString *error = nullptr);
    // INSERT statements of the dump into user tables, -1 when unreadable.
    static qint64 countDumpRows(const QString &scriptPath);

private:
    bool repair();
    bool runShell(const QStringList &arguments, const QString &inputFile, const QString &outputFile);
    void removeStaleFiles();
    bool fail(const QString &error);

    QString m_folder;
    QString m_shellProgram;
    int m_shellTimeoutMs = kShellTimeoutMs;
    Outcome m_outcome = Outcome::NotRun;
    QString m_lastError;
};
