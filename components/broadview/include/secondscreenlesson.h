#pragma once

#include "broadview_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// How the second-screen windows read a lesson their host hands over as text:
// the recorded lesson (its progress, a downloaded copy's ids) and the live
// lesson with its live room and pull lines. One reading for Broadview's
// second-screen windows and the standalone players.
namespace SecondScreenLesson {

// A whole number written as a number or as decimal text; a missing (or null)
// key is fallback. False for any other value, a fraction or a number beyond
// what 64 bits hold.
BROADVIEW_EXPORT bool readWhole(const QJsonObject &object, const char *key, qint64 fallback, qint64 *value);
// readWhole's value, 0 for anything it does not read.
BROADVIEW_EXPORT qint64 wholeOf(const QJsonObject &object, const char *key);
// A text value; missing or any other value reads as empty.
BROADVIEW_EXPORT QString textOf(const QJsonObject &object, const char *key);

// The ids a data point of the lesson carries: {"classId", "lessonId",
// "goodsId"} from its "classId", "lessonId" and "productId".
BROADVIEW_EXPORT QJsonObject dataPointIds(const QJsonObject &lesson);

// A recorded lesson: a JSON object whose "lessonName" is text, "progress" a
// whole number and, for a downloaded copy (local), "goodsId" a whole number
// and "videoList" a list (each when present). A local lesson gains
// "productId" (its "goodsId") and "classId" (of the first "videoList"
// entry's "data"), 0 where missing. False with the reason for the log.
BROADVIEW_EXPORT bool readRecorded(const QString &text, bool local, QJsonObject *lesson, QString *reason);
// Where a recorded lesson starts, in ms: its "progress" seconds, 0 when
// missing or negative, held to what a count of milliseconds holds.
BROADVIEW_EXPORT qint64 startMsOf(const QJsonObject &lesson);

// A live lesson: a JSON object whose "lessonId" is a whole number
// (lessonIdRequired: it must be there; else a missing one is 0) and whose
// "liveRoomName" is text when present. False with the reason for the log.
BROADVIEW_EXPORT bool readLive(const QString &text, bool lessonIdRequired, QJsonObject *lesson, qint64 *lessonId,
                               QString *reason);

// Where a live room's pull lines stand in its live info: {"conf":
// {"pullConfs": [...]}} for the client's live window, {"pullConfs": {"conf":
// [...]}} for the standalone one.
enum class LinesForm { ConfPullConfs, PullConfsConf };
// The live info: a JSON object, its lines (none when they are not where the
// form says). False, with the reason, only when the text is no object.
BROADVIEW_EXPORT bool readLiveInfo(const QString &text, LinesForm form, QJsonObject *live, QJsonArray *lines,
                                   QString *reason);

} // namespace SecondScreenLesson
