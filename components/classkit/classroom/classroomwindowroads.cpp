/*
 * Handles what a classroom window needs as a desktop window: late showing of its bars, closing,
 * the exit button, volume pop-ups and keys. Showing the bars and closing are both put off to the
 * event loop and check again then that the window is visible. The callbacks are stored by copy, so
 * what they capture must live as long as the window.
 */
#include "classroomwindowroads.h"

#include "appproperties.h"
#include "volumwidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const int kExitButtonSize = 40;
const int kExitButtonRightMargin = 30;
const int kExitButtonBottomMargin = 10;

} // namespace

namespace ClassroomWindowRoads {

void afterMapped(QWidget *window, const std::function<void()> &showBars)
{
    // The window is the context of the queued call, so the call is dropped if the window is
    // destroyed before it runs.
    QMetaObject::invokeMethod(window, [window, showBars] {
        if (window->isVisible())
            showBars();
    }, Qt::QueuedConnection);
}

void closeByOwnRoad(QWidget *window, QCloseEvent *event, const std::function<void()> &road)
{
    event->ignore();
    // Queued so that road runs after the close event has been handled. If two closes arrive
    // together and the first road hides the window, the second finds it hidden and does nothing.
    QMetaObject::invokeMethod(window, [window, road] {
        if (window->isVisible())
            road();
    }, Qt::QueuedConnection);
}


QWidget *makeExitFullScreenOverlay(QWidget *window, const std::function<void()> &onExit)
{
    auto *overlay = new QWidget(window);
    overlay->setObjectName(QStringLiteral("exitFullScreenOverlay"));
    // The dialog flag makes the overlay a window of its own although it has a parent, which still
    // deletes it.
    overlay->setWindowFlags(window->windowFlags() | Qt::Dialog);
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(overlay);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(overlay);
    content->setObjectName(QStringLiteral("contentWidget"));
    // The name selector keeps this background off the button inside.
    content->setStyleSheet(QStringLiteral("#contentWidget{background-color:rgb(0,0,0,1);}"));
    outer->addWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(content);
    button->setObjectName(QStringLiteral("exitFullScreenButton"));
    button->setFixedSize(kExitButtonSize, kExitButtonSize);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/vureZiruroDedozoz/Resources/images/toolbar/exitFullScreen.png);"
        "background:transparent;border:none;}"
        "QPushButton:hover,QPushButton:pressed,QPushButton:checked{border-image:url(:/vureZiruroDedozoz/"
        "Resources/images/toolbar/exitFullScreenHover.png);}"));
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, window, [onExit] { onExit(); });
    return overlay;
}

void showExitFullScreenOverlay(QWidget *overlay, const QPoint &bottomRight)
{
    overlay->show();
    // The button's size stands for the overlay's, which holds as long as the layouts have no
    // margins. For a corner at 1920, 1080 the place is 1850, 1030.
    overlay->move(bottomRight.x() - kExitButtonSize - kExitButtonRightMargin,
                  bottomRight.y() - kExitButtonSize - kExitButtonBottomMargin);
}

void showVolumePopUp(VolumWidget *popUp, QWidget *button, QWidget *bar)
{
    // The button's geometry is in its parent's coordinates, so the parent does the mapping and
    // must exist.
    const QPoint corner = button->parentWidget()->mapToGlobal(button->geometry().topLeft());
    const int x = int(corner.x() - (popUp->width() - button->width()) * 0.5);
    const int windowHeight = bar->parentWidget() ? bar->parentWidget()->geometry().height() : 0;
    const int y = windowHeight - popUp->height() - bar->height();
    popUp->move(x, y);
    popUp->show();
    // With a window 1080 high, a bar of 60 and a pop-up of 200, y is 820 and the hotspot reaches
    // from there down to 1080, across the bar.
    popUp->setHotspotRect(QRect(x, y, popUp->width(), popUp->height() + bar->height()));
}

QPoint volumePopUpPlaceAbove(const QSize &popUp, const QRect &buttonOnScreen, int gap)
{
    // The cut falls on the finished x: a 61 wide pop-up over a 40 wide button at 600 gives 589.5
    // and so 589. A pop-up narrower than its button moves right instead.
    const int x = int(buttonOnScreen.x() - (popUp.width() - buttonOnScreen.width()) * 0.5);
    return QPoint(x, buttonOnScreen.y() - popUp.height() - gap);
}

void showVolumePopUpAbove(VolumWidget *popUp, QWidget *button, int gap)
{
    const QPoint corner = button->parentWidget()->mapToGlobal(button->geometry().topLeft());
    const QRect buttonOnScreen(corner, button->size());
    const QPoint place = volumePopUpPlaceAbove(popUp->size(), buttonOnScreen, gap);
    popUp->move(place);
    popUp->show();
    // The pointer keeps it open on its way from the button up to it.
    popUp->setHotspotRect(QRect(place, popUp->size()).united(buttonOnScreen));
}

void addKeyActions(QWidget *window, const std::function<void()> &onEsc)
{
    auto *openLog = new QAction(QStringLiteral("&openLogAction"), window);
    openLog->setObjectName(QStringLiteral("openLogAction"));
    openLog->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    openLog->setAutoRepeat(false);
    QObject::connect(openLog, &QAction::triggered, window, [] {
        // The path is read at each key press, so a log file set later is still found.
        const QString folder = QFileInfo(AppProperties::logFileNamePath.get()).absolutePath();
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    // The shortcut works only once the action is added to a widget; being its child is not enough.
    window->addAction(openLog);

    if (!onEsc)
        return;
    auto *escFullScreen = new QAction(QStringLiteral("&escFullScreenAction"), window);
    escFullScreen->setObjectName(QStringLiteral("escFullScreenAction"));
    escFullScreen->setShortcut(QKeySequence(Qt::Key_Escape));
    escFullScreen->setAutoRepeat(false);
    QObject::connect(escFullScreen, &QAction::triggered, window, [onEsc] { onEsc(); });
    window->addAction(escFullScreen);
}

} // namespace ClassroomWindowRoads
