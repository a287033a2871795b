/*
 * Stages analytics events in one process-wide State and mirrors them to a file, one JSON object
 * per line. Init() loads what an earlier run left and has to come first: without it Track() drops
 * events and Flush() returns false. Track() merges the super properties into an event, stages it
 * and rewrites the file. Flush() copies the staged records, posts them as one array without
 * holding the lock, and removes them once the server has accepted them.
 */
#include "analyticssdk.h"

#include "analyticslogging.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace sensors_analytics {
namespace {

// The mutex guards the other fields. saveStaging() does not lock by itself, so its callers must
// already hold it.
struct State
{
    QMutex mutex;
    bool initialized = false;
    bool log = false;
    QString stagingFile;
    QUrl serverUrl;
    QString distinctId;
    bool isLoginId = false;
    int maxRecords = 100;
    QJsonObject superProperties;
    QList<QJsonObject> staged;
    int flushTimeoutMs = Sdk::kFlushTimeoutMs;
};

State &state()
{
    // Built on first use, which C++ makes thread-safe, so no start-up order has to be kept.
    static State s;
    return s;
}

QString fromStd(const std::string &text) { return QString::fromUtf8(text.data(), int(text.size())); }

// One record per line; rewritten whole, it stays small (maxRecords).
void saveStaging(const State &s)
{
    // Without a path, events are staged in memory only.
    if (s.stagingFile.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a crash halfway
    // leaves the previous staging file whole.
    QSaveFile file(s.stagingFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QJsonObject &record : s.staged) {
        // Compact JSON contains no line breaks, which loadStaging() relies on when it reads one
        // record per line.
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
        file.write("\n");
    }
    file.commit();
}

QList<QJsonObject> loadStaging(const QString &path)
{
    QList<QJsonObject> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    while (!file.atEnd()) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readLine().trimmed());
        // Blank or damaged lines do not parse to an object and are skipped; the records around
        // them are kept.
        if (document.isObject())
            records << document.object();
    }
    return records;
}

} // namespace

void PropertiesNode::SetString(const std::string &key, const std::string &value)
{
    m_values.insert(fromStd(key), fromStd(value));
}

void PropertiesNode::SetNumber(const std::string &key, double value) { m_values.insert(fromStd(key), value); }

void PropertiesNode::SetNumber(const std::string &key, int64_t value)
{
    // int64_t may be long where qint64 is long long; the cast picks the matching QJsonValue
    // constructor instead of leaving the call ambiguous.
    m_values.insert(fromStd(key), qint64(value));
}

void PropertiesNode::SetBool(const std::string &key, bool value) { m_values.insert(fromStd(key), value); }

// Returns false for an unusable address but still initializes, so events are staged until a later
// Init() brings a good one. Super properties registered earlier are kept.
bool Sdk::Init(const std::string &stagingFile, const std::string &serverUrl, const std::string &distinctId,
               bool isLoginId, int maxStagingRecords)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    const QUrl url(fromStd(serverUrl));
    s.serverUrl = (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
                      ? url : QUrl();
    s.stagingFile = fromStd(stagingFile);
    s.distinctId = fromStd(distinctId);
    s.isLoginId = isLoginId;
    // At least one record is kept, so 0 or a negative limit acts as 1.
    s.maxRecords = qMax(1, maxStagingRecords);
    s.staged = loadStaging(s.stagingFile);
    // The oldest records are at the front: with 130 loaded and a limit of 100, the first 30 go.
    // The file itself is not rewritten until the next save.
    while (s.staged.size() > s.maxRecords)
        s.staged.removeFirst();
    s.initialized = true;
    if (s.serverUrl.isEmpty())
        qCWarning(lcAnalytics) << "analytics: no usable collection address; events stay staged";
    return !s.serverUrl.isEmpty();
}

void Sdk::EnableLog(bool enable)
{
    QMutexLocker locker(&state().mutex);
    state().log = enable;
}

void Sdk::RegisterSuperProperties(const PropertiesNode &properties)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    const QJsonObject values = properties.toJson();
    // Adds to the registered set: a known key gets the new value, and keys not named here stay.
    for (auto it = values.begin(); it != values.end(); ++it)
        s.superProperties.insert(it.key(), it.value());
}

void Sdk::ClearSuperProperties()
{
    QMutexLocker locker(&state().mutex);
    state().superProperties = QJsonObject();
}

void Sdk::Track(const std::string &eventName, const PropertiesNode &properties)
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    if (!s.initialized)
        return;
    // Later inserts win: the event's own value replaces a super property of the same key, and $lib
    // is set last so neither can change it. The result is a copy, so super properties changed
    // later do not affect staged events.
    QJsonObject merged = s.superProperties;
    const QJsonObject own = properties.toJson();
    for (auto it = own.begin(); it != own.end(); ++it)
        merged.insert(it.key(), it.value());
    merged.insert(QStringLiteral("$lib"), QStringLiteral("cpp"));

    QJsonObject record{
        {QStringLiteral("type"), QStringLiteral("track")},
        {QStringLiteral("event"), fromStd(eventName)},
        {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()},
        {QStringLiteral("distinct_id"), s.distinctId},
        {QStringLiteral("is_login_id"), s.isLoginId},
        {QStringLiteral("properties"), merged},
    };
    s.staged << record;
    while (s.staged.size() > s.maxRecords)
        s.staged.removeFirst(); // the oldest go first when the server stays away
    saveStaging(s);
    if (s.log)
        qCDebug(lcAnalytics) << "analytics: tracked" << fromStd(eventName);
}

bool Sdk::Flush()
{
    State &s = state();
    QList<QJsonObject> batch;
    QUrl url;
    int timeoutMs;
    bool log;
    {
        // The lock covers just the copying, so Track() on other threads need not wait for the
        // network.
        QMutexLocker locker(&s.mutex);
        if (!s.initialized)
            return false;
        // Checked before the address: with nothing staged the answer is true even if no address is
        // usable.
        if (s.staged.isEmpty())
            return true;
        if (s.serverUrl.isEmpty())
            return false;
        batch = s.staged;
        url = s.serverUrl;
        timeoutMs = s.flushTimeoutMs;
        log = s.log;
    }

    QJsonArray array;
    for (const QJsonObject &record : qAsConst(batch))
        array.append(record);

    // Any thread may flush: the manager and loop belong to this call.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.post(request, QJsonDocument(array).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout above watches for a stalled transfer, while this timer limits the whole
    // wait, so a reply that trickles in cannot hold the caller forever. With the default 10000 ms
    // it fires after 11000 ms.
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal is past and the loop would sit idle until the
    // timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished())
        reply->abort();
    // Without an HTTP answer the attribute is empty and converts to 0, which falls outside 200 to
    // 299 and counts as not sent.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool sent = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (log && !sent)
        qCDebug(lcAnalytics) << "analytics: flush failed:" << reply->errorString();
    delete reply;

    // After a failure the staged records are left alone, so the next flush tries them again.
    // Removal goes by value, not position, because Track() may meanwhile have appended records or
    // dropped old ones.
    if (sent) {
        QMutexLocker locker(&s.mutex);
        // Records tracked while this batch was on its way stay staged.
        for (const QJsonObject &record : qAsConst(batch))
            s.staged.removeOne(record);
        saveStaging(s);
    }
    return sent;
}

void Sdk::Shutdown()
{
    State &s = state();
    QMutexLocker locker(&s.mutex);
    // There is no saveStaging() in here: after the clear it would write an empty file over the
    // unsent records.
    s.initialized = false;
    s.superProperties = QJsonObject();
    s.staged.clear(); // what was not sent stays in the staging file for the next run
}

bool Sdk::IsInitialized()
{
    QMutexLocker locker(&state().mutex);
    return state().initialized;
}

// Counts records in memory, so it is 0 after Shutdown() even if the file still holds some.
int Sdk::StagedCount()
{
    QMutexLocker locker(&state().mutex);
    return state().staged.size();
}

void Sdk::SetFlushTimeoutMs(int timeoutMs)
{
    QMutexLocker locker(&state().mutex);
    // Takes effect with the next Flush(); one already running works with the value it copied.
    state().flushTimeoutMs = timeoutMs > 0 ? timeoutMs : Sdk::kFlushTimeoutMs;
}

} // namespace sensors_analytics
