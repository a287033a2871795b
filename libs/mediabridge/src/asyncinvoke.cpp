/*
 * Runs posted actions one after another on a single worker thread, looking just at the head of a
 * shared list. Post, Clear and Stop change that list or the running flag under m_mutex, and loop
 * releases the mutex while it waits or runs an action. A process-wide instance sits behind a
 * separate mutex.
 */
#include "asyncinvoke.h"

#include "exceptionlog.h"

namespace mediabridge {

namespace {
std::mutex g_instanceMutex;
std::shared_ptr<AsyncInvoke> g_instance;
}

std::shared_ptr<AsyncInvoke> AsyncInvoke::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance.reset(new AsyncInvoke);
    return g_instance;
}

void AsyncInvoke::destroyInstance()
{
    // The worker is taken out under the lock but stopped outside it: Stop waits for the running
    // action, and an action calling instance() would otherwise deadlock.
    std::shared_ptr<AsyncInvoke> worker;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        worker.swap(g_instance);
    }
    if (worker) {
        worker->Stop();
        worker->Clear();
    }
}

AsyncInvoke::AsyncInvoke()
{
    m_worker = std::thread([this] { loop(); });
}

AsyncInvoke::~AsyncInvoke()
{
    Stop();
}

void AsyncInvoke::Post(Action action, int64_t delayMs, int count, bool front)
{
    auto task = std::make_shared<Task>();
    task->action = std::move(action);
    task->delayMs = delayMs;
    task->count = count;
    task->since = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After Stop no thread is left to run the task, so it is dropped.
        if (!m_running)
            return;
        if (front)
            m_tasks.push_front(std::move(task));
        else
            m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void AsyncInvoke::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.clear();
}

void AsyncInvoke::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    // An action may call Stop on the worker's own thread, which cannot join itself. After a join
    // the thread is no longer joinable, so a repeated Stop does nothing here.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

size_t AsyncInvoke::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void AsyncInvoke::run(const Action &action)
{
    // An exception leaving the thread function would terminate the process.
    try {
        action();
    } catch (...) {
        LogStoppedException("AsyncInvoke", "run", " exception");
    }
}

void AsyncInvoke::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        if (m_tasks.empty()) {
            m_wake.wait(lock, [this] { return !m_running || !m_tasks.empty(); });
            continue;
        }
        // The shared pointer keeps the task alive if Clear empties the list while its action runs
        // unlocked.
        std::shared_ptr<Task> task = m_tasks.front();
        if (!task->action) {
            m_tasks.pop_front();
            continue;
        }
        if (task->delayMs <= 0) {
            m_tasks.pop_front();
            lock.unlock();
            run(task->action);
            lock.lock();
            continue;
        }
        const auto due = task->since + std::chrono::milliseconds(task->delayMs);
        if (std::chrono::steady_clock::now() < due) {
            // Sleep without the lock; a Post, Clear or Stop wakes us to look again.
            m_wake.wait_until(lock, due);
            continue;
        }
        if (task->count == 0) {
            m_tasks.pop_front();
            continue;
        }
        if (task->count > 0)
            --task->count;
        // The last run is taken off the list before unlocking, since a Post to the front during
        // the action could change the head. A count of 2 drops to 1 and stays listed, then to 0
        // and is removed; a negative count is not decremented and so repeats.
        const bool last = task->count == 0;
        if (last)
            m_tasks.pop_front();
        lock.unlock();
        run(task->action);
        lock.lock();
        // A task that repeats keeps its place unless a Clear removed it meanwhile.
        if (!last)
            task->since = std::chrono::steady_clock::now();
    }
}

} // namespace mediabridge
