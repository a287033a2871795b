#pragma once

// The updater's application object: one updater per machine user at a time.
// The first instance holds the instance mark (the system layer's
// InstanceLock) under the unique key and listens on a local socket; a second
// start finds the mark held and hands its message to the first through that
// socket. Both names carry the user's id, so another user's updater neither
// blocks nor receives ours.

#include "instancelock.h"

#include <QApplication>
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

    // A name of this user's: the given one, then "_" and the user's id.
    static QString forThisUser(const QString &name);
    QString uniqueKey() const { return m_uniqueKey; }
    QString serverName() const { return m_serverName; }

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
    InstanceLock m_instanceLock;
    QLocalServer *m_localServer = nullptr;
};

} // namespace updater
