#pragma once

#include "core_export.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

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

private:
    bool switchLine(const QByteArray &jsonBytes);
    bool enterLive(const QByteArray &jsonBytes, LiveRoad road);
    bool openPlayback(const QString &type, const QByteArray &jsonBytes);

    static JsEventManager *m_sJsEventManager;
};
