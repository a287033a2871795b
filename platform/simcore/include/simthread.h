#pragma once
// One thread of a simulated engine: runs posted tasks in order.

#include "simcore_export.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace simcore {

class SIMCORE_EXPORT SimThread
{
public:
    explicit SimThread(std::string name);
    // Drops what has not started yet and joins; a task that runs finishes first.
    ~SimThread();

    SimThread(const SimThread &) = delete;
    SimThread &operator=(const SimThread &) = delete;

    void post(std::function<void()> task);
    // Runs task on this thread and returns once it ran (directly when called on it).
    void runAndWait(std::function<void()> task);
    std::thread::id id() const { return m_thread.get_id(); }
    bool isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    // Shared with the thread, which may outlive this object when the object is
    // destroyed from one of its own tasks.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        bool stopping = false;
    };
    static void loop(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> m_queue;
    std::thread m_thread;
};

} // namespace simcore
