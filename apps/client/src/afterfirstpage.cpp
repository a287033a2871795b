/*
 * Holds back start-up tasks until the view reports a load end or error, or a single-shot timer
 * runs out. Each of these leads to settle(), which acts once and posts runPending(). Tasks run in
 * batches from the event loop, and workDone goes out when a batch leaves nothing queued.
 */
#include "afterfirstpage.h"

#include "maincefview.h"

#include <utility>

namespace {
int g_latestMsForTest = 0;
}

AfterFirstPage::AfterFirstPage(MainCefView *view, QObject *parent) : QObject(parent)
{
    m_latest.setSingleShot(true);
    m_latest.setInterval(g_latestMsForTest > 0 ? g_latestMsForTest : kLatestMs);
    connect(&m_latest, &QTimer::timeout, this, &AfterFirstPage::settle);
    if (view) {
        connect(view, &MainCefView::sigLoadEnd, this, &AfterFirstPage::settle);
        connect(view, &MainCefView::sigLoadError, this, &AfterFirstPage::settle);
    }
    m_latest.start();
}

void AfterFirstPage::setLatestMsForTest(int latestMs)
{
    g_latestMsForTest = latestMs;
}

void AfterFirstPage::add(std::function<void()> work)
{
    m_pending.push_back(std::move(work));
    // A second task added before the posted run finds size 2 and joins the same batch, so one post
    // is enough.
    if (m_settled && m_pending.size() == 1)
        QTimer::singleShot(0, this, &AfterFirstPage::runPending);
}

void AfterFirstPage::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    m_latest.stop();
    // Out of the view's signal: the work may spin an event loop of its own.
    QTimer::singleShot(0, this, &AfterFirstPage::runPending);
}

void AfterFirstPage::runPending()
{
    // A task that adds work makes add() post a run, and the end of the batch posts another. The
    // later one finds the queue empty and must not emit workDone a second time.
    if (m_pending.empty())
        return;
    // Work may add more work; that runs at the next turn.
    std::vector<std::function<void()>> work;
    work.swap(m_pending);
    for (const std::function<void()> &task : work)
        task();
    if (m_pending.empty())
        emit workDone();
    else
        QTimer::singleShot(0, this, &AfterFirstPage::runPending);
}
