#pragma once

#include "confhub_export.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The enter-live reply as the parser hands it over (JsonUtil::enterLive). Its
// two user lists are heap lists of heap maps; whatever the spread has not taken
// out is freed here, so a refused reply or a road that skips a list leaks nothing.
class CONFHUB_EXPORT EnterLiveReply
{
public:
    EnterLiveReply() = default;
    ~EnterLiveReply();
    EnterLiveReply(const EnterLiveReply &) = delete;
    EnterLiveReply &operator=(const EnterLiveReply &) = delete;

    QMap<QString, QVariant> *map() { return &m_map; }
    // Empty, or "rpco" other than 200.
    bool refused() const;

    QString text(const QString &key) const { return m_map.value(key).toString(); }
    int number(const QString &key) const { return m_map.value(key).toInt(); }

    // The list's elements, in order; the list is freed and its key removed.
    QList<QVariantMap> takeMapList(const QString &key, bool *present = nullptr);

private:
    QMap<QString, QVariant> m_map;
};

enum class LiveRoad { ThreeSplit, WholeBody };

// An accepted reply spread over the application properties, ClassManager, the
// signed-in student and the real-time wrapper, in the order the readers expect;
// the live mode comes first. The one spread of both programs that enter a live
// class (the client's opener, the frame's course entry): where they differ, an
// option. The engine credentials of the class are registered as secrets.
// GUI thread only.
class CONFHUB_EXPORT EnterLiveSpread
{
public:
    // Where the student's own fields of the reply go.
    enum class Student {
        // The signed-in user (AppDataManager): "tmId" as a number, "name", "portrait".
        UserInfo,
        // Application properties: "tmId" (text), "studentName", "portrait" and "avatar".
        Properties,
    };

    struct Options
    {
        LiveRoad road = LiveRoad::ThreeSplit;
        Student student = Student::UserInfo;
        // The class's IM identity ("tencentIM*"), on the three-split road only.
        bool imIdentity = true;
    };

    static void spreadRoomData(EnterLiveReply &reply, const Options &options);

    EnterLiveSpread() = delete;
};
