#pragma once
// What the teacher console can do, one line per action in teacheractions.cpp.
// Each action travels the road the classroom gives it: classroom commands
// (questions, red envelopes, tests, games, chat bans, praise) through the chat
// page and its page commands; class phases, link-mic and messages through the
// simulated signalling; video through the simulated real-time engine.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace localservice {

struct ServiceContext;
struct DemoLesson;

class TeacherActions
{
public:
    struct Result {
        bool ok = false;
        QString error;
        QJsonObject detail; // the roads taken
    };
    // Runs the named action in the lesson's room with its arguments.
    static Result run(ServiceContext &context, const QString &action, const DemoLesson &lesson,
                      const QJsonObject &arguments);
    static QStringList names();
};

} // namespace localservice
