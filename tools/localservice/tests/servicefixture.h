#pragma once
// A local service of its own for one test: a temporary data folder, free ports,
// the client's request layer (HttpUtil) set up with the folder's credentials,
// and plain requests for the forms the client never sends.

#include "localservice.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ServiceFixture
{
public:
    // A data folder of its own unless one is given.
    explicit ServiceFixture(const QString &dataDir = QString(),
                            localservice::LessonMaking lesson = localservice::LessonMaking::Skip);
    ~ServiceFixture();

    bool start(QString *error);
    // The service gone at once (its sockets closed under the client, as a
    // killed process's are) and started again on the same ports, key and data
    // folder, as a person starts it again after a crash.
    void kill();
    bool startAgain(QString *error);
    localservice::LocalService &service() { return *m_service; }
    QString url(const QString &path) const { return m_service->baseUrl() + path; }

    // The client's shipped configuration written for this service into file
    // (as the run command configures the client) and loaded into ConfigureManager.
    bool loadClientConfig(const QString &shippedConfig, const QString &file, QString *error);

    // Signs a demo student in over the login endpoint and gives the token to HttpUtil.
    QString signIn(int studentIndex = 0);

    struct Reply {
        int status = 0;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QJsonObject json() const;
        QByteArray header(const QByteArray &name) const;
    };
    // A request with exactly these headers (none added), answered within 10 s.
    Reply raw(const QByteArray &method, const QString &path, const QByteArray &body,
              const QList<QPair<QByteArray, QByteArray>> &headers);
    // The headers HttpUtil would send, signed at the given time with the given nonce.
    QList<QPair<QByteArray, QByteArray>> signedHeaders(const QByteArray &method, const QByteArray &target,
                                                       const QByteArray &body, qint64 timestampMs,
                                                       const QByteArray &nonce, const QString &token = QString()) const;
    QByteArray consoleAction(const QJsonObject &action);
    // The console's version offer (console/api/version).
    QByteArray consoleVersion(const QJsonObject &offer);
    // The console's journal has "what" in the room, from the vendor's link when given.
    bool journalHas(const QString &what, const QString &liveRoomId, const QString &vendor = QString()) const;

private:
    QTemporaryDir m_dir;
    QString m_dataDir;
    localservice::LessonMaking m_lesson;
    quint16 m_port = 0;
    quint16 m_relayPort = 0;
    QByteArray m_key;
    std::unique_ptr<localservice::LocalService> m_service;
};
