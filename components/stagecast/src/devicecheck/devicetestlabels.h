#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// What the device check and the settings dialog both show: the label whose
// native window takes the camera preview, and the network level as a word.
struct DeviceTestLabels
{
    QLabel *video = nullptr;
    QLabel *network = nullptr;

    // Both labels, owned by owner, added to layout.
    void build(QWidget *owner, QVBoxLayout *layout);
    void setNetworkQuality(int level);
};

// The word shown for a network level: 0 "未知" to 8 "检测未完成", else "错误".
QString networkQualityWord(int level);
