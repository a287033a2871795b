/*
 * Turns a reply object into compact JSON by walking it recursively and appending to one string.
 * Each append function returns false at the first value it does not cover, and that false travels
 * up to write(). The partial text is then dropped and QJsonDocument writes the whole reply, so the
 * two writers never share one output.
 */
#include "replytext.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Whole numbers up to this size are written as QJsonDocument writes them: plain digits.
constexpr double kPlainIntegerLimit = 1e15;

bool appendValue(QString &out, const QJsonValue &value);

// Copies runs of ordinary characters in one go. For a"b the quote at index 1 flushes the a and
// adds a backslash; start then becomes 1, so the quote itself goes out with the final run.
bool appendString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const QChar *chars = text.constData();
    const int size = text.size();
    int start = 0;
    for (int i = 0; i < size; ++i) {
        const ushort c = chars[i].unicode();
        // Surrogates are refused even in valid pairs, so text with an emoji takes the other
        // writer.
        if (c < 0x20 || (c >= 0xD800 && c < 0xE000))
            return false;
        if (c == '"' || c == '\\') {
            out.append(chars + start, i - start);
            out += QLatin1Char('\\');
            start = i;
        }
    }
    out.append(chars + start, size - start);
    out += QLatin1Char('"');
    return true;
}

bool appendObject(QString &out, const QJsonObject &object)
{
    out += QLatin1Char('{');
    bool first = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        if (!appendString(out, it.key()))
            return false;
        out += QLatin1Char(':');
        if (!appendValue(out, it.value()))
            return false;
    }
    out += QLatin1Char('}');
    return true;
}

bool appendArray(QString &out, const QJsonArray &array)
{
    out += QLatin1Char('[');
    bool first = true;
    for (const QJsonValue &value : array) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        if (!appendValue(out, value))
            return false;
    }
    out += QLatin1Char(']');
    return true;
}

bool appendValue(QString &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += QLatin1String("null");
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return true;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // The negated comparison also refuses NaN, which compares false with everything. Negative
        // zero is refused because the integer cast would lose its sign.
        if (!(std::fabs(d) < kPlainIntegerLimit) || d != std::trunc(d) || (d == 0 && std::signbit(d)))
            return false;
        out += QString::number(qint64(d));
        return true;
    }
    case QJsonValue::String:
        return appendString(out, value.toString());
    case QJsonValue::Array:
        return appendArray(out, value.toArray());
    case QJsonValue::Object:
        return appendObject(out, value.toObject());
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

} // namespace

QString ReplyText::write(const QJsonObject &reply)
{
    QString out;
    out.reserve(64);
    if (appendObject(out, reply))
        return out;
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}
