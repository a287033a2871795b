#pragma once
// The course page's commands as the frame reads them.

#include "atrion/jseventmanager.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace atrion {

namespace CourseCommand {

inline constexpr char kSwitchLine[] = "SWITCH_LINE";
inline constexpr char kLookLiveVideo3[] = "MYCOURSE.lookLiveVideo3";
inline constexpr char kLookWholeBodyLive[] = "MYCOURSE.lookWholeBodyLive";
inline constexpr char kLookPlayBack3[] = "MYCOURSE.lookPlayBack3";
inline constexpr char kLookPlayBack3Mark[] = "MYCOURSE.lookPlayBack3Mark";
inline constexpr char kLookWholeBodyPlayback[] = "MYCOURSE.lookWholeBodyPlayback";
inline constexpr char kLookWholeBodyPlaybackMark[] = "MYCOURSE.lookWholeBodyPlaybackMark";

inline bool isPlayback(const QString &type)
{
    return type == QLatin1String(kLookPlayBack3) || type == QLatin1String(kLookPlayBack3Mark)
        || type == QLatin1String(kLookWholeBodyPlayback) || type == QLatin1String(kLookWholeBodyPlaybackMark);
}

} // namespace CourseCommand

// One command's JSON text: an object whose "param" array holds the course
// parameters. Text that is no JSON object reads as an empty object (no
// "param"); a parameter that is missing or no string reads as the empty text.
struct JsEventManager::Command
{
    explicit Command(const QByteArray &jsonBytes);

    bool hasParams() const { return m_hasParams; }
    QString param(int index) const;
    // A parameter that holds JSON text of its own (the course, the room):
    // an empty object when it is no object.
    QJsonObject objectParam(int index) const;

private:
    bool m_hasParams = false;
    QJsonArray m_params;
};

} // namespace atrion
