// Memory of the frame's open whole-body live window with the barrage layer
// running (messages flying) and two link cells in use (its column), against an
// empty frame of the same size and window flags shown the same way; beside it
// the same ratio for the client's window of that name with two cells in its
// link-mic panel (windowmemorysides.h).
#include "atrion/wholebodyscreenwidget.h"
#include "danmulive.h"
#include "peopletype.h"
#include "wholebodyscreenwidget.h"
#include "windowmemorysides.h"

namespace {

const QSize kScreen(1920, 1080);
const int kLinkCells = 2;
const int kBarrageMessages = 20;
// The flight moved on this far, so each message has its band drawn.
const int kFlightMs = 500;

// The window shown for a whole-body class with two users in its cells and the
// barrage flying.
void openWindow(QWidget *parent, bool frameWindow)
{
    WholeBodyLiveClassroom *window = nullptr;
    if (frameWindow) {
        auto *frame = new atrion::WholeBodyScreenWidget(parent, QStringLiteral("about:blank"));
        frame->showWholeBodyScreenWidget();
        // Named users ask the service for their photos only, at no address.
        for (int i = 0; i < kLinkCells; ++i)
            frame->addVideoWidget(PeopleTypeOther, 100 + i, QString::number(100 + i),
                                  QStringLiteral("student %1").arg(i), QString());
        window = frame;
    } else {
        auto *client = new ::WholeBodyScreenWidget(parent, QStringLiteral("about:blank"));
        client->showWholeBodyScreenWidget();
        for (int i = 0; i < kLinkCells; ++i)
            client->addOtherCell(QString::number(100 + i), QStringLiteral("student %1").arg(i), QString());
        window = client;
    }
    // The barrage switch is on by default: the layer runs.
    if (DanmuLive *barrage = window->danmuLive()) {
        for (int i = 0; i < kBarrageMessages; ++i)
            window->addDanmuMessage(QStringLiteral("第%1条弹幕消息 barrage message").arg(i));
        benchsupport::settle();
        barrage->advance(kFlightMs);
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::windowMemoryMain(argc, argv, kScreen, LiveModeWholeBody, openWindow);
}
