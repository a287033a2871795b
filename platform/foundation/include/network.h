#pragma once

#include "foundation_export.h"
#include "httputil.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

// A small synchronous request object for code that owns its own requests
// (a reporter thread, a host-driven poster). Every request still goes through
// HttpUtil in the one form of docs/service-api.md; the reply bytes come back
// as they are and the caller parses them.
//
// The service's credentials (login token, application signature) travel only
// once getHttpHeader() has prepared them; before that a request carries the
// plain headers alone. Usable on any thread: the object is created, used and
// deleted on one thread.
class FOUNDATION_EXPORT NetWork : public QObject
{
    Q_OBJECT
public:
    using Headers = QMap<QString, QString>;

    explicit NetWork(QObject *parent = nullptr);
    ~NetWork() override;

    // Prepares the service's standard request headers for the requests that follow.
    void getHttpHeader();
    bool hasHttpHeader() const { return m_prepared; }

    // True on transport success (a 2xx status); reply then holds the body,
    // whatever it is. On failure reply holds the error reply when the service
    // sent one, else nothing. headers are added to the request as extra headers.
    bool get(const QString &url, QByteArray &reply, const Headers &headers = Headers());
    bool post(const QString &url, const QString &body, QByteArray &reply, const Headers &headers = Headers());

    // HttpUtil's result of the last request (0 success): the reason behind a false.
    int lastResult() const { return m_lastResult; }

private:
    bool send(HttpUtil::Method method, const QString &url, const QByteArray &body, QByteArray &reply, const Headers &headers);

    bool m_prepared = false;
    int m_lastResult = 0;
};
