#pragma once
// Base of a simulated engine's control object. Every callback the engine delivers
// is announced as callbackDelivered, emitted on the application's (GUI) thread once
// the handler has returned, so tests wait with QSignalSpy::wait.

#include "simcore_export.h"

#include <QObject>
#include <QString>

namespace simcore {

class SIMCORE_EXPORT EngineSimulator : public QObject
{
    Q_OBJECT
public:
    // Internal: called by the engine after a callback's handler returned.
    void announceDelivered(const QString &engine, const QString &name);

signals:
    void callbackDelivered(const QString &engine, const QString &name);

protected:
    // Moves itself to the application's thread, where tests wait.
    EngineSimulator();
    ~EngineSimulator() override;
};

} // namespace simcore
