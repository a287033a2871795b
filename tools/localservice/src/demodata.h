#pragma once
// The demo content the service answers with: students, the teacher, courses with
// live and recorded lessons, themes. Read once from the demo data file; read-only
// afterwards, so any thread may use it.

#include <QList>
#include <QString>
#include <QStringList>

namespace localservice {

struct DemoStudent {
    qint64 tmId = 0;
    QString nick;
    QString mobile;
    QString stage;
    int grade = 0;
    QString gradeLabel;
    int coins = 0;
};

struct DemoTeacher {
    QString name;
    int rtmUserId = 0;
    QString trtcUserId;
    QString imUserId;
};

struct DemoLesson {
    enum class Kind { Live, Recorded };
    enum class Layout { ThreeSplit, WholeBody };
    qint64 lessonId = 0;
    qint64 classId = 0;
    QString name;
    Kind kind = Kind::Recorded;
    Layout layout = Layout::ThreeSplit;
    int liveMode = 4;
    QString liveRoomId;  // live lessons only
    QString vendor;      // "tencent" or "agora", live lessons only
    // "lure", "simple" or "head_teacher" (a lecture the head teacher's
    // counselor takes over in the assistant's room); live lessons only.
    QString lessonCategory;
    QString startsAt;
    bool marked = false;       // recorded lessons: opened with its marks
    bool videoMissing = false; // recorded lessons: its video address answers 404
    bool secondScreen = false; // opened in the second-screen players
    int progressSeconds = 0;   // recorded lessons: how far the student watched before
    bool isLive() const { return kind == Kind::Live; }
};

struct DemoCourse {
    qint64 productId = 0;
    QString name;
    int subjectId = 0;
    QString goodsType;
    QStringList studentMobiles;
    QList<DemoLesson> lessons;
};

struct DemoTheme {
    QString skinId;
    QString skinCode;
    QString skinName;
    QString color;
    QString stageDefault;        // the skin of a student of this stage who chose none
    bool thumbnailFails = false; // its thumbnail address answers 404
};

class DemoData
{
public:
    bool load(const QString &path, QString *error);

    const QList<DemoStudent> &students() const { return m_students; }
    const DemoStudent *studentByMobile(const QString &mobile) const;
    const DemoStudent *studentById(qint64 tmId) const;
    const DemoTeacher &teacher() const { return m_teacher; }
    const DemoTeacher &assistant() const { return m_assistant; }
    const QList<DemoCourse> &courses() const { return m_courses; }
    QList<const DemoCourse *> coursesOf(const DemoStudent &student) const;
    const DemoLesson *lessonByRoom(const QString &liveRoomId) const;
    const DemoLesson *lessonById(qint64 lessonId) const;
    const DemoCourse *courseOf(qint64 lessonId) const;
    QList<const DemoLesson *> liveLessons() const;
    const QList<DemoTheme> &themes() const { return m_themes; }
    const DemoTheme *theme(const QString &skinCode) const;
    const DemoTheme *themeById(const QString &skinId) const;

private:
    QList<DemoStudent> m_students;
    DemoTeacher m_teacher;
    DemoTeacher m_assistant;
    QList<DemoCourse> m_courses;
    QList<DemoTheme> m_themes;
};

} // namespace localservice
