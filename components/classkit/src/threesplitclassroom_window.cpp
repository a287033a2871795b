// What both three-split windows do alike as the classroom window the driver
// addresses, beyond the kit's pop-ups: the link-mic prize on the chat page, the
// yes/no card, the system monitor's figures and the poor-network toast, and the
// video areas.
#include "threesplitclassroom.h"

void ThreeSplitClassroom::showLinkMicPrize(const QString &message)
{
    // The text goes as it is: the page reads its type and coins from it.
    QCefEvent event(QStringLiteral("sendMessage"));
    event.setIntProperty(QStringLiteral("code"), 200);
    event.setStringProperty(QStringLiteral("message"), QStringLiteral("ok"));
    event.setStringProperty(QStringLiteral("body"), message);
    traceOperation("showLinkMicPrize");
    deliverToChat(event);
}

bool ThreeSplitClassroom::showYesNoCard(QStringList &answers)
{
    traceOperation("showWhetherDialog");
    showWhetherDialog(answers);
    return true;
}

void ThreeSplitClassroom::showNetworkQuality(int tx, int rx, bool poor)
{
    traceOperation("setNetworkQuality");
    setNetworkQuality(tx, rx);
    if (!poor)
        return;
    traceOperation("showRTCNetworkToast");
    showRTCNetworkToast();
}

void ThreeSplitClassroom::showCpuOccupy(int percent)
{
    traceOperation("setCpuOccupy");
    setCpuOccupy(percent);
}

void ThreeSplitClassroom::paintVideoAreas()
{
    traceOperation("setCameraWidgetUpdateEnable");
    setCameraWidgetUpdateEnable(true);
    traceOperation("setPptWidgetUpdateEnable");
    setPptWidgetUpdateEnable(true);
}

void ThreeSplitClassroom::showRoomBackground(RoomStatus status)
{
    traceOperation("changePptVideoBackground");
    changePptVideoBackground(status);
}
