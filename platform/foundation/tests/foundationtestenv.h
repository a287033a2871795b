#pragma once

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

// A throw-away application folder and home for one test: TAMSO_APP_DIR points at
// <tmp>/app, HOME at <tmp>/home with QStandardPaths in test mode, so the data folder
// lands inside the temporary folder too. Everything goes when the object does.
class FoundationTestEnv
{
public:
    FoundationTestEnv()
        : m_oldAppDir(qgetenv("TAMSO_APP_DIR")), m_oldHome(qgetenv("HOME"))
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir().mkpath(appDir());
        QDir().mkpath(m_tmp.path() + QStringLiteral("/home"));
        qputenv("TAMSO_APP_DIR", appDir().toUtf8());
        qputenv("HOME", (m_tmp.path() + QStringLiteral("/home")).toUtf8());
    }
    ~FoundationTestEnv()
    {
        restore("TAMSO_APP_DIR", m_oldAppDir);
        restore("HOME", m_oldHome);
    }
    FoundationTestEnv(const FoundationTestEnv &) = delete;
    FoundationTestEnv &operator=(const FoundationTestEnv &) = delete;

    bool isValid() const { return m_tmp.isValid(); }
    QString root() const { return m_tmp.path(); }
    QString appDir() const { return m_tmp.path() + QStringLiteral("/app"); }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_tmp;
    QByteArray m_oldAppDir;
    QByteArray m_oldHome;
};
