/*
 * Reads the JSON texts that describe recorded and live lessons and turns them into checked objects
 * and numbers. The read functions parse the text, test the fields they depend on, and either fill
 * the results and return true or give a reason and return false. They share readWhole, which
 * accepts a whole number written as a number or as text. The smaller helpers take single values
 * from an object already read and answer with 0 or an empty text where a value does not fit.
 */
#include "secondscreenlesson.h"

#include "jsonhandler.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace SecondScreenLesson {

namespace {

// 2^63: the doubles at or beyond it hold no 64-bit number.
constexpr double kInt64Bound = 9223372036854775808.0;
// The longest stored progress taken, in seconds (beyond it the milliseconds would not fit).
constexpr qint64 kMaxProgressSeconds = std::numeric_limits<qint64>::max() / 1000;

// The parser may fail without a message, so a reason is supplied here; on success the caller's
// reason is left untouched.
bool parseObject(const QString &text, QJsonObject *object, QString *reason)
{
    QString error;
    if (JsonHandler::Instance()->stringToObject(text, *object, error))
        return true;
    *reason = error.isEmpty() ? QStringLiteral("not a JSON object") : error;
    return false;
}

} // namespace

// A missing or null entry is no error and gives the fallback. 12 and "12" both give 12, while
// 12.5, "abc", true or a list return false. The value is meant for use after true only, since a
// text that is no number has already written 0 to it.
bool readWhole(const QJsonObject &object, const char *key, qint64 fallback, qint64 *value)
{
    const QJsonValue entry = object.value(QLatin1String(key));
    if (entry.isUndefined() || entry.isNull()) {
        *value = fallback;
        return true;
    }
    if (entry.isDouble()) {
        const double number = entry.toDouble();
        // Only whole numbers a 64-bit value can hold are converted at all.
        if (!(number >= -kInt64Bound && number < kInt64Bound) || number != std::trunc(number))
            return false;
        *value = qint64(number);
        return true;
    }
    if (entry.isString()) {
        bool ok = false;
        *value = entry.toString().toLongLong(&ok);
        return ok;
    }
    return false;
}

// Treats an unreadable value like a missing one, so 0 can mean either; code that must tell them
// apart calls readWhole.
qint64 wholeOf(const QJsonObject &object, const char *key)
{
    qint64 value = 0;
    return readWhole(object, key, 0, &value) ? value : 0;
}

QString textOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// The lesson's productId is reported under the name goodsId. A downloaded copy has it there
// because readRecorded put it there.
QJsonObject dataPointIds(const QJsonObject &lesson)
{
    return QJsonObject{{QStringLiteral("classId"), wholeOf(lesson, "classId")},
                       {QStringLiteral("lessonId"), wholeOf(lesson, "lessonId")},
                       {QStringLiteral("goodsId"), wholeOf(lesson, "productId")}};
}

bool readRecorded(const QString &text, bool local, QJsonObject *lesson, QString *reason)
{
    QJsonObject object;
    if (!parseObject(text, &object, reason))
        return false;
    qint64 ignored = 0;
    const QJsonValue name = object.value(QStringLiteral("lessonName"));
    if (!name.isUndefined() && !name.isString()) {
        *reason = QStringLiteral("lessonName is no text");
        return false;
    }
    // The number itself is dropped: this rejects a bad progress early, while startMsOf reads it
    // again later and would quietly take it as 0.
    if (!readWhole(object, "progress", 0, &ignored)) {
        *reason = QStringLiteral("progress is no number");
        return false;
    }
    if (local) {
        qint64 goodsId = 0;
        if (!readWhole(object, "goodsId", 0, &goodsId)) {
            *reason = QStringLiteral("goodsId is no number");
            return false;
        }
        const QJsonValue videos = object.value(QStringLiteral("videoList"));
        if (!videos.isUndefined() && !videos.isArray()) {
            *reason = QStringLiteral("videoList is no list");
            return false;
        }
        // A downloaded copy names its class inside its first video.
        const QJsonObject first = videos.toArray().at(0).toObject().value(QStringLiteral("data")).toObject();
        // Gives a downloaded copy the same keys as an online lesson: a goodsId of "55" becomes
        // productId 55, which dataPointIds then finds. Missing videos or data end in an empty
        // object, and classId becomes 0.
        object.insert(QStringLiteral("productId"), goodsId);
        object.insert(QStringLiteral("classId"), wholeOf(first, "classId"));
    }
    *lesson = object;
    return true;
}

qint64 startMsOf(const QJsonObject &lesson)
{
    const qint64 progress = wholeOf(lesson, "progress");
    // A progress of 90 seconds gives 90000. Limiting the seconds before multiplying keeps the
    // product within 64 bits: the largest, 9223372036854775, gives 9223372036854775000. Zero,
    // negative or unreadable progress starts at the beginning.
    return progress > 0 ? qMin(progress, kMaxProgressSeconds) * 1000 : 0;
}

bool readLive(const QString &text, bool lessonIdRequired, QJsonObject *lesson, qint64 *lessonId, QString *reason)
{
    QJsonObject object;
    if (!parseObject(text, &object, reason))
        return false;
    const QJsonValue id = object.value(QStringLiteral("lessonId"));
    // The separate test is needed because readWhole accepts a missing or null id and gives 0;
    // where the id is not required, that 0 is the result.
    if ((lessonIdRequired && (id.isUndefined() || id.isNull())) || !readWhole(object, "lessonId", 0, lessonId)) {
        *reason = QStringLiteral("lessonId is no number");
        return false;
    }
    const QJsonValue name = object.value(QStringLiteral("liveRoomName"));
    if (!name.isUndefined() && !name.isString()) {
        *reason = QStringLiteral("liveRoomName is no text");
        return false;
    }
    *lesson = object;
    return true;
}

// The two forms nest the same keys in opposite order, conf.pullConfs or pullConfs.conf. A missing
// level gives an empty list and still true, so the caller has to look at the list itself.
bool readLiveInfo(const QString &text, LinesForm form, QJsonObject *live, QJsonArray *lines, QString *reason)
{
    QJsonObject object;
    if (!parseObject(text, &object, reason))
        return false;
    const bool confFirst = form == LinesForm::ConfPullConfs;
    const QString outer = confFirst ? QStringLiteral("conf") : QStringLiteral("pullConfs");
    const QString inner = confFirst ? QStringLiteral("pullConfs") : QStringLiteral("conf");
    *lines = object.value(outer).toObject().value(inner).toArray();
    *live = object;
    return true;
}

} // namespace SecondScreenLesson
