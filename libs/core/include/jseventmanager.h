#pragma once

#include "core_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class WebQuery;
enum class LiveRoad;

// Opens live classes and recorded lessons from the course page's commands.
// The dispatcher hands each command over as a heap map with "type" (the
// command name) and "jsonBytes" (the whole query text); processJsEvent owns
// the map and deletes it on every path. GUI thread only.
class CORE_EXPORT JsEventManager : public QObject
{
    Q_OBJECT
public:
    static JsEventManager *getInstance();
    static void freeSingleton();

    explicit JsEventManager(QObject *parent = nullptr);
    ~JsEventManager() override;

    // Takes ownership of params (nullptr is ignored). False only when a live
    // class's enter-live request fails or its reply is refused.
    bool processJsEvent(QMap<QString, QVariant> *params);
    // The same for a query already read: its name is the type and its
    // parameters are those of "jsonBytes".
    bool processJsEvent(const WebQuery &query);

private:
    bool open(const QString &type, const WebQuery &query);
    bool switchLine(const WebQuery &query);
    bool enterLive(const WebQuery &query, LiveRoad road);
    bool openPlayback(const QString &type, const WebQuery &query);

    static JsEventManager *m_sJsEventManager;
};
