/*
 * Turns demo students, lessons and requests into the small values several handlers need: URLs,
 * ids, user objects, answer codes and record bodies.
 */
#include "handlerhelpers.h"

#include "demodata.h"

namespace localservice {
namespace handlers {

QString portraitUrl(const ServiceContext &context, const DemoStudent &student)
{
    return context.url(QStringLiteral("files/portraits/%1.png").arg(student.tmId));
}

QString userJoinIdOf(const DemoLesson &lesson, const DemoStudent &student)
{
    // Keeps the last four digits of the id, padded with zeros: 120045 gives "0045". Students who
    // share those digits would get the same joining id in a room.
    return lesson.liveRoomId + QString::number(student.tmId % 10000).rightJustified(4, '0');
}

QJsonObject userObject(const ServiceContext &context, const DemoStudent &student, const QString &loginToken)
{
    QJsonObject user{{QStringLiteral("tmid"), QString::number(student.tmId)},
                     {QStringLiteral("nick"), student.nick},
                     {QStringLiteral("stage"), student.stage},
                     {QStringLiteral("mobile"), student.mobile},
                     {QStringLiteral("grad"), student.grade},
                     {QStringLiteral("gradLabel"), student.gradeLabel},
                     {QStringLiteral("portrait"), portraitUrl(context, student)}};
    if (!loginToken.isEmpty())
        user.insert(QStringLiteral("lgtk"), loginToken);
    return user;
}

const DemoLesson *requestedLiveLesson(const ServiceContext &context, const ServiceRequest &request)
{
    return context.data->lessonByRoom(request.param("liveRoomId"));
}

qint64 tmIdOf(const ServiceRequest &request)
{
    // 0 stands for a request without a student.
    return request.student ? request.student->tmId : 0;
}

QString nickOf(const ServiceRequest &request)
{
    return request.student ? request.student->nick : QString();
}

QStringList selectionCodes(const QStringList &answers)
{
    QStringList codes;
    for (const QString &answer : answers) {
        const QString letter = answer.trimmed().toUpper();
        // T and F are matched before the A to H range, so F gives "2".
        if (letter == QLatin1String("T"))
            codes.append(QStringLiteral("1"));
        else if (letter == QLatin1String("F"))
            codes.append(QStringLiteral("2"));
        else if (letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('H'))
            codes.append(QString::number(letter.at(0).unicode() - 'A' + 1));
    }
    // Text order equals number order here because each code is one digit; the answers "c" and " A"
    // come out as "1", "3". Answers that match no case are left out.
    codes.sort();
    return codes;
}

QJsonObject recordedBody(const ServiceRequest &request)
{
    // json is empty both for "{}" and for a body that is no object, so the text is compared to
    // tell them apart; the latter is recorded by its size and query.
    if (!request.json.isEmpty() || request.body.trimmed() == "{}")
        return request.json;
    QJsonObject body{{QStringLiteral("bytes"), request.body.size()}};
    if (!request.query.isEmpty())
        body.insert(QStringLiteral("query"), request.query.toString(QUrl::FullyDecoded));
    return body;
}

} // namespace handlers
} // namespace localservice
