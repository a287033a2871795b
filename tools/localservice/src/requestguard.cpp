/*
 * Decides whether a request may reach its endpoint, and for which student. check() takes the
 * access level and runs the console key, signature and bearer token tests that level needs,
 * stopping at the first that fails and putting its refusal in the verdict. The signature test also
 * spends the request's nonce, so checking the same signed request twice does not give the same
 * answer.
 */
#include "requestguard.h"

#include "demosecrets.h"
#include "httputil.h"
#include "records.h"

#include <QDateTime>

namespace localservice {

namespace {

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Every byte is looked at, so the time taken says nothing about the match.
    if (a.size() != b.size())
        return false;
    // Collects differing bits: 0x41 against 0x43 leaves 0x02 set, and later equal bytes cannot
    // clear it.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString bearerToken(const IncomingRequest &request)
{
    // An absent header, another scheme or a bare "Bearer" all end as an empty token, which check()
    // treats as missing.
    const QByteArray value = request.headers.value("authorization").trimmed();
    if (!value.startsWith("Bearer "))
        return QString();
    return QString::fromUtf8(value.mid(7).trimmed());
}

Refusal refusal(int httpStatus, int code, const char *message)
{
    return {httpStatus, code, QString::fromLatin1(message)};
}

} // namespace

// Keeps references to secrets and records, so both must outlive the guard.
RequestGuard::RequestGuard(const DemoSecrets &secrets, const Records &records, int nonceCapacity)
    : m_secrets(secrets)
    , m_records(records)
    , m_nonces(kTimestampWindowMs, nonceCapacity)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void RequestGuard::setClock(std::function<qint64()> clock)
{
    // Feeds both the timestamp test and the nonce cache, so they move together. An empty function
    // must not be passed, since checkSignature() calls it unconditionally.
    m_clock = std::move(clock);
}

Refusal RequestGuard::missingToken()
{
    return refusal(401, 40101, "missing login token");
}

Refusal RequestGuard::unknownToken()
{
    return refusal(401, 40102, "unknown login token");
}

void RequestGuard::setConsoleKey(const QByteArray &key)
{
    m_consoleKey = key;
}

RequestGuard::Verdict RequestGuard::check(Access access, const IncomingRequest &request)
{
    Verdict verdict;
    // The isEmpty() test keeps the console closed until a key is set: an absent header reads as
    // empty and would otherwise equal an empty key.
    if (access == Access::Console) {
        // Custom header: a page of another origin cannot send it without a preflight we never answer.
        verdict.accepted = !m_consoleKey.isEmpty() && sameBytes(request.headers.value("x-console-key"), m_consoleKey);
        if (!verdict.accepted)
            verdict.refusal = refusal(403, 40306, "console key required");
        return verdict;
    }
    // Runs before the token is looked at, so a Student request failing both gets the 403 of the
    // signature and not a 401.
    if ((access == Access::Signed || access == Access::Student) && !checkSignature(request, verdict.refusal))
        return verdict;

    // Open and Signed requests may carry a token too: it fills in tmId, but a missing or unknown
    // one does not refuse them.
    const QString token = bearerToken(request);
    if (!token.isEmpty())
        verdict.tmId = m_records.sessionStudent(token);
    if (access == Access::Student || access == Access::Page) {
        if (token.isEmpty()) {
            verdict.refusal = missingToken();
            return verdict;
        }
        if (verdict.tmId == 0) {
            verdict.refusal = unknownToken();
            return verdict;
        }
    }
    verdict.accepted = true;
    return verdict;
}

bool RequestGuard::checkSignature(const IncomingRequest &request, Refusal &refused)
{
    const QByteArray appKey = request.headers.value("x-app-key");
    const QByteArray timestamp = request.headers.value("x-timestamp");
    const QByteArray nonce = request.headers.value("x-nonce");
    const QByteArray signature = request.headers.value("x-signature");
    if (appKey.isEmpty() || timestamp.isEmpty() || nonce.isEmpty() || signature.isEmpty()) {
        refused = refusal(403, 40301, "request not signed");
        return false;
    }
    if (!sameBytes(appKey, m_secrets.appKey().toUtf8())) {
        refused = refusal(403, 40302, "unknown application key");
        return false;
    }
    bool isNumber = false;
    const qint64 sentAtMs = timestamp.toLongLong(&isNumber);
    const qint64 nowMs = m_clock();
    // The limit is inclusive and holds in both directions: 300000 ms early or late passes, 300001
    // ms is refused.
    if (!isNumber || qAbs(nowMs - sentAtMs) > kTimestampWindowMs) {
        refused = refusal(403, 40303, "timestamp outside the window");
        return false;
    }
    // Signs the timestamp bytes as received, not the parsed number, so the client must sign
    // exactly the text it sends.
    const QByteArray expected = HttpUtil::signature(m_secrets.appSecret().toUtf8(), request.method.toUpper(),
                                                    request.target, timestamp, nonce, request.body);
    if (!sameBytes(signature.toLower(), expected)) {
        refused = refusal(403, 40305, "wrong signature");
        return false;
    }
    // Only a genuine request spends its nonce.
    switch (m_nonces.claim(nonce, nowMs)) {
    case NonceCache::Claim::Accepted:
        return true;
    case NonceCache::Claim::Replayed:
        refused = refusal(403, 40304, "nonce already used");
        return false;
    // A full cache refuses even a correctly signed request, with 429 in place of 403.
    case NonceCache::Claim::Full:
        refused = refusal(429, 42901, "too many signed requests within the window");
        return false;
    }
    // Keeps the result a refusal should claim() return a value that has no case above.
    return false;
}

} // namespace localservice
