#pragma once

#include "atrion_export.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class Controller;

namespace atrion {

// The frame's course entry: the course page's commands, each a heap event map
// {"type": command name, "jsonBytes": the command's JSON text, whose "param"
// holds the course parameters}, handed over by Controller::onDispatchJsEvent.
// "SWITCH_LINE" switches the class's vendor; the two live commands enter a
// live class through the service and open the device check; the four playback
// commands open a recorded lesson. GUI thread only.
class ATRION_EXPORT JsEventManager : public QObject
{
    Q_OBJECT
public:
    // parent: the controller it serves, which is also its parent.
    explicit JsEventManager(QObject *parent = nullptr);
    ~JsEventManager() override;

    // Takes the map and deletes it on every path. False only when a live
    // entry's request failed or its reply was refused (the student was told).
    bool processJsEvent(QMap<QString, QVariant> *event);

    // The failure texts of the two live commands.
    static const char kThreeSplitRequestFailed[]; // "网络异常，进入直播间失败"
    static const char kThreeSplitRefused[];       // "请求服务返回的结果异常，进入直播间失败"
    static const char kWholeBodyFailed[];         // "进入直播间失败"

private:
    struct Command;

    bool switchLine(const Command &command);
    bool enterLive(const Command &command, bool threeSplit);
    bool openPlayback(const QString &type, const Command &command);
    // The course object's "productId", "lessonId" and "subjectId", each keeping
    // its JSON value's type; a missing one removes its property.
    static void setCourseIds(const QJsonObject &course);
    // The stored login's copy: "lgtk", "tmid", "stage", "grad".
    static void copyLoginData();

    Controller *m_controller;
};

} // namespace atrion
