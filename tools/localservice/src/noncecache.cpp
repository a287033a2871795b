#include "noncecache.h"

namespace localservice {

NonceCache::NonceCache(qint64 windowMs, int capacity)
    : m_windowMs(windowMs)
    , m_capacity(capacity)
{
}

NonceCache::Claim NonceCache::claim(const QByteArray &nonce, qint64 nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    expire(nowMs);
    if (m_seen.contains(nonce))
        return Claim::Replayed;
    // Every nonce kept is still inside its window: none may be forgotten.
    if (int(m_order.size()) >= m_capacity)
        return Claim::Full;
    m_seen.insert(nonce, nowMs);
    m_order.emplace_back(nowMs, nonce);
    return Claim::Accepted;
}

int NonceCache::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen.size();
}

void NonceCache::expire(qint64 nowMs)
{
    // Seen more than two windows ago: its request is outside the window now.
    while (!m_order.empty() && nowMs - m_order.front().first > 2 * m_windowMs) {
        m_seen.remove(m_order.front().second);
        m_order.pop_front();
    }
}

} // namespace localservice
