#pragma once
// The nonces of signed requests seen within the timestamp window: a nonce is
// accepted once. Older entries expire with the window (a request that old is
// refused by its timestamp anyway); the cache is bounded, and when it is full
// of nonces still inside their window a new one is refused rather than one of
// them forgotten (a forgotten nonce could be replayed). Any thread.

#include <QByteArray>
#include <QHash>

#include <deque>
#include <mutex>
#include <utility>

namespace localservice {

class NonceCache
{
public:
    static constexpr int kDefaultCapacity = 200000;

    explicit NonceCache(qint64 windowMs, int capacity = kDefaultCapacity);

    enum class Claim { Accepted, Replayed, Full };
    // Replayed when the nonce was seen within the window, Full when no more
    // can be kept until older ones expire.
    Claim claim(const QByteArray &nonce, qint64 nowMs);
    int size() const;

private:
    void expire(qint64 nowMs);

    const qint64 m_windowMs;
    const int m_capacity;
    mutable std::mutex m_mutex;
    QHash<QByteArray, qint64> m_seen;
    std::deque<std::pair<qint64, QByteArray>> m_order; // oldest first
};

} // namespace localservice
