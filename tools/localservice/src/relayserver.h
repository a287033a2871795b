#pragma once
// The simulated clouds' relay: a WebSocket server on loopback that the simulated
// engines of the client join (platform/simcore RelayLink). A link is accepted
// only with the per-run key as its first message. What the student's engines do
// reaches the teacher console's journal; what the teacher does reaches the
// engines of the class as far-side events. Lives on the thread that made it;
// deliver() and links() may be called from any thread.

#include "farside.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>

#include <functional>
#include <mutex>

class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace localservice {

class Classroom;
class DemoData;
struct DemoLesson;

class RelayServer : public QObject, public FarSide
{
    Q_OBJECT
public:
    // The relay closes a refused link with this code.
    static constexpr int kRefusedCloseCode = 4001;
    static constexpr int kHelloTimeoutMs = 5000;
    static constexpr int kMaxMessageBytes = 1024 * 1024;

    RelayServer(const QByteArray &key, Classroom &classroom, const DemoData &data, QObject *parent = nullptr);
    ~RelayServer() override;

    bool listen(quint16 port, QString *error);
    quint16 port() const;
    QString url() const; // ws://127.0.0.1:<port>/relay

    // The console's actions over a socket of their own: a link whose hello names
    // the vendor "console" sends {"op":"action","id",...the action} and gets
    // {"op":"result","id","reply"} with the reply the HTTP API would give. The
    // action runs on the relay's thread, so its far-side events leave at once.
    using ConsoleRunner = std::function<QJsonObject(const QJsonObject &action)>;
    void setConsoleRunner(ConsoleRunner runner) { m_consoleRunner = std::move(runner); }

    void deliver(const QString &vendor, const QString &room, const QString &event, const QJsonObject &args) override;
    void deliverToUser(const QString &vendor, const QString &user, const QString &event,
                       const QJsonObject &args) override;
    QJsonArray links() const override;

signals:
    // A link gave the right key.
    void linkWelcomed(const QString &vendor, const QString &instance);
    // A link was turned away (wrong key, no hello).
    void linkRefused(const QString &reason);
    // A call of a welcomed link, after the relay read it.
    void callReceived(const QString &vendor, const QString &method, const QJsonObject &args);

private:
    struct Link {
        int id = 0;
        QWebSocket *socket = nullptr;
        QTimer *helloTimer = nullptr;
        bool welcomed = false;
        QString vendor;
        QString instance;
        QString room;
        QString user;
        bool publishing = false; // the engine sends the student's camera or microphone
    };

    void onNewConnection();
    void onText(Link *link, const QString &text);
    void onClosed(Link *link);
    void refuse(Link *link, const QString &reason);
    void answerError(Link *link, const QString &reason);
    void onCall(Link *link, const QString &method, const QJsonObject &args);
    void onConsoleAction(Link *link, const QJsonObject &message);
    void replayClassState(Link *link);
    // Sends the far-side event to every welcomed link of the vendor that `reaches` accepts.
    template <class Reaches>
    void deliverNow(const QString &vendor, const QString &event, const QJsonObject &args, Reaches reaches);
    void send(Link *link, const QJsonObject &message);
    static QString encoded(const QJsonObject &message);
    void updateSnapshot();
    const DemoLesson *lessonOf(const QString &vendor, const QString &room) const;

    const QByteArray m_key;
    Classroom &m_classroom;
    const DemoData &m_data;
    QWebSocketServer *m_server = nullptr;
    ConsoleRunner m_consoleRunner;
    QList<Link *> m_links;
    int m_nextLinkId = 1;
    mutable std::mutex m_snapshotMutex;
    QJsonArray m_snapshot;
};

} // namespace localservice
