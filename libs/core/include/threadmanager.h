#pragma once

#include "core_export.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QThread;
class ThreadWorker;

// Owns a thread and a worker moved onto it. The constructor only wires the
// pair; the owner starts the thread. The worker is deleted when the thread
// finishes; a manager destroyed with its thread still running ends it first.
class CORE_EXPORT ThreadManager : public QObject
{
    Q_OBJECT
public:
    explicit ThreadManager(QObject *parent = nullptr);
    ~ThreadManager() override;

    QThread *thread() const { return m_thread; }
    ThreadWorker *worker() const { return m_worker.data(); }

signals:
    void sigStartThread(const QString &request);

public slots:
    void slotThreadHandleResults(const QJsonObject &result);

private:
    QThread *m_thread = nullptr;
    QPointer<ThreadWorker> m_worker;
};
