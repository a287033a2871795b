#pragma once

// When the user confirms quitting, the main window hands the run's logs to the
// log sender program.

#include <QString>

class LogUploadStarter
{
public:
    // appDir: the application folder holding the sender and the "log" folder.
    explicit LogUploadStarter(const QString &appDir);

    QString senderProgram() const; // <appDir>/Logsend
    QString logFolder() const;     // <appDir>/log

    // Starts the sender detached with the mobile number and the log folder,
    // in this order, when the folder exists and the number is known. True
    // when it was started; nobody waits for it.
    bool start(const QString &mobile) const;

private:
    QString m_appDir;
};
