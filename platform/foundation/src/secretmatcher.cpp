#include "secretmatcher.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstring>
#include <string_view>

namespace {

// Keys ending in one of these are secret.
const char *const kSecretSuffixes[] = {"token", "secret", "usersig", "privatemapkey", "password", "passwd"};

// Secret as whole keys. Several also end in a suffix above; they stay listed as the keys
// the service and the engines actually send.
const char *const kSecretKeys[] = {
    "lgtk", "rtcToken", "rtmToken", "reportToken", "appSecret",
    "sig", "sign", "signature", "authorization",
    "tencentSign", "tencentIMSig",
    // Application ids of the engines and the IM service are never logged either.
    "appId", "tencentSdkAppId", "tencentIMAppId",
};

QString alternation(const char *const *begin, const char *const *end)
{
    QStringList words;
    for (auto it = begin; it != end; ++it)
        words << QRegularExpression::escape(QLatin1String(*it));
    return words.join(QLatin1Char('|'));
}

QString keyPattern()
{
    return QStringLiteral("(?:[A-Za-z0-9_]*(?:%1)|%2)(?:sec)?")
        .arg(alternation(std::begin(kSecretSuffixes), std::end(kSecretSuffixes)),
             alternation(std::begin(kSecretKeys), std::end(kSecretKeys)));
}

struct Patterns
{
    Patterns()
    {
        const QString key = keyPattern();
        const auto options = QRegularExpression::CaseInsensitiveOption;
        wholeKey = QRegularExpression(QRegularExpression::anchoredPattern(key), options);
        // "key": the value follows; its extent is found by scanning, so nested values and
        // texts cut short are covered too.
        jsonMember = QRegularExpression(QStringLiteral("\"%1\"\\s*:\\s*").arg(key), options);
        // JSON carried inside a JSON string: \"key\":\"value\" and \"key\":123
        escapedString = QRegularExpression(
            QStringLiteral("(\\\\+\"%1\\\\+\"\\s*:\\s*\\\\+\")(?:[^\"\\\\]|\\\\(?!\\\\*\"))*").arg(key), options);
        escapedBare = QRegularExpression(
            QStringLiteral("(\\\\+\"%1\\\\+\"\\s*:\\s*)(?![\\s\\\\\"])[^,}\\]\\s\\\\\"]+").arg(key), options);
        bearer = QRegularExpression(QStringLiteral("(bearer\\s+)[A-Za-z0-9._~+/=-]+"), options);
        // key=value (query strings, forms) and key: value / key = value
        assignment = QRegularExpression(
            QStringLiteral("(?<![A-Za-z0-9_\"\\\\])(%1\\s*[:=]\\s*)(?![\\s\"'\\\\])[^\\s&,;\"'}\\]]+").arg(key),
            options);
        for (QRegularExpression *pattern : {&wholeKey, &jsonMember, &escapedString, &escapedBare, &bearer, &assignment})
            pattern->optimize();
    }

    QRegularExpression wholeKey;
    QRegularExpression jsonMember;
    QRegularExpression escapedString;
    QRegularExpression escapedBare;
    QRegularExpression bearer;
    QRegularExpression assignment;
};

const Patterns &patterns()
{
    static const Patterns instance;
    return instance;
}

// Registered values, read by every log line of every thread: a reader checks one
// version number and keeps its own copy, so lines never wait on a lock.
struct Registered
{
    QMutex mutex;
    // value -> its percent-encoded form (empty when the same)
    QHash<QString, QString> values;
    std::atomic<quint64> version{1};
    std::atomic<int> count{0};
};

Registered &registered()
{
    static Registered instance;
    return instance;
}

struct RegisteredCopy
{
    quint64 version = 0;
    QStringList texts; // each value and its encoded form
    QList<QByteArray> utf8;
};

const RegisteredCopy &registeredCopy()
{
    thread_local RegisteredCopy copy;
    Registered &r = registered();
    const quint64 version = r.version.load(std::memory_order_acquire);
    if (copy.version != version) {
        QMutexLocker lock(&r.mutex);
        copy.texts.clear();
        copy.utf8.clear();
        for (auto it = r.values.cbegin(); it != r.values.cend(); ++it) {
            copy.texts << it.key();
            if (!it.value().isEmpty())
                copy.texts << it.value();
        }
        for (const QString &text : qAsConst(copy.texts))
            copy.utf8 << text.toUtf8();
        copy.version = r.version.load(std::memory_order_acquire);
    }
    return copy;
}

QString mask()
{
    return QLatin1String(SecretMatcher::kMask);
}

void maskRegistered(QString &text)
{
    if (registered().count.load(std::memory_order_acquire) == 0)
        return;
    for (const QString &value : registeredCopy().texts)
        text.replace(value, mask());
}

// Every secret key holds one of these words (case aside), and so does a bearer
// credential: a text without any of them, without a \u escape that could spell one,
// and without a registered value has nothing to mask.
const char *const kKeyWords[] = {"token", "secret", "sig", "privatemapkey", "passw", "lgtk",
                                 "authorization", "appid", "bearer"};

template <typename Char>
int lowerAscii(Char c)
{
    const auto u = static_cast<unsigned>(c);
    return (u >= 'A' && u <= 'Z') ? int(u | 0x20) : int(u);
}

template <typename Char>
bool containsKeyWord(const Char *text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const int c = lowerAscii(text[i]);
        if (c == '\\') {
            if (i + 1 < size && lowerAscii(text[i + 1]) == 'u')
                return true;
            continue;
        }
        if (c != 't' && c != 's' && c != 'p' && c != 'l' && c != 'a' && c != 'b')
            continue;
        for (const char *word : kKeyWords) {
            if (*word != c)
                continue;
            size_t k = 1;
            while (word[k] && i + k < size && lowerAscii(text[i + k]) == word[k])
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

template <typename Char>
bool containsBytes(const Char *text, size_t size, const QString &value)
{
    const size_t n = size_t(value.size());
    if (n == 0 || n > size)
        return false;
    const QChar *v = value.constData();
    for (size_t i = 0; i + n <= size; ++i) {
        if (static_cast<unsigned>(text[i]) != v[0].unicode())
            continue;
        size_t k = 1;
        while (k < n && static_cast<unsigned>(text[i + k]) == v[k].unicode())
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// End of the JSON value starting at `at`: a string with its escapes, or anything else up
// to the comma or bracket that closes it at its own depth. A text cut short ends at its end.
int valueEnd(const QString &text, int at)
{
    const int size = text.size();
    if (at < size && text.at(at) == QLatin1Char('"')) {
        for (int i = at + 1; i < size; ++i) {
            if (text.at(i) == QLatin1Char('\\'))
                ++i;
            else if (text.at(i) == QLatin1Char('"'))
                return i + 1;
        }
        return size;
    }
    int depth = 0;
    for (int i = at; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        else if ((c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']')) && depth == 0)
            return i;
        else if (c == QLatin1Char('"')) {
            for (++i; i < size && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        }
    }
    return size;
}

QString maskJsonMembers(const QString &text)
{
    const QString hidden = QLatin1Char('"') + mask() + QLatin1Char('"');
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = patterns().jsonMember.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() < from)
            continue; // inside a value already masked
        const int valueStart = match.capturedEnd();
        const int end = valueEnd(text, valueStart);
        if (out.isEmpty())
            out.reserve(text.size());
        out += text.midRef(from, valueStart - from);
        out += hidden;
        from = end;
    }
    if (from == 0)
        return text;
    out += text.midRef(from);
    return out;
}

// The text of one JSON value with its secrets masked, compact; empty when the text is
// not one JSON object or array, or holds no secret.
QString maskedJsonValue(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QJsonValue value = document.isObject() ? QJsonValue(document.object())
        : document.isArray()               ? QJsonValue(document.array())
                                           : QJsonValue(QJsonValue::Undefined);
    if (value.isUndefined())
        return QString();
    const QJsonValue parsed = value;
    SecretMatcher::redact(value);
    if (value == parsed)
        return QString();
    const QJsonDocument masked = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QString::fromUtf8(masked.toJson(QJsonDocument::Compact));
}

// The position of the bracket that closes the one at `open`, strings skipped; -1 when
// the text ends first.
int closingBracket(const QString &text, int open)
{
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0)
                return i;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
        }
    }
    return -1;
}

// A key spelled with escapes ("user\u0053ig") slips past the text scan. Each JSON object
// or array in the text (the whole text, or one inside a log line) that still holds a
// secret is given as its parsed form, compact, with the secrets masked; the rest of the
// text stays as it is.
QString unescapedKeysMasked(const QString &text)
{
    const QString whole = maskedJsonValue(text);
    if (!whole.isEmpty())
        return whole;
    QString out;
    int from = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('{') && c != QLatin1Char('['))
            continue;
        const int inner = closingBracket(text, i);
        if (inner < 0)
            continue;
        const QString masked = maskedJsonValue(text.mid(i, inner + 1 - i));
        if (masked.isEmpty())
            continue;
        out += text.midRef(from, i - from);
        out += masked;
        from = inner + 1;
        i = inner;
    }
    if (from == 0)
        return text;
    out += text.midRef(from);
    return out;
}

} // namespace

bool SecretMatcher::isSecretKey(const QString &key)
{
    return patterns().wholeKey.match(key).hasMatch();
}

bool SecretMatcher::mayHoldSecret(QStringView text)
{
    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    const size_t size = size_t(text.size());
    if (containsKeyWord(chars, size))
        return true;
    if (registered().count.load(std::memory_order_acquire) == 0)
        return false;
    for (const QString &value : registeredCopy().texts) {
        if (containsBytes(chars, size, value))
            return true;
    }
    return false;
}

bool SecretMatcher::mayHoldSecret(const char *utf8, size_t size)
{
    if (containsKeyWord(reinterpret_cast<const unsigned char *>(utf8), size))
        return true;
    if (registered().count.load(std::memory_order_acquire) == 0)
        return false;
    for (const QByteArray &value : registeredCopy().utf8) {
        if (!value.isEmpty() && std::string_view(utf8, size).find(std::string_view(value.constData(), size_t(value.size())))
                != std::string_view::npos)
            return true;
    }
    return false;
}

QString SecretMatcher::redact(const QString &text)
{
    if (!mayHoldSecret(text))
        return text;
    const Patterns &p = patterns();
    QString out = text;
    maskRegistered(out);
    out = maskJsonMembers(out);
    out.replace(p.escapedString, QStringLiteral("\\1") + mask());
    out.replace(p.escapedBare, QStringLiteral("\\1") + mask());
    out.replace(p.bearer, QStringLiteral("\\1") + mask());
    out.replace(p.assignment, QStringLiteral("\\1") + mask());
    return out.contains(QLatin1Char('\\')) ? unescapedKeysMasked(out) : out;
}

void SecretMatcher::redact(QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        const QString masked = redact(text);
        if (masked != text)
            value = masked;
    } else if (value.isObject()) {
        QJsonObject object = value.toObject();
        redact(object);
        value = object;
    } else if (value.isArray()) {
        QJsonArray array = value.toArray();
        redact(array);
        value = array;
    }
}

void SecretMatcher::redact(QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        QJsonValue member = it.value();
        if (isSecretKey(it.key()))
            member = mask();
        else
            redact(member);
        if (member != it.value())
            it.value() = member;
    }
}

void SecretMatcher::redact(QJsonArray &array)
{
    for (int i = 0; i < array.size(); ++i) {
        QJsonValue element = array.at(i);
        redact(element);
        if (element != array.at(i))
            array.replace(i, element);
    }
}

void SecretMatcher::registerSecret(const QString &value)
{
    if (value.size() < kMinSecretLength)
        return;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    r.values.insert(value, encoded == value ? QString() : encoded);
    r.count.store(r.values.size(), std::memory_order_release);
    r.version.fetch_add(1, std::memory_order_acq_rel);
}

void SecretMatcher::unregisterSecret(const QString &value)
{
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    r.values.remove(value);
    r.count.store(r.values.size(), std::memory_order_release);
    r.version.fetch_add(1, std::memory_order_acq_rel);
}
