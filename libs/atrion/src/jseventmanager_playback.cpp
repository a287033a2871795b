// Opening a recorded lesson from the course page: the course and the video
// kept, the study types set, the window opened through the controller (which
// asks the play check before anything plays).
#include "atrion/jseventmanager.h"

#include "appproperties.h"
#include "classmanager.h"
#include "controller.h"
#include "coursecommand.h"
#include "jsonutil.h"

#include <QJsonObject>

namespace atrion {

bool JsEventManager::openPlayback(const QString &type, const Command &command)
{
    const bool threeSplit = type == QLatin1String(CourseCommand::kLookPlayBack3)
        || type == QLatin1String(CourseCommand::kLookPlayBack3Mark);
    if (threeSplit)
        m_controller->setStudyType(StudyThreeSplitPlayback);
    if (!command.hasParams())
        return true;

    const QJsonObject course = command.objectParam(0);
    AppProperties::classId.set(JsonUtil::toInt(course.value(QLatin1String("classId"))));
    AppProperties::progress.set(JsonUtil::toInt64(course.value(QLatin1String("progress"))));
    setCourseIds(course);
    AppProperties::lessonName.set(course.value(QLatin1String("lessonName")).toString());
    AppProperties::liveChatUrl.set(command.param(1));
    AppProperties::answerScene.set(QStringLiteral("1"));
    // Only these two commands say their layout this way; the others leave what was there.
    if (type == QLatin1String(CourseCommand::kLookPlayBack3Mark)
        || type == QLatin1String(CourseCommand::kLookWholeBodyPlayback))
        AppProperties::liveMode.set(int(LiveModeThreeSplitStrip));
    AppProperties::recordVideoPath.set(command.param(2));
    copyLoginData();

    const bool marked = type.endsWith(QLatin1String("Mark"));
    if (threeSplit) {
        m_controller->getClassManager()->setStudyType(StudyThreeSplitPlayback);
        m_controller->showThreeSplitScreenPlaybackWidget(marked);
    } else {
        m_controller->getClassManager()->setStudyType(StudyWholeBodyPlayback);
        m_controller->showWholeBodyScreenPlaybackWidget(marked);
    }
    return true;
}

} // namespace atrion
