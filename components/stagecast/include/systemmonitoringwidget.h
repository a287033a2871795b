#pragma once

#include "stagecast_export.h"

#include <QWidget>

class QLabel;

// The classroom's small network and CPU indicator: a network icon and word and
// the processor load, each coloured by how good it is. Each classroom window
// owns one, places it by its height, forwards the values and shows and hides it
// with its bars.
class STAGECAST_EXPORT SystemMonitoringWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SystemMonitoringWidget(QWidget *parent = nullptr);
    ~SystemMonitoringWidget() override;

    // One level from the uplink and downlink qualities: the worse of the two
    // when both were measured, else the one that was. A level outside the
    // engines' scale (a cloud out of reach reports one) reads "无网络".
    void setNetworkQuality(int tx, int rx);
    // "<percent>%", green below 60, amber below 80, red from 80.
    void setCpuOccupy(int percent);

    int networkQuality() const { return m_networkQuality; }
    QString qualityText() const;
    QString cpuText() const;

    static constexpr int kWidth = 380;
    static constexpr int kHeight = 91;

private:
    QLabel *m_icon = nullptr;          // label_2
    QLabel *m_quality = nullptr;       // labelNetworkQuality
    QLabel *m_cpu = nullptr;           // labelCpuOccupy
    int m_networkQuality = 0;
};
