/*
 * Answers each doWork call at once with an empty result object.
 */
#include "threadworker.h"

ThreadWorker::ThreadWorker(QObject *parent) : QObject(parent) {}

ThreadWorker::~ThreadWorker() = default;

void ThreadWorker::doWork(const QString &request)
{
    Q_UNUSED(request)
    emit resultReady(QJsonObject());
}
