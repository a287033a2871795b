/*
 * Creates the video and network labels as children of owner, which deletes them; build must run
 * before setNetworkQuality, which writes through the network pointer.
 */
#include "devicecheck/devicetestlabels.h"

#include <QLabel>
#include <QVBoxLayout>

void DeviceTestLabels::build(QWidget *owner, QVBoxLayout *layout)
{
    video = new QLabel(owner);
    video->setObjectName(QStringLiteral("labelVideo"));
    video->setMinimumSize(320, 180);
    layout->addWidget(video, 1);
    network = new QLabel(owner);
    network->setObjectName(QStringLiteral("labelNetwork"));
    layout->addWidget(network);
}

void DeviceTestLabels::setNetworkQuality(int level)
{
    network->setText(networkQualityWord(level));
}

QString networkQualityWord(int level)
{
    static const char *const words[] = {"未知", "极好", "良好", "一般", "略差", "非常差", "极差", "无法检测", "检测未完成"};
    // The bound follows the table's size: with nine words, 8 is the last valid level, and -1 or 9
    // gives the error word.
    if (level < 0 || level >= int(sizeof words / sizeof *words))
        return QStringLiteral("错误");
    return QString::fromUtf8(words[level]);
}
