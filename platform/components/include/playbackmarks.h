#pragma once

#include "components_export.h"
#include "markslider.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One mark of a recorded lesson as the progress slider and the mark list show it.
struct PlaybackMark
{
    MarkType type = MarkTeacher;
    QString title;    // a teacher's note or the time label; "答题卡1"; "红包1"
    QString subtitle; // a card's "未作答", "正确", "错误" (or empty); an envelope's "未领取"
    qint64 shotTimeMs = 0;
    QString id;       // a card's question id, an envelope's id

    bool isPlus() const { return type == MarkQuestionCard || type == MarkRedEnvelope; }
};

// What a lesson's mark list gives: its question cards and the red envelopes
// the student has not received yet.
struct PlaybackMarkList
{
    QList<PlaybackMark> cards;
    QList<PlaybackMark> envelopes;
    // The envelopes a replay may still open (the ids of envelopes, in order).
    QStringList openEnvelopeIds;
    // The live room of the last envelope record, received or not.
    QString liveRoomId;
    bool hasLiveRoomId = false;
};

// A recorded lesson's marks: the two requests (docs/service-api.md,
// "Recorded lessons"), the records they bring turned into marks, and marks
// placed on a slider. One reading for every player and the mark list.
class COMPONENTS_EXPORT PlaybackMarks
{
public:
    // "%1:%2:%3": hours (not wrapped at 24), minutes, seconds, each at least
    // two digits; 3725000 is "01:02:05".
    static QString timeLabel(qint64 ms);
    // Where a moment lies on a bar width pixels wide: shot / length x width,
    // in double precision, truncated. False, and no place, when the length is
    // not above 0.
    static bool position(qint64 shotTimeMs, qint64 lengthMs, int width, int *x);

    // The teacher's and student's marks, in the records' order; a record of
    // any other user gives none. A teacher's mark shows its note when it has
    // one, else its time; a student's mark its time.
    static QList<PlaybackMark> fromMarks(const QList<QVariantMap *> &records);
    // Cards numbered by their place (答题卡1, ...); envelopes not yet received
    // numbered among themselves (红包1 is the first one not received).
    static PlaybackMarkList fromMarkList(const QList<QVariantMap *> &cards, const QList<QVariantMap *> &envelopes);

    // The same, read from a reply's bytes; a reply that gives nothing gives no marks.
    static QList<PlaybackMark> readMarks(const QByteArray &reply);
    static PlaybackMarkList readMarkList(const QByteArray &reply);

    // The requests' addresses: the endpoint's property with "?lesson_id=N".
    static QString marksUrl(qint64 lessonId);
    static QString markListUrl(qint64 lessonId);
    // The same for a lesson named by text, percent-encoded as a query value.
    static QString marksUrl(const QString &lessonId);
    static QString markListUrl(const QString &lessonId);
    // The requests, synchronous; a failed one logs "获取回放标记失败", gives
    // nothing and false.
    static bool fetchMarks(qint64 lessonId, QList<PlaybackMark> *marks);
    static bool fetchMarkList(qint64 lessonId, PlaybackMarkList *list);
    static bool fetchMarks(const QString &lessonId, QList<PlaybackMark> *marks);
    static bool fetchMarkList(const QString &lessonId, PlaybackMarkList *list);

    // Puts each mark on the slider at its moment of a video lengthMs long on
    // a bar width pixels wide (addMark, or addMarkPlus with its id). Nothing
    // is placed while the length is not above 0. Returns how many were placed.
    static int place(MarkSlider *slider, const QList<PlaybackMark> &marks, qint64 lengthMs, int width);
};
