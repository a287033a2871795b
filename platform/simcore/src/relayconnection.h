#pragma once
// The socket side of a RelayLink. It lives on a thread of its own (engines call
// from any thread and the socket needs an event loop), keeps what the engine
// sends until the relay is reached, retries a lost connection and hands far-side
// events to the engine's handler.

#include "relaylink.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <mutex>

class QThread;
class QTimer;
class QWebSocket;

namespace simcore {

class RelayConnection : public QObject
{
    Q_OBJECT
public:
    RelayConnection(const QUrl &url, const QString &key, const QString &vendor, const QString &instance,
                    RelayLink::FarSideHandler handler);
    ~RelayConnection() override;

    // Starts the thread and the first connection attempt.
    void start();
    // Stops the handler, closes the socket and ends the thread. Not from the handler.
    void stop();
    // Any thread. A presence call (RelayLink::isPresenceCall) is also kept, to
    // go out again after the relay was lost.
    void post(const QByteArray &message, const QString &method = QString());
    bool isWelcomed() const { return m_welcomed.load(); }

    // Messages kept while the relay cannot be reached; the oldest go beyond this.
    static constexpr int kMaxPendingMessages = 2000;
    static constexpr int kFirstRetryMs = 250;
    static constexpr int kMaxRetryMs = 4000;

private:
    void openSocket();
    void onConnected();
    void onDisconnected();
    void onTextMessage(const QString &text);
    void sendOrKeep(const QByteArray &message);
    void keepPresence(const QString &method, const QByteArray &message);
    void deliver(const QString &event, const QVariantMap &args);

    const QUrl m_url;
    const QString m_key;
    const QString m_vendor;
    const QString m_instance;

    std::mutex m_handlerMutex;
    RelayLink::FarSideHandler m_handler; // cleared by stop()

    QThread *m_thread = nullptr;
    // Owned on the link thread.
    QWebSocket *m_socket = nullptr;
    QTimer *m_retryTimer = nullptr;
    QList<QByteArray> m_pending;
    bool m_connected = false;
    bool m_refused = false;
    bool m_warnedUnreachable = false;
    // The link was welcomed once and then lost: the next welcome restores it.
    bool m_lost = false;
    // The calls that put the engine where it is, in their order, one per method.
    QList<QPair<QString, QByteArray>> m_presence;
    int m_retryMs = kFirstRetryMs;
    std::atomic<bool> m_welcomed{false};
};

} // namespace simcore
