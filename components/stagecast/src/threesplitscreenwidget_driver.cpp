// The three-split window's link-mic side as the driver addresses it: layout 4
// keeps the link-mic cells in the panel and, while a game runs, in the game
// cells over the courseware; layout 5 in the video layout's tiles.
#include "threesplitscreenwidget.h"

#include "appproperties.h"
#include "classmanager.h"
#include "httputil.h"
#include "interactionwidget.h"
#include "peopletype.h"
#include "videointeractionlayout.h"

namespace {

quintptr nativeWindowOf(QWidget *widget)
{
    return widget ? static_cast<quintptr>(widget->winId()) : 0;
}

bool isGaming()
{
    return AppProperties::isInteractiveGaming.get();
}

} // namespace

InteractionWidget *ThreeSplitScreenWidget::getInteractionWidget()
{
    // Made by the constructor, which connects it to the user-information answers.
    return m_interactionWidget;
}

bool ThreeSplitScreenWidget::isPanelLayout()
{
    return ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitStrip;
}

bool ThreeSplitScreenWidget::isTileLayout()
{
    return ClassManager::getInstance()->getLiveMode() == LiveModeThreeSplitInteraction;
}

QString ThreeSplitScreenWidget::userInfoQuery(const QString &uid)
{
    return HttpUtil::appendQuery(AppProperties::userInfoUrl.get(),
                                 {{QStringLiteral("uIds"), uid},
                                  {QStringLiteral("live_room_id"), AppProperties::liveRoomId.get()}});
}

void ThreeSplitScreenWidget::loadClassChat(const QString &url)
{
    // Layout 5 loads its chat page with the window.
    if (!isPanelLayout())
        return;
    traceOperation("loadChatUrl");
    loadChatUrl(url);
}

quintptr ThreeSplitScreenWidget::addOwnCell(const QString &key)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::addWidget");
        m_interactionWidget->addWidget(PeopleTypeSelf, key, QStringLiteral("我"), AppProperties::avatar.get());
        return nativeWindowOf(m_interactionWidget->getCurrentWidget(key));
    }
    if (!isTileLayout() || !m_videoInteractionLayout)
        return 0;
    traceOperation("VideoInteractionLayout::addItem");
    m_videoInteractionLayout->addItem(key, userInfoQuery(key), QStringLiteral("自己"), true, true);
    // The tile's own render surface, so the camera never goes to window 0.
    return nativeWindowOf(m_videoInteractionLayout->getCurrentWidget(key));
}

void ThreeSplitScreenWidget::addOtherCell(const QString &uid, const QString &name, const QString &avatar)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::addWidget");
        m_interactionWidget->addWidget(PeopleTypeOther, uid, name, avatar);
    } else if (isTileLayout() && m_videoInteractionLayout) {
        traceOperation("VideoInteractionLayout::addItem");
        m_videoInteractionLayout->addItem(uid, userInfoQuery(uid), QString(), true, false);
    }
}

void ThreeSplitScreenWidget::addRoomUserCell(const QString &uid)
{
    // Layout 5's tiles come from the link-mic commands only.
    if (isPanelLayout())
        addOtherCell(uid, QString(), QString());
}

void ThreeSplitScreenWidget::removeCell(const QString &uid)
{
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::removeWidget");
        m_interactionWidget->removeWidget(uid);
    } else if (isTileLayout() && m_videoInteractionLayout) {
        traceOperation("VideoInteractionLayout::removeItem");
        m_videoInteractionLayout->removeItem(uid);
    }
}

void ThreeSplitScreenWidget::removeAllCells()
{
    // The game cells stay.
    if (isPanelLayout()) {
        traceOperation("InteractionWidget::clear");
        m_interactionWidget->clear();
    } else if (isTileLayout()) {
        traceOperation("VideoInteractionLayout::removeAll");
        m_videoInteractionLayout->removeAll();
    }
}

QWidget *ThreeSplitScreenWidget::linkCell(const QString &uid, bool gameCellWhileGaming) const
{
    if (!isPanelLayout() && !isTileLayout())
        return nullptr;
    if (gameCellWhileGaming && isGaming())
        return getCurrentInteractiveGameVideoWidget(uid);
    if (isPanelLayout())
        return m_interactionWidget->getCurrentWidget(uid);
    return m_videoInteractionLayout ? m_videoInteractionLayout->getCurrentWidget(uid) : nullptr;
}

QWidget *ThreeSplitScreenWidget::remoteVideoCell(const QString &uid) const
{
    // Layout 5 shows the other students in its tiles, games or not.
    return linkCell(uid, !isTileLayout());
}

quintptr ThreeSplitScreenWidget::panelCellWindow(const QString &uid) const
{
    return isPanelLayout() ? nativeWindowOf(m_interactionWidget->getCurrentWidget(uid)) : 0;
}

bool ThreeSplitScreenWidget::gameHoldsLinkCells() const
{
    return isPanelLayout() && isGaming();
}

void ThreeSplitScreenWidget::removeGameCell(const QString &uid)
{
    traceOperation("removeInteractiveGameVideoWidget");
    removeInteractiveGameVideoWidget(uid);
}

QString ThreeSplitScreenWidget::ownLinkKey(const QString &studentKey, const QString &streamKey) const
{
    // Layout 4 keys the own cell of a multi-user link by the student's stream.
    return isPanelLayout() && !streamKey.isEmpty() ? streamKey : studentKey;
}

quintptr ThreeSplitScreenWidget::openOwnLink(SpeakMode mode, const QString &key)
{
    if (mode == SpeakModeMultiple) {
        showHandUpPopup(false);
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    if (isTileLayout()) {
        showHangUpPopup(true);
        return addOwnCell(key);
    }
    const quintptr renderWindow = addOwnCell(key);
    showHangUpPopup(true);
    return renderWindow;
}

void ThreeSplitScreenWidget::moveToTeacher(TeacherType type)
{
    if (type == TeacherTypeAssistant) {
        traceOperation("InteractionWidget::clear");
        m_interactionWidget->clear();
    }
    traceOperation("switchChannel");
    switchChannel(type);
}

void ThreeSplitScreenWidget::endGames()
{
    traceOperation("hideInteractiveGame");
    hideInteractiveGame();
    traceOperation("closeAllVideoWnd");
    closeAllVideoWnd();
}

bool ThreeSplitScreenWidget::counselorEndsClass() const
{
    return isPanelLayout();
}
