#include "secretmatcher.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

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

struct Registered
{
    QMutex mutex;
    // value -> its percent-encoded form (empty when the same)
    QHash<QString, QString> values;
};

Registered &registered()
{
    static Registered instance;
    return instance;
}

QString mask()
{
    return QLatin1String(SecretMatcher::kMask);
}

void maskRegistered(QString &text)
{
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    for (auto it = r.values.cbegin(); it != r.values.cend(); ++it) {
        text.replace(it.key(), mask());
        if (!it.value().isEmpty())
            text.replace(it.value(), mask());
    }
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

// A key spelled with escapes ("user\u0053ig") slips past the text scan. A text that is
// one JSON value still holding a secret is given as its parsed form, compact, with the
// secrets masked; any other text stays as it is.
QString unescapedKeysMasked(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QJsonValue value = document.isObject() ? QJsonValue(document.object())
        : document.isArray()               ? QJsonValue(document.array())
                                           : QJsonValue(QJsonValue::Undefined);
    if (value.isUndefined())
        return text;
    const QJsonValue parsed = value;
    SecretMatcher::redact(value);
    if (value == parsed)
        return text;
    const QJsonDocument masked = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QString::fromUtf8(masked.toJson(QJsonDocument::Compact));
}

} // namespace

bool SecretMatcher::isSecretKey(const QString &key)
{
    return patterns().wholeKey.match(key).hasMatch();
}

QString SecretMatcher::redact(const QString &text)
{
    const Patterns &p = patterns();
    QString out = text;
    maskRegistered(out);
    out = maskJsonMembers(out);
    out.replace(p.escapedString, QStringLiteral("\\1") + mask());
    out.replace(p.escapedBare, QStringLiteral("\\1") + mask());
    out.replace(p.bearer, QStringLiteral("\\1") + mask());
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

void SecretMatcher::registerSecret(const QString &value)
{
    if (value.size() < kMinSecretLength)
        return;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    r.values.insert(value, encoded == value ? QString() : encoded);
}

void SecretMatcher::unregisterSecret(const QString &value)
{
    Registered &r = registered();
    QMutexLocker lock(&r.mutex);
    r.values.remove(value);
}
