#pragma once

#include "core_export.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// Worker half of the thread pair: lives on the manager's thread and answers
// each request with one result.
class CORE_EXPORT ThreadWorker : public QObject
{
    Q_OBJECT
public:
    explicit ThreadWorker(QObject *parent = nullptr);
    ~ThreadWorker() override;

public slots:
    void doWork(const QString &request);

signals:
    void resultReady(const QJsonObject &result);
};
