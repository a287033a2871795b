#pragma once
// The local stand-in of the tutoring service and its real-time clouds: the
// HTTP endpoints and pages, the teacher console, the relay of the simulated
// engines and the records of what students send. Made and started on a thread
// with a Qt event loop (the relay lives there); the HTTP side has its own threads.

#include "classroom.h"
#include "demodata.h"
#include "demosecrets.h"
#include "endpoint.h"
#include "lessonmedia.h"
#include "records.h"
#include "requestguard.h"
#include "versionoffer.h"

#include <QObject>
#include <QString>

#include <memory>

namespace localservice {

class HttpFront;
class RelayServer;

// Whether the recorded lesson is made (or taken from the data folder) at start.
enum class LessonMaking { Make, Skip };

struct ServiceOptions {
    quint16 port = 0;      // 0: a free one
    quint16 relayPort = 0; // 0: a free one
    QString dataDir;       // secrets, records, the recorded lesson; made when missing
    QString assetsDir;     // demo data file and pages (the tool's own folder by default)
    QByteArray key;        // the per-run key of the relay and the console; empty: a new one
    LessonMaking lesson = LessonMaking::Make;
    // Prints "localservice: served <method> <path>" on the standard output once each
    // request is answered (for benchmarks that wait on a page's own requests).
    bool traceRequests = false;
};

class LocalService : public QObject
{
    Q_OBJECT
public:
    explicit LocalService(const ServiceOptions &options, QObject *parent = nullptr);
    ~LocalService() override;

    bool start(QString *error);
    void stop();

    QString baseUrl() const;    // http://127.0.0.1:<port>/
    QString relayUrl() const;   // ws://127.0.0.1:<port>/relay
    QString consoleUrl() const; // with the key
    QByteArray key() const { return m_key; }
    quint16 port() const;

    const DemoData &data() const { return m_data; }
    const DemoSecrets &secrets() const { return m_secrets; }
    Records &records() { return m_records; }
    Classroom &classroom() { return m_classroom; }
    RelayServer &relay() { return *m_relay; }
    RequestGuard &guard() { return *m_guard; }
    HttpFront &http() { return *m_http; }
    LessonMedia &media() { return m_media; }
    ServiceContext &context() { return m_context; }
    QString dataDir() const { return m_options.dataDir; }

    // What a person needs: the addresses and the demo accounts.
    QStringList summary() const;

    static QString defaultAssetsDir();

private:
    ServiceOptions m_options;
    QByteArray m_key;
    DemoData m_data;
    DemoSecrets m_secrets;
    Records m_records;
    Classroom m_classroom;
    LessonMedia m_media;
    VersionOffer m_versionOffer;
    ServiceContext m_context;
    std::unique_ptr<RequestGuard> m_guard;
    std::unique_ptr<RelayServer> m_relay;
    std::unique_ptr<HttpFront> m_http;
};

} // namespace localservice
