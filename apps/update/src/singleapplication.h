#pragma once

// The updater's application object: one updater per machine user at a time.
// The first instance holds a one-byte shared-memory segment under the unique
// key and listens on a local socket; a second start finds the segment and
// hands its message to the first through that socket.

#include <QApplication>
#include <QSharedMemory>
#include <QString>

class QLocalServer;

namespace updater {

class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    static constexpr int kSocketWaitMs = 3000;

    SingleApplication(int &argc, char **argv, const QString &uniqueKey, const QString &serverName);
    ~SingleApplication() override;

    bool isRunning() const { return m_isRunning; }
    // True when the text reached the first instance's server within the waits.
    bool sendMessage(const QString &message);

signals:
    void messageAvailable(const QString &message);

public slots:
    void onReceiveMessage();

private:
    bool m_isRunning = false;
    QString m_uniqueKey;
    QString m_serverName;
    QSharedMemory m_sharedMemory;
    QLocalServer *m_localServer = nullptr;
};

} // namespace updater
