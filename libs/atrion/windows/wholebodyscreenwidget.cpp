/*
 * The whole-body live window: the close button on top, the camera area in the middle and a row for
 * link-mic cells below. The row is handed over through setCellArea(), and panelCellWindow() later
 * finds a cell's window by id. Both ways of closing hide the window first and then call
 * leaveLive(), without asking the owner. Several other methods only record that they were called.
 */
#include "atrion/wholebodyscreenwidget.h"

#include "classroomscreen.h"
#include "standinparts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace atrion {

WholeBodyScreenWidget::WholeBodyScreenWidget(QWidget *parent, const QString &chatUrl)
    : QWidget(parent), m_chatUrl(chatUrl)
{
    StandInParts::makeWindow(this, QStringLiteral("WholeBodyScreenWidget"), QStringLiteral("全身屏直播"));
    record(QStringLiteral("WholeBodyScreenWidget %1").arg(chatUrl));
    m_cameraVideo = StandInParts::videoArea(this, QStringLiteral("widgetCamera"));
    m_closeButton = StandInParts::closeButton(this);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // The whole-body window goes itself; the controller's hide keeps it.
        hide();
        leaveLive();
    });
    auto *cells = new QWidget(this);
    cells->setObjectName(QStringLiteral("widgetLinkCells"));
    auto *cellRow = new QHBoxLayout(cells);
    // The stretch comes first and takes the spare width, so cells appended after it gather at the
    // right end.
    cellRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    layout->addWidget(m_cameraVideo, 1);
    layout->addWidget(cells);
    // Handed over last, when the row and its container are complete.
    setCellArea(cells, cellRow);
}

WholeBodyScreenWidget::~WholeBodyScreenWidget() = default;

void WholeBodyScreenWidget::showWholeBodyScreenWidget()
{
    record(QStringLiteral("showWholeBodyScreenWidget"));
    setGeometry(ClassroomScreen::geometry());
    show();
    raise();
    activateWindow();
}

// Records the call and leaves the window on screen; hiding happens in the close button's handler
// and in closeEvent().
void WholeBodyScreenWidget::hideWholeBodyScreenWidget()
{
    record(QStringLiteral("hideWholeBodyScreenWidget"));
}

void WholeBodyScreenWidget::loadChatUrl(const QString &url)
{
    record(QStringLiteral("loadChatUrl %1").arg(url));
    m_chatUrl = url;
}

void WholeBodyScreenWidget::setLessonName(const QString &name)
{
    record(QStringLiteral("setLessonName %1").arg(name));
    setWindowTitle(name);
}

// Turns Qt's painting of the camera area off or on; the area stays visible and keeps its place
// either way.
void WholeBodyScreenWidget::setCameraWidgetUpdateEnable(bool enable)
{
    record(QStringLiteral("setCameraWidgetUpdateEnable %1").arg(enable));
    m_cameraVideo->setUpdatesEnabled(enable);
}

// Recorded only; the layout stays as the constructor built it.
void WholeBodyScreenWidget::reLayoutTwoSplitWidget(bool twoSplit)
{
    record(QStringLiteral("reLayoutTwoSplitWidget %1").arg(twoSplit));
}

void WholeBodyScreenWidget::hideWidgets()
{
    record(QStringLiteral("hideWidgets"));
}

quintptr WholeBodyScreenWidget::getCurrentWId(const QString &unifiedId) const
{
    return panelCellWindow(unifiedId);
}

// The record carries the name changePptVideoBackground, not this method's, which matters when
// searching for it.
void WholeBodyScreenWidget::showRoomBackground(RoomStatus status)
{
    record(QStringLiteral("changePptVideoBackground %1").arg(int(status)));
}

void WholeBodyScreenWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    // Once hidden, the window ignores further close events, so a close that follows the button's
    // click does not call leaveLive() a second time.
    if (!isVisible())
        return;
    // Hidden before leaving, in the same order as the button's handler, so the check above already
    // holds while leaveLive() runs.
    hide();
    leaveLive();
}

} // namespace atrion
