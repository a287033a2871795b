#include "secretmatcher.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <emmintrin.h>
#include <cstdint>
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
        // The key of a key=value or key: value text, alone or in single quotes (as a
        // script or a dictionary prints it); also key%3Dvalue, a query inside a query
        // (the key then follows an encoded character).
        const QString assigned =
            QStringLiteral("(?:(?<![A-Za-z0-9_\\\\])|(?<=%[0-9A-Fa-f]{2}))(('?)%1\\2\\s*(?:[:=]|%3[dD])\\s*)")
                .arg(key);
        // An authorization header's credentials after its scheme word (Basic, Digest...).
        credentials = QRegularExpression(
            QStringLiteral("(authorization'?\\s*(?:[:=]|%3[dD])\\s*[A-Za-z][A-Za-z0-9_-]*\\s+)[^\\s,;\"'}\\]]+"),
            options);
        // key: "value" / key='value': the whole quoted text
        quotedAssignment = QRegularExpression(
            assigned + QStringLiteral("([\"'])(?:(?!\\3)[^\\\\\\n]|\\\\.)*"), options);
        // key=value (query strings, forms) and key: value / key = value; a value ends
        // where a query inside a query goes on (%26) too
        assignment = QRegularExpression(
            assigned + QStringLiteral("(?![\\s\"'\\\\])(?:[^\\s&,;\"'}\\]%]|%(?!26))+"), options);
        for (QRegularExpression *pattern : {&wholeKey, &jsonMember, &escapedString, &escapedBare, &bearer,
                                            &credentials, &quotedAssignment, &assignment})
            pattern->optimize();
    }

    QRegularExpression wholeKey;
    QRegularExpression jsonMember;
    QRegularExpression escapedString;
    QRegularExpression escapedBare;
    QRegularExpression bearer;
    QRegularExpression credentials;
    QRegularExpression quotedAssignment;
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
        // Longest first: a value that holds a shorter registered one is masked whole,
        // not cut into a mask and the rest of it.
        std::stable_sort(copy.texts.begin(), copy.texts.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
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

// For each ASCII character, the second letters after which it may start a key word (or
// a \u escape): most characters of a line start none, and are passed over at the cost
// of one table look-up.
struct WordStarts
{
    WordStarts()
    {
        for (const char *word : kKeyWords)
            add(word[0], word[1]);
        add('\\', 'u');
    }
    void add(char first, char second)
    {
        const uint32_t bit = 1u << (second - 'a');
        second_[int(first)] |= bit;
        if (first >= 'a' && first <= 'z')
            second_[first - 'a' + 'A'] |= bit;
    }
    uint32_t second_[128] = {};
};

const WordStarts &wordStarts()
{
    static const WordStarts table;
    return table;
}

template <typename Char>
bool containsKeyWord(const Char *text, size_t size)
{
    const WordStarts &starts = wordStarts();
    for (size_t i = 0; i + 1 < size; ++i) {
        const auto c = static_cast<unsigned>(text[i]);
        if (c >= 128)
            continue;
        const uint32_t seconds = starts.second_[c];
        if (!seconds)
            continue;
        const int c2 = lowerAscii(text[i + 1]);
        if (c2 < 'a' || c2 > 'z' || !(seconds & (1u << (c2 - 'a'))))
            continue;
        if (c == '\\')
            return true; // a \u escape may spell a key
        const int first = lowerAscii(c);
        for (const char *word : kKeyWords) {
            if (word[0] != first || word[1] != c2)
                continue;
            size_t k = 2;
            while (word[k] && i + k < size && lowerAscii(text[i + k]) == word[k])
                ++k;
            if (!word[k])
                return true;
        }
    }
    return false;
}

// Whether a key word (or a \\u escape) starts at `at`.
bool keyWordAt(const unsigned char *text, size_t size, size_t at)
{
    if (text[at] == '\\')
        return at + 1 < size && lowerAscii(text[at + 1]) == 'u';
    const int first = lowerAscii(text[at]);
    for (const char *word : kKeyWords) {
        if (word[0] != first)
            continue;
        size_t k = 1;
        while (word[k] && at + k < size && lowerAscii(text[at + k]) == word[k])
            ++k;
        if (!word[k])
            return true;
    }
    return false;
}

// The byte form, 16 bytes at a time: a block is passed over when no two neighbours in
// it (case aside) begin a key word; only a block with such a pair is looked at closely.
bool containsKeyWordBytes(const unsigned char *text, size_t size)
{
    static const char kPairs[][2] = {{'t', 'o'}, {'s', 'e'}, {'s', 'i'}, {'p', 'r'}, {'p', 'a'},
                                     {'l', 'g'}, {'a', 'u'}, {'a', 'p'}, {'b', 'e'}, {'\\' | 0x20, 'u'}};
    constexpr size_t kBlock = 16;
    size_t i = 0;
    if (size > kBlock) {
        const __m128i lower = _mm_set1_epi8(0x20);
        for (; i + kBlock + 1 <= size; i += kBlock) {
            const __m128i first = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i)), lower);
            const __m128i second =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 1)), lower);
            __m128i hits = _mm_setzero_si128();
            for (const auto &pair : kPairs) {
                hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(pair[0])),
                                                        _mm_cmpeq_epi8(second, _mm_set1_epi8(pair[1]))));
            }
            unsigned mask = unsigned(_mm_movemask_epi8(hits));
            while (mask) {
                const size_t at = i + size_t(__builtin_ctz(mask));
                mask &= mask - 1;
                if (keyWordAt(text, size, at))
                    return true;
            }
        }
    }
    return containsKeyWord(text + i, size - i);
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
    if (containsKeyWordBytes(reinterpret_cast<const unsigned char *>(utf8), size))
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
    out.replace(p.credentials, QStringLiteral("\\1") + mask());
    out.replace(p.quotedAssignment, QStringLiteral("\\1\\3") + mask());
    out.replace(p.assignment, QStringLiteral("\\1") + mask());
    // Only a \u escape can spell a key's letters; other texts are not read as JSON.
    return out.contains(QLatin1String("\\u")) ? unescapedKeysMasked(out) : out;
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

// Defined only in test programs (tests/support): hears each secret as it is registered,
// so the suite's secret scan searches the logs for it too.
extern "C" __attribute__((weak)) void tamsoTestSecretRegistered(const QString &value);

void SecretMatcher::registerSecret(const QString &value)
{
    if (value.size() < kMinSecretLength)
        return;
    if (tamsoTestSecretRegistered)
        tamsoTestSecretRegistered(value);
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
