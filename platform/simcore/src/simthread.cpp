/*
 * Runs posted tasks one at a time, in posting order, on one named thread. post() queues a task and
 * wakes loop(); runAndWait() does the same, then blocks on a promise. Object and thread share
 * ownership of the queue, so it outlives whichever ends first.
 */
#include "simthread.h"

#include <future>
#include <pthread.h>

namespace simcore {

SimThread::SimThread(std::string name)
    : m_queue(std::make_shared<Queue>())
{
    m_thread = std::thread(&SimThread::loop, m_queue);
    // Linux refuses names over 15 bytes.
    pthread_setname_np(m_thread.native_handle(), name.substr(0, 15).c_str());
}

SimThread::~SimThread()
{
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        m_queue->stopping = true;
        m_queue->tasks.clear();
    }
    m_queue->wake.notify_all();
    // A task may destroy its own SimThread: joining itself would deadlock, so the loop ends later
    // on its own queue reference.
    if (isCurrent())
        m_thread.detach();
    else
        m_thread.join();
}

void SimThread::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (m_queue->stopping)
            return;
        m_queue->tasks.push_back(std::move(task));
    }
    m_queue->wake.notify_one();
}

void SimThread::runAndWait(std::function<void()> task)
{
    if (isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    post([task = std::move(task), done] {
        task();
        done->set_value();
    });
    // A dropped task breaks the promise, which ends the wait as well.
    future.wait();
}

void SimThread::loop(std::shared_ptr<Queue> queue)
{
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->wake.wait(lock, [&] { return queue->stopping || !queue->tasks.empty(); });
        if (queue->stopping)
            return;
        auto task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
        lock.unlock();
        task();
        // Captures are released while unlocked, since a destructor calling post() would deadlock
        // on the mutex.
        task = nullptr;
        lock.lock();
    }
}

} // namespace simcore
