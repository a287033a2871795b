#pragma once

#include "classkit_export.h"

#include <QWidget>

class QLabel;

// The classroom's small network and CPU indicator. Each classroom window owns
// one, places it by its height, forwards the values and hides it with its bars.
class CLASSKIT_EXPORT SystemMonitoringWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SystemMonitoringWidget(QWidget *parent = nullptr);
    ~SystemMonitoringWidget() override;

    // One level from the uplink and downlink qualities: the worse of the two.
    void setNetworkQuality(int tx, int rx);
    // "<percent>%".
    void setCpuOccupy(int percent);

    int networkQuality() const { return m_networkQuality; }
    QString cpuText() const;

private:
    QLabel *m_network = nullptr;
    QLabel *m_cpu = nullptr;
    int m_networkQuality = 0;
};
