#pragma once
// Event maps emitted in batches on a simulated vendor's thread, each batch
// timed until a marker posted after it reaches the GUI thread; and the bare
// queued signal the classroom's dispatch is measured against, carrying the
// same maps to a slot that only deletes them.

#include "simthread.h"

#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <functional>

namespace benchsupport {

// A bare signal that carries an event map.
class BareEmitter : public QObject
{
    Q_OBJECT
signals:
    void mapReady(QVariantMap *vm);
};

class VendorBatch
{
public:
    using Clock = std::chrono::steady_clock;
    using MakeMap = std::function<QVariantMap *()>;
    using EmitMap = std::function<void(QVariantMap *)>;

    explicit VendorBatch(int batch)
        : m_batch(batch)
        , m_vendor("bench-vendor")
    {
        QObject::connect(&m_bare, &BareEmitter::mapReady, &m_receiver, [](QVariantMap *vm) { delete vm; });
    }

    ~VendorBatch() { m_vendor.runAndWait([] {}); }

    VendorBatch(const VendorBatch &) = delete;
    VendorBatch &operator=(const VendorBatch &) = delete;

    int size() const { return m_batch; }

    // Nanoseconds from the first map of a batch emitted on the vendor's thread
    // to the GUI thread reaching the marker posted after the last.
    double run(const EmitMap &emitMap, const MakeMap &make)
    {
        std::atomic<Clock::time_point> start;
        m_vendor.post([&] {
            start = Clock::now();
            for (int i = 0; i < m_batch; ++i)
                emitMap(make());
            QMetaObject::invokeMethod(&m_marker, [this] { reached(); }, Qt::QueuedConnection);
        });
        m_loop.exec();
        return std::chrono::duration<double, std::nano>(m_reachedAt - start.load()).count();
    }

    // The same batch through the bare queued signal.
    double runBare(const MakeMap &make)
    {
        return run([this](QVariantMap *vm) { emit m_bare.mapReady(vm); }, make);
    }

private:
    void reached()
    {
        m_reachedAt = Clock::now();
        m_loop.quit();
    }

    int m_batch;
    simcore::SimThread m_vendor;
    BareEmitter m_bare;
    QObject m_receiver;
    QObject m_marker;
    QEventLoop m_loop;
    Clock::time_point m_reachedAt;
};

} // namespace benchsupport
