#pragma once
// The nonces of signed requests seen within the timestamp window: a nonce is
// accepted once. Older entries expire with the window (a request that old is
// refused by its timestamp anyway); the cache is bounded. Any thread.

#include <QByteArray>
#include <QHash>

#include <deque>
#include <mutex>
#include <utility>

namespace localservice {

class NonceCache
{
public:
    explicit NonceCache(qint64 windowMs, int capacity = 200000);

    // False when the nonce was seen within the window.
    bool claim(const QByteArray &nonce, qint64 nowMs);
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
