#pragma once
// Ends the event loop on SIGINT or SIGTERM (the run script stops the service
// with SIGTERM), so the service shuts down in order.

#include <QObject>

class QSocketNotifier;

namespace localservice {

class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace localservice
