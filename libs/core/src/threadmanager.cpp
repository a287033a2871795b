#include "threadmanager.h"

#include "threadworker.h"

#include <QThread>

ThreadManager::ThreadManager(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new ThreadWorker)
{
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &ThreadManager::sigStartThread, m_worker, &ThreadWorker::doWork);
    connect(m_worker, &ThreadWorker::resultReady, this, &ThreadManager::slotThreadHandleResults);
}

// Leaving a running thread behind would leak it and let the worker outlive
// the manager; a thread that never ran still holds its worker.
ThreadManager::~ThreadManager()
{
    if (m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_worker.data();
    delete m_thread;
}

void ThreadManager::slotThreadHandleResults(const QJsonObject &result)
{
    Q_UNUSED(result)
}
