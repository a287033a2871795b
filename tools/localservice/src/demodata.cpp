/*
 * Loads the demo content from one JSON file into lists and answers lookups by scanning them in
 * file order. The lookups hand out pointers into those lists, so load must have finished before
 * the first lookup, and loading again makes earlier pointers invalid. Loading checks what the
 * lookups rely on, such as a separate room for each live lesson, and stops at the first violation,
 * when the lists may be partly filled.
 */
#include "demodata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace localservice {

namespace {

// Accepts an id as text or as a number. Text keeps large ids exact: "9007199254740993" survives,
// while the same number would pass through a double and become 9007199254740992. A missing value
// or non-numeric text gives 0.
qint64 idOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
}

// Serves both the teacher and the assistant. Missing fields are not an error; they become empty
// text or 0.
DemoTeacher teacherFrom(const QJsonObject &object)
{
    DemoTeacher teacher;
    teacher.name = object.value(QStringLiteral("name")).toString();
    teacher.rtmUserId = object.value(QStringLiteral("rtmUserId")).toInt();
    teacher.trtcUserId = object.value(QStringLiteral("trtcUserId")).toString();
    teacher.imUserId = object.value(QStringLiteral("imUserId")).toString();
    return teacher;
}

DemoLesson lessonFrom(const QJsonObject &object)
{
    DemoLesson lesson;
    lesson.lessonId = idOf(object.value(QStringLiteral("lessonId")));
    lesson.classId = idOf(object.value(QStringLiteral("classId")));
    lesson.name = object.value(QStringLiteral("name")).toString();
    // Anything but the exact text "live" makes a recorded lesson, a missing kind included.
    lesson.kind = object.value(QStringLiteral("kind")).toString() == QLatin1String("live") ? DemoLesson::Kind::Live
                                                                                           : DemoLesson::Kind::Recorded;
    lesson.layout = object.value(QStringLiteral("layout")).toString() == QLatin1String("whole-body")
                        ? DemoLesson::Layout::WholeBody
                        : DemoLesson::Layout::ThreeSplit;
    // The default depends on the layout, which must therefore be read first: 6 for whole-body, 4
    // for three-split. A liveMode in the file wins over both.
    lesson.liveMode = object.value(QStringLiteral("liveMode")).toInt(lesson.layout == DemoLesson::Layout::WholeBody ? 6 : 4);
    lesson.liveRoomId = object.value(QStringLiteral("liveRoomId")).toString();
    // The fallback applies when the field is missing or not text; an empty text in the file stays
    // empty. Recorded lessons get these defaults too.
    lesson.vendor = object.value(QStringLiteral("vendor")).toString(QStringLiteral("tencent"));
    lesson.lessonCategory = object.value(QStringLiteral("lessonCategory")).toString(QStringLiteral("lure"));
    lesson.startsAt = object.value(QStringLiteral("startsAt")).toString();
    lesson.marked = object.value(QStringLiteral("marked")).toBool();
    // Only these exact words set the two flags; any other value leaves them false.
    lesson.videoMissing = object.value(QStringLiteral("video")).toString() == QLatin1String("missing");
    lesson.secondScreen = object.value(QStringLiteral("screen")).toString() == QLatin1String("second");
    lesson.progressSeconds = object.value(QStringLiteral("progress")).toInt();
    return lesson;
}

} // namespace

bool DemoData::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the demo data %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &parseError).object();
    // Both tests are needed: a JSON array parses without error but gives an empty object.
    if (parseError.error != QJsonParseError::NoError || root.isEmpty()) {
        *error = QStringLiteral("the demo data %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }

    // Cleared first, so that a second load replaces the content instead of adding to it.
    m_students.clear();
    for (const QJsonValue &value : root.value(QStringLiteral("students")).toArray()) {
        const QJsonObject object = value.toObject();
        DemoStudent student;
        student.tmId = idOf(object.value(QStringLiteral("tmid")));
        student.nick = object.value(QStringLiteral("nick")).toString();
        student.mobile = object.value(QStringLiteral("mobile")).toString();
        student.stage = object.value(QStringLiteral("stage")).toString();
        student.grade = object.value(QStringLiteral("grad")).toInt();
        student.gradeLabel = object.value(QStringLiteral("gradLabel")).toString();
        student.coins = object.value(QStringLiteral("coins")).toInt();
        // Courses name their students by mobile, and an id that is missing or unreadable arrives
        // here as 0, so both are required.
        if (student.tmId <= 0 || student.mobile.isEmpty()) {
            *error = QStringLiteral("a demo student without tmid or mobile");
            return false;
        }
        m_students.append(student);
    }
    m_teacher = teacherFrom(root.value(QStringLiteral("teacher")).toObject());
    m_assistant = teacherFrom(root.value(QStringLiteral("assistant")).toObject());

    m_courses.clear();
    // Declared outside the course loop, so that a room is unique across all courses and not just
    // within one.
    QSet<QString> rooms;
    for (const QJsonValue &value : root.value(QStringLiteral("courses")).toArray()) {
        const QJsonObject object = value.toObject();
        DemoCourse course;
        course.productId = idOf(object.value(QStringLiteral("productId")));
        course.name = object.value(QStringLiteral("name")).toString();
        course.subjectId = object.value(QStringLiteral("subjectId")).toInt();
        course.goodsType = object.value(QStringLiteral("goodsType")).toString();
        for (const QJsonValue &mobile : object.value(QStringLiteral("students")).toArray())
            course.studentMobiles.append(mobile.toString());
        for (const QJsonValue &lesson : object.value(QStringLiteral("lessons")).toArray()) {
            course.lessons.append(lessonFrom(lesson.toObject()));
            // Refers to the element inside the list, so it holds only until the next lesson is
            // appended.
            const DemoLesson &added = course.lessons.last();
            // lessonByRoom returns the first match, so two live lessons sharing a room would hide
            // the second. If two lessons both name room "r1", the second one, being live, ends the
            // load.
            if (added.isLive() && (added.liveRoomId.isEmpty() || rooms.contains(added.liveRoomId))) {
                *error = QStringLiteral("live lesson %1 needs a live room of its own").arg(added.lessonId);
                return false;
            }
            // Rooms of recorded lessons are entered as well, so a later live lesson cannot take
            // one of them. The empty room they often have does no harm, as an empty live room is
            // refused before the set is asked.
            rooms.insert(added.liveRoomId);
        }
        m_courses.append(course);
    }

    m_themes.clear();
    for (const QJsonValue &value : root.value(QStringLiteral("themes")).toArray()) {
        const QJsonObject object = value.toObject();
        DemoTheme theme;
        theme.skinId = object.value(QStringLiteral("skinId")).toString();
        theme.skinCode = object.value(QStringLiteral("skinCode")).toString();
        theme.skinName = object.value(QStringLiteral("skinName")).toString();
        theme.color = object.value(QStringLiteral("color")).toString();
        theme.stageDefault = object.value(QStringLiteral("stageDefault")).toString();
        theme.thumbnailFails = object.value(QStringLiteral("thumbnailFails")).toBool();
        m_themes.append(theme);
    }
    // Themes may be missing; students and courses may not.
    if (m_students.isEmpty() || m_courses.isEmpty()) {
        *error = QStringLiteral("the demo data needs students and courses");
        return false;
    }
    return true;
}

// Compares the text exactly, so a number written with spaces or a prefix does not match. Null
// means no such student.
const DemoStudent *DemoData::studentByMobile(const QString &mobile) const
{
    for (const DemoStudent &student : m_students) {
        if (student.mobile == mobile)
            return &student;
    }
    return nullptr;
}

const DemoStudent *DemoData::studentById(qint64 tmId) const
{
    for (const DemoStudent &student : m_students) {
        if (student.tmId == tmId)
            return &student;
    }
    return nullptr;
}

// Matches by mobile, not by id, and keeps the order of the file. A student named in no course gets
// an empty list.
QList<const DemoCourse *> DemoData::coursesOf(const DemoStudent &student) const
{
    QList<const DemoCourse *> courses;
    for (const DemoCourse &course : m_courses) {
        if (course.studentMobiles.contains(student.mobile))
            courses.append(&course);
    }
    return courses;
}

const DemoLesson *DemoData::lessonByRoom(const QString &liveRoomId) const
{
    if (liveRoomId.isEmpty())
        return nullptr;
    for (const DemoCourse &course : m_courses) {
        for (const DemoLesson &lesson : course.lessons) {
            // The live test matters because a recorded lesson may carry a room id too, and load
            // does not stop it from repeating an earlier one.
            if (lesson.isLive() && lesson.liveRoomId == liveRoomId)
                return &lesson;
        }
    }
    return nullptr;
}

// Searches live and recorded lessons alike. Load does not refuse repeated ids, so the first in
// file order wins.
const DemoLesson *DemoData::lessonById(qint64 lessonId) const
{
    for (const DemoCourse &course : m_courses) {
        for (const DemoLesson &lesson : course.lessons) {
            if (lesson.lessonId == lessonId)
                return &lesson;
        }
    }
    return nullptr;
}

// Scans in the same order as lessonById, so for a repeated id both settle on the same lesson and
// its course.
const DemoCourse *DemoData::courseOf(qint64 lessonId) const
{
    for (const DemoCourse &course : m_courses) {
        for (const DemoLesson &lesson : course.lessons) {
            if (lesson.lessonId == lessonId)
                return &course;
        }
    }
    return nullptr;
}

// The pointers lead into the course lists and stay valid until the next load.
QList<const DemoLesson *> DemoData::liveLessons() const
{
    QList<const DemoLesson *> lessons;
    for (const DemoCourse &course : m_courses) {
        for (const DemoLesson &lesson : course.lessons) {
            if (lesson.isLive())
                lessons.append(&lesson);
        }
    }
    return lessons;
}

const DemoTheme *DemoData::theme(const QString &skinCode) const
{
    for (const DemoTheme &theme : m_themes) {
        if (theme.skinCode == skinCode)
            return &theme;
    }
    return nullptr;
}

const DemoTheme *DemoData::themeById(const QString &skinId) const
{
    // Load accepts a theme without a skinId, and an empty id would otherwise match it.
    if (skinId.isEmpty())
        return nullptr;
    for (const DemoTheme &theme : m_themes) {
        if (theme.skinId == skinId)
            return &theme;
    }
    return nullptr;
}

} // namespace localservice
