#pragma once

// A throw-away application folder for one test: the base library's paths
// (through TAMSO_APP_DIR), QStandardPaths in test mode, HOME and the XDG
// folders, QSettings in every format and scope, and the current directory all
// point into it. Everything is restored and removed on destruction; the log files
// written in it are kept for the suite's secret scan first (KeptLogs).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

class TempAppEnvironment
{
public:
    TempAppEnvironment();
    ~TempAppEnvironment();

    TempAppEnvironment(const TempAppEnvironment &) = delete;
    TempAppEnvironment &operator=(const TempAppEnvironment &) = delete;

    bool isValid() const;
    QString appDir() const;
    QString filePath(const QString &relative) const;
    // Creates the folders on the way; false when the file cannot be written.
    bool writeFile(const QString &relative, const QByteArray &content);
    QByteArray readFile(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    void setEnv(const char *name, const QByteArray &value);

    QTemporaryDir m_dir;
    QString m_previousCwd;
    bool m_previousTestMode = false;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnv;
};
