#pragma once
// Small pieces the handlers share.

#include "endpoint.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace localservice {

struct DemoLesson;
struct DemoStudent;

namespace handlers {

// The user object the login page hands to the client (LOGIN.setLoginData):
// "tmid", "nick", "stage", "mobile", "grad", "portrait" and, when given, "lgtk".
QJsonObject userObject(const ServiceContext &context, const DemoStudent &student, const QString &loginToken);
QString portraitUrl(const ServiceContext &context, const DemoStudent &student);
// The student's joining id of a live room: the room followed by four digits of the student.
QString userJoinIdOf(const DemoLesson &lesson, const DemoStudent &student);

// The live room the request names ("liveRoomId" in the query or the body), null
// when it names none the demo knows.
const DemoLesson *requestedLiveLesson(const ServiceContext &context, const ServiceRequest &request);

qint64 tmIdOf(const ServiceRequest &request);
QString nickOf(const ServiceRequest &request);

// The selection codes of answers, sorted: "A" "1" ... "H" "8"; "T" "1", "F" "2".
QStringList selectionCodes(const QStringList &answers);

// The request body, for the records; a body that is no JSON object is kept as text.
QJsonObject recordedBody(const ServiceRequest &request);

} // namespace handlers
} // namespace localservice
