/*
 * Turns the text of a playback message into a typed value. read() parses the JSON, checks the keys
 * it needs and maps the type to a kind, adding a compact payload or an envelope id where that kind
 * carries one. Text that is too long, malformed or of an unknown type gives the message in its
 * default state, so a caller learns of a failure from the kind alone.
 */
#include "playbacksei.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

// An id is a text or a whole number; anything else names no envelope.
QString idText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The round trip through a whole number drops fractions: 12.0 gives "12", while 12.5
        // becomes 12, differs and ends as an empty text.
        const qint64 whole = qint64(number);
        if (double(whole) == number)
            return QString::number(whole);
    }
    return QString();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

PlaybackSei PlaybackSei::read(const QString &text, Data dataRule)
{
    PlaybackSei message;
    if (text.size() > kMaxTextLength)
        return message;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return message;
    const QJsonObject object = document.object();
    if (!object.contains(QLatin1String("type")))
        return message;
    if (dataRule == Data::Required && !object.contains(QLatin1String("data")))
        return message;
    // A missing or non-object "data" turns into an empty object here, so PROBLEM_START then
    // carries the payload "{}".
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    const QString type = object.value(QLatin1String("type")).toString();

    if (type == QLatin1String("PROBLEM_START")) {
        message.kind = ProblemStart;
        message.payload = compact(data);
    } else if (type == QLatin1String("PROBLEM_END")) {
        message.kind = ProblemEnd;
    } else if (type == QLatin1String("START_TEST_PAPER")) {
        message.kind = TestStart;
        message.payload = compact(data);
    } else if (type == QLatin1String("END_TEST_PAPER") || type == QLatin1String("EMPTY_SEI")) {
        message.kind = TestEnd;
    } else if (type == QLatin1String("START_SEND_COIN")) {
        message.kind = EnvelopeStart;
        message.envelopeId = idText(data.value(QLatin1String("id")));
    } else if (type == QLatin1String("END_SEND_COIN")) {
        message.kind = EnvelopeEnd;
    }
    return message;
}
