#include "postersequence.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

bool PosterSequence::run(std::function<bool()> work)
{
    if (m_running) {
        m_waiting.append(std::move(work));
        return false;
    }
    m_running = true;
    const bool result = work();
    while (!m_waiting.isEmpty())
        m_waiting.takeFirst()();
    m_running = false;
    return result;
}

void PosterSequence::quitThreadAfterPosts(QObject *poster)
{
    // Queued behind what was handed over before, and run in turn.
    QMetaObject::invokeMethod(
        poster,
        [this, poster] {
            run([poster] {
                poster->thread()->quit();
                return true;
            });
        },
        Qt::QueuedConnection);
}

void PosterSequence::endThread(QThread *thread, int drainMs)
{
    if (thread->wait(drainMs))
        return;
    // The request loop under way ends with the thread's.
    thread->quit();
    thread->wait();
}
