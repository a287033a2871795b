#pragma once

#include "foundation_export.h"

#include <QList>

#include <functional>

class QObject;
class QThread;

// One post at a time on a poster's thread. A post waits for the service in a
// request loop of its own, and that loop also delivers the calls queued to the
// poster meanwhile (the next post, a new lesson): run lets what arrives during
// a post wait for its end and then runs it, in the order it came. Used on the
// poster's thread only.
class FOUNDATION_EXPORT PosterSequence
{
public:
    // Runs work now and returns its result, or, during a post, after it
    // (and after what waits before it) and returns false.
    bool run(std::function<bool()> work);
    bool busy() const { return m_running; }

    // From any thread: ends the poster's thread once what was handed to the
    // poster before has run (a post under way finishes first).
    void quitThreadAfterPosts(QObject *poster);
    // Waits up to drainMs for the poster's thread to end so; then ends it at
    // once (a post still waiting for the service is cut there).
    static void endThread(QThread *thread, int drainMs);

private:
    bool m_running = false;
    QList<std::function<bool()>> m_waiting;
};
