/*
 * Callers append closures to a shared queue under its mutex, and a single worker, started by the
 * first post, runs them one at a time with the mutex released. The worker holds its own reference
 * to the queue, so the loop can still finish after the object is gone. The stopping flag, set at
 * destruction, turns later posts away and ends the loop.
 */
#include "deferredcalls.h"

DeferredCalls::DeferredCalls()
    : m_queue(std::make_shared<Queue>())
{
}

DeferredCalls::~DeferredCalls()
{
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->stopping = true;
        m_queue->calls.clear();
    }
    m_queue->wake.notify_all();
    m_queue->idle.notify_all();
    if (!m_thread.joinable())
        return;
    // When a callback destroys this object, this code runs on the worker itself, and a thread
    // cannot join itself. The detached loop sees stopping after that callback and returns.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void DeferredCalls::post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (m_queue->stopping)
            return;
        m_queue->calls.push_back(std::move(call));
        if (!m_thread.joinable())
            m_thread = std::thread(&DeferredCalls::loop, m_queue);
    }
    m_queue->wake.notify_one();
}

void DeferredCalls::drain()
{
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        return;
    std::unique_lock<std::mutex> lock(m_queue->mutex);
    m_queue->idle.wait(lock, [this] { return m_queue->stopping || (m_queue->calls.empty() && !m_queue->running); });
}

void DeferredCalls::loop(std::shared_ptr<Queue> queue)
{
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->wake.wait(lock, [&] { return queue->stopping || !queue->calls.empty(); });
        if (queue->stopping)
            return;
        std::function<void()> call = std::move(queue->calls.front());
        queue->calls.pop_front();
        queue->running = true;
        lock.unlock();
        call();
        // Destroys what the closure captured while the mutex is free, since a destructor there may
        // post again, and before running turns false, so drain waits for it too.
        call = nullptr;
        lock.lock();
        queue->running = false;
        if (queue->calls.empty())
            queue->idle.notify_all();
    }
}
