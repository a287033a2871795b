#pragma once
// Runs callbacks on a thread of the library's own, in order, after the call that
// asked for them has returned: an outcome known at once (a send the vendor refused)
// reaches the owner as every outcome does, never inside the owner's own call. The
// thread starts with the first call; the destructor drops what has not run and
// waits for what runs.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DeferredCalls
{
public:
    DeferredCalls();
    ~DeferredCalls();

    DeferredCalls(const DeferredCalls &) = delete;
    DeferredCalls &operator=(const DeferredCalls &) = delete;

    void post(std::function<void()> call);
    // Returns once everything posted before has run (for tests).
    void drain();

private:
    // Shared with the thread, which outlives this object when a callback ends it.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<std::function<void()>> calls;
        bool running = false;
        bool stopping = false;
    };
    static void loop(std::shared_ptr<Queue> queue);

    std::shared_ptr<Queue> m_queue;
    std::thread m_thread;
};
