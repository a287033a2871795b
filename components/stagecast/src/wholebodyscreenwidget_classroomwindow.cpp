// The whole-body window as the driver addresses it: the link-mic cells in its
// panel, the pop-ups at the bottom right, the teacher's camera and second
// stream sharing the one video area.
#include "wholebodyscreenwidget.h"

#include "appproperties.h"
#include "interactionwidget.h"
#include "peopletype.h"

namespace {

// winId() creates the native window if the widget has none yet, so asking for the handle can
// change the widget. A missing widget gives 0.
quintptr nativeWindowOf(QWidget *widget)
{
    return widget ? static_cast<quintptr>(widget->winId()) : 0;
}

} // namespace

void WholeBodyScreenWidget::loadClassChat(const QString &url)
{
    // The trace carries the name of the underlying operation, not of this method, and is written
    // before the operation runs.
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

// The new cell is looked up again by its key to get its handle; the result is 0 if the panel has
// no cell under that key.
quintptr WholeBodyScreenWidget::addOwnCell(const QString &key)
{
    traceOperation("InteractionWidget::addWidget");
    m_interactionWidget->addWidget(PeopleTypeSelf, key, QStringLiteral("我"), AppProperties::avatar.get());
    return nativeWindowOf(m_interactionWidget->getCurrentWidget(key));
}

void WholeBodyScreenWidget::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    traceOperation("InteractionWidget::addWidget");
    m_interactionWidget->addWidget(PeopleTypeOther, uid, name, avatar);
}

void WholeBodyScreenWidget::removeCell(const QString &uid)
{
    traceOperation("InteractionWidget::removeWidget");
    m_interactionWidget->removeWidget(uid);
}

void WholeBodyScreenWidget::removeAllCells()
{
    traceOperation("InteractionWidget::clear");
    m_interactionWidget->clear();
}

QWidget *WholeBodyScreenWidget::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming) // no game cells in this layout
    return m_interactionWidget->getCurrentWidget(uid);
}

quintptr WholeBodyScreenWidget::panelCellWindow(const QString &uid) const
{
    return nativeWindowOf(m_interactionWidget->getCurrentWidget(uid));
}

// Opens the own cell first and keeps its handle for the caller to render into. The raised-hand
// pop-up is taken down only in the mode with several speakers, while the hang-up pop-up appears in
// every mode.
quintptr WholeBodyScreenWidget::openOwnLink(SpeakMode mode, const QString &key)
{
    const quintptr renderWindow = addOwnCell(key);
    if (mode == SpeakModeMultiple)
        showHandUpPopup(false);
    showHangUpPopup(true);
    return renderWindow;
}

void WholeBodyScreenWidget::showNetworkQuality(int tx, int rx, bool poor)
{
    Q_UNUSED(poor) // no network toast in this layout
    traceOperation("setNetworkQuality");
    setNetworkQuality(tx, rx);
}

void WholeBodyScreenWidget::showCpuOccupy(int percent)
{
    traceOperation("setCpuOccupy");
    setCpuOccupy(percent);
}

// This layout has a single video area, so enabling its updates covers both the camera and the
// second stream.
void WholeBodyScreenWidget::paintVideoAreas()
{
    traceOperation("setCameraWidgetUpdateEnable");
    setCameraWidgetUpdateEnable(true);
}

void WholeBodyScreenWidget::showRoomBackground(RoomStatus status)
{
    traceOperation("changePptVideoBackground");
    changePptVideoBackground(status);
}
