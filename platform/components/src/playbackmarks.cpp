/*
 * Fetches the marks of a recorded lesson and turns them into positions on a slider. A fetch builds
 * a URL from the lesson id, gets the reply through HttpUtil, has JsonUtil parse it into variant
 * maps, and converts those maps into PlaybackMark values. Marks and mark lists take parallel
 * routes, the second yielding question cards and red envelopes. The caller then hands the marks to
 * place, which needs the video length and the slider width. No state is kept between calls.
 */
#include "playbackmarks.h"

#include "appproperties.h"
#include "componentslogging.h"
#include "httputil.h"
#include "jsonutil.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

const char kFetchFailed[] = "获取回放标记失败";

// Two is a minimum width: 7 gives "07", while 123 stays "123".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString cardSubtitle(uint answerResult)
{
    // A record without an answerResult converts to 0 and so reads as unanswered; numbers above 2
    // leave the subtitle empty.
    switch (answerResult) {
    case 0: return QStringLiteral("未作答");
    case 1: return QStringLiteral("正确");
    case 2: return QStringLiteral("错误");
    default: return QString();
    }
}

QString urlOf(const QString &endpoint, const QString &lessonId)
{
    return HttpUtil::appendQuery(endpoint, {{QStringLiteral("lesson_id"), lessonId}});
}

bool fetch(const QString &url, QByteArray &reply)
{
    if (HttpUtil::getInstance()->getPlaybackMarks(url, false, reply) == HttpUtil::Ok)
        return true;
    qCDebug(lcComponents).noquote() << QString::fromUtf8(kFetchFailed);
    return false;
}

} // namespace

// Whole seconds are cut, not rounded, and hours do not wrap at a day: 3725999 ms gives "01:02:05".
// Negative times show as "00:00:00".
QString PlaybackMarks::timeLabel(qint64 ms)
{
    const qint64 clamped = qMax<qint64>(0, ms);
    return QStringLiteral("%1:%2:%3")
        .arg(twoDigits(clamped / 1000 / 3600), twoDigits((clamped / 60000) % 60), twoDigits((clamped / 1000) % 60));
}

// Returns false and leaves *x alone when the length is not yet known or x is null. The result is
// not limited to the slider: a moment past the end lands beyond width.
bool PlaybackMarks::position(qint64 shotTimeMs, qint64 lengthMs, int width, int *x)
{
    if (lengthMs <= 0 || !x)
        return false;
    // Computed in double because an integer division would give 0 for any moment before the end:
    // 90000 of 3600000 ms on 800 pixels is 0.025 * 800 = 20.
    const double place = double(shotTimeMs) / double(lengthMs) * double(width);
    // A moment far outside the video still lands on a number.
    *x = int(qBound(double(std::numeric_limits<int>::min()), std::trunc(place), double(std::numeric_limits<int>::max())));
    return true;
}

// Keeps the order of the records and drops null ones and those of other user types. Only values
// are copied out, so the caller still owns the maps and may delete them afterwards.
QList<PlaybackMark> PlaybackMarks::fromMarks(const QList<QVariantMap *> &records)
{
    QList<PlaybackMark> marks;
    for (const QVariantMap *record : records) {
        if (!record)
            continue;
        PlaybackMark mark;
        mark.shotTimeMs = record->value(QStringLiteral("shotTime")).toLongLong();
        const QString user = record->value(QStringLiteral("markUser")).toString();
        qCDebug(lcComponents).noquote() << QStringLiteral("标记的用户类型(%1)").arg(user);
        if (user == QLatin1String("teacher")) {
            const QString note = record->value(QStringLiteral("annotation")).toString();
            mark.type = MarkTeacher;
            // A teacher's note becomes the title; without one the time stands in, as it does for
            // every student mark.
            mark.title = note.isEmpty() ? timeLabel(mark.shotTimeMs) : note;
        } else if (user == QLatin1String("student")) {
            mark.type = MarkStudent;
            mark.title = timeLabel(mark.shotTimeMs);
        } else {
            continue;
        }
        marks.append(mark);
    }
    return marks;
}

PlaybackMarkList PlaybackMarks::fromMarkList(const QList<QVariantMap *> &cards, const QList<QVariantMap *> &envelopes)
{
    PlaybackMarkList list;
    int number = 0;
    for (const QVariantMap *record : cards) {
        if (!record)
            continue;
        PlaybackMark card;
        card.type = MarkQuestionCard;
        // The number rises only for records that are kept, so a null entry leaves no gap in the
        // numbering.
        card.title = QStringLiteral("%1%2").arg(QStringLiteral("答题卡")).arg(++number);
        card.shotTimeMs = record->value(QStringLiteral("shotTime")).toLongLong();
        card.id = record->value(QStringLiteral("thirdId")).toString();
        card.subtitle = cardSubtitle(record->value(QStringLiteral("answerResult")).toUInt());
        list.cards.append(card);
    }
    number = 0;
    for (const QVariantMap *record : envelopes) {
        if (!record)
            continue;
        // Taken before the status check, so an envelope that is skipped below still supplies the
        // room id. With several records the last one wins.
        list.liveRoomId = record->value(QStringLiteral("liveRoomId")).toString();
        list.hasLiveRoomId = true;
        // Envelopes with a true status are neither listed nor numbered: statuses false, true,
        // false give numbers 1 and 2.
        if (record->value(QStringLiteral("status")).toBool())
            continue;
        PlaybackMark envelope;
        envelope.type = MarkRedEnvelope;
        envelope.title = QStringLiteral("%1%2").arg(QStringLiteral("红包")).arg(++number);
        envelope.subtitle = QStringLiteral("未领取");
        envelope.shotTimeMs = record->value(QStringLiteral("shotTime")).toLongLong();
        envelope.id = record->value(QStringLiteral("redEnvelopeId")).toString();
        // Appended together with the envelope, so both lists have the same length and order.
        list.openEnvelopeIds.append(envelope.id);
        list.envelopes.append(envelope);
    }
    return list;
}

QList<PlaybackMark> PlaybackMarks::readMarks(const QByteArray &reply)
{
    QVariantMap parsed;
    JsonUtil::getPlaybackMarks(reply, &parsed);
    VariantMapPtrList *records = JsonUtil::mapList(parsed.value(QStringLiteral("vmList")));
    // Without a record list the result is empty, and fetchMarks still reports success, because the
    // request itself went through.
    if (!records)
        return {};
    const QList<PlaybackMark> marks = fromMarks(*records);
    JsonUtil::deleteMapList(records);
    return marks;
}

PlaybackMarkList PlaybackMarks::readMarkList(const QByteArray &reply)
{
    VariantMapPtrList cards;
    VariantMapPtrList envelopes;
    JsonUtil::getPlaybackMarkList(reply, &cards, &envelopes);
    const PlaybackMarkList list = fromMarkList(cards, envelopes);
    // The maps filled in by JsonUtil are freed here, after fromMarkList has copied what it needs.
    qDeleteAll(cards);
    qDeleteAll(envelopes);
    return list;
}

QString PlaybackMarks::marksUrl(qint64 lessonId)
{
    return marksUrl(QString::number(lessonId));
}

QString PlaybackMarks::markListUrl(qint64 lessonId)
{
    return markListUrl(QString::number(lessonId));
}

QString PlaybackMarks::marksUrl(const QString &lessonId)
{
    return urlOf(AppProperties::playbackMarksUrl.get(), lessonId);
}

QString PlaybackMarks::markListUrl(const QString &lessonId)
{
    return urlOf(AppProperties::playbackMarkListUrl.get(), lessonId);
}

bool PlaybackMarks::fetchMarks(qint64 lessonId, QList<PlaybackMark> *marks)
{
    return fetchMarks(QString::number(lessonId), marks);
}

bool PlaybackMarks::fetchMarkList(qint64 lessonId, PlaybackMarkList *list)
{
    return fetchMarkList(QString::number(lessonId), list);
}

bool PlaybackMarks::fetchMarks(const QString &lessonId, QList<PlaybackMark> *marks)
{
    QByteArray reply;
    // The null test comes first, so no request is sent when there is nowhere to put the result. On
    // failure the caller's list keeps its old content.
    if (!marks || !fetch(marksUrl(lessonId), reply))
        return false;
    *marks = readMarks(reply);
    return true;
}

bool PlaybackMarks::fetchMarkList(const QString &lessonId, PlaybackMarkList *list)
{
    QByteArray reply;
    if (!list || !fetch(markListUrl(lessonId), reply))
        return false;
    *list = readMarkList(reply);
    return true;
}

// Returns how many marks were added, which is 0 for a null slider or a length of 0 or less. It
// only adds, so calling it twice puts the marks on twice unless the caller clears the slider.
int PlaybackMarks::place(MarkSlider *slider, const QList<PlaybackMark> &marks, qint64 lengthMs, int width)
{
    if (!slider)
        return 0;
    int placed = 0;
    for (const PlaybackMark &mark : marks) {
        int x = 0;
        if (!position(mark.shotTimeMs, lengthMs, width, &x))
            continue;
        // The time passed on is raised to 0 when negative, since the unsigned cast would turn it
        // into a huge number; x still comes from the raw time.
        if (mark.isPlus())
            slider->addMarkPlus(mark.title, mark.subtitle, x, mark.type, quint64(qMax<qint64>(0, mark.shotTimeMs)),
                                mark.id);
        else
            slider->addMark(mark.title, x, mark.type, qMax<qint64>(0, mark.shotTimeMs));
        ++placed;
    }
    return placed;
}
