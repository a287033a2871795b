#pragma once
// Timed-task worker: runs actions on its own thread after a delay, a given number of
// times. Only the first task of the list is ever considered, so a task that is not
// due yet holds back every task behind it. The worker waits without holding the
// list's lock, and actions run without it too, so Post and Clear never wait for a
// delay or an action.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace mediabridge {

class AsyncInvoke
{
public:
    using Action = std::function<void()>;

    // The process-wide worker, created on first use. Holders keep it alive; a worker
    // that was destroyed meanwhile drops what is posted to it.
    static std::shared_ptr<AsyncInvoke> instance();
    // Stops and empties the worker; the next instance() makes a new one.
    static void destroyInstance();

    ~AsyncInvoke();

    // Runs `action` `count` times (a negative count: without end), `delayMs` apart,
    // the first time `delayMs` after posting; a delay of 0 or less runs it once at
    // the next pass. `front` puts the task ahead of the waiting ones.
    void Post(Action action, int64_t delayMs, int count, bool front);
    // Removes every task; none of them runs any more.
    void Clear();
    // Ends the worker after the action it is running; waiting tasks do not run.
    void Stop();
    size_t PendingCount() const;

private:
    AsyncInvoke();

    struct Task {
        Action action;
        int64_t delayMs = 0;
        int count = 0;
        std::chrono::steady_clock::time_point since;
    };

    void loop();
    static void run(const Action &action);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<std::shared_ptr<Task>> m_tasks;
    bool m_running = true;
    std::thread m_worker;
};

} // namespace mediabridge
