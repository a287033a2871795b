/*
 * Announces finished callbacks on the application's thread, whichever thread the engine reports
 * from.
 */
#include "enginesimulator.h"

#include <QCoreApplication>
#include <QThread>

namespace simcore {

EngineSimulator::EngineSimulator()
{
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

EngineSimulator::~EngineSimulator() = default;

void EngineSimulator::announceDelivered(const QString &engine, const QString &name)
{
    if (!QCoreApplication::instance())
        return;
    // Queued, so the signal is emitted from the event loop of this object's thread, not inside the
    // engine's call.
    QMetaObject::invokeMethod(this, [this, engine, name] { emit callbackDelivered(engine, name); }, Qt::QueuedConnection);
}

} // namespace simcore
