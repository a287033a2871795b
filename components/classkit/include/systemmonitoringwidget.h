#pragma once

#include "classkit_export.h"

#include <QWidget>

namespace Ui {
class SystemMonitoringWidget;
}

// The classroom's small network and CPU indicator: an icon and a word for the
// network level and the processor load in percent, each coloured by how good
// it is, over a translucent background. Each classroom window owns one,
// places it, forwards the values and hides it with its bars. GUI thread only.
class CLASSKIT_EXPORT SystemMonitoringWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SystemMonitoringWidget(QWidget *parent = nullptr);
    ~SystemMonitoringWidget() override;

    // The send and receive levels, shown as their combined level.
    void setNetworkQuality(int tx, int rx);
    // A combined level: its word, colour and icon (0 and 7 "未知", 1 "极好",
    // 2 "较好", 3 "一般", 4 "较差", 5 "非常差", 6 "极差", 8 "检测中", else "无网络").
    void showNetworkQuality(int quality);
    // "<percent>%": green below 60, amber to 79, red from 80.
    void setCpuOccupy(int percent);

    // The combined level shown last (0 before the first).
    int networkQuality() const { return m_networkQuality; }
    QString networkText() const;
    QString cpuText() const;

private:
    Ui::SystemMonitoringWidget *ui = nullptr;
    int m_networkQuality = 0;
    bool m_networkShown = false;
};
