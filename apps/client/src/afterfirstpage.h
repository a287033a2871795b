#pragma once

// Start-up work the main window does not wait on runs once the main view's first page
// has loaded or failed. Until then the GUI thread belongs to the browser engine, which
// drives the page's loading from it, and every task put before the page delays it. A
// page that never settles still lets the work run, kLatestMs after the start.

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class MainCefView;

class AfterFirstPage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLatestMs = 10000;

    // Watches `view`'s first load (none: only the latest time counts).
    explicit AfterFirstPage(MainCefView *view, QObject *parent = nullptr);

    // Runs in the order added, each once, from the event loop. Work added after the
    // page settled runs at the next turn of the loop.
    void add(std::function<void()> work);

    bool pageSettled() const { return m_settled; }

    // Test hook: a shorter latest time; values below 1 restore kLatestMs. Applies to
    // objects made afterwards.
    static void setLatestMsForTest(int latestMs);

signals:
    // After the last work added so far has run.
    void workDone();

private:
    void settle();
    void runPending();

    std::vector<std::function<void()>> m_pending;
    QTimer m_latest;
    bool m_settled = false;
};
