/*
 * Takes bodies, query strings and headers apart into key and value pairs and writes the candidates
 * to a per-process file in the kept-logs folder. observeValue walks objects and arrays and hands
 * strings to observeText, which calls back into it when a string itself holds JSON. Every path
 * ends in record(), which filters, drops duplicates and appends under one lock.
 */
#include "seededsecrets.h"

#include "keptlogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace {

// Broad on purpose: the scan narrows the observed values down with the secret matcher.
const char *const kSecretWords[] = {"token", "secret", "sig", "passw", "privatemapkey", "lgtk",
                                    "authorization", "appid", "key", "cookie"};

// JSON inside JSON strings is read this deep.
constexpr int kMaxDepth = 8;

struct Store
{
    // Guards the set and also the file append, so lines from different threads do not mix.
    QMutex mutex;
    QSet<QString> written; // file and line
};

Store &store()
{
    static Store instance;
    return instance;
}

void observeValue(const QString &key, const QJsonValue &value, int depth);

void observeText(const QString &key, const QString &text, int depth)
{
    // The whole string is recorded under its key even when it is also opened as JSON below.
    if (SeededSecrets::mayNameSecret(key))
        SeededSecrets::record(SeededSecrets::Origin::Observed, key, text);
    const QString trimmed = text.trimmed();
    // The first character is checked so that plain text is not parsed. Depth counts strings
    // opened, not nested objects: a string found at depth 7 is still parsed, and those inside it,
    // at depth 8, are recorded but not opened.
    if (depth < kMaxDepth && (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('[')))) {
        const QJsonDocument inner = QJsonDocument::fromJson(trimmed.toUtf8());
        if (inner.isObject())
            observeValue(key, inner.object(), depth + 1);
        else if (inner.isArray())
            observeValue(key, inner.array(), depth + 1);
    }
}

void observeValue(const QString &key, const QJsonValue &value, int depth)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            observeValue(it.key(), it.value(), depth);
    } else if (value.isArray()) {
        // Elements have no key of their own and take the array's: {"tokens": ["abcdefgh"]} records
        // abcdefgh under tokens.
        for (const QJsonValue &element : value.toArray())
            observeValue(key, element, depth);
    } else if (value.isString()) {
        observeText(key, value.toString(), depth);
    } else if (value.isDouble() && SeededSecrets::mayNameSecret(key)) {
        // Only whole numbers are kept, written as plain digits: 12345678 becomes "12345678", while
        // 12.5 is skipped. record() then drops those under eight characters.
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            SeededSecrets::record(SeededSecrets::Origin::Observed, key, QString::number(qint64(number)));
    }
}

} // namespace

// Matches anywhere in the key and in any case, so "accessToken" passes, and so does "monkey"
// through "key".
bool SeededSecrets::mayNameSecret(const QString &key)
{
    for (const char *word : kSecretWords) {
        if (key.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void SeededSecrets::record(Origin origin, const QString &kind, const QString &value)
{
    static const QRegularExpression kBreaks(QStringLiteral("[\\t\\r\\n]"));
    // Tab separates the fields and a line break ends the row, so a value or kind containing either
    // would break the file's format.
    if (value.size() < kMinLength || kind.isEmpty() || value.contains(kBreaks) || kind.contains(kBreaks))
        return;
    const QString folder = KeptLogs::testFolder();
    if (folder.isEmpty())
        return;
    const QString path = folder + QStringLiteral("/seeded-%1.tsv").arg(QCoreApplication::applicationPid());
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    const QString line = QLatin1String(origin == Origin::Seeded ? "seeded" : "observed") + QLatin1Char('\t') + kind
        + QLatin1Char('\t') + value;
    // The path is part of the entry, so a value already written is written again once the test
    // folder changes.
    if (s.written.contains(path + line))
        return;
    s.written.insert(path + line);
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void SeededSecrets::observeBody(const QByteArray &body)
{
    if (body.isEmpty() || KeptLogs::testFolder().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The top level has no key. Strings directly in a top-level array therefore carry an empty
    // one, which mayNameSecret() turns down.
    if (document.isObject())
        observeValue(QString(), document.object(), 0);
    else if (document.isArray())
        observeValue(QString(), document.array(), 0);
    else if (body.contains('=') && !body.contains('\n') && !body.contains('\0'))
        observeQuery(QString::fromUtf8(body));
}

void SeededSecrets::observeQuery(const QString &query)
{
    if (query.isEmpty())
        return;
    const QUrlQuery items(query);
    // Values are recorded percent-decoded, so a%2Bb is kept as a+b, and a JSON value in a query
    // item is walked too.
    for (const auto &item : items.queryItems(QUrl::FullyDecoded))
        observeText(item.first, item.second, 0);
}

void SeededSecrets::observeHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    for (const auto &header : headers) {
        // Lower case makes the comparisons below independent of how the sender spelled the name,
        // and gives one kind per header.
        const QString name = QString::fromLatin1(header.first).toLower();
        const QString value = QString::fromLatin1(header.second).trimmed();
        if (name == QLatin1String("authorization")) {
            // The credential without its scheme ("Bearer ...").
            const int space = value.indexOf(QLatin1Char(' '));
            // "Bearer abcdefgh12" records abcdefgh12; a value without a space is recorded whole.
            record(Origin::Observed, name, space < 0 ? value : value.mid(space + 1).trimmed());
        } else if (name == QLatin1String("cookie") || name == QLatin1String("set-cookie")) {
            // Each cookie under its own name; Set-Cookie's attributes are not cookies.
            const QStringList pairs = value.split(QLatin1Char(';'));
            // Cookies skip the mayNameSecret() check, so only record() filters them:
            // "sid=abcdefgh1; theme=dark" keeps sid and drops dark as too short.
            for (int i = 0; i < pairs.size(); ++i) {
                if (name == QLatin1String("set-cookie") && i > 0)
                    break;
                const int equals = pairs.at(i).indexOf(QLatin1Char('='));
                if (equals > 0)
                    record(Origin::Observed, pairs.at(i).left(equals).trimmed(), pairs.at(i).mid(equals + 1).trimmed());
            }
        } else if (mayNameSecret(name)) {
            record(Origin::Observed, name, value);
        }
    }
}
