// Memory of the frame's open three-split live window with four link cells in
// use (its column), against an empty frame of the same size and window flags
// shown the same way; beside it the same ratio for the client's window of that
// name with four cells in its link-mic panel (windowmemorysides.h).
#include "atrion/threesplitscreenwidget.h"
#include "interactionwidget.h"
#include "threesplitscreenwidget.h"
#include "windowmemorysides.h"

namespace {

const QSize kScreen(1920, 1080);
const int kLinkCells = 4;

// The window shown for a layout-4 class with four users in its cells.
void openWindow(QWidget *parent, bool frameWindow)
{
    if (frameWindow) {
        auto *window = new atrion::ThreeSplitScreenWidget(parent, QStringLiteral("about:blank"),
                                                          LiveModeThreeSplitStrip, QString(), QString(), QString());
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        // Named users ask the service for their photos only, at no address.
        for (int i = 0; i < kLinkCells; ++i)
            window->addVideoWidget(PeopleTypeOther, 100 + i, QString::number(100 + i),
                                   QStringLiteral("student %1").arg(i), QString());
    } else {
        auto *window = new ::ThreeSplitScreenWidget(parent, QStringLiteral("about:blank"), LiveModeThreeSplitStrip);
        window->showThreeSplitWidget(QString(), LiveModeThreeSplitStrip, QString(), QString());
        for (int i = 0; i < kLinkCells; ++i)
            window->getInteractionWidget()->addWidget(PeopleTypeOther, QString::number(100 + i),
                                                      QStringLiteral("student %1").arg(i), QString());
    }
}

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::windowMemoryMain(argc, argv, kScreen, LiveModeThreeSplitStrip, openWindow);
}
