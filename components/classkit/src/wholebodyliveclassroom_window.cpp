// The whole-body live windows' pop-ups, link-mic cells, and the classroom
// window the class's controllers address: the link-mic cells in the panel,
// the pop-ups at the bottom right, the teacher's camera and second stream
// sharing the one video area.
#include "wholebodyliveclassroom.h"

#include "appproperties.h"
#include "classkitlogging.h"
#include "interactionwidget.h"
#include "linkcellpool.h"
#include "peopletype.h"
#include "videolinkwheatwidget.h"

namespace {

// A null widget gives 0, so callers can pass a failed lookup straight in. For a real widget,
// winId() creates the native window if there is none yet, so asking for the handle can itself
// change the widget.
quintptr nativeWindowOf(QWidget *widget)
{
    return widget ? static_cast<quintptr>(widget->winId()) : 0;
}

} // namespace

// --- pop-ups: the kit's one copy, with the whole-body options ---------------

void WholeBodyLiveClassroom::hideDialogs()
{
    m_popups->hideDialogs();
}

// Both lists travel by non-const reference and reach m_popups unchanged. m_popups is used without
// a null check here and in the other pop-up calls, so it must exist before any of them runs.
void WholeBodyLiveClassroom::showChoiceDialog(QStringList &options, QStringList &answers, ChoiceMode mode)
{
    m_popups->showChoiceDialog(options, answers, mode);
}

void WholeBodyLiveClassroom::showChoiceDialogPlus(QStringList &options, QStringList &answers)
{
    m_popups->showChoiceDialogPlus(options, answers);
}

void WholeBodyLiveClassroom::showJudgeDialog(QStringList &answers)
{
    m_popups->showJudgeDialog(answers);
}

void WholeBodyLiveClassroom::showCorrectDialog()
{
    m_popups->showCorrectDialog();
}

void WholeBodyLiveClassroom::showMistakeDialog()
{
    m_popups->showMistakeDialog();
}

void WholeBodyLiveClassroom::showStopAnswerDialog()
{
    m_popups->showStopAnswerDialog();
}

void WholeBodyLiveClassroom::showPraiseWidget()
{
    m_popups->showPraiseWidget();
}

void WholeBodyLiveClassroom::showRedEnvelopeWidget(int seconds)
{
    m_popups->showRedEnvelopeWidget(seconds);
}

void WholeBodyLiveClassroom::showRedEnvelopeRainWidget(int seconds)
{
    m_popups->showRedEnvelopeRainWidget(seconds);
}

void WholeBodyLiveClassroom::showInteractiveInvitedDialog(SpeakMode mode, int mediaType, int seconds)
{
    m_popups->showInteractiveInvitedDialog(mode, mediaType, seconds);
}

void WholeBodyLiveClassroom::hideInteractiveInvitedDialog()
{
    m_popups->hideInteractiveInvitedDialog();
}

void WholeBodyLiveClassroom::showCancleHandsUpWidget()
{
    m_popups->showCancleHandsUpWidget();
}

void WholeBodyLiveClassroom::hideCancleHandsUpWidget()
{
    m_popups->hideCancleHandsUpWidget();
}

void WholeBodyLiveClassroom::showHangupWidget()
{
    m_popups->showHangupWidget();
}

void WholeBodyLiveClassroom::hideHangupWidget()
{
    m_popups->hideHangupWidget();
}

// --- the link-mic cells ------------------------------------------------------

QPoint WholeBodyLiveClassroom::linkCellPlace(int position, const QSize &cell) const
{
    // Only the index decides the place. It must be within m_linkVideoWidgets: with three cells, 0
    // to 2 are valid. The point is relative to the cell's parent, as pos() gives it.
    Q_UNUSED(cell)
    // The pool places the cell at that position of the list: it stays where it is.
    return m_linkVideoWidgets.at(position)->pos();
}

void WholeBodyLiveClassroom::setVideoWidgetUpdateEnable(const QString &unifiedId, bool enable)
{
    qCDebug(lcClasskit) << "所有视频的unifiedId：";
    // A cell is matched by its object name, which holds the user's id. The loop does not stop at a
    // match, so each cell with that name is switched, and an unknown id changes nothing.
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkVideoWidgets)) {
        if (cell->objectName() != unifiedId)
            continue;
        qCDebug(lcClasskit) << "setVideoWidgetUpdateEnable";
        qCDebug(lcClasskit) << "unifiedId:" << unifiedId << "\t" << "enable:" << enable;
        // While updates are off Qt delivers no paint events to the cell; turning them on again
        // schedules a repaint.
        cell->setUpdatesEnabled(enable);
    }
}

void WholeBodyLiveClassroom::setMute(QString &unifiedId, bool mute)
{
    for (VideoLinkWheatWidget *cell : qAsConst(m_linkVideoWidgets)) {
        if (cell->objectName() == unifiedId)
            cell->setMute(mute);
    }
}

WId WholeBodyLiveClassroom::getCurrentWId(const QString &unifiedId) const
{
    // The free cells' name is no user's.
    if (unifiedId == QLatin1String(LinkCellPool::kFreeName))
        return 0;
    // The lookup goes to the pool, not to m_interactionWidget, which panelCellWindow() asks. An id
    // the pool has no cell for gives 0.
    VideoLinkWheatWidget *cell = m_cellPool->cell(unifiedId);
    return cell ? cell->winId() : 0;
}

void WholeBodyLiveClassroom::setUserInfo(QString &unifiedId, QByteArray *reply)
{
    // A null reply leaves the cell untouched. The bytes are handed on by dereferencing, and the
    // pointer is not deleted here.
    if (reply)
        m_cellPool->setUserInfo(unifiedId, *reply);
}

void WholeBodyLiveClassroom::setPhoto(QString &unifiedId, QByteArray *picture)
{
    if (picture)
        m_cellPool->setPhoto(unifiedId, *picture);
}

// --- the classroom window ------------------------------------------------------

void WholeBodyLiveClassroom::loadClassChat(const QString &url)
{
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

quintptr WholeBodyLiveClassroom::addOwnCell(const QString &key)
{
    traceOperation("InteractionWidget::addWidget");
    m_interactionWidget->addWidget(PeopleTypeSelf, key, QStringLiteral("我"), AppProperties::avatar.get());
    // The cell is looked up by the key it was just added under, so this must follow addWidget().
    // If the panel has no widget for the key, the result is 0.
    return nativeWindowOf(m_interactionWidget->getCurrentWidget(key));
}

void WholeBodyLiveClassroom::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    traceOperation("InteractionWidget::addWidget");
    // No handle is returned here, unlike for the own cell; panelCellWindow() gives it for the same
    // uid.
    m_interactionWidget->addWidget(PeopleTypeOther, uid, name, avatar);
}

void WholeBodyLiveClassroom::removeCell(const QString &uid)
{
    traceOperation("InteractionWidget::removeWidget");
    m_interactionWidget->removeWidget(uid);
}

void WholeBodyLiveClassroom::removeAllCells()
{
    traceOperation("InteractionWidget::clear");
    m_interactionWidget->clear();
}

QWidget *WholeBodyLiveClassroom::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    Q_UNUSED(gameCellWhileGaming) // no game cells in this layout
    return m_interactionWidget->getCurrentWidget(uid);
}

quintptr WholeBodyLiveClassroom::panelCellWindow(const QString &uid) const
{
    // This finds the same widget as linkCell() but returns its native handle, or 0 when there is
    // none.
    return nativeWindowOf(m_interactionWidget->getCurrentWidget(uid));
}

quintptr WholeBodyLiveClassroom::openOwnLink(SpeakMode mode, const QString &key)
{
    // The cell is added before the pop-ups change, and its handle is kept to be returned for
    // rendering.
    const quintptr renderWindow = addOwnCell(key);
    // SpeakModeMultiple takes the hand-up pop-up away before the hang-up one appears. In other
    // modes the hand-up pop-up is not touched, while the hang-up one is shown in every mode.
    if (mode == SpeakModeMultiple)
        showHandUpPopup(false);
    showHangUpPopup(true);
    return renderWindow;
}

void WholeBodyLiveClassroom::showNetworkQuality(int tx, int rx, bool poor)
{
    Q_UNUSED(poor) // no network toast in this layout
    traceOperation("setNetworkQuality");
    setNetworkQuality(tx, rx);
}

void WholeBodyLiveClassroom::showCpuOccupy(int percent)
{
    traceOperation("setCpuOccupy");
    setCpuOccupy(percent);
}

void WholeBodyLiveClassroom::paintVideoAreas()
{
    traceOperation("setCameraWidgetUpdateEnable");
    // This only ever turns updates on; nothing in this method turns them off again.
    setCameraWidgetUpdateEnable(true);
}

void WholeBodyLiveClassroom::showRoomBackground(RoomStatus status)
{
    // Without a background the status is dropped, not kept for later, and no operation is traced.
    if (!m_roomBackground)
        return;
    traceOperation("changePptVideoBackground");
    changePptVideoBackground(status);
}
