#pragma once
// Checks the request form of docs/service-api.md before an endpoint runs: the
// application key, a timestamp within the window, the HMAC signature over
// method, target, timestamp, nonce and body, a nonce not seen before, and the
// signed-in student's bearer token. A refused request gets the documented
// refusal (section "Refusals"). Any thread.

#include "noncecache.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

namespace localservice {

class DemoSecrets;
class Records;

// What an endpoint asks of a request.
enum class Access {
    Open,    // anyone: static pages, files, the login form, crash and analytics posts
    Page,    // the service's own pages: the bearer token of a signed-in student
    Signed,  // the client before sign-in: a valid signature
    Student, // the client once signed in: a valid signature and the bearer token
    Console, // the teacher console: the per-run key in "X-Console-Key"
};

struct Refusal {
    int httpStatus = 0;
    int code = 0;
    QString message;
};

struct IncomingRequest {
    QByteArray method;
    QByteArray target; // as on the request line
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

class RequestGuard
{
public:
    // Within this distance from the service's clock a timestamp is accepted.
    static constexpr qint64 kTimestampWindowMs = 5 * 60 * 1000;

    RequestGuard(const DemoSecrets &secrets, const Records &records,
                 int nonceCapacity = NonceCache::kDefaultCapacity);

    struct Verdict {
        bool accepted = false; // refused until proven otherwise
        Refusal refusal;
        qint64 tmId = 0;       // the student of the bearer token, when there is one
    };
    Verdict check(Access access, const IncomingRequest &request);

    // The per-run key the console (and the relay) accept.
    void setConsoleKey(const QByteArray &key);

    // Test hook: the service's clock in ms since the epoch.
    void setClock(std::function<qint64()> clock);

    static Refusal missingToken();
    static Refusal unknownToken();

private:
    bool checkSignature(const IncomingRequest &request, Refusal &refusal);

    const DemoSecrets &m_secrets;
    const Records &m_records;
    NonceCache m_nonces;
    QByteArray m_consoleKey;
    std::function<qint64()> m_clock;
};

} // namespace localservice
